#include "UrlOpener.h"

#include <QDesktopServices>

namespace {
UrlOpener::Handler &handler()
{
    static UrlOpener::Handler h;
    return h;
}
} // namespace

bool UrlOpener::isAllowedOutside(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    // Links come from received content (answers, messages, pages). The application's own schemes
    // and its sign-in callback reach it only from the desktop, never from a link it was sent.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool UrlOpener::open(const QUrl &url)
{
    if (!isAllowedOutside(url))
        return false;
    if (handler()) {
        handler()(url);
        return true;
    }
    return QDesktopServices::openUrl(url);
}

void UrlOpener::setHandler(Handler h)
{
    handler() = std::move(h);
}
