// The session store's operations on captures in flight.
#include "backend/NativeCaptureError.h"
#include "backend/stores/NativeSessionStore.h"
#include "backend/AccountSession.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"

#include "platform/Defaults.h"
#include "platform/Tasks.h"

#include <QJsonObject>
#include <QPointer>
#include <algorithm>

namespace {
// Guards the session list against captures that were deleted, already saved or owned by someone
// else, and carries each capture from placeholder row to saved session or failure. The deleted
// capture ids live in Defaults and are consulted before an arriving record is merged; the map from
// placeholder row id to saved session id lives only in memory. Methods that change rows then ask
// for the cache to be saved. The two coroutines talk to the backend through the replaceable
// services and recheck that the store still exists after waiting.
bool belongsToAnotherAccount(const QString &owner, const AccountSession *account)
{
    // A record without an owner is accepted for whichever account is signed in. With no account,
    // the id compared below is empty, so a record that names an owner is refused.
    if (owner.isEmpty())
        return false;
    const QString me = account ? account->userId() : QString();
    return owner != me;
}
} // namespace

QSet<QString> NativeSessionStore::deletedCaptureIds() const
{
    const QStringList ids = m_defaults.value(deletedCapturesKey).toStringList();
    return QSet<QString>(ids.begin(), ids.end());
}

void NativeSessionStore::setDeletedCaptureIds(const QSet<QString> &ids)
{
    QStringList sorted(ids.begin(), ids.end());
    // QSet iteration order is unspecified; sorting makes equal sets store as equal lists.
    sorted.sort();
    m_defaults.setValue(deletedCapturesKey, sorted);
}

void NativeSessionStore::allowCapture(const QString &captureId)
{
    // While this entry exists, upsertPlaceholder refuses a row with that id, so a capture started
    // again would get no placeholder.
    m_savedPlaceholders.remove(QStringLiteral("native-session-") + captureId);
    QSet<QString> ids = deletedCaptureIds();
    if (ids.remove(captureId))
        setDeletedCaptureIds(ids);
}

void NativeSessionStore::upsertPlaceholder(const NativeSessionRecord &record)
{
    if (belongsToAnotherAccount(record.ownerUserId, m_account))
        return;
    if (record.pendingCaptureId && deletedCaptureIds().contains(*record.pendingCaptureId))
        return;
    if (m_savedPlaceholders.contains(record.id))
        return; // the backend's row of this capture has already taken its place
    const auto existing = std::find_if(m_sessions.cbegin(), m_sessions.cend(),
                                       [&record](const auto &row) { return row.id == record.id; });
    // A row without pendingCaptureId is a saved session, which a late placeholder must not
    // overwrite.
    if (existing != m_sessions.cend() && !existing->pendingCaptureId)
        return; // the saved session has already arrived
    merge({record});
    saveCacheIfPossible();
}

void NativeSessionStore::upsertCapture(const NativeSessionRecord &session, const QString &statusText)
{
    if (belongsToAnotherAccount(session.ownerUserId, m_account))
        return;
    const auto capture = captureId(session);
    if (capture && deletedCaptureIds().contains(*capture)) {
        // Only a record that is no longer pending is deleted at the server; a pending one is just
        // ignored. The coroutine takes its arguments by value, so it may outlive this call.
        if (!session.pendingCaptureId)
            Tasks::launch(deleteSessionAfterCancelledCapture(session.id, *capture), this);
        return;
    }
    merge({session});
    saveCacheIfPossible();
    setMessage(statusText);
}

void NativeSessionStore::markCaptureFailed(const QString &captureId, const QString &message)
{
    for (NativeSessionRecord &row : m_sessions) {
        // An empty optional never equals a string, so saved sessions are skipped even when
        // captureId is empty.
        if (row.pendingCaptureId == captureId) {
            row.captureFailure = message;
            emit sessionsChanged();
            saveCacheIfPossible();
            return;
        }
    }
}

