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
#include "uploads/RecordingClassJoin.h"

#include <limits>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QFileInfo>
#include <QJSEngine>
#include <QRandomGenerator>
#include <QtConcurrent>
#include <QUrlQuery>

namespace {

QCoro::Task<> forwardProgress(QPointer<AppModel> self, RecordingManifest manifest, qint64 frames, bool stopped)
{
    if (self)
        co_await self->streamProgress(std::move(manifest), frames, stopped);
}

} // namespace

QString AppModel::placeholderSessionId(const QString &captureId)
{
    return QStringLiteral("native-session-") + captureId;
}

SaveAuthError::SaveAuthError(Kind kind)
    : TovrinError(kind == Kind::signedOut ? QStringLiteral("Sign in to save this recording.")
                                          : QStringLiteral("Your session expired. Sign in again.")),
      m_kind(kind)
{
}

AppModel::AppModel(Dependencies dependencies, QObject *parent) : QObject(parent), m_deps(std::move(dependencies))
{
    Q_ASSERT(m_deps.library && m_deps.uploader && m_deps.sessions);
    m_launchedAt = now();
    m_classJoin = new RecordingClassJoin(
        m_deps.library, m_deps.account, [this](const QString &owner) { return isCurrentUser(owner); }, this);
    m_classJoin->setCalls(m_deps.attachToClass, m_deps.classMoved);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &AppModel::saveDue);
    // Who is signed in is read now when the account can tell at once; at start-up it may still be
    // reading its stored token on a worker, and the window's first frame does not wait for that:
    // the first use reads it then.
    if (!m_deps.account || m_deps.account->answersAtOnce())
        currentProfile();
    if (m_deps.account) {
        connect(m_deps.account, &AccountSession::changed, this, [this] {
            if (!m_profileRead)
                m_changedUnread = true;
        });
        connect(m_deps.account, &AccountSession::changed, this, &AppModel::accountChanged, Qt::QueuedConnection);
    }
    if (m_deps.recorder) {
        QPointer<AppModel> self(this);
        m_deps.recorder->onFinished = [self](const RecordingManifest &manifest) {
            if (self)
                self->recordingFinished(manifest);
        };
        m_deps.recorder->onCaptureProgress = [self](const RecordingManifest &manifest, qint64 frames, bool stopped) {
            return forwardProgress(self, manifest, frames, stopped);
        };
    }
}

AppModel::~AppModel()
{
    for (const CaptureUploadCancel &cancel : std::as_const(m_sending))
        cancel->cancel();
}

QDateTime AppModel::now() const
{
    return (m_deps.clock ? *m_deps.clock : Clock::shared()).now();
}

// ---- Published state ----------------------------------------------------------------------

QVariantList AppModel::recordingsVariant() const
{
    QVariantList out;
    for (const RecordingManifest &m : visibleRecordings())
        out.append(QVariant::fromValue(m));
    return out;
}

QVariantMap AppModel::uploadStatusVariant() const
{
    QVariantMap out;
    for (auto it = m_uploadStatus.cbegin(); it != m_uploadStatus.cend(); ++it) {
        const UploadStatus &status = it.value();
        const char *kind = status.kind == UploadStatus::Kind::uploading    ? "uploading"
                           : status.kind == UploadStatus::Kind::processing ? "processing"
                                                                           : "waiting";
        out.insert(it.key(), QVariantMap{{QStringLiteral("kind"), QString::fromLatin1(kind)},
                                         {QStringLiteral("fraction"), status.fraction},
                                         {QStringLiteral("stage"), status.stage},
                                         {QStringLiteral("title"), status.title()}});
    }
    return out;
}

QVariant AppModel::recordingToOpenVariant() const
{
    return m_recordingToOpen ? QVariant::fromValue(*m_recordingToOpen) : QVariant();
}

void AppModel::clearRecordingToOpen()
{
    if (!m_recordingToOpen)
        return;
    m_recordingToOpen.reset();
    emit recordingToOpenChanged();
}

