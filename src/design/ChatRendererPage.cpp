#include "ChatRendererPage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QQmlEngine>
#include <QQuickWebEngineProfile>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace {

std::optional<std::optional<QUrl>> &pageOverride()
{
    static std::optional<std::optional<QUrl>> value;
    return value;
}

ChatRendererSchemeHandler *schemeHandler()
{
    static auto *handler = new ChatRendererSchemeHandler;
    return handler;
}

ChatRendererRequestFilter *requestFilter()
{
    static auto *filter = new ChatRendererRequestFilter;
    return filter;
}

QByteArray contentType(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("html"))
        return "text/html";
    if (suffix == QLatin1String("js"))
        return "text/javascript";
    if (suffix == QLatin1String("css"))
        return "text/css";
    if (suffix == QLatin1String("woff2"))
        return "font/woff2";
    if (suffix == QLatin1String("woff"))
        return "font/woff";
    if (suffix == QLatin1String("ttf"))
        return "font/ttf";
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
}

} // namespace

// Registered while the application object is made, before any web engine class exists, so
// the application's entry point needs no call of its own.
static void registerChatRendererScheme()
{
    ChatRendererPage::registerScheme();
}
Q_COREAPP_STARTUP_FUNCTION(registerChatRendererScheme)

void ChatRendererPage::registerScheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

std::optional<QUrl> ChatRendererPage::pageUrl()
{
    if (pageOverride())
        return *pageOverride();
    static const std::optional<QUrl> url = []() -> std::optional<QUrl> {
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
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

void ChatRendererPage::configure(QWebEngineProfile *profile)
{
    if (!profile->urlSchemeHandler(kScheme))
        profile->installUrlSchemeHandler(kScheme, schemeHandler());
    profile->setUrlRequestInterceptor(requestFilter());
}

void ChatRendererPage::configure(QQuickWebEngineProfile *profile)
{
    if (!profile->urlSchemeHandler(kScheme))
        profile->installUrlSchemeHandler(kScheme, schemeHandler());
    profile->setUrlRequestInterceptor(requestFilter());
}

QQuickWebEngineProfile *ChatRendererPage::quickProfile()
{
    if (!m_profile) {
        // Its own profile, kept in memory only, so nothing of the page is stored on disk and
        // the filter touches no other web page of the application.
        m_profile = new QQuickWebEngineProfile(this);
        m_profile->setOffTheRecord(true);
        m_profile->setHttpCacheType(QQuickWebEngineProfile::MemoryHttpCache);
        m_profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::NoPersistentCookies);
        configure(m_profile);
    }
    return m_profile;
}

bool ChatRendererPage::isRequestAllowed(const QUrl &url)
{
    return url.scheme() == QLatin1String(kScheme) && url.host() == QLatin1String(kHost);
}

QString ChatRendererPage::resourceFor(const QUrl &url)
{
    if (!isRequestAllowed(url))
        return {};
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QLatin1String("..")) || path.contains(QLatin1Char('\\')))
        return {};
    // The channel script ships inside Qt's WebChannel library.
    if (path == QLatin1String("/qwebchannel.js"))
        return QStringLiteral(":/qtwebchannel/qwebchannel.js");
    const QString resource = QString::fromLatin1(kResourceFolder) + path;
    const QFileInfo info(resource);
    if (!info.exists() || !info.isFile())
        return {};
    return resource;
}

void ChatRendererSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString resource = ChatRendererPage::resourceFor(job->requestUrl());
    if (resource.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto *buffer = new QBuffer(job);
    buffer->setData(file.readAll());
    buffer->open(QIODevice::ReadOnly);
    job->reply(contentType(resource), buffer);
}

void ChatRendererRequestFilter::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (!ChatRendererPage::isRequestAllowed(info.requestUrl()))
        info.block(true);
}
