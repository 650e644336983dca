/*
 * Hands a received file or its folder to the desktop, or to a handler set in its place, as a local
 * file URL.
 */
#include "ReceivedFileOpener.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace {

ReceivedFileOpener::Handler &handler()
{
    static ReceivedFileOpener::Handler h;
    return h;
}

} // namespace

QUrl ReceivedFileOpener::target(const QString &path, bool showFolderOnly)
{
    const QFileInfo info(path);
    return QUrl::fromLocalFile(showFolderOnly ? info.absolutePath() : info.absoluteFilePath());
}

bool ReceivedFileOpener::open(const QString &path, bool showFolderOnly)
{
    // A folder or missing path stops here, before the handler; a link to a file passes.
    if (!QFileInfo(path).isFile())
        return false;
    const QUrl url = target(path, showFolderOnly);
    if (handler()) {
        handler()(url);
        return true;
    }
    return QDesktopServices::openUrl(url);
}

void ReceivedFileOpener::setHandler(Handler h)
{
    handler() = std::move(h);
}