void AppModel::setStatus(const QString &id, std::optional<UploadStatus> status)
{
    if (status)
        m_uploadStatus.insert(id, *status);
    else if (!m_uploadStatus.remove(id))
        return;
    emit uploadStatusChanged();
}

bool AppModel::isDeletedCapture(const QString &captureId) const
{
    return m_deps.sessions->deletedCaptureIds().contains(captureId);
}

// ---- Launch and account -------------------------------------------------------------------

QCoro::Task<> AppModel::start()
{
    if (m_didStart)
        co_return;
    m_didStart = true;
    QPointer<AppModel> self(this);
    RecordingLibrary *library = m_deps.library;
    // Recordings made in this process run are never interrupted ones: a recording started while
    // this runs keeps its writer, so it is passed as active and left alone.
    const QDateTime when = now();
    const QDateTime launched = m_launchedAt.addSecs(-1);
    // The work is named before it is awaited: g++ 12 destroys a capturing lambda made inside a
    // co_await expression twice.
    auto recovery = [library, when, launched] {
        try {
            library->recoverInterruptedUnless([launched](const RecordingManifest &m) { return m.createdAt >= launched; });
        } catch (...) {
        }
        library->purgeExpired(when);
        for (const RecordingManifest &m : library->all()) {
            if (m.state == RecordingState::ready && !m.awaitingAutoSave && m.serverFailures > 2)
                library->update(m.id, [](RecordingManifest &r) {
                    r.awaitingAutoSave = true;
                    r.serverFailures = 0;
                });
        }
    };
    QFuture<void> recovering = QtConcurrent::run(std::move(recovery));
    co_await recovering;
    if (!self)
        co_return;
    reloadRecordings();
    if (m_deps.bootstrapAccount) {
        try {
            co_await m_deps.bootstrapAccount();
        } catch (...) {
        }
        if (!self)
            co_return;
    }
    if (m_deps.network) {
        connect(m_deps.network, &NetworkPath::changed, this, &AppModel::networkChanged, Qt::UniqueConnection);
        m_deps.network->start();
    }
    savePendingAutomatically();
}

void AppModel::reloadRecordings()
{
    QList<RecordingManifest> list;
    for (const RecordingManifest &m : m_deps.library->all())
        if (m.state != RecordingState::recording)
            list.append(m);
    m_recordings = list;
    emit recordingsChanged();
}

QCoro::Task<AccountGrant> AppModel::currentGrant()
{
    AccountGrant token;
    if (m_deps.account) {
        const AccountCalls calls(m_deps.account);
        token = co_await calls.grant(AccountCalls::Token::Current);
    }
    if (token.isEmpty())
        throw SaveAuthError(SaveAuthError::Kind::signedOut);
    co_return token;
}

std::optional<AccountProfile> AppModel::accountProfile() const
{
    AccountSession *account = m_deps.account;
    if (!account || !account->isSignedIn() || account->userId().isEmpty())
        return std::nullopt;
    return AccountProfile{account->userId(), account->userEmail(), account->userDisplayName()};
}

const std::optional<AccountProfile> &AppModel::currentProfile() const
{
    if (!m_profileRead) {
        m_profile = accountProfile();
        m_profileRead = true;
    }
    return m_profile;
}

bool AppModel::isCurrentUser(const QString &ownerUserId) const
{
    const std::optional<AccountProfile> &profile = currentProfile();
    return profile && profile->id == ownerUserId;
}

void AppModel::accountChanged()
{
    // A change that came before anything read the profile leaves its earlier value unknown: it is
    // announced, and the signed-in or signed-out steps below run again (both are harmless when
    // nothing changed).
    const bool unknown = !m_profileRead || m_changedUnread;
    m_changedUnread = false;
    const std::optional<AccountProfile> old = m_profile;
    const std::optional<AccountProfile> next = accountProfile();
    m_profile = next;
    m_profileRead = true;
    if (!unknown && next == old)
        return;
    emit profileChanged();
    emit recordingsChanged();
    if (next && (!old || unknown)) {
        savePendingAutomatically();
    } else if (!next) {
        m_retryTimer.stop();
        m_retryDue.clear();
        clearQueue();
        clearRecordingToOpen();
    }
}

