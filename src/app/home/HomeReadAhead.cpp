/*
 * Holds one pending read of the kept user's session list, together with its file name, in two
 * variables the functions share. start() fills both, prepareLabels() looks whether a read is
 * pending, and handTo() moves both into the store. Call them in that order and on one thread, as
 * the variables have no lock.
 */
#include "app/home/HomeReadAhead.h"

#include "account/AccountStore.h"
#include "services/MacSidebarTime.h"
#include "backend/stores/NativeSessionStore.h"

#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace HomeReadAhead {

namespace {

QString readName;
std::optional<NativeSessionStore::DeviceCopyRead> read;

} // namespace

void start(Defaults &defaults, const QString &listCacheFolder)
{
    if (read)
        return;
    const QString userId = AccountStore::storedProfileUserId(defaults);
    if (userId.isEmpty())
        return;
    const QString folder = listCacheFolder;
    const QString name = NativeSessionStore::cacheFileName(NativeSessionStore::cachePrefix + QLatin1Char('.') + userId);
    if (!QFileInfo::exists(folder + QLatin1Char('/') + name))
        return;
    readName = name;
    // The worker gets its own copies of the folder and name and does not touch the shared
    // variables.
    read = QtConcurrent::run(QThreadPool::globalInstance(),
                             [folder, name] { return SessionListCacheFile::read(folder, name); });
}

void prepareLabels()
{
    if (read)
        QThreadPool::globalInstance()->start([] { MacSidebarTime::prepare(); });
}

void handTo(NativeSessionStore &store)
{
    if (!read)
        return;
    store.takeReadAhead(std::exchange(readName, {}), std::move(*read));
    // Moving out of the optional leaves it engaged, so without the reset start() would refuse
    // another read.
    read.reset();
}

} // namespace HomeReadAhead
