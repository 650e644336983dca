/*
 * Takes finished recordings from the local library to the server and keeps the screens informed.
 * recordingFinished, saveNow, the retry timer, sign-in and a returning network all put ids into
 * m_queue; drainQueue saves them one after the other, and save ends in succeeded or failed, which
 * write the outcome into the library. The library's awaitingAutoSave flag is the lasting record of
 * what is still to be saved, while m_queue, m_uploadStatus and m_retryDue describe the work under
 * way. Coroutines check a guarded pointer after each wait before they touch the model again.
 */
#include "uploads/AppModel.h"

#include "backend/stores/NativeSessionStore.h"
#include "platform/Clock.h"
#include "platform/NetworkPath.h"
#include "platform/Tasks.h"
#include "recorder/RecorderController.h"
#include "recorder/RecordingLibrary.h"
#include "recorder/SaveFailureText.h"
#include "uploads/RecordingClassJoin.h"
#include "uploads/RecordingSaveFailure.h"
#include "uploads/RecordingSend.h"
#include "uploads/RecordingStreaming.h"

#include <limits>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QFileInfo>
#include <QJSEngine>
#include <QRandomGenerator>
#include <QtConcurrent>

namespace {

// The recorder may call after the model is gone, so this is a free coroutine with its arguments
// held by value; with no model left it finishes without doing anything.
QCoro::Task<> forwardProgress(QPointer<AppModel> self, RecordingManifest manifest, qint64 frames, bool stopped)
{
    if (self)
        co_await self->streamProgress(std::move(manifest), frames, stopped);
}

} // namespace

// Capture c1 gives "native-session-c1". succeeded compares this with the id the server returned,
// and captureProgress uses it to find the recording behind a session row.
QString AppModel::placeholderSessionId(const QString &captureId)
{
    return QStringLiteral("native-session-") + captureId;
}

