#pragma once

#include "backend/models/NativeSessionRecord.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

#include "backend/AccountSession.h"
#include "backend/PerAccountStore.h"
#include "backend/stores/SessionListCacheFile.h"
#include "backend/stores/SessionListDeviceCopy.h"
class Clock;
class Defaults;
class QQmlEngine;
class QJSEngine;

// The signed-in user's sessions: the one observable list the screens show, with a per-account
// copy on disk, placeholder rows for captures in flight and rows the user just removed kept away.
// Main thread only; the cache is encoded and written on one background thread, in order.
class NativeSessionStore : public PerAccountStore
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root makes the session store; screens get it from their host.")
    Q_PROPERTY(QVariantList sessions READ sessionsVariant NOTIFY sessionsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(QString lastLoadError READ lastLoadError NOTIFY lastLoadErrorChanged)

public:
    // What the store needs of the backend client. Each has a harmless default so the store
    // works (without loading) until the application wires them.
    struct Services
    {
        // Loads the account's whole list; throws the backend's typed error on failure.
        std::function<QCoro::Task<QList<NativeSessionRecord>>(QString accessToken)> loadSessions;
        // Deletes a session on the backend; throws on failure.
        std::function<QCoro::Task<void>(QString sessionId, QString accessToken)> deleteSession;
        // Asks the backend to run a failed job again: the reply's status and object.
        std::function<QCoro::Task<std::pair<int, QJsonObject>>(QString jobId, QString accessToken)> retryCaptureJob;
        // The upload queue still holds a job for the capture.
        std::function<bool(QString captureId)> captureIsQueued;
        // A local recording with this capture id is not saved yet.
        std::function<bool(QString captureId)> hasUnsavedRecording;
        // Started (not awaited) at the beginning of every reload.
        std::function<void()> syncSeenSessions;
    };

    NativeSessionStore(Clock &clock, Defaults &defaults, QString listCacheFolder, QObject *parent = nullptr);
    ~NativeSessionStore() override;

    // A store wired to the backend client's session calls (the application's).
    static NativeSessionStore *forApplication(Clock &clock, Defaults &defaults, QString listCacheFolder,
                                              QObject *parent = nullptr);

    void setServices(Services services);
    Services &services() { return m_services; }

    static inline const QString cachePrefix = QStringLiteral("vantoq.native.sessions.cache");
    static inline const QString loadedAtPrefix = QStringLiteral("vantoq.native.sessions.loadedAt");
    static inline const QString deletedCapturesKey = QStringLiteral("vantoq.native.sessions.deletedCaptures");
    static constexpr qint64 tabRefreshIntervalMs = 15'000;
    static constexpr qint64 keepRemovedMs = 180'000;
    static constexpr qint64 placeholderLifetimeMs = 3'600'000;

    // ---- Published state ----
    const QList<NativeSessionRecord> &sessions() const { return m_sessions; }
    // The listed session with this id; null when none. Valid until the list next changes.
    const NativeSessionRecord *session(const QString &id) const;
    QVariantList sessionsVariant() const;
    bool isLoading() const { return m_isLoading; }
    // The copy kept on this device is being read on a worker thread.
    bool isReadingDeviceCopy() const { return m_deviceReads > 0; }
    QString message() const { return m_message; }
    QString lastLoadError() const { return m_lastLoadError; }
    QString activeCacheKey() const { return m_activeCacheKey; }
    bool isRefreshing() const { return m_isRefreshing; }

    // ---- The list ----
    // Shows the account's cached list, then loads it unless an unforced reload comes within
    // 15 seconds of the last load. A forced reload during a refresh waits for one more load.
    QCoro::Task<> reload(QString accessToken, bool force);
    void startReload(const QString &accessToken, bool force);
    void restoreCached(const QString &accessToken);
    // The same for the store's own account, with the token it holds now: what the screens call.
    QCoro::Task<> reloadForAccount(bool force);
    void restoreCachedForAccount();
    // restoreCached with the file read and decoded on a worker thread, so a long list never
    // holds up the window; a list loaded meanwhile, or another account, wins over the copy.
    // False when the account ended while the file was read.
    QCoro::Task<bool> restoreCachedInBackground(QString accessToken);
    // A read of the saved list's file begun before the store was made (at the top of the start):
    // the next restore takes it when it is for that file, instead of reading the file again,
    // and drops it otherwise; clear() drops it too. When the read ends before any restore asked
    // for it and the store has shown nothing yet, the list lands then, on a later turn of the
    // event loop, if the file is the signed-in account's own and the account answers without
    // waiting: the screen made next is made with the saved rows in it.
    using DeviceCopyRead = SessionListDeviceCopy::Read;
    void takeReadAhead(const QString &fileName, DeviceCopyRead read);
    Q_INVOKABLE void clear();
    // clear() and removal of the cached lists of every account of this computer.
    Q_INVOKABLE void forgetAccount() override;
    // Removes a row and keeps it out of refreshed lists for 180 seconds.
    Q_INVOKABLE void removeSession(const QString &id);
    // Takes in one record a screen changed or fetched again (only while signed in).
    void upsert(const NativeSessionRecord &record);

    // ---- Captures in flight ----
    void upsertPlaceholder(const NativeSessionRecord &record);
    // Takes in the session a finished capture produced; statusText becomes the message.
    void upsertCapture(const NativeSessionRecord &session, const QString &statusText);
    void markCaptureFailed(const QString &captureId, const QString &message);
    void markCaptureDeleted(const QString &captureId);
    // `savedSessionId`: the backend's row that took the placeholder's place, if any; a screen
    // opened on the placeholder follows it there (savedSessionFor).
    void removePlaceholder(const QString &captureId, const QString &savedSessionId = QString());
    // The backend's row that replaced this placeholder row (the saved session, or the row of
    // the capture while the backend processes it); "" when none did.
    QString savedSessionFor(const QString &placeholderId) const { return m_savedPlaceholders.value(placeholderId); }
    // The user started this capture on purpose: capture ids come from file content, so an
    // earlier deleted capture of the same file must not refuse (or delete) the new one.
    void allowCapture(const QString &captureId);
    QSet<QString> deletedCaptureIds() const;
    void setDeletedCaptureIds(const QSet<QString> &ids);
    // Nothing on success, else the sentence to show.
    QCoro::Task<std::optional<QString>> retryCaptureJob(QString jobId);

    // ---- Keys ----
    static std::optional<QString> cacheKey(const QString &token);
    // The capture id a record stands for, if any.
    static std::optional<QString> captureId(const NativeSessionRecord &record);
    // The file a cache key is kept in, under the list-cache folder.
    static QString cacheFileName(const QString &key);
    QString listCacheFolder() const { return m_copy.folder(); }

    // Blocks until every queued cache write and removal has finished.
    void waitForCacheWrites();

    // A capture the user deleted while it was being saved came back as a session: delete that
    // session at the server (with a fresh token) and drop its rows.
    QCoro::Task<> deleteSessionAfterCancelledCapture(QString sessionId, QString captureId);

signals:
    void sessionsChanged();
    void isLoadingChanged();
    void isReadingDeviceCopyChanged();
    void messageChanged();
    void lastLoadErrorChanged();
    void refreshEnded();

private:
    void replace(const QList<NativeSessionRecord> &records);
    QList<NativeSessionRecord> livePlaceholders(const QList<NativeSessionRecord> &incoming) const;
    void merge(const QList<NativeSessionRecord> &records);
    void publish(QList<NativeSessionRecord> list);
    void saveCache(const QString &accessToken);
    void saveCacheIfPossible();
    void writeCache(const QString &key);
    void setLoading(bool loading);
    void landReadAhead();
    // The list as read from the account's file `name` (none: missing or unreadable) is shown,
    // and the cache writer learns what the files hold.
    void showFileCopy(const QString &name, const std::optional<SessionListCacheFile::Contents> &contents);
    void setMessage(const QString &message);
    void setLastLoadError(const QString &error);
    void removeRowsWhere(const std::function<bool(const NativeSessionRecord &)> &test);

    Clock &m_clock;
    Defaults &m_defaults;
    Services m_services;
    SessionListDeviceCopy m_copy;

    QList<NativeSessionRecord> m_sessions;
    bool m_isLoading = false;
    int m_deviceReads = 0;
    QString m_message;
    QString m_lastLoadError;
    std::optional<QDateTime> m_lastLoadedAt;
    QString m_lastLoadedKey;
    QString m_activeCacheKey;
    bool m_isRefreshing = false;
    bool m_reloadAgain = false;
    QHash<QString, QDateTime> m_recentlyDeleted;
    QHash<QString, QString> m_savedPlaceholders; // placeholder row id -> saved session id
};