// ---- The save queue -----------------------------------------------------------------------

void AppModel::registerSavedCallback(const QString &recordingId, std::function<void(QString)> callback)
{
    m_onSessionSaved.insert(recordingId, std::move(callback));
}

void AppModel::recordingFinished(const RecordingManifest &manifest)
{
    m_deps.library->update(manifest.id, [](RecordingManifest &m) { m.awaitingAutoSave = true; });
    reloadRecordings();
    if (isCurrentUser(manifest.ownerUserId)) {
        m_recordingToOpen = showInSessions(manifest).rowData();
        emit recordingToOpenChanged();
    }
    enqueue(manifest.id);
}

NativeSessionRecord AppModel::showInSessions(const RecordingManifest &manifest)
{
    NativeCaptureUploadJob job;
    job.captureId = manifest.captureId;
    job.uploadFileName = manifest.id;
    job.location = NativeCaptureUploadJob::Location::staged;
    job.fileName = QStringLiteral("recording.m4a");
    job.mimeType = QStringLiteral("audio/mp4");
    job.title = manifest.title;
    job.durationMs = std::max<qint64>(manifest.durationMs, 0);
    job.purpose = manifest.mode == RecordingMode::lecture ? NativeCapturePurpose::Lecture : NativeCapturePurpose::Meeting;
    job.authenticated = true;
    job.createdAt = manifest.createdAt;
    job.authRetries = 0;
    const NativeSessionRecord record = NativeSessionRecord::placeholder(job, manifest.ownerUserId);
    m_deps.sessions->upsertPlaceholder(record);
    return record;
}

// The drain starts from the event loop, not inside the caller: whoever queued a recording sees
// it waiting, and a drain is never entered from within a save's own steps.
void AppModel::launchDrain()
{
    QMetaObject::invokeMethod(this, [this] { Tasks::launch(drainQueue(), this); }, Qt::QueuedConnection);
}

void AppModel::enqueue(const QString &id)
{
    if (m_queue.contains(id) || m_uploadStatus.contains(id))
        return;
    m_retryDue.remove(id);
    m_queue.append(id);
    setStatus(id, UploadStatus::waiting());
    launchDrain();
}

QCoro::Task<> AppModel::drainQueue()
{
    if (m_isSaving)
        co_return;
    m_isSaving = true;
    QPointer<AppModel> self(this);
    while (self && !m_queue.isEmpty()) {
        const QString id = m_queue.takeFirst();
        try {
            co_await save(id);
        } catch (...) {
            // A save reports its own failures; nothing may stop the queue behind it.
        }
        if (!self)
            co_return;
        setStatus(id, std::nullopt);
        reloadRecordings();
    }
    if (self)
        m_isSaving = false;
}