AppModel::AppModel(Dependencies dependencies, QObject *parent) : QObject(parent), m_deps(std::move(dependencies))
{
    Q_ASSERT(m_deps.library && m_deps.uploader && m_deps.sessions);
    m_launchedAt = now();
    m_classJoin = new RecordingClassJoin(
        m_deps.library, m_deps.account, [this](const QString &owner) { return isCurrentUser(owner); }, this);
    m_classJoin->setCalls(m_deps.attachToClass, m_deps.classMoved);
    RecordingStreaming::Services streaming;
    streaming.library = m_deps.library;
    streaming.backendURL = m_deps.backendURL;
    // The session, the grant and the user are passed as functions, so streaming reads their values
    // at each use and not those at construction.
    streaming.session = [this] { return m_deps.uploader->session(); };
    streaming.grant = [this] { return currentGrant(); };
    streaming.isCurrentUser = [this](const QString &owner) { return isCurrentUser(owner); };
    streaming.withdrawal = m_deps.streamWithdrawal;
    m_streaming = new RecordingStreaming(std::move(streaming), this);
    RecordingSend::Services sending;
    sending.uploader = m_deps.uploader;
    sending.stagePollMs = m_deps.stagePollMs;
    sending.status = [this](const QString &id) {
        return m_uploadStatus.contains(id) ? std::optional(m_uploadStatus.value(id)) : std::nullopt;
    };
    sending.setStatus = [this](const QString &id, const UploadStatus &status) { setStatus(id, status); };
    m_send = new RecordingSend(std::move(sending), this);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &AppModel::saveDue);
    // Who is signed in is read now when the account can tell at once; at start-up it may still be
    // reading its stored token on a worker, and the window's first frame does not wait for that:
    // the first use reads it then.
    if (!m_deps.account || m_deps.account->answersAtOnce())
        currentProfile();
    if (m_deps.account) {
        // This direct connection notes the change at the moment it is signalled. The queued one
        // below runs later, when something may already have read the new profile; without the
        // note, accountChanged would then see no difference and skip its steps.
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
    // Sends still running are called off while the model is whole.
    delete m_send;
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
    for (auto it = m_uploadStatus.cbegin(); it != m_uploadStatus.cend(); ++it)
        out.insert(it.key(), it.value().toVariant());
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
    // Setting a status always signals; clearing one signals just when there was an entry, so
    // clearing twice is harmless.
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
    // One second of slack: with a launch at 10:00:05, recordings created from 10:00:04 on count as
    // made by this run and are left alone.
    const QDateTime launched = m_launchedAt.addSecs(-1);
    // The work is named before it is awaited: g++ 12 destroys a capturing lambda made inside a
    // co_await expression twice.
    auto recovery = [library, when, launched] {
        // A failed recovery is swallowed so that the purge and the pass below still run.
        try {
            library->recoverInterruptedUnless([launched](const RecordingManifest &m) { return m.createdAt >= launched; });
        } catch (...) {
        }
        library->purgeExpired(when);
        for (const RecordingManifest &m : library->all()) {
            // A recording that gave up with three or more counted failures gets a new round at
            // each launch, starting from zero. Those that failed() has stopped are not revived
            // here, because it sets their count back to zero.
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
    // A failure here is ignored: saving then goes on with whatever account is signed in, or waits
    // for a sign-in. It has to come before savePendingAutomatically, which does nothing without a
    // profile.
    if (m_deps.bootstrapAccount) {
        try {
            co_await m_deps.bootstrapAccount();
        } catch (...) {
        }
        if (!self)
            co_return;
    }
    if (m_deps.network) {
        // Connected before the monitor starts, so that its first report is not missed.
        connect(m_deps.network, &NetworkPath::changed, this, &AppModel::networkChanged, Qt::UniqueConnection);
        m_deps.network->start();
    }
    savePendingAutomatically();
}

// Refreshes the copy the screens read, leaving out recordings still being made. The saving code
// asks the library directly and does not depend on this copy, but a library change shows on screen
// only after this call.
void AppModel::reloadRecordings()
{
    QList<RecordingManifest> list;
    for (const RecordingManifest &m : m_deps.library->all())
        if (m.state != RecordingState::recording)
            list.append(m);
    m_recordings = list;
    emit recordingsChanged();
}

// Throws instead of returning an empty grant, so a caller that gets a value can use it; the
// signed-out error is turned into a next step by failed.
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
    // A session that is signed in but has no user id yet counts as no profile, since recordings
    // are matched to their owner by that id.
    if (!account || !account->isSignedIn() || account->userId().isEmpty())
        return std::nullopt;
    return AccountProfile{account->userId(), account->userEmail(), account->userDisplayName()};
}

// Reads the account at the first use and then answers from the cache until accountChanged replaces
// it. The reference points into that cache, so copy the profile when it has to outlast a change.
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
    // The account also signals changes that leave the profile as it was; those end here, without
    // signals or a new pass over the library.
    if (!unknown && next == old)
        return;
    emit profileChanged();
    emit recordingsChanged();
    if (next && (!old || unknown)) {
        savePendingAutomatically();
    } else if (!next) {
        // Signed out: nothing waiting may start any more. The recordings keep awaitingAutoSave in
        // the library, so the next sign-in of their owner queues them again.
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
    // Written to the library before anything is queued, so that a recording whose save never
    // starts in this run is found by savePendingAutomatically in the next.
    m_deps.library->update(manifest.id, [](RecordingManifest &m) { m.awaitingAutoSave = true; });
    reloadRecordings();
    if (isCurrentUser(manifest.ownerUserId)) {
        m_recordingToOpen = showInSessions(manifest).rowData();
        emit recordingToOpenChanged();
    }
    // Also queued when its owner is no longer signed in: save then returns without changing it,
    // and it waits for that user.
    enqueue(manifest.id);
}

// Fills an upload job just to derive the placeholder row from it; nothing is sent from here. A
// negative duration becomes 0.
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
    // An id has a status from queueing until its save has ended, so this test covers the one being
    // saved as well as those waiting; a second request for either is dropped.
    if (m_queue.contains(id) || m_uploadStatus.contains(id))
        return;
    m_retryDue.remove(id);
    m_queue.append(id);
    setStatus(id, UploadStatus::waiting());
    launchDrain();
}