void NativeSessionStore::markCaptureDeleted(const QString &captureId)
{
    // The id is stored before the row goes, so a result arriving later is refused by
    // upsertPlaceholder and upsertCapture.
    QSet<QString> ids = deletedCaptureIds();
    ids.insert(captureId);
    setDeletedCaptureIds(ids);
    removeRowsWhere([&captureId](const NativeSessionRecord &r) { return r.pendingCaptureId == captureId; });
    saveCacheIfPossible();
}

void NativeSessionStore::removePlaceholder(const QString &captureId, const QString &savedSessionId)
{
    // Recorded before the row is removed, so a screen reacting to the removal can already find the
    // saved session.
    if (!savedSessionId.isEmpty())
        m_savedPlaceholders.insert(QStringLiteral("native-session-") + captureId, savedSessionId);
    removeRowsWhere([&captureId](const NativeSessionRecord &r) { return r.pendingCaptureId == captureId; });
    saveCacheIfPossible();
}

QCoro::Task<> NativeSessionStore::deleteSessionAfterCancelledCapture(QString sessionId, QString captureId)
{
    // The store can be destroyed during either wait below, so members are touched again only after
    // this pointer is checked.
    QPointer<NativeSessionStore> self(this);
    QString token;
    try {
        if (m_account)
            token = co_await m_account->currentAccessToken();
    } catch (...) {
        token.clear();
    }
    if (!self)
        co_return;
    if (!token.isEmpty() && m_services.deleteSession) {
        bool deleted = false;
        try {
            co_await m_services.deleteSession(sessionId, token);
            deleted = true;
        } catch (...) {
            // Kept in the list: the next arrival of this session tries again.
        }
        if (!self)
            co_return;
        if (deleted) {
            QSet<QString> ids = deletedCaptureIds();
            // The id is dropped only once the server deletion succeeded; until then upsertCapture
            // keeps refusing the session and launches another attempt.
            ids.remove(captureId);
            setDeletedCaptureIds(ids);
        }
    }
    // Runs even without a token or after a failed deletion, so the row leaves the list either way.
    removeRowsWhere([&sessionId](const NativeSessionRecord &r) { return r.id == sessionId; });
    saveCacheIfPossible();
}

QCoro::Task<std::optional<QString>> NativeSessionStore::retryCaptureJob(QString jobId)
{
    const QString fallback = QStringLiteral("Could not try again.");
    const QString offline = QStringLiteral("No internet. Try again when you're back online.");
    const QString signIn = QStringLiteral("Sign in again to retry.");
    if (jobId.isEmpty())
        co_return fallback;

    QPointer<NativeSessionStore> self(this);
    QString token;
    try {
        if (m_account)
            token = co_await m_account->currentAccessToken();
    } catch (...) {
        // Any failure to get a token other than a connectivity error is shown as a need to sign
        // in.
        co_return TovrinNativeCaptureAPI::isConnectivityError(std::current_exception()) ? offline : signIn;
    }
    if (token.isEmpty())
        co_return signIn;

    std::pair<int, QJsonObject> reply;
    try {
        // A destroyed store or unset service is thrown into the catch below, so the caller still
        // gets a sentence.
        if (!self || !m_services.retryCaptureJob)
            throw NativeCaptureError::invalidBackendURL();
        reply = co_await m_services.retryCaptureJob(jobId, token);
    } catch (...) {
        co_return TovrinNativeCaptureAPI::isConnectivityError(std::current_exception())
            ? offline
            : QStringLiteral("Could not reach Tovrin. Try again.");
    }
    const auto [status, object] = reply;
    if (status < 200 || status > 299)
        co_return TovrinNativeCaptureAPI::errorMessage(object, fallback);
    const QJsonValue job = object.value(QLatin1String("job"));
    // A 200 reply still counts as a failure when its job has status "failed"; a reply without a
    // job object counts as success.
    if (job.isObject() && job.toObject().value(QLatin1String("status")) == QJsonValue(QStringLiteral("failed")))
        co_return TovrinNativeCaptureAPI::errorMessage(object, fallback);
    // Forced, because an unforced reload within 15 seconds of the last load would be skipped.
    if (self)
        co_await reload(token, true);
    co_return std::nullopt;
}
