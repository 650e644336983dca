#pragma once

#include "backend/stores/SessionListCacheFile.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>

// The session lists kept on this device, in the list-cache folder: read and written on one
// worker thread in the order asked, by the one writer that knows what the files hold, and a read
// of one file begun before its store was made. A file's name comes from its store.
class SessionListDeviceCopy
{
public:
    using Read = QFuture<std::optional<SessionListCacheFile::Contents>>;

    explicit SessionListDeviceCopy(QString folder);
    ~SessionListDeviceCopy();

    const QString &folder() const { return m_folder; }

    // The file as it is once every write and removal asked for before has landed.
    std::optional<SessionListCacheFile::Contents> readNow(const QString &name);
    // The writer learns what the file holds, as just read (none: missing or unreadable).
    void learn(const QString &name, const std::optional<SessionListCacheFile::Contents> &contents);
    // The file's list read on the worker after the work asked for before, from `ahead` when
    // given; the writer learns what it holds there.
    QFuture<std::optional<QList<NativeSessionRecord>>> readLater(const QString &name, std::optional<Read> ahead);
    // Brings the file to `list`; `written` runs on `context`'s thread once it holds it.
    void write(const QString &name, QList<NativeSessionRecord> list, QPointer<QObject> context,
               std::function<void()> written);
    // Removes every file whose name starts with one of `namePrefixes`; then `removed` runs on
    // `context`'s thread.
    void removeAll(QStringList namePrefixes, QPointer<QObject> context, std::function<void()> removed);
    // Blocks until every queued read, write and removal has finished.
    void wait() { m_queue.waitForDone(); }

    // A read of file `name` begun elsewhere; one held read at a time.
    void holdReadAhead(const QString &name, Read read);
    const QString &readAheadName() const { return m_readAheadName; }
    bool readAheadFinished() const { return m_readAhead && m_readAhead->isFinished(); }
    // The held read when it is of file `name`; either way none is held after.
    std::optional<Read> takeReadAhead(const QString &name);
    void dropReadAhead();

private:
    QString m_folder;
    QThreadPool m_queue;
    // Used on the queue only: it knows what the files hold, so a change appends.
    std::shared_ptr<SessionListCacheFile::Writer> m_writer;
    QString m_readAheadName;
    std::optional<Read> m_readAhead;
};