// One drain runs at a time, so saves never overlap. A second call can return at once because the
// running loop reads m_queue anew on each turn: with a and b queued, c added while a is saved is
// taken after b.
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
        // Cleared whatever the outcome. Until this line the id counts as busy and cannot be queued
        // again, even by a retry that falls due during the save.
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
    // Time may have passed in the queue, so state, owner and deletion are tested again. These
    // exits leave awaitingAutoSave as it is, and a recording of another user stays pending for
    // that user.
    if (!manifest || manifest->state != RecordingState::ready)
        co_return;
    if (!isCurrentUser(manifest->ownerUserId))
        co_return;
    if (isDeletedCapture(manifest->captureId))
        co_return;
    const QString audio = m_deps.library->audioURL(id);
    if (!QFileInfo::exists(audio)) {
        // Without its audio no attempt can succeed, so automatic saving is switched off; otherwise
        // each pass would queue it again.
        m_deps.library->update(id, [](RecordingManifest &m) {
            m.awaitingAutoSave = false;
            m.lastError = SaveFailureText::audioMissing;
        });
        co_return;
    }
    setStatus(id, UploadStatus::uploading(0));

    // The language forbids co_await inside a catch block, so the error is stored here and the
    // renewal below is carried out by a flag, both after their handlers have ended.
    std::exception_ptr failure;
    std::optional<CaptureUploadResult> result;
    try {
        AccountGrant token = co_await currentGrant();
        if (!self)
            co_return;
        bool renew = false;
        try {
            result = co_await m_send->send(*manifest, audio, token);
        } catch (const CaptureUploadError &error) {
            if (error.kind() != CaptureUploadError::Kind::unauthorized)
                throw;
            renew = true;
        }
        if (renew) {
            // One renewal per save.
            if (!self)
                co_return;
            // Emptied first, so that without an account, or with a failed renewal, the old refused
            // grant is not sent again and the save ends as an expired session.
            token.clear();
            if (m_deps.account) {
                const AccountCalls calls(m_deps.account);
                token = co_await calls.renewedGrant();
            }
            if (!self)
                co_return;
            if (token.isEmpty())
                throw SaveAuthError(SaveAuthError::Kind::sessionExpired);
            // A second refusal is not caught on its own; it goes to the outer handler and ends the
            // save.
            result = co_await m_send->send(*manifest, audio, token);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // With no failure stored, result holds a value: each way through the block above sets it,
    // throws or leaves the coroutine.
    if (failure)
        failed(id, failure);
    else
        co_await succeeded(*manifest, *result);
    // Called after a success too, where it finds the recording saved and does nothing.
    if (self)
        failureNotice(id);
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
    // The saved state is written before the audio is dropped. A stop between the two leaves a
    // saved recording with a spare audio file, not an unsaved one without its audio.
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
    // The server may use the placeholder's own id for the session; that row is then the session
    // itself and must stay.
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
    // The callback is taken out of the map, so it runs once, and not before the class join has
    // gone through. If the join fails, it stays registered.
    if (!result.sessionId.isEmpty() && joined) {
        const auto callback = m_onSessionSaved.take(id);
        if (callback)
            callback(result.sessionId);
    }
}

// Turns the error into one of four next steps. A retry or a wait for sign-in leaves
// awaitingAutoSave on; a stop switches it off, so that nothing but saveNow brings the recording
// back into the queue.
void AppModel::failed(const QString &id, std::exception_ptr error)
{
    const std::optional<RecordingManifest> manifest = m_deps.library->manifest(id);
    if (manifest && isDeletedCapture(manifest->captureId))
        return;
    const RecordingSaveFailure failure = RecordingSaveFailure::of(error);
    switch (failure.next) {
    case RecordingSaveFailure::Next::nothing:
        break;
    case RecordingSaveFailure::Next::waitForSignIn:
        waitForSignIn(id);
        break;
    case RecordingSaveFailure::Next::retry:
        keepForRetry(id, failure.message, failure.counted);
        break;
    case RecordingSaveFailure::Next::stop: {
        const QString &text = failure.message;
        const auto updated = m_deps.library->update(id, [&text](RecordingManifest &m) {
            m.awaitingAutoSave = false;
            m.lastError = text;
            m.serverFailures = 0;
        });
        if (updated)
            m_deps.sessions->markCaptureFailed(updated->captureId, text);
        break;
    }
    }
}

// Sets no retry time: the recording is taken up by the next savePendingAutomatically or saveDue
// that runs with its owner signed in.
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
    // Two keys per recording: one while it is still being retried, one once it has stopped. Ten
    // failed retries followed by a stop therefore give two notices, not eleven.
    const QString key = m->awaitingAutoSave ? id : id + QStringLiteral(".stopped");
    if (m_saveNoticesDelivered.contains(key) || !m_deps.postSaveNotice)
        return;
    const QString body = SaveFailureText::line(m->lastError, m->awaitingAutoSave);
    const QString identifier = (m->awaitingAutoSave ? QStringLiteral("tovrin.save-error.") : QStringLiteral("tovrin.save-stopped."))
                               + id;
    Tasks::launch(m_deps.postSaveNotice(QStringLiteral("Recording not saved yet"), body, identifier), this,
                  std::function<void(bool)>([this, key](bool delivered) {
                      // Remembered only when the notice was really delivered; otherwise the next
                      // failure tries to post it again.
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
    // An uncounted failure waits 30 seconds times a random factor from 0.8 up to 1.2, so 24 to 36
    // seconds; the spread keeps many waiting recordings from retrying together. A counted one
    // takes its base from the number of failures, at least 1.
    const double base = counted ? CaptureUploader::retryDelay(int(std::max<qint64>(updated->serverFailures, 1))) : 30.0;
    const double factor = m_deps.jitter ? m_deps.jitter() : 0.8 + 0.4 * QRandomGenerator::global()->generateDouble();
    double delay = base * factor;
    // The server's own wish can lengthen the wait but not shorten it: with 30 seconds worked out,
    // an asked 120 gives 120 and an asked 10 leaves 30.
    if (const auto asked = m_deps.uploader->lastRetryAfter(); asked && *asked > delay)
        delay = *asked;
    m_retryDue.insert(id, now().addMSecs(qint64(std::llround(delay * 1000))));
    scheduleRetry();
}

// One timer serves all recordings and is set to the earliest due time. A time already past gives a
// wait of 0; a wait too long for the timer's int is cut, and saveDue then sets the timer again for
// the rest.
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

// Does no checks of its own: both callers have made sure that the id is neither queued nor being
// saved, or it would be saved twice.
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
            // Skips what is due later and what is already busy. A waiting recording with no due
            // time passes, which is how those kept for a sign-in are picked up here.
            if ((m_retryDue.contains(m.id) && m_retryDue.value(m.id) > current) || m_queue.contains(m.id)
                || m_uploadStatus.contains(m.id))
                continue;
            queueForSaving(m.id);
        }
    }
    // Removes each entry whose time has come, even if its recording is gone or belongs to someone
    // else. Left in, it would make scheduleRetry work out a wait of 0 and the timer would fire
    // without end.
    for (auto it = m_retryDue.begin(); it != m_retryDue.end();)
        it = it.value() > current ? std::next(it) : m_retryDue.erase(it);
    scheduleRetry();
}