QCoro::Task<> AppModel::save(QString id)
{
    QPointer<AppModel> self(this);
    const std::optional<RecordingManifest> manifest = m_deps.library->manifest(id);
    if (!manifest || manifest->state != RecordingState::ready)
        co_return;
    if (!isCurrentUser(manifest->ownerUserId))
        co_return;
    if (isDeletedCapture(manifest->captureId))
        co_return;
    const QString audio = m_deps.library->audioURL(id);
    if (!QFileInfo::exists(audio)) {
        m_deps.library->update(id, [](RecordingManifest &m) {
            m.awaitingAutoSave = false;
            m.lastError = SaveFailureText::audioMissing;
        });
        co_return;
    }
    setStatus(id, UploadStatus::uploading(0));

    std::exception_ptr failure;
    std::optional<CaptureUploadResult> result;
    try {
        AccountGrant token = co_await currentGrant();
        if (!self)
            co_return;
        bool renew = false;
        try {
            result = co_await send(*manifest, audio, token);
        } catch (const CaptureUploadError &error) {
            if (error.kind() != CaptureUploadError::Kind::unauthorized)
                throw;
            renew = true;
        }
        if (renew) {
            // One renewal per save.
            if (!self)
                co_return;
            token.clear();
            if (m_deps.account) {
                const AccountCalls calls(m_deps.account);
                token = co_await calls.renewedGrant();
            }
            if (!self)
                co_return;
            if (token.isEmpty())
                throw SaveAuthError(SaveAuthError::Kind::sessionExpired);
            result = co_await send(*manifest, audio, token);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        failed(id, failure);
    else
        co_await succeeded(*manifest, *result);
    if (self)
        failureNotice(id);
}

QCoro::Task<CaptureUploadResult> AppModel::send(RecordingManifest manifest, QString audioURL, AccountGrant token)
{
    QPointer<AppModel> self(this);
    const QString id = manifest.id;
    auto cancel = std::make_shared<CaptureUploadCancelToken>();
    m_sending.insert(id, cancel);

    // The stage poll: the server's stage while it processes the recording.
    auto poller = std::make_shared<QTimer>();
    auto polling = std::make_shared<bool>(false);
    poller->setInterval(m_deps.stagePollMs);
    connect(poller.get(), &QTimer::timeout, this, [this, self, id, token, captureId = manifest.captureId, polling, cancel] {
        if (!self || *polling || cancel->isCancelled() || !m_uploadStatus.value(id).isProcessing())
            return;
        *polling = true;
        Tasks::launch(m_deps.uploader->stage(captureId, token), this, std::function<void(QString)>(
                          [this, id, polling, cancel](QString stage) {
                              *polling = false;
                              if (!cancel->isCancelled() && m_uploadStatus.contains(id)
                                  && m_uploadStatus.value(id).isProcessing())
                                  setStatus(id, UploadStatus::processing(stage));
                          }));
    });
    poller->start();

    auto progress = [self, id](double fraction) {
        if (!self || !self->m_uploadStatus.contains(id) || self->m_uploadStatus.value(id).isProcessing())
            return;
        self->setStatus(id, fraction >= 1 ? UploadStatus::processing(QStringLiteral("transcribing"))
                                          : UploadStatus::uploading(fraction));
    };
    std::exception_ptr failure;
    CaptureUploadResult result;
    try {
        result = co_await m_deps.uploader->send(manifest, audioURL, token, progress, cancel);
    } catch (...) {
        failure = std::current_exception();
    }
    poller->stop();
    cancel->cancel(); // stops a stage request still on its way from applying
    if (self && m_sending.value(id) == cancel)
        m_sending.remove(id);
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<> AppModel::succeeded(RecordingManifest manifest, CaptureUploadResult result)
{
    QPointer<AppModel> self(this);
    const QString id = manifest.id;
    if (isDeletedCapture(manifest.captureId)) {
        // The user deleted the session while it was being saved: remove it from the server too.
        Tasks::launch(m_deps.sessions->deleteSessionAfterCancelledCapture(result.sessionId, manifest.captureId), this);
        co_return;
    }
    const QDateTime savedAt = now();
    m_deps.library->update(id, [&](RecordingManifest &m) {
        m.state = RecordingState::saved;
        m.savedAt = savedAt;
        m.sessionId = result.sessionId;
        m.sessionTitle = result.title;
        m.savedNote = result.pendingNote;
        m.awaitingAutoSave = false;
        m.lastError.clear();
    });
    m_saveNoticesDelivered.remove(id);
    m_saveNoticesDelivered.remove(id + QStringLiteral(".stopped"));
    m_deps.library->dropAudio(id);
    if (result.sessionId != placeholderSessionId(manifest.captureId))
        m_deps.sessions->removePlaceholder(manifest.captureId, result.sessionId);
    if (m_deps.postSaveNotice) {
        co_await m_deps.postSaveNotice(QStringLiteral("Recording saved"), QStringLiteral("Your recording is ready in Sessions."),
                                       QStringLiteral("tovrin.saved.") + id);
        if (!self)
            co_return;
    }
    const bool joined = co_await joinClassIfPending(id);
    if (!self)
        co_return;
    if (!result.sessionId.isEmpty() && joined) {
        const auto callback = m_onSessionSaved.take(id);
        if (callback)
            callback(result.sessionId);
    }
}

void AppModel::failed(const QString &id, std::exception_ptr error)
{
    const std::optional<RecordingManifest> manifest = m_deps.library->manifest(id);
    if (manifest && isDeletedCapture(manifest->captureId))
        return;
    try {
        std::rethrow_exception(error);
    } catch (const CaptureUploadCancelled &) {
        // Deleted while it was sent: nothing is left to retry.
    } catch (const SaveAuthError &) {
        waitForSignIn(id);
    } catch (const AuthError &e) {
        if (e.kind() == AuthError::Case::signedOut || e.kind() == AuthError::Case::sessionExpired)
            waitForSignIn(id);
        else
            keepForRetry(id, SaveFailureText::offline, false);
    } catch (const CaptureUploadError &e) {
        switch (e.kind()) {
        case CaptureUploadError::Kind::rejected:
        case CaptureUploadError::Kind::unauthorized: {
            const QString text = e.userMessage();
            const auto updated = m_deps.library->update(id, [&text](RecordingManifest &m) {
                m.awaitingAutoSave = false;
                m.lastError = text;
                m.serverFailures = 0;
            });
            if (updated)
                m_deps.sessions->markCaptureFailed(updated->captureId, text);
            break;
        }
        case CaptureUploadError::Kind::serverFault:
            keepForRetry(id, e.userMessage(), true);
            break;
        case CaptureUploadError::Kind::offline:
            keepForRetry(id, SaveFailureText::offline, false);
            break;
        }
    } catch (...) {
        keepForRetry(id, Tasks::messageFor(std::current_exception()), true);
    }
}

void AppModel::waitForSignIn(const QString &id)
{
    m_deps.library->update(id, [](RecordingManifest &m) {
        m.awaitingAutoSave = true;
        m.lastError = SaveFailureText::signIn;
    });
}

void AppModel::failureNotice(const QString &id)
{
    const std::optional<RecordingManifest> m = m_deps.library->manifest(id);
    if (!m || m->state != RecordingState::ready || m->lastError.isEmpty() || isDeletedCapture(m->captureId))
        return;
    const QString key = m->awaitingAutoSave ? id : id + QStringLiteral(".stopped");
    if (m_saveNoticesDelivered.contains(key) || !m_deps.postSaveNotice)
        return;
    const QString body = SaveFailureText::line(m->lastError, m->awaitingAutoSave);
    const QString identifier = (m->awaitingAutoSave ? QStringLiteral("tovrin.save-error.") : QStringLiteral("tovrin.save-stopped."))
                               + id;
    Tasks::launch(m_deps.postSaveNotice(QStringLiteral("Recording not saved yet"), body, identifier), this,
                  std::function<void(bool)>([this, key](bool delivered) {
                      if (delivered)
                          m_saveNoticesDelivered.insert(key);
                  }));
}

// ---- Retries and automatic saving ---------------------------------------------------------

void AppModel::keepForRetry(const QString &id, const QString &message, bool counted)
{
    const std::optional<RecordingManifest> existing = m_deps.library->manifest(id);
    if (existing && isDeletedCapture(existing->captureId))
        return;
    const auto updated = m_deps.library->update(id, [&](RecordingManifest &m) {
        m.lastError = message;
        if (counted)
            m.serverFailures += 1;
        m.awaitingAutoSave = true;
    });
    if (!updated)
        return;
    const double base = counted ? CaptureUploader::retryDelay(int(std::max<qint64>(updated->serverFailures, 1))) : 30.0;
    const double factor = m_deps.jitter ? m_deps.jitter() : 0.8 + 0.4 * QRandomGenerator::global()->generateDouble();
    double delay = base * factor;
    if (const auto asked = m_deps.uploader->lastRetryAfter(); asked && *asked > delay)
        delay = *asked;
    m_retryDue.insert(id, now().addMSecs(qint64(std::llround(delay * 1000))));
    scheduleRetry();
}

void AppModel::scheduleRetry()
{
    m_retryTimer.stop();
    if (m_retryDue.isEmpty())
        return;
    QDateTime earliest;
    for (const QDateTime &due : std::as_const(m_retryDue))
        if (!earliest.isValid() || due < earliest)
            earliest = due;
    const qint64 wait = std::max<qint64>(now().msecsTo(earliest), 0);
    m_retryTimer.start(int(std::min<qint64>(wait, std::numeric_limits<int>::max())));
}

void AppModel::queueForSaving(const QString &id)
{
    m_retryDue.remove(id);
    m_queue.append(id);
    setStatus(id, UploadStatus::waiting());
    launchDrain();
}

void AppModel::saveDue()
{
    const QDateTime current = now();
    if (currentProfile()) {
        const QString user = currentProfile()->id;
        for (const RecordingManifest &m : m_deps.library->all()) {
            if (m.state != RecordingState::ready || !m.awaitingAutoSave || m.ownerUserId != user)
                continue;
            if ((m_retryDue.contains(m.id) && m_retryDue.value(m.id) > current) || m_queue.contains(m.id)
                || m_uploadStatus.contains(m.id))
                continue;
            queueForSaving(m.id);
        }
    }
    for (auto it = m_retryDue.begin(); it != m_retryDue.end();)
        it = it.value() > current ? std::next(it) : m_retryDue.erase(it);
    scheduleRetry();
}

void AppModel::savePendingAutomatically()
{
    if (!currentProfile())
        return;
    const QString user = currentProfile()->id;
    QStringList joins;
    for (const RecordingManifest &m : m_deps.library->all()) {
        if (m.ownerUserId != user)
            continue;
        if (m.state == RecordingState::ready && m.awaitingAutoSave && !m_queue.contains(m.id)
            && !m_uploadStatus.contains(m.id))
            queueForSaving(m.id);
        if (m.state == RecordingState::saved && m.pendingClassId())
            joins.append(m.id);
    }
    if (!joins.isEmpty())
        Tasks::launch(m_classJoin->joinAll(joins), this);
}

void AppModel::networkChanged(bool online)
{
    const bool was = m_isOnline;
    m_isOnline = online;
    if (was != online)
        emit isOnlineChanged();
    if (online && !was)
        savePendingAutomatically();
}

void AppModel::clearQueue()
{
    for (const QString &id : std::as_const(m_queue))
        if (m_uploadStatus.value(id).kind == UploadStatus::Kind::waiting && m_uploadStatus.contains(id))
            m_uploadStatus.remove(id);
    m_queue.clear();
    emit uploadStatusChanged();
}

void AppModel::saveNow(const QString &id)
{
    if (!currentProfile())
        return;
    const AccountProfile profile = *currentProfile();
    const auto manifest = m_deps.library->update(id, [&profile](RecordingManifest &m) {
        m.awaitingAutoSave = true;
        m.serverFailures = 0;
        m.lastError.clear();
        if (m.ownerUserId.isEmpty()) {
            m.ownerUserId = profile.id;
            m.ownerEmail = profile.email;
        }
    });
    reloadRecordings();
    m_saveNoticesDelivered.remove(id);
    m_saveNoticesDelivered.remove(id + QStringLiteral(".stopped"));
    if (manifest) {
        m_deps.sessions->allowCapture(manifest->captureId);
        showInSessions(*manifest);
    }
    enqueue(id);
}

// The application model's recordings: deleting one (and withdrawing its stream), opening its
// session, joining a class once saved, the counts the screens show, and the streaming while a
// recording runs.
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
    m_classJoin->setCalls(std::move(attach), std::move(moved));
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
    m_classJoin->joinWhenSaved(recordingId, projectId, ownerUserId);
}

QCoro::Task<bool> AppModel::joinClassIfPending(QString id)
{
    return m_classJoin->joinIfPending(std::move(id));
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
