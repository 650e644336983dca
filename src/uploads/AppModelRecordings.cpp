// The application model's recordings: deleting one (and withdrawing its stream), opening its
// session, joining a class once saved, the counts the screens show, and the streaming while a
// recording runs.
#include "uploads/AppModel.h"

#include "backend/auth/AuthError.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Clock.h"
#include "platform/NetworkPath.h"
#include "platform/Tasks.h"
#include "recorder/RecorderController.h"
#include "recorder/RecordingLibrary.h"
#include "recorder/SaveFailureText.h"
#include "uploads/CaptureStreamOutbox.h"

#include <QCoroTimer>
#include <limits>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QtConcurrent>
#include <QCoroFuture>

namespace {

const QString deletionPending = QStringLiteral("Deletion pending. Reconnect and retry deletion.");

QString purposeText(const RecordingManifest &m)
{
    return m.mode == RecordingMode::lecture ? QStringLiteral("lecture") : QStringLiteral("meeting");
}

// The built-in withdrawal: the outbox is marked cancelled and the next pump tells the server.
QCoro::Task<> withdrawThroughOutbox(QUrl baseURL, QNetworkAccessManager *session, RecordingManifest manifest,
                                    QString outboxFolder, AccountGrant token)
{
    CaptureStreamOutbox *outbox = CaptureStreamOutbox::open(outboxFolder, baseURL, manifest.captureId, manifest.ownerUserId,
                                                            QStringLiteral("macos"), purposeText(manifest),
                                                            captureMode(manifest.mode), session);
    outbox->markCancelled();
    co_await outbox->pump(token, manifest.ownerUserId, true);
}

// A withdrawal no retry can mend: a damaged or foreign outbox, or a server without "cancel".
bool withdrawalFailedForGood(const std::exception_ptr &error)
{
    if (CaptureStreamOutbox::isPermanent(error))
        return true;
    try {
        std::rethrow_exception(error);
    } catch (const CaptureStreamOutbox::Failure &f) {
        return f.kind() == CaptureStreamOutbox::Failure::Kind::Server
               && (f.status() == 404 || f.status() == 405 || f.status() == 501);
    } catch (const CaptureStreamOutbox::DecodeError &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

// ---- Recording actions and queries --------------------------------------------------------

void AppModel::deleteRecording(const QString &id)
{
    m_queue.removeAll(id);
    m_retryDue.remove(id);
    setStatus(id, std::nullopt);
    if (const CaptureUploadCancel cancel = m_sending.value(id))
        cancel->cancel();
    const std::optional<RecordingManifest> manifest = m_deps.library->manifest(id);
    if (manifest)
        m_deps.sessions->removePlaceholder(manifest->captureId);
    const QString outbox = m_deps.library->directory(id) + QStringLiteral("/capture-stream");
    if (manifest && QFileInfo(outbox).isDir()) {
        Tasks::launch(withdrawAndDelete(*manifest, outbox), this);
        return;
    }
    m_deps.library->deleteRecording(id);
    reloadRecordings();
}

QCoro::Task<> AppModel::withdrawAndDelete(RecordingManifest manifest, QString outboxFolder)
{
    QPointer<AppModel> self(this);
    const QString id = manifest.id;
    std::exception_ptr failure;
    bool permanent = false;
    bool tokenFailed = false;
    AccountGrant token;
    try {
        token = co_await currentGrant();
    } catch (...) {
        failure = std::current_exception();
        tokenFailed = true;
    }
    if (!self)
        co_return;
    if (!tokenFailed) {
        try {
            if (m_deps.streamWithdrawal.withdraw)
                co_await m_deps.streamWithdrawal.withdraw(manifest, outboxFolder, token);
            else
                co_await withdrawThroughOutbox(m_deps.backendURL, m_deps.uploader->session(), manifest, outboxFolder, token);
        } catch (...) {
            failure = std::current_exception();
            permanent = m_deps.streamWithdrawal.isPermanent ? m_deps.streamWithdrawal.isPermanent(failure)
                                                            : withdrawalFailedForGood(failure);
        }
    }
    if (!self)
        co_return;
    if (failure && !permanent) {
        m_deps.library->update(id, [](RecordingManifest &m) { m.lastError = deletionPending; });
        reloadRecordings();
        co_return;
    }
    if (permanent) {
        // The server may hold a session of this capture: keep it away and remove it on arrival.
        m_deps.sessions->markCaptureDeleted(manifest.captureId);
    }
    m_deps.library->deleteRecording(id);
    reloadRecordings();
}

void AppModel::setClassJoining(ClassAttach attach, ClassMoved moved)
{
    m_deps.attachToClass = std::move(attach);
    m_deps.classMoved = std::move(moved);
}

void AppModel::setActivityChecks(std::function<bool()> uploadQueueHasActiveJobs, std::function<bool()> recordingInboxInUse)
{
    m_deps.uploadQueueHasActiveJobs = std::move(uploadQueueHasActiveJobs);
    m_deps.recordingInboxInUse = std::move(recordingInboxInUse);
}

void AppModel::revealAudio(const QString &id)
{
    if (m_deps.revealFile)
        m_deps.revealFile(m_deps.library->audioURL(id));
}

void AppModel::openSession(const QVariant &recording)
{
    if (recording.canConvert<RecordingManifest>() && recording.metaType() == QMetaType::fromType<RecordingManifest>()) {
        // Read again: the screen's copy may be older than the save.
        const RecordingManifest given = recording.value<RecordingManifest>();
        openSession(m_deps.library->manifest(given.id).value_or(given));
    } else if (const auto m = m_deps.library->manifest(recording.toString())) {
        openSession(*m);
    }
}

void AppModel::openSession(const RecordingManifest &manifest)
{
    QUrl url = m_deps.backendURL;
    if (manifest.state == RecordingState::saved && !manifest.sessionId.isEmpty()) {
        QUrl withQuery = m_deps.backendURL;
        if (withQuery.isValid()) {
            withQuery.setQuery(QStringLiteral("session=") + QString::fromLatin1(QUrl::toPercentEncoding(manifest.sessionId)),
                               QUrl::StrictMode);
            url = withQuery;
        }
    }
    if (m_deps.openURL)
        m_deps.openURL(url);
}

void AppModel::joinClassWhenSaved(const QString &recordingId, const QString &projectId, const QString &ownerUserId)
{
    const auto m = m_deps.library->update(recordingId, [&](RecordingManifest &r) {
        r.classProjectId = projectId;
        r.classOwnerUserId = ownerUserId;
    });
    if (m && m->state == RecordingState::saved)
        Tasks::launch(joinClassIfPending(recordingId), this, std::function<void(bool)>([](bool) {}));
}

QCoro::Task<bool> AppModel::joinClassIfPending(QString id)
{
    QPointer<AppModel> self(this);
    const std::optional<RecordingManifest> m = m_deps.library->manifest(id);
    if (!m)
        co_return true;
    const std::optional<QString> classId = m->pendingClassId();
    if (!classId)
        co_return true;
    if (m->state != RecordingState::saved || m->sessionId.isEmpty())
        co_return false;
    if (!isCurrentUser(m->ownerUserId))
        co_return false;
    if (m_joiningClass.contains(id))
        co_return false;
    m_joiningClass.insert(id);
    try {
        if (m_deps.account)
            co_await m_deps.account->requireSession();
        if (!self)
            co_return false;
        AccountGrant token;
        if (m_deps.account) {
            const AccountCalls calls(m_deps.account);
            token = co_await calls.grant(AccountCalls::Token::Stored);
        }
        if (!m_deps.attachToClass)
            throw CaptureUploadError(CaptureUploadError::Kind::serverFault, QStringLiteral("Could not join the class."));
        const QStringList sessionIds{m->sessionId};
        const QString classOwner = m->classOwnerUserId.value_or(QString());
        co_await m_deps.attachToClass(sessionIds, *classId, classOwner, token);
    } catch (...) {
        if (self)
            m_joiningClass.remove(id);
        co_return false;
    }
    if (!self)
        co_return false;
    m_deps.library->update(id, [](RecordingManifest &r) {
        r.classProjectId.reset();
        r.classOwnerUserId.reset();
    });
    if (m_deps.classMoved) {
        const QSet<QString> moved{m->sessionId};
        m_deps.classMoved(moved, *classId);
    }
    m_joiningClass.remove(id);
    co_return true;
}

void AppModel::signOut()
{
    m_retryTimer.stop();
    m_retryDue.clear();
    clearQueue();
    if (m_deps.signOut)
        m_deps.signOut(true);
}

QList<RecordingManifest> AppModel::visibleRecordings() const
{
    QList<RecordingManifest> out;
    if (!currentProfile())
        return out;
    const QString user = currentProfile()->id;
    for (const RecordingManifest &m : m_recordings)
        if (m.ownerUserId.isEmpty() || m.ownerUserId == user)
            out.append(m);
    return out;
}

int AppModel::unsavedCount() const
{
    int n = 0;
    for (const RecordingManifest &m : visibleRecordings())
        if (m.state == RecordingState::ready)
            ++n;
    return n;
}

bool AppModel::isSendingAudio() const
{
    if (m_deps.recorder && m_deps.recorder->phase() != RecorderController::Phase::Idle)
        return true;
    if (!m_uploadStatus.isEmpty())
        return true;
    if (m_deps.uploadQueueHasActiveJobs && m_deps.uploadQueueHasActiveJobs())
        return true;
    return m_deps.recordingInboxInUse && m_deps.recordingInboxInUse();
}

std::optional<QString> AppModel::unsavedRecordingID(const QString &captureId) const
{
    for (const RecordingManifest &m : m_recordings)
        if (m.captureId == captureId && m.state != RecordingState::saved)
            return m.id;
    return std::nullopt;
}

std::optional<RecordingCaptureProgress> AppModel::captureProgress(const QString &sessionId,
                                                                  NativeCapturePurpose purpose) const
{
    for (const RecordingManifest &m : visibleRecordings()) {
        if (m.state == RecordingState::saved || placeholderSessionId(m.captureId) != sessionId)
            continue;
        RecordingCaptureProgress out;
        out.purpose = purpose;
        if (m_uploadStatus.contains(m.id)) {
            const UploadStatus status = m_uploadStatus.value(m.id);
            switch (status.kind) {
            case UploadStatus::Kind::uploading:
                out.status = RecordingCaptureProgress::Status::uploading;
                out.progress = status.fraction;
                break;
            case UploadStatus::Kind::processing:
                out.status = RecordingCaptureProgress::Status::processing;
                out.stage = nativeCaptureServerStage(status.stage);
                break;
            case UploadStatus::Kind::waiting:
                out.status = RecordingCaptureProgress::Status::uploading;
                break;
            }
            return out;
        }
        if (!m.awaitingAutoSave)
            return std::nullopt;
        out.status = m_isOnline ? RecordingCaptureProgress::Status::retryingSoon
                                : RecordingCaptureProgress::Status::waitingForNetwork;
        return out;
    }
    return std::nullopt;
}

// ---- Streaming while recording --------------------------------------------------------------

QCoro::Task<> AppModel::streamProgress(RecordingManifest manifest, qint64 frames, bool stopped)
{
    QPointer<AppModel> self(this);
    auto owned = [this, &manifest] { return isCurrentUser(manifest.ownerUserId); };
    if (!owned())
        co_return;
    const QString folder = m_deps.library->directory(manifest.id);
    const QString outboxFolder = folder + QStringLiteral("/capture-stream");
    if (CaptureStreamOutbox::isInFallback(outboxFolder))
        co_return;
    std::exception_ptr failure;
    try {
        const AccountGrant token = co_await currentGrant();
        if (!self || !owned())
            co_return;
        if (!QFileInfo(outboxFolder).isDir()) {
            const bool enabled = co_await CaptureStreamOutbox::isEnabled(m_deps.backendURL, token, m_deps.uploader->session());
            if (!self || !enabled || !owned())
                co_return;
        }
        if (!stopped) {
            const auto current = m_deps.library->manifest(manifest.id);
            if (!current || current->state != RecordingState::recording)
                co_return;
        }
        const QString owner = manifest.ownerUserId;
        CaptureStreamOutbox *outbox = CaptureStreamOutbox::open(outboxFolder, m_deps.backendURL, manifest.captureId, owner,
                                                                QStringLiteral("macos"), purposeText(manifest),
                                                                captureMode(manifest.mode), m_deps.uploader->session());
        if (!owned())
            co_return;
        QPointer<CaptureStreamOutbox> guard(outbox);
        co_await outbox->pump(token, owner, true);
        QStringList tracks;
        for (const CaptureTrack track : manifest.tracks())
            tracks.append(RecordingLibrary::trackURL(folder, track));
        if (!guard)
            co_return;
        co_await outbox->stagePCM(tracks, frames, 24'000, stopped);
        if (!guard)
            co_return;
        co_await outbox->pump(token, owner, true);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;
    if (CaptureStreamOutbox::isPermanent(failure)) {
        try {
            CaptureStreamOutbox::markFallback(outboxFolder, Tasks::messageFor(failure));
        } catch (...) {
        }
        co_return;
    }
    const QString text = QStringLiteral("Chunk upload pending: ") + Tasks::messageFor(failure);
    m_deps.library->update(manifest.id, [&text](RecordingManifest &m) { m.lastError = text; });
}