// Runs after the launch, a sign-in and the return of the network, and does not wait for retry
// times: queueForSaving drops them, so a recording due in ten minutes is tried now.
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
        // Already saved but not yet in its class: the join is tried again without another upload.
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
    // Acts on the step from offline to online; repeated online reports start nothing.
    if (online && !was)
        savePendingAutomatically();
}

void AppModel::clearQueue()
{
    // The recording being saved is no longer in m_queue and keeps its status, which drainQueue
    // clears when that save ends. The contains test is needed because value() gives a default
    // status for an unknown id.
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
    // A copy, because the update below needs it while the cached profile may be replaced.
    const AccountProfile profile = *currentProfile();
    const auto manifest = m_deps.library->update(id, [&profile](RecordingManifest &m) {
        m.awaitingAutoSave = true;
        m.serverFailures = 0;
        m.lastError.clear();
        // A recording without an owner becomes the signed-in user's; save would otherwise turn it
        // away, as it takes recordings of the current user only.
        if (m.ownerUserId.isEmpty()) {
            m.ownerUserId = profile.id;
            m.ownerEmail = profile.email;
        }
    });
    reloadRecordings();
    m_saveNoticesDelivered.remove(id);
    m_saveNoticesDelivered.remove(id + QStringLiteral(".stopped"));
    if (manifest) {
        // Has to come before the queueing, since save gives up on a capture that is listed as
        // deleted.
        m_deps.sessions->allowCapture(manifest->captureId);
        showInSessions(*manifest);
    }
    enqueue(id);
}

