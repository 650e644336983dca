/*
 * Decides which addresses the renderer page may request and maps them to application resources;
 * resourceFor() applies isRequestAllowed() first.
 */
#include "ChatRendererFiles.h"

#include <QFileInfo>

namespace ChatRendererFiles {

bool isRequestAllowed(const QUrl &url)
{
    return url.scheme() == QLatin1String(kScheme) && url.host() == QLatin1String(kHost);
}

QString resourceFor(const QUrl &url)
{
    if (!isRequestAllowed(url))
        return {};
    const QString path = url.path(QUrl::FullyDecoded);
    // The path is checked after decoding, so "%2e%2e" is caught as "..".
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QLatin1String("..")) || path.contains(QLatin1Char('\\')))
        return {};
    // The channel script ships inside Qt's WebChannel library.
    if (path == QLatin1String("/qwebchannel.js"))
        return QStringLiteral(":/qtwebchannel/qwebchannel.js");
    const QString resource = QString::fromLatin1(kResourceFolder) + path;
    const QFileInfo info(resource);
    // A folder exists too, so the file test is needed to refuse it.
    if (!info.exists() || !info.isFile())
        return {};
    return resource;
}

} // namespace ChatRendererFiles
