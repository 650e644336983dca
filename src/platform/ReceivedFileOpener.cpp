#include "ReceivedFileOpener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>

namespace {

ReceivedFileOpener::Handler &handler()
{
    static ReceivedFileOpener::Handler h;
    return h;
}

// Types the desktop would run rather than show. Subtypes count too (QMimeType::inherits), which
// covers the many script types below application/x-executable and text/x-script.
const QStringList &runnableTypes()
{
    static const QStringList types = {
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/vnd.microsoft.portable-executable"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/x-java-jnlp-file"),
        QStringLiteral("application/x-appimage"),
        QStringLiteral("application/vnd.flatpak.ref"),
        QStringLiteral("application/x-deb"),
        QStringLiteral("application/x-rpm"),
        QStringLiteral("application/x-perl"),
        QStringLiteral("application/x-ruby"),
        QStringLiteral("application/javascript"),
        QStringLiteral("text/x-python"),
        QStringLiteral("text/x-python3"),
        QStringLiteral("text/x-script"),
    };
    return types;
}

bool isRunnable(const QMimeType &type)
{
    if (!type.isValid())
        return false;
    for (const QString &name : runnableTypes()) {
        if (type.inherits(name))
            return true;
    }
    return false;
}

} // namespace

bool ReceivedFileOpener::couldRun(const QString &path)
{
    const QFileInfo info(path);
    if (info.isExecutable())
        return true;
    QMimeDatabase mimes;
    // The name decides what the desktop launches it as; the content catches a script without
    // a telling extension. Either one is enough to refuse.
    if (isRunnable(mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension)))
        return true;
    if (isRunnable(mimes.mimeTypeForFile(info, QMimeDatabase::MatchContent)))
        return true;
    for (const QMimeType &type : mimes.mimeTypesForFileName(info.fileName())) {
        if (isRunnable(type))
            return true;
    }
    return false;
}

QUrl ReceivedFileOpener::target(const QString &path)
{
    const QFileInfo info(path);
    if (couldRun(path))
        return QUrl::fromLocalFile(info.absolutePath());
    return QUrl::fromLocalFile(info.absoluteFilePath());
}

bool ReceivedFileOpener::open(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    const QUrl url = target(path);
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