// ---- Recording actions and queries --------------------------------------------------------

void AppModel::deleteRecording(const QString &id)
{
    // First taken out of the queue and the retry list and its running send cancelled, so that no
    // new attempt starts from them while the files are being removed.
    m_queue.removeAll(id);
    m_retryDue.remove(id);
    setStatus(id, std::nullopt);
    m_send->cancel(id);
    const std::optional<RecordingManifest> manifest = m_deps.library->manifest(id);
    if (manifest)
        m_deps.sessions->removePlaceholder(manifest->captureId);
    const QString outbox = m_streaming->outboxFolder(id);
    // An outbox folder means that parts may have been streamed to the server. The recording stays
    // in the library until the withdrawal has answered, because deleting it first would lose what
    // a second try needs.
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
    const RecordingStreaming::Withdrawn withdrawn = co_await m_streaming->withdraw(manifest, outboxFolder);
    if (!self)
        co_return;
    // Three outcomes: withdrawn, and the recording is deleted; a passing failure, and it stays
    // with a message so the user can delete it again; a permanent failure, and it is deleted after
    // its capture has been marked.
    if (withdrawn.failure && !withdrawn.permanent) {
        m_deps.library->update(id, [](RecordingManifest &m) {
            m.lastError = QStringLiteral("Deletion pending. Reconnect and retry deletion.");
        });
        reloadRecordings();
        co_return;
    }
    if (withdrawn.permanent) {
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
    // The exact type is asked for as well, so that a plain id, which could be convertible, goes to
    // the second branch. An id the library does not know opens nothing.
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
    // A recording not yet saved has no session to show and opens the bare base address. The id is
    // percent-encoded before it is set, so a&b becomes session=a%26b and cannot add a second
    // parameter.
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
    // Done here and not left to accountChanged, which runs later from the event loop; until then
    // the timer or the queue could still start a save.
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
    // A recording without an owner is shown to whoever is signed in, who can take it over through
    // saveNow; with nobody signed in the list is empty.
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
    // Waiting recordings have a status too, so this answers yes while something is queued and not
    // just during an upload.
    if (!m_uploadStatus.isEmpty())
        return true;
    if (m_deps.uploadQueueHasActiveJobs && m_deps.uploadQueueHasActiveJobs())
        return true;
    return m_deps.recordingInboxInUse && m_deps.recordingInboxInUse();
}

std::optional<QString> AppModel::unsavedRecordingID(const QString &captureId) const
{
    // Looks through all loaded recordings, whoever owns them, unlike captureProgress below, which
    // keeps to the visible ones.
    for (const RecordingManifest &m : m_recordings)
        if (m.captureId == captureId && m.state != RecordingState::saved)
            return m.id;
    return std::nullopt;
}

std::optional<RecordingCaptureProgress> AppModel::captureProgress(const QString &sessionId,
                                                                  NativeCapturePurpose purpose) const
{
    for (const RecordingManifest &m : visibleRecordings()) {
        // Saved recordings are passed over, as their row is the server's by now. An unsaved one
        // without an entry in m_uploadStatus still gets a progress value, worked out from its
        // waiting flag and the network state.
        if (m.state == RecordingState::saved || placeholderSessionId(m.captureId) != sessionId)
            continue;
        const auto status = m_uploadStatus.constFind(m.id);
        return RecordingCaptureProgress::of(status != m_uploadStatus.cend() ? std::optional(*status) : std::nullopt,
                                            m.awaitingAutoSave, m_isOnline, purpose);
    }
    return std::nullopt;
}

QCoro::Task<> AppModel::streamProgress(RecordingManifest manifest, qint64 frames, bool stopped)
{
    return m_streaming->streamProgress(std::move(manifest), frames, stopped);
}
