/*
 * Queues file work for the session lists on a one-thread pool and keeps one shared writer in step
 * with it. Calls to the writer happen inside queued tasks, so what it remembers of the files
 * changes in queue order without a lock. A list is either read at once with readNow and then
 * handed to learn, or read on the worker with readLater, which informs the writer itself. The
 * read-ahead slot lies outside the queue.
 */
#include "backend/stores/SessionListDeviceCopy.h"

#include <QDir>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

SessionListDeviceCopy::SessionListDeviceCopy(QString folder)
    : m_folder(std::move(folder)), m_writer(std::make_shared<SessionListCacheFile::Writer>(m_folder))
{
    // One thread: reads, writes and removals run one after the other, in the order queued.
    m_queue.setMaxThreadCount(1);
    m_queue.setObjectName(QStringLiteral("vantoq.native.sessions.cache"));
}

SessionListDeviceCopy::~SessionListDeviceCopy()
{
    // Queued writes finish before the members go. Tasks carry their own folder copy and a share in
    // the writer, so none reaches back into this object.
    m_queue.waitForDone();
}

std::optional<SessionListCacheFile::Contents> SessionListDeviceCopy::readNow(const QString &name)
{
    // The read below runs on the calling thread; without this wait it could see the files before a
    // queued write lands.
    m_queue.waitForDone();
    return SessionListCacheFile::read(m_folder, name);
}

void SessionListDeviceCopy::learn(const QString &name, const std::optional<SessionListCacheFile::Contents> &contents)
{
    if (!contents) {
        // A writer that has forgotten writes the base whole next time instead of appending to a
        // journal whose base is unknown.
        m_queue.start([writer = m_writer] { writer->forget(); });
        return;
    }
    // The writer learns what the files hold before any later write is queued.
    m_queue.start([writer = m_writer, name, contents] { writer->adopt(name, *contents); });
}

QFuture<std::optional<QList<NativeSessionRecord>>> SessionListDeviceCopy::readLater(const QString &name,
                                                                                  std::optional<Read> ahead)
{
    return QtConcurrent::run(&m_queue,
                             [folder = m_folder, name, writer = m_writer, ahead]() -> std::optional<QList<NativeSessionRecord>> {
        // result() holds the worker until the early read is done, so work queued later waits too.
        std::optional<SessionListCacheFile::Contents> contents = ahead ? ahead->result()
                                                                       : SessionListCacheFile::read(folder, name);
        if (!contents) {
            writer->forget();
            return std::nullopt;
        }
        // Adopted before the move below, which would otherwise leave the writer remembering an
        // emptied list.
        writer->adopt(name, *contents);
        return std::move(contents->records);
    });
}

void SessionListDeviceCopy::write(const QString &name, QList<NativeSessionRecord> list, QPointer<QObject> context,
                                  std::function<void()> written)
{
    m_queue.start([name, list = std::move(list), context, written = std::move(written), writer = m_writer] {
        // A failed write ends here, so `written` reports success only.
        if (!writer->write(name, list))
            return;
        QMetaObject::invokeMethod(context, written, Qt::QueuedConnection);
    });
}

void SessionListDeviceCopy::removeAll(QStringList namePrefixes, QPointer<QObject> context,
                                      std::function<void()> removed)
{
    m_queue.start([folder = m_folder, namePrefixes = std::move(namePrefixes), context, removed = std::move(removed),
                   writer = m_writer] {
        // Otherwise the next write could append a journal line for a base that is gone.
        writer->forget();
        QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            for (const QString &prefix : namePrefixes) {
                // The prefix "a" takes both a.json and a.journal, as the two names differ only in
                // their ending.
                if (name.startsWith(prefix)) {
                    QFile::remove(dir.filePath(name));
                    break;
                }
            }
        }
        QMetaObject::invokeMethod(context, removed, Qt::QueuedConnection);
    });
}

void SessionListDeviceCopy::holdReadAhead(const QString &name, Read read)
{
    m_readAheadName = name;
    m_readAhead = std::move(read);
}

std::optional<SessionListDeviceCopy::Read> SessionListDeviceCopy::takeReadAhead(const QString &name)
{
    // The slot is emptied whatever the name: with "a" held, asking for "b" returns none and drops
    // the read of "a".
    std::optional<Read> ahead = std::exchange(m_readAhead, std::nullopt);
    if (std::exchange(m_readAheadName, {}) != name)
        ahead.reset();
    return ahead;
}

void SessionListDeviceCopy::dropReadAhead()
{
    m_readAheadName.clear();
    m_readAhead.reset();
}
