/*
 * Works out the page's address once and hands QML one shared object that reports it, with an
 * optional override taking precedence.
 */
#include "ChatRendererPage.h"

#include "ChatRendererFiles.h"

#include <QFile>
#include <QQmlEngine>

namespace {

// An empty outer value means no override; a set outer value holding an empty inner one stands for
// a missing page.
std::optional<std::optional<QUrl>> &pageOverride()
{
    static std::optional<std::optional<QUrl>> value;
    return value;
}

} // namespace

std::optional<QUrl> ChatRendererPage::pageUrl()
{
    if (pageOverride())
        return *pageOverride();
    // The override is tested before this lookup, so it never ends up in the remembered address.
    static const std::optional<QUrl> url = []() -> std::optional<QUrl> {
        using namespace ChatRendererFiles;
        if (!QFile::exists(QString::fromLatin1(kResourceFolder) + QStringLiteral("/chat.html")))
            return std::nullopt;
        return QUrl(QStringLiteral("%1://%2/chat.html").arg(QLatin1String(kScheme), QLatin1String(kHost)));
    }();
    return url;
}

void ChatRendererPage::overridePageUrlForTesting(std::optional<std::optional<QUrl>> url)
{
    pageOverride() = url;
}

ChatRendererPage &ChatRendererPage::shared()
{
    static auto *instance = new ChatRendererPage;
    return *instance;
}

ChatRendererPage *ChatRendererPage::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine could delete the instance that shared() still returns.
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

