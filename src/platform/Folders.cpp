/*
 * Decides where the application keeps its files and moves the contents of earlier places there.
 * standard(), earlier() and under() each build a set of paths without touching the disk;
 * moveFromEarlierPlaces() merges one set into another. The set in use is shared by the whole
 * process behind a mutex, and falls back to standard() at the first current() unless setCurrent()
 * came before.
 */
#include "Folders.h"

#include "platform/AppId.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <optional>

namespace {
QMutex mutex;
std::optional<Folders> installed;

// Moves `from` to `to`: renamed when `to` is absent, else entry by entry into it, never over
// an entry `to` already has. Emptied folders are removed.
bool moveInto(const QString &from, const QString &to)
{
    // exists() follows links and is false for a dangling one, so isSymLink() is asked as well.
    // Nothing to move counts as success.
    const QFileInfo source(from);
    if (!source.exists() && !source.isSymLink())
        return true;
    const QFileInfo target(to);
    if (!target.exists() && !target.isSymLink()) {
        // A rename does not create missing parents, so they are made first.
        QDir().mkpath(target.absolutePath());
        if (QDir().rename(from, to))
            return true;
        // Another file system: copy a plain file, descend into a folder.
        if (!source.isDir())
            return QFile::copy(from, to) && QFile::remove(from);
        if (!QDir().mkpath(to))
            return false;
        // A folder made by mkpath gets default permissions; this carries over those of the
        // original.
        QFile::setPermissions(to, QFile::permissions(from));
    } else if (!source.isDir() || !target.isDir()) {
        return true; // the current place has its own: the earlier one is left alone
    }
    // The recursive call stands before "&& all", so one failure does not keep the remaining
    // entries from being moved. If `from` holds a and b and `to` has a file b, a moves, the
    // earlier b stays, and the result is still true.
    bool all = true;
    const QStringList entries = QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : entries)
        all = moveInto(from + u'/' + name, to + u'/' + name) && all;
    // rmdir removes only an empty folder, so one that still holds entries survives.
    QDir().rmdir(from);
    return all;
}

} // namespace

Folders Folders::standard()
{
    const QString id = QStringLiteral(TOVRIN_APP_ID);
    Folders f;
    f.applicationSupport = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + id;
    f.caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u'/' + id;
    f.temporary = f.caches + QStringLiteral("/tmp");
    f.config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + id;
    return f;
}

Folders Folders::earlier()
{
    const QString doubled = QStringLiteral("/Tovrin/Tovrin");
    Folders f;
    f.applicationSupport = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + doubled;
    f.caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + doubled;
    f.temporary = f.caches + QStringLiteral("/tmp");
    f.config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + doubled;
    return f;
}

bool Folders::moveFromEarlierPlaces(const Folders &earlier, const Folders &now)
{
    bool all = true;
    const std::pair<QString, QString> moves[] = {
        {earlier.config, now.config},
        {earlier.applicationSupport, now.applicationSupport},
        {earlier.caches, now.caches},
    };
    // The data folder has to move before the list cache below: an earlier ListCache first arrives
    // in now.applicationSupport and is taken from there to the caches. The temporary folder needs
    // no entry, as it lies inside the caches.
    for (const auto &[from, to] : moves) {
        // Equal places are skipped, since there is nothing to move between them.
        if (from.isEmpty() || to.isEmpty() || QDir::cleanPath(from) == QDir::cleanPath(to))
            continue;
        all = moveInto(from, to) && all;
        // The organisation folder above the earlier one, when nothing else lives there.
        const QString parent = QFileInfo(from).absolutePath();
        if (QFileInfo(parent).fileName() == QLatin1String("Tovrin"))
            QDir().rmdir(parent);
    }
    // The list cache is a cache: it lives with the caches now.
    all = moveInto(now.applicationSupport + QStringLiteral("/ListCache"), now.caches + QStringLiteral("/ListCache")) && all;
    return all;
}

Folders Folders::under(const QString &root)
{
    Folders f;
    f.applicationSupport = root + QStringLiteral("/support");
    f.caches = root + QStringLiteral("/caches");
    f.temporary = root + QStringLiteral("/caches/tmp");
    f.config = root + QStringLiteral("/config");
    return f;
}

const Folders &Folders::current()
{
    QMutexLocker lock(&mutex);
    if (!installed)
        installed = standard();
    return *installed;
}

void Folders::setCurrent(const Folders &folders)
{
    QMutexLocker lock(&mutex);
    installed = folders;
}

bool Folders::makePrivateDir(const QString &path)
{
    if (path.isEmpty() || !QDir().mkpath(path))
        return false;
    // Set on every call, so an existing folder is narrowed to 0700 too. Only the last folder of
    // the path is changed.
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString Folders::ensureTemporary() const
{
    makePrivateDir(temporary);
    return temporary;
}
