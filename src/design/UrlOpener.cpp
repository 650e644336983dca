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
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    static const QStringList allowed = {
        QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
        // The application's own link schemes come back to it through the desktop.
        QStringLiteral("tovrin"), QStringLiteral("tovrin-meeting"), QStringLiteral("vantoq.native"),
    };
    if (!allowed.contains(scheme))
        return false;
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && url.host().isEmpty())
        return false;
    return true;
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
