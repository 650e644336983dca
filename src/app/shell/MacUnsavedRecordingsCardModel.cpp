/*
 * Collects what the card lists: local recordings not yet saved, and the account's sessions whose
 * capture failed and that nothing local covers. Changes in the recordings, sessions, account or
 * uploads all lead to refresh, which recomputes both from scratch and emits contentChanged only
 * when the result differs. The selection itself is in failedSessions, which works on its arguments
 * alone. Missing dependencies count as empty lists, signed out, or no upload.
 */
#include "app/shell/MacUnsavedRecordingsCardModel.h"

#include "app/AppServices.h"
#include "backend/AccountSession.h"
#include "backend/stores/NativeSessionStore.h"
#include "uploads/AppModel.h"
#include "uploads/NativeCaptureUploader.h"

MacUnsavedRecordingsCardModel::MacUnsavedRecordingsCardModel(QObject *parent)
    : MacUnsavedRecordingsCardModel(Dependencies{AppServices::shared().model(), AppServices::shared().sessionStore(),
                                                 AppServices::shared().account(),
                                                 AppServices::shared().captureUploader()},
                                    parent)
{
}

MacUnsavedRecordingsCardModel::MacUnsavedRecordingsCardModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(dependencies)
{
    if (m_deps.model) {
        connect(m_deps.model, &AppModel::recordingsChanged, this, &MacUnsavedRecordingsCardModel::refresh);
        connect(m_deps.model, &AppModel::isOnlineChanged, this, &MacUnsavedRecordingsCardModel::isOnlineChanged);
    }
    if (m_deps.sessions)
        connect(m_deps.sessions, &NativeSessionStore::sessionsChanged, this, &MacUnsavedRecordingsCardModel::refresh);
    if (m_deps.account)
        connect(m_deps.account, &AccountSession::changed, this, &MacUnsavedRecordingsCardModel::refresh);
    // A queued or finished upload changes whether the queue still holds a capture.
    if (m_deps.uploader)
        connect(m_deps.uploader, &NativeCaptureUploader::statusesChanged, this,
                &MacUnsavedRecordingsCardModel::refresh);
    refresh();
}

QList<NativeSessionRecord> MacUnsavedRecordingsCardModel::failedSessions(
    const QList<NativeSessionRecord> &sessions, const QList<RecordingManifest> &unsaved, bool signedIn,
    const QString &profileId, const std::function<bool(const QString &)> &uploadHolds)
{
    QList<NativeSessionRecord> out;
    // Ownership is judged against the profile id, so without one no session can be listed.
    if (!signedIn || profileId.isEmpty())
        return out;
    QSet<QString> unsavedCaptures;
    QSet<QString> placeholderIds;
    // An unsaved recording can be matched in two ways: by its capture id, or by the session id
    // built from it. Capture "c1" covers a session whose server capture is "c1" and one whose id
    // is "native-session-c1".
    for (const RecordingManifest &m : unsaved) {
        unsavedCaptures.insert(m.captureId);
        placeholderIds.insert(QStringLiteral("native-session-") + m.captureId);
    }
    for (const NativeSessionRecord &session : sessions) {
        // A session that still has a pending capture id is left out even when it carries a
        // failure.
        if (!session.captureFailure || session.pendingCaptureId)
            continue;
        const QString capture = session.serverCaptureId.value_or(QString());
        if (capture.isEmpty())
            continue;
        // A session without an owner id counts as the user's own only if no sharing field is set.
        // With profile "u1", owner "u1" passes, owner "u2" does not, and an empty owner passes
        // unless the session is marked as shared.
        const bool own = session.ownerUserId == profileId
            || (session.ownerUserId.isEmpty() && !session.sharedSession && !session.sharedWithMe
                && session.shareStatus.isEmpty());
        if (!own)
            continue;
        // The unsaved recording already stands for this capture, so listing the session too would
        // show it twice.
        if (unsavedCaptures.contains(capture) || placeholderIds.contains(session.id))
            continue;
        // While the uploader still holds the capture, the failure is not listed; an empty function
        // skips this check.
        if (uploadHolds && uploadHolds(capture))
            continue;
        out.append(session);
    }
    return out;
}

QList<RecordingManifest> MacUnsavedRecordingsCardModel::unsavedRecordings() const
{
    QList<RecordingManifest> out;
    if (!m_deps.model)
        return out;
    for (const RecordingManifest &m : m_deps.model->visibleRecordings()) {
        // Every state other than saved counts as unsaved.
        if (m.state != RecordingState::saved)
            out.append(m);
    }
    return out;
}

void MacUnsavedRecordingsCardModel::refresh()
{
    const QList<RecordingManifest> unsaved = unsavedRecordings();
    const bool signedIn = m_deps.account && m_deps.account->isSignedIn();
    const QString profileId = m_deps.account ? m_deps.account->userId() : QString();
    // The weak pointer lets the check below answer false when there is no uploader.
    QPointer<NativeCaptureUploader> uploader = m_deps.uploader;
    const QList<NativeSessionRecord> failed = failedSessions(
        m_deps.sessions ? m_deps.sessions->sessions() : QList<NativeSessionRecord>(), unsaved, signedIn, profileId,
        [uploader](const QString &capture) { return uploader && uploader->isActive(capture); });
    // Upload status changes can come often, and most need not alter the card; the unsaved
    // recordings are compared by number only, the failed sessions by content.
    if (failed == m_failed && unsaved.size() == m_unsavedCount)
        return;
    m_failed = failed;
    m_unsavedCount = int(unsaved.size());
    emit contentChanged();
}

QVariantList MacUnsavedRecordingsCardModel::failedSessionsVariant() const
{
    QVariantList out;
    for (const NativeSessionRecord &session : m_failed)
        out.append(QVariant::fromValue(session));
    return out;
}

bool MacUnsavedRecordingsCardModel::isOnline() const
{
    // Without a model the card assumes a connection.
    return !m_deps.model || m_deps.model->isOnline();
}
