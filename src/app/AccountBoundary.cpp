/*
 * Clears saved settings and cache files matched by key prefix, and a fixed set of reply cache
 * files. Settings are removed on the calling thread, while file deletion is queued on the global
 * thread pool, so files may still exist for a moment after either call returns.
 */
#include "app/AccountBoundary.h"

#include "backend/stores/DeviceListCache.h"
#include "platform/Defaults.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThreadPool>

namespace {

void removeItem(const QString &path)
{
    const QFileInfo info(path);
    // A symbolic link is removed itself, never followed.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

void removeFiles(const QStringList &prefixes, const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return;
    // Only entries directly in the folder are compared, hidden and system ones included; a
    // matching directory goes with its contents.
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        for (const QString &prefix : prefixes) {
            if (name.startsWith(prefix)) {
                removeItem(dir.filePath(name));
                break;
            }
        }
    }
}

} // namespace

namespace AccountBoundary {

void removeSaved(const QStringList &prefixes, Defaults *defaults, QString listCacheFolder)
{
    // No prefixes means nothing to remove. The list must not hold an empty string, since every key
    // starts with it.
    if (prefixes.isEmpty())
        return;
    Defaults &store = defaults ? *defaults : Defaults::shared();
    for (const QString &key : store.keys()) {
        for (const QString &prefix : prefixes) {
            if (key.startsWith(prefix)) {
                store.remove(key);
                break;
            }
        }
    }
    if (listCacheFolder.isEmpty())
        listCacheFolder = DeviceListCache::defaultRoot();
    // Cache files are named after their keys, so the same prefixes find them.
    QThreadPool::globalInstance()->start([prefixes, listCacheFolder] { removeFiles(prefixes, listCacheFolder); });
}

void stopKeepingServerReplies(QString cacheFolder)
{
    if (cacheFolder.isEmpty())
        cacheFolder = Folders::current().caches;
    // With an empty folder the names below would resolve against the working directory.
    if (cacheFolder.isEmpty())
        return;
    QThreadPool::globalInstance()->start([cacheFolder] {
        for (const char *name : {"Cache.db", "Cache.db-shm", "Cache.db-wal", "fsCachedData"})
            removeItem(QDir(cacheFolder).filePath(QString::fromLatin1(name)));
    });
}

} // namespace AccountBoundary
