/*
 * Carries recorded captures from disk to the server and keeps the status that a progress card
 * reads. upload() finds or copies the audio, asks m_requests for a transfer request and registers
 * a waiter; the transfer's outcome goes to the capture's CaptureUploadJob, whose finished signal
 * releases the waiter. Records saved through m_jobs outlast the process, so restore passes and
 * timed resumes start again from disk. Statuses and finished results are keyed by upload file
 * name, while job objects, waiters, server stages and pollers are keyed by capture id. After a
 * co_await the coroutines check that the uploader still exists before they go on using it.
 */
#include "NativeCaptureUploader.h"

#include "backend/AccountSession.h"
#include "backend/api/HTTPSend.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "backend/capture/CaptureCalls.h"
#include "backend/models/NativeSessionRecord.h"
#include "backend/NativeCaptureError.h"
#include "backend/stores/NativeSessionStore.h"
#include "CaptureStreamOutbox.h"
#include "NativeCaptureRetrySchedule.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/NetworkPath.h"
#include "platform/Tasks.h"
#include "TovrinResumableUpload.h"

#include <algorithm>
#include <chrono>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QtConcurrent/QtConcurrentRun>

// The initialisation order matters: m_jobs reads two callbacks from the services argument before
// the argument is moved into m_services, and m_requests then reads m_services, not the emptied
// argument.
NativeCaptureUploader::NativeCaptureUploader(QString directory, Clock &clock, NetworkPath *network,
                                             AccountSession *account, Services services, QObject *parent)
    : QObject(parent)
    , m_jobs(std::move(directory), services.inboxDirectory, services.pendingCaptureDirectory)
    , m_clock(clock)
    , m_network(network)
    , m_account(account)
    , m_services(std::move(services))
    , m_session(HTTPSend::threadSession())
    , m_requests(m_jobs, clock, account, m_services.progressive, m_session)
    , m_poller(jobPollerServices())
    , m_transfers(m_session, transferServices())
    , m_stagePoller(stagePollerServices())
    , m_probe(probeServices())
{
    // The pollers and transfers are built before this default is set. That works because their
    // sleep callbacks look up m_services.sleep when called, not when created. The default turns
    // seconds into whole milliseconds: 1.5 becomes 1500.
    if (!m_services.sleep) {
        m_services.sleep = [](double seconds) -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(qint64(seconds * 1000)));
        };
    }
    // Results are kept per account; none outlives a sign-out.
    if (m_account) {
        connect(m_account, &AccountSession::changed, this, [this] {
            if (m_account->userId().isEmpty())
                forgetFinishedResults();
        });
    }
    if (m_network) {
        // Connected before start(), so a change reported while the watcher starts is not lost.
        // With no network object, m_isOnline keeps its initial value and connectivityChanged is
        // not called from here.
        connect(m_network, &NetworkPath::changed, this, [this](bool online) { connectivityChanged(online); });
        m_network->start();
        m_isOnline = m_network->isOnline();
    }
}

// The jobs go first: none outlives the parts it works with.
NativeCaptureUploader::~NativeCaptureUploader()
{
    // The jobs are also QObject children of the uploader, but QObject deletes children after the
    // members are destroyed, and the jobs were handed those members as their parts. Deleting them
    // here avoids that. The map is emptied first so that a lookup made during the deletion finds
    // no half-destroyed job.
    const auto captures = m_captures.values();
    m_captures.clear();
    qDeleteAll(captures);
}

// Returns the one job object registered for a capture, creating it on first use. Since retire()
// schedules deletion, ask again by id after a suspension instead of holding on to the reference.
// Use a plain lookup where an unknown id must not create a job.
CaptureUploadJob &NativeCaptureUploader::jobFor(const QString &captureId)
{
    if (auto *known = m_captures.value(captureId))
        return *known;
    auto *job = new CaptureUploadJob(
        captureId, *this,
        CaptureUploadJob::Parts{m_jobs, m_requests, m_waiters, m_services, m_clock, m_account, m_session}, this);
    // A fraction of 0.4 shows as uploading; at 1 the bytes are sent and the card moves to
    // processing, which also starts stage polling for authenticated jobs. Reports for a job with
    // no active record are dropped.
    connect(job, &CaptureUploadJob::progressed, this, [this, job](double fraction) {
        if (const auto record = job->activeRecord())
            setStatus(fraction >= 1 ? NativeCaptureUploadStatus::processing()
                                    : NativeCaptureUploadStatus::uploading(fraction),
                      *record);
    });
    // The waiters get the outcome before the job is retired, because its capture id is still
    // needed to find them.
    connect(job, &CaptureUploadJob::finished, this, [this, job](const CaptureUploadJob::Outcome &outcome) {
        m_waiters.release(job->captureId(), outcome);
        retire(job);
    });
    m_captures.insert(captureId, job);
    return *job;
}

void NativeCaptureUploader::retire(CaptureUploadJob *job)
{
    // Compares the pointer, not just the id: if another job has been registered under this capture
    // id meanwhile, it must stay in the map.
    if (m_captures.value(job->captureId()) == job)
        m_captures.remove(job->captureId());
    job->retire();
    // It may be the one telling its end right now.
    job->deleteLater();
}

// A job object can exist without an active record, for example while resumeSaved is still fetching
// a grant. An empty result therefore does not mean that nobody is working on the capture; check
// isTaken as well.
std::optional<NativeCaptureUploadJob> NativeCaptureUploader::activeJob(const QString &captureId) const
{
    const auto *job = findJob(captureId);
    return job ? job->activeRecord() : std::nullopt;
}

QList<NativeCaptureUploadJob> NativeCaptureUploader::activeJobs() const
{
    // Builds a separate list of records, so callers can change statuses or job objects while they
    // walk through it.
    QList<NativeCaptureUploadJob> records;
    for (const auto *job : m_captures) {
        if (const auto record = job->activeRecord())
            records.append(*record);
    }
    return records;
}

// Covers the gap between takeUp() and setActive(), when a resume is under way but activeJob still
// finds nothing.
bool NativeCaptureUploader::isTaken(const QString &captureId) const
{
    const auto *job = findJob(captureId);
    return job && job->isTaken();
}

QString NativeCaptureUploader::standardDirectory()
{
    QString root = Folders::current().applicationSupport;
    if (root.isEmpty())
        root = QDir::tempPath();
    return root + QStringLiteral("/CaptureUploads");
}

NativeCaptureUploader::Services NativeCaptureUploader::sessionListServices(NativeSessionStore &sessions,
                                                                         NativeRecordingInbox *inbox,
                                                                         NativeProgressiveCapture *progressive)
{
    // The session store is captured by reference and must outlive the uploader that receives these
    // services.
    Services s;
    s.deletedCaptureIds = [&sessions] { return sessions.deletedCaptureIds(); };
    s.allowCapture = [&sessions](const QString &id) { sessions.allowCapture(id); };
    s.upsertPlaceholder = [&sessions](const NativeSessionRecord &r) { sessions.upsertPlaceholder(r); };
    s.upsertCapture = [&sessions](const NativeCaptureResult &r) { sessions.upsertCapture(r.session, r.statusText()); };
    s.markCaptureFailed = [&sessions](const QString &id, const QString &message) {
        sessions.markCaptureFailed(id, message);
    };
    // The inbox may be destroyed first: the guarded pointer then turns the directory into an empty
    // string, which upload() reads as "no inbox", and the refresh into a no-op.
    const QPointer<NativeRecordingInbox> recordings(inbox);
    s.inboxDirectory = [recordings] { return recordings ? recordings->directory() : QString(); };
    s.refreshInbox = [recordings] {
        if (recordings)
            recordings->refresh();
    };
    s.progressive = progressive;
    s.pendingCaptureDirectory = [] { return TovrinNativeCaptureAPI::pendingCaptureDirectory(); };
    return s;
}

NativeCaptureUploader *NativeCaptureUploader::forApplication(Clock &clock, NetworkPath *network, AccountSession *account,
                                                             NativeSessionStore &sessions, NativeRecordingInbox *inbox,
                                                             NativeProgressiveCapture *progressive, QObject *parent)
{
    // Builds the uploader on the standard directory. It does not start saved jobs by itself;
    // activate() or the next switch to the active state does. In a process without a GUI
    // application that second trigger is absent.
    auto *uploader = new NativeCaptureUploader(standardDirectory(), clock, network, account,
                                               sessionListServices(sessions, inbox, progressive), parent);
    // Saved jobs are taken up again whenever the application comes to the front.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QObject::connect(gui, &QGuiApplication::applicationStateChanged, uploader, [uploader](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                Tasks::launch(uploader->restoreActiveJobs(), uploader);
        });
    }
    return uploader;
}

void NativeCaptureUploader::launch(QCoro::Task<> task)
{
    Tasks::launch(std::move(task), this);
}

// ---- Status and connectivity --------------------------------------------------------------------

void NativeCaptureUploader::setStatus(const NativeCaptureUploadStatus &status, const NativeCaptureUploadJob &job)
{
    // Stored by file name, then announced, then acted upon: the kind of status decides which
    // background work starts or which callers are let go. Code that needs just the display
    // changed, such as bookResume, writes to m_statuses directly.
    m_statuses.insert(job.uploadFileName, status);
    emit statusesChanged();
    switch (status.kind) {
    case NativeCaptureUploadStatus::Kind::processing:
        // Stage polling needs an account grant, so a job sent without an account is not polled
        // here.
        if (job.authenticated)
            launch(m_stagePoller.poll(job.captureId));
        break;
    case NativeCaptureUploadStatus::Kind::waitingForNetwork:
    case NativeCaptureUploadStatus::Kind::retryingSoon:
        // Neither state has a known end, so callers awaiting upload() are told that the capture is
        // queued instead of being left hanging. The job itself is untouched and carries on later.
        m_waiters.release(job.captureId, std::make_exception_ptr(NativeCaptureError::queuedForUpload()));
        break;
    case NativeCaptureUploadStatus::Kind::uploading:
        // Nothing has been sent yet, so it is worth asking whether the server answers at all.
        // Later progress, such as 0.2, starts no probe.
        if (status.progress <= 0)
            launch(m_probe.run());
        break;
    }
}

NativeCaptureUploadStatus NativeCaptureUploader::resumedStatus(const NativeCaptureUploadJob &job) const
{
    // Being offline outranks a pending retry. With a retry due in 30 seconds the result is
    // retryingSoon when online and waitingForNetwork when offline; with no retry time, or one
    // already past, an online job shows uploading at 0.
    return onlineOr(job.retryAfter && *job.retryAfter > m_clock.now() ? NativeCaptureUploadStatus::retryingSoon()
                                                                      : NativeCaptureUploadStatus::uploading(0));
}

NativeCaptureUploadStatus NativeCaptureUploader::onlineOr(const NativeCaptureUploadStatus &whenOnline) const
{
    return m_isOnline ? whenOnline : NativeCaptureUploadStatus::waitingForNetwork();
}

void NativeCaptureUploader::connectivityChanged(bool online)
{
    // The old value is kept because the signal and the restore pass below belong to a real change,
    // while the loop over active jobs runs on every report, even a repeated one.
    const bool wasOnline = m_isOnline;
    m_isOnline = online;
    if (wasOnline != online)
        emit onlineChanged();
    const auto jobs = activeJobs();
    for (const auto &job : jobs) {
        if (online) {
            // Coming online changes just the jobs that were marked as waiting, so one already
            // showing 0.6 sent is not set back to 0.
            const auto it = m_statuses.constFind(job.uploadFileName);
            if (it != m_statuses.cend() && it->kind == NativeCaptureUploadStatus::Kind::waitingForNetwork)
                setStatus(resumedStatus(job), job);
        } else {
            // Going offline marks every active job as waiting, which through setStatus also
            // releases the callers awaiting them.
            setStatus(NativeCaptureUploadStatus::waitingForNetwork(), job);
        }
    }
    // The loop above covers active jobs; saved jobs with no active record need this pass to start
    // moving again.
    if (online && !wasOnline)
        launch(restoreActiveJobs());
}

std::optional<NativeCaptureProgress> NativeCaptureUploader::progress(const QString &captureId) const
{
    // The active record is preferred and the saved one is the fallback, so a job that rests on
    // disk between attempts still has a card. Nothing in either place means no card.
    auto job = activeJob(captureId);
    if (!job)
        job = m_jobs.readJob(captureId);
    if (!job)
        return std::nullopt;
    NativeCaptureProgress result;
    const auto status = m_statuses.constFind(job->uploadFileName);
    // Status and live details live in memory. After a restart they stay empty until a poller or a
    // transfer reports again, and the stage reads as unknown.
    if (status != m_statuses.cend())
        result.status = *status;
    result.stage = m_serverStages.value(captureId, NativeCaptureServerStage::unknown);
    result.purpose = job->purpose;
    result.serverReachable = m_probe.serverReachable();
    const auto live = m_serverLive.constFind(captureId);
    if (live != m_serverLive.cend())
        result.live = *live;
    return result;
}

// Decides whether the audio file can stay unsent because its stream already went out during
// recording. Any doubt gives false, which leads to the ordinary transfer of the whole file.
bool NativeCaptureUploader::finishesFromChunks(const NativeCaptureUploadJob &job, const QString &file)
{
    if (job.location != NativeCaptureUploadJob::Location::recordingInbox)
        return false;
    // The stream folder sits beside the audio and drops just the last extension: talk.part.m4a
    // belongs to talk.part.capture-stream.
    const QFileInfo audio(file);
    const QString stream = audio.absolutePath() + QLatin1Char('/') + audio.completeBaseName()
                           + QStringLiteral(".capture-stream");
    if (!QFileInfo(stream).isDir())
        return false;
    // A stream that gave up, or whose manifest no longer reads, is sent whole.
    if (CaptureStreamOutbox::isInFallback(stream))
        return false;
    QFile manifest(stream + QStringLiteral("/manifest.json"));
    if (!manifest.open(QIODevice::ReadOnly))
        return false;
    // The decoded state is thrown away; decoding serves purely as a test that the manifest can be
    // read.
    try {
        CaptureStreamOutbox::State::decoded(manifest.readAll());
    } catch (...) {
        return false;
    }
    return true;
}

bool NativeCaptureUploader::isConnectivityError(const std::exception_ptr &error)
{
    return TovrinNativeCaptureAPI::isConnectivityError(error);
}

// Every place that lets go of a job also stops its pollers.
void NativeCaptureUploader::dropJob(const QString &captureId, const QString &uploadFileName)
{
    // Clears what is held in memory about a capture. The saved record and the job object in
    // m_captures remain, so a caller that wants those gone must remove them itself. Each signal is
    // sent only if something was really removed, and an empty file name leaves the statuses alone.
    m_poller.stop(captureId);
    m_stagePoller.stop(captureId);
    if (m_serverStages.remove(captureId))
        emit serverStagesChanged();
    if (m_serverLive.remove(captureId))
        emit serverLiveChanged();
    if (auto *job = findJob(captureId))
        job->clearActive();
    if (!uploadFileName.isEmpty() && m_statuses.remove(uploadFileName))
        emit statusesChanged();
}

// ---- Lifecycle --------------------------------------------------------------------------------

void NativeCaptureUploader::activate()
{
    // The clean-up finishes before the restore pass is launched, so no resumed transfer is started
    // while it works on the copies.
    m_jobs.removeOrphanedCopies();
    launch(restoreActiveJobs());
}

QCoro::Task<> NativeCaptureUploader::restoreActiveJobs()
{
    // Works in two steps: transfers that are still running get their record and status back
    // without being sent again, then the remaining saved jobs are resumed. The set of running ids
    // keeps the second step away from the first.
    QPointer<NativeCaptureUploader> self(this);
    QSet<QString> running;
    for (const QString &captureId : m_transfers.running()) {
        running.insert(captureId);
        if (activeJob(captureId))
            continue;
        const auto job = m_jobs.readJob(captureId);
        if (!job)
            continue;
        jobFor(job->captureId).setActive(*job);
        setStatus(resumedStatus(*job), *job);
        if (job->authenticated && m_services.upsertPlaceholder)
            m_services.upsertPlaceholder(NativeSessionRecord::placeholder(*job, QString()));
    }
    co_await resumeOrphanedJobs(running);
    Q_UNUSED(self);
}

QCoro::Task<> NativeCaptureUploader::resumeOrphanedJobs(QSet<QString> running)
{
    // Goes through a snapshot of the saved jobs one after another. Each step may suspend, so the
    // uploader's existence and the job's activity are checked anew for every entry.
    QPointer<NativeCaptureUploader> self(this);
    const auto jobs = m_jobs.savedJobs();
    for (const auto &job : jobs) {
        if (!self)
            co_return;
        const QString id = job.captureId;
        if (running.contains(id) || activeJob(id) || isTaken(id))
            continue;
        // A job made without an account is not resumed; its saved record is removed.
        if (!job.authenticated) {
            m_jobs.deleteJob(id);
            continue;
        }
        if (m_services.deletedCaptureIds && m_services.deletedCaptureIds().contains(id)) {
            m_jobs.deleteJob(id);
            continue;
        }
        // Another account's job is skipped but stays on disk, so it can continue when that account
        // is signed in again.
        if (!belongsToCurrentAccount(job))
            continue;
        // A record without a phase counts as not yet sent. This branch ignores the retry time
        // because resumeSaved passes it on to the transfer, which takes it as its earliest start.
        const bool beforeUpload = !job.phase || *job.phase == NativeCaptureUploadJob::Phase::uploading;
        if (beforeUpload) {
            const auto audio = m_jobs.fileURL(job);
            if (audio && QFileInfo::exists(*audio)) {
                co_await resumeSaved(job);
            } else {
                // Without the audio there is nothing left to send, so the job is dropped and the
                // session is marked as failed instead of being retried on every pass.
                m_jobs.deleteJob(id);
                if (m_services.markCaptureFailed)
                    m_services.markCaptureFailed(id, QStringLiteral("The recording file is no longer on this computer."));
            }
        } else if (!job.retryAfter || *job.retryAfter <= m_clock.now()) {
            // From here on the audio is no longer looked for: the bytes are with the server and
            // what remains is completing and processing.
            co_await jobFor(id).continueAfterUpload(job);
        } else {
            // Milliseconds become seconds: a retry 45500 ms away is scheduled in 45.5 seconds.
            scheduleResume(id, m_clock.now().msecsTo(*job.retryAfter) / 1000.0);
        }
    }
}

// Prepares a fresh request for a saved, unsent job and hands it to the transfers. Exits that give
// up release the waiting callers, except where the uploader is gone or another pass already has
// the job.
QCoro::Task<> NativeCaptureUploader::resumeSaved(NativeCaptureUploadJob job)
{
    QPointer<NativeCaptureUploader> self(this);
    const QString id = job.captureId;
    // A job being resumed counts as active for overlapping passes and scheduled resumes.
    if (activeJob(id) || isTaken(id))
        co_return;
    // Kept in a local for the whole coroutine, across its suspensions, so that overlapping passes
    // see the capture as taken.
    const auto mark = jobFor(id).takeUp();

    AccountGrant grant;
    try {
        const AccountCalls calls(m_account);
        grant = co_await calls.grant();
    } catch (...) {
        grant.clear();
    }
    if (!self)
        co_return;
    // Read again because the grant took time: the record may have been deleted or rewritten since
    // the caller loaded it.
    const auto saved = m_jobs.readJob(id);
    if (grant.isBlank()) {
        // Nobody can take the job up without an account: let waiting callers go.
        m_waiters.release(id, std::make_exception_ptr(NativeCaptureError::queuedForUpload()));
        co_return;
    }
    // Gone or deleted meanwhile: whoever still waits hears that it was called off.
    if (!saved || (m_services.deletedCaptureIds && m_services.deletedCaptureIds().contains(id))) {
        m_waiters.release(id, std::make_exception_ptr(NativeURLError(NativeURLError::cancelled)));
        co_return;
    }
    // The resumed attempt starts with a clean count of authorisation retries. The record in saved
    // stays as it was, and bookResume uses that one when no request could be made.
    NativeCaptureUploadJob copy = job;
    copy.authRetries = 0;
    HTTPRequest request;
    try {
        request = co_await m_requests.transferRequest(copy, grant);
    } catch (...) {
        if (!self)
            co_return;
        // The storage's refusal ends the job: no later attempt would be answered otherwise.
        if (const auto refusal = NativeCaptureTransferRequests::storageRefusal(copy, std::current_exception())) {
            jobFor(id).finishDirect(copy, std::make_exception_ptr(*refusal));
            co_return;
        }
        m_waiters.release(id, std::make_exception_ptr(NativeCaptureError::queuedForUpload()));
        // A timed retry is booked for network trouble or an error that says the capture is queued.
        // After any other error the record stays on disk for the next restore pass, with no timer
        // of its own.
        if (isConnectivityError(std::current_exception())
            || [&] {
                   try {
                       std::rethrow_exception(std::current_exception());
                   } catch (const NativeCaptureError &e) {
                       return e.kind() == NativeCaptureError::Kind::queuedForUpload;
                   } catch (...) {
                       return false;
                   }
               }())
            bookResume(*saved);
        co_return;
    }
    if (!self)
        co_return;
    const auto audio = m_jobs.fileURL(copy);
    bool savedCopy = false;
    // The record must be on disk before the transfer starts. A missing path and a failed save are
    // treated alike: nothing is sent.
    if (audio) {
        try {
            m_jobs.saveJob(copy);
            savedCopy = true;
        } catch (...) {
        }
    }
    if (!savedCopy) {
        // The job stays saved as it was for the next pass; nobody is left waiting on it.
        m_waiters.release(id, std::make_exception_ptr(NativeCaptureError::queuedForUpload()));
        co_return;
    }
    if (m_services.upsertPlaceholder)
        m_services.upsertPlaceholder(NativeSessionRecord::placeholder(copy, QString()));
    // The transfer comes first because startTransfer makes the job active. If the status is
    // uploading at 0, setStatus launches the probe, which looks for work among the active jobs and
    // would otherwise miss this one.
    startTransfer(copy, request, *audio, copy.retryAfter);
    setStatus(resumedStatus(copy), copy);
}

// A transient stop outside the retry schedule: book the next attempt on the job's own schedule.
void NativeCaptureUploader::bookResume(NativeCaptureUploadJob job)
{
    // An unset counter gives attempt 1, a stored 2 gives attempt 3. Counter and due time are saved
    // before the status and the timer, so a restart finds the same schedule. If saving fails,
    // nothing is booked.
    const int attempt = job.resendAttempts.value_or(0) + 1;
    job.resendAttempts = attempt;
    const double delay = NativeCaptureRetrySchedule::resendDelay(attempt);
    job.retryAfter = m_clock.now().addMSecs(qint64(delay * 1000));
    try {
        m_jobs.saveJob(job);
    } catch (...) {
        return;
    }
    // Written directly, not through setStatus, so no waiters are released here; the calling paths
    // have already told their callers.
    m_statuses.insert(job.uploadFileName, onlineOr(NativeCaptureUploadStatus::retryingSoon()));
    emit statusesChanged();
    scheduleResume(job.captureId, delay);
}

QCoro::Task<> NativeCaptureUploader::cancelUpload(QString captureId)
{
    // Checked first because jobFor would otherwise create a job object for a capture nobody knows.
    if (!activeJob(captureId) && !m_jobs.readJob(captureId))
        co_return;
    jobFor(captureId).cancel();
}

// Translates the file name into a capture id, looking at active jobs before saved ones. A name
// found in neither place is ignored.
QCoro::Task<> NativeCaptureUploader::cancelUploadForFileName(QString fileName)
{
    std::optional<NativeCaptureUploadJob> job;
    for (const auto &active : activeJobs()) {
        if (active.uploadFileName == fileName) {
            job = active;
            break;
        }
    }
    // A job waiting on disk for the network or a retry is cancelled just the same.
    if (!job) {
        for (const auto &saved : m_jobs.savedJobs()) {
            if (saved.uploadFileName == fileName) {
                job = saved;
                break;
            }
        }
    }
    if (!job)
        co_return;
    jobFor(job->captureId).cancel();
}

// ---- Enqueueing ---------------------------------------------------------------------------------

QCoro::Task<NativeCaptureResult> NativeCaptureUploader::upload(NativeCaptureUploadJob job, QString sourcePath,
                                                               AccountGrant grant)
{
    // Completes when the capture has a result, or throws. An error of kind queuedForUpload means
    // that the caller should stop waiting, not that the capture has failed.
    QPointer<NativeCaptureUploader> self(this);
    const QFileInfo source(sourcePath);
    const QString inbox = m_services.inboxDirectory ? m_services.inboxDirectory() : QString();
    // A recording already in the inbox is sent from where it lies, under its own name. Both paths
    // are cleaned before comparing, so a trailing slash or a ".." does not lead to a needless
    // copy.
    if (!inbox.isEmpty() && QDir::cleanPath(source.absolutePath()) == QDir::cleanPath(QFileInfo(inbox).absoluteFilePath())) {
        job.location = NativeCaptureUploadJob::Location::recordingInbox;
        job.uploadFileName = source.fileName();
    } else {
        job.location = NativeCaptureUploadJob::Location::staged;
        // The capture id in front keeps two sources with the same name apart: c1 and talk.m4a
        // become c1-talk.m4a.
        job.uploadFileName = job.captureId + QLatin1Char('-') + source.fileName();
        const QString id = job.captureId;
        const QString name = job.uploadFileName;
        // The copy runs on a worker thread to keep a large file from blocking this one. A failure
        // travels back as text with a leading newline, which is cut off again before the error is
        // thrown.
        auto copy = QtConcurrent::run([this, sourcePath, name]() -> QString {
            try {
                return m_jobs.stage(sourcePath, name);
            } catch (const NativeCaptureError &error) {
                return QStringLiteral("\n") + error.userMessage();
            }
        });
        const QString staged = co_await copy;
        if (staged.startsWith(QLatin1Char('\n')))
            throw NativeCaptureError::server(staged.mid(1));
        if (!self)
            throw NativeCaptureError::queuedForUpload();
    }
    // The user asked for this capture: an earlier deletion of the same file no longer applies.
    if (m_services.allowCapture)
        m_services.allowCapture(job.captureId);

    // If the server already has the bytes of this capture, the call joins the saved job instead of
    // sending the audio a second time.
    const auto saved = m_jobs.readJob(job.captureId);
    if (saved && saved->phase
        && (*saved->phase == NativeCaptureUploadJob::Phase::completing
            || *saved->phase == NativeCaptureUploadJob::Phase::processing)) {
        // The waiter is registered before the work is launched, since the work could end at once
        // and would then find nobody to tell. A job that is already active is just waited for.
        auto waiting = m_waiters.wait(saved->captureId);
        if (!activeJob(saved->captureId))
            launch(jobFor(saved->captureId).continueAfterUpload(*saved));
        co_return co_await std::move(waiting);
    }

    // Streamed while it was recorded: only the completion call is left.
    if (finishesFromChunks(job, sourcePath)) {
        // Saved as completing before anything else happens, so a restart goes straight to the
        // completion call and does not send the audio.
        job.phase = NativeCaptureUploadJob::Phase::completing;
        m_jobs.saveJob(job);
        auto waiting = m_waiters.wait(job.captureId);
        if (!activeJob(job.captureId))
            launch(jobFor(job.captureId).continueAfterUpload(job));
        NativeCaptureResult result = co_await std::move(waiting);
        co_return result;
    }

    HTTPRequest request;
    try {
        request = co_await m_requests.transferRequest(job, grant);
    } catch (const TovrinResumableUpload::Failure &) {
        if (const auto refusal = NativeCaptureTransferRequests::storageRefusal(job, std::current_exception()))
            throw *refusal;
        throw;
    } catch (const NativeCaptureError &error) {
        // Errors other than "queued" go to the caller with nothing saved. For a queued one the job
        // is saved and shown as waiting, and the error is still thrown so that the caller learns
        // about it.
        if (error.kind() != NativeCaptureError::Kind::queuedForUpload)
            throw;
        if (!self)
            throw;
        m_jobs.saveJob(job);
        m_statuses.insert(job.uploadFileName, NativeCaptureUploadStatus::waitingForNetwork());
        emit statusesChanged();
        // The network looked up, so no change of the network path will bring the job back.
        if (m_isOnline)
            bookResume(job);
        throw;
    }
    if (!self)
        throw NativeCaptureError::queuedForUpload();
    // The order is required: startIfNeeded returns without doing anything when nobody waits for
    // the capture.
    auto waiting = m_waiters.wait(job.captureId);
    launch(startIfNeeded(job, request));
    co_return co_await std::move(waiting);
}

QCoro::Task<> NativeCaptureUploader::startIfNeeded(NativeCaptureUploadJob job, HTTPRequest request)
{
    const QString id = job.captureId;
    if (!m_waiters.isWaitedFor(id))
        co_return;
    // A second request for a capture in transit shares the running transfer. When offline, the
    // record is made active again and shown as waiting, which also releases the callers.
    if (m_transfers.isRunning(id)) {
        if (!m_isOnline) {
            auto known = activeJob(id) ? activeJob(id) : m_jobs.readJob(id);
            if (known) {
                jobFor(id).setActive(*known);
                setStatus(NativeCaptureUploadStatus::waitingForNetwork(), *known);
            }
        }
        co_return;
    }
    jobFor(id).start(job, request);
}

// The jobs of the signed-in account and the results kept for later.
bool NativeCaptureUploader::belongsToCurrentAccount(const NativeCaptureUploadJob &job) const
{
    return m_requests.belongsToCurrentAccount(job);
}

QString NativeCaptureUploader::finishedKey(const QString &owner, const QString &fileName) const
{
    // The newline keeps owner and name apart, so "ab" with "c" differs from "a" with "bc". A
    // capture without an owner gets a key that starts with the newline.
    return owner + QLatin1Char('\n') + fileName;
}

std::optional<NativeCaptureResult> NativeCaptureUploader::finishedResult(const QString &fileName) const
{
    const QString owner = m_account ? m_account->userId() : QString();
    // Results of the signed-in account, or of a capture made while nobody was signed in.
    for (const QString &key : {finishedKey(owner, fileName), finishedKey(QString(), fileName)}) {
        const auto it = m_finishedResults.constFind(key);
        if (it != m_finishedResults.cend())
            return *it;
    }
    return std::nullopt;
}

void NativeCaptureUploader::keepResult(const NativeCaptureUploadJob &job, const NativeCaptureResult &result)
{
    // A later result for the same owner and file name replaces the earlier one.
    m_finishedResults.insert(finishedKey(job.ownerUserId.value_or(QString()), job.uploadFileName), result);
}

bool NativeCaptureUploader::isActive(const QString &captureId) const
{
    // Wider than activeJob: a job resting on disk until its next attempt counts too.
    return activeJob(captureId).has_value() || m_jobs.readJob(captureId).has_value();
}

// ---- Server job polling -------------------------------------------------------------------------------

void NativeCaptureUploader::pollJob(const NativeCaptureUploadJob &job, const AccountGrant &grant)
{
    launch(m_poller.poll(job, grant));
}

NativeCaptureJobPoller::Services NativeCaptureUploader::jobPollerServices()
{
    // Called while the constructor is still initialising members, so the callbacks capture the
    // uploader and read its members later, when they run.
    NativeCaptureJobPoller::Services s;
    s.jobSaved = [this](const QString &id) { return m_jobs.readJob(id).has_value(); };
    s.deleted = [this](const QString &id) {
        return m_services.deletedCaptureIds && m_services.deletedCaptureIds().contains(id);
    };
    s.captureJob = [](QString id, AccountGrant grant) { return CaptureCalls::captureJob(std::move(id), std::move(grant)); };
    s.renewedGrant = [this]() -> QCoro::Task<AccountGrant> {
        const AccountCalls calls(m_account);
        co_return co_await calls.renewedGrant();
    };
    s.sleep = [this](double seconds) -> QCoro::Task<> {
        // The callback is copied into the coroutine's own frame, so it stays valid through the
        // wait even if the uploader goes away.
        auto sleep = m_services.sleep;
        co_await sleep(seconds);
    };
    s.monotonicMs = [this] { return m_clock.monotonicMs(); };
    s.stage = [this](const QString &id, NativeCaptureServerStage stage) {
        m_serverStages.insert(id, stage);
        emit serverStagesChanged();
    };
    s.live = [this](const QString &id, const NativeProcessingLive &live) {
        m_serverLive.insert(id, live);
        emit serverLiveChanged();
    };
    // Uses jobFor, so the end of a poll is handled even if no job object is registered. The id is
    // copied out before the record is moved.
    s.ended = [this](NativeCaptureUploadJob job, NativeCaptureJobPoller::Ending ending) {
        const QString id = job.captureId;
        return jobFor(id).jobPollEnded(std::move(job), std::move(ending));
    };
    return s;
}

// ---- Retry schedule -----------------------------------------------------------------------------

QCoro::Task<> NativeCaptureUploader::retryLater(NativeCaptureUploadJob job, QString message,
                                                std::optional<double> serverDelay)
{
    // Books another attempt after a failed one, counting from 1 when no attempt is stored and
    // letting the schedule take the server's requested delay into account. A delay of 30 sets the
    // retry time 30000 ms from now.
    const int attempt = job.resendAttempts.value_or(0) + 1;
    job.resendAttempts = attempt;
    const double delay = NativeCaptureRetrySchedule::delayFor(attempt, serverDelay);
    job.retryAfter = m_clock.now().addMSecs(qint64(delay * 1000));
    job.authRetries = 0;
    // An active record would make resumeAfter skip the job when its time comes, so it is cleared
    // first.
    if (auto *known = findJob(job.captureId))
        known->clearActive();
    try {
        m_jobs.saveJob(job);
    } catch (...) {
        // The resume reads the record from disk, so a job that cannot be saved cannot be retried
        // and is ended with the message. For inbox recordings a sentence about the kept file is
        // added.
        const QString text = job.location == NativeCaptureUploadJob::Location::recordingInbox
                                 ? message + NativeCaptureTransferRequests::inboxKeptSentence()
                                 : message;
        jobFor(job.captureId).finishDirect(job, std::make_exception_ptr(NativeCaptureError::server(text)));
        co_return;
    }
    // Through setStatus this also releases the waiting callers, so nobody has to sit through the
    // delay.
    setStatus(onlineOr(NativeCaptureUploadStatus::retryingSoon()),
              job);
    scheduleResume(job.captureId, delay);
}

void NativeCaptureUploader::scheduleResume(const QString &captureId, double delay)
{
    launch(resumeAfter(captureId, delay));
}

QCoro::Task<> NativeCaptureUploader::resumeAfter(QString captureId, double delay)
{
    QPointer<NativeCaptureUploader> self(this);
    auto sleep = m_services.sleep;
    // Waits at least one second: 0.2 or a negative delay becomes 1, which keeps a due time that
    // has just passed from causing a tight loop.
    co_await sleep(std::max(delay, 1.0));
    if (!self || activeJob(captureId) || isTaken(captureId))
        co_return;
    // The record is loaded after the wait because it may have been deleted or moved to another
    // phase in the meantime.
    const auto job = m_jobs.readJob(captureId);
    if (!job)
        co_return;
    if (job->phase == NativeCaptureUploadJob::Phase::completing || job->phase == NativeCaptureUploadJob::Phase::processing) {
        co_await jobFor(captureId).continueAfterUpload(*job);
        co_return;
    }
    if (!belongsToCurrentAccount(*job)
        || (m_services.deletedCaptureIds && m_services.deletedCaptureIds().contains(captureId)))
        co_return;
    const auto audio = m_jobs.fileURL(*job);
    // Ends quietly when the audio is missing; the next restore pass removes the job and marks the
    // capture as failed.
    if (!audio || !QFileInfo::exists(*audio))
        co_return;
    co_await resumeSaved(*job);
}

// ---- Transfers ------------------------------------------------------------------------------------

void NativeCaptureUploader::startTransfer(const NativeCaptureUploadJob &job, const HTTPRequest &request,
                                          const QString &fileURL, std::optional<QDateTime> earliest)
{
    // When the job names a chunk file, that piece is the body of the request instead of the whole
    // recording.
    const QString body = job.tusChunkPath ? *job.tusChunkPath : fileURL;
    // Made active before the launch, so that progress reported by the transfer finds a record to
    // attach its status to.
    jobFor(job.captureId).setActive(job);
    launch(m_transfers.send(job.captureId, request, body, earliest));
}

NativeCaptureStagePoller::Services NativeCaptureUploader::stagePollerServices()
{
    NativeCaptureStagePoller::Services s;
    s.grant = [this]() -> QCoro::Task<AccountGrant> {
        const AccountCalls calls(m_account);
        co_return co_await calls.grant();
    };
    s.captureStage = [](QString captureId, AccountGrant grant) {
        return CaptureCalls::captureStage(std::move(captureId), std::move(grant));
    };
    s.sleep = [this](double seconds) -> QCoro::Task<> {
        auto sleep = m_services.sleep;
        co_await sleep(seconds);
    };
    // Writes to the same map as the job poller's stage callback; for one capture the latest report
    // wins.
    s.stage = [this](const QString &captureId, NativeCaptureServerStage stage) {
        m_serverStages.insert(captureId, stage);
        emit serverStagesChanged();
    };
    return s;
}

NativeCaptureReachabilityProbe::Services NativeCaptureUploader::probeServices()
{
    NativeCaptureReachabilityProbe::Services s;
    s.hasJobs = [this] { return !activeJobs().isEmpty(); };
    // True if at least one active job is uploading with nothing sent, even when another is at 0.3.
    // Offline it is false, because the missing network already explains the silence.
    s.waitingForBytes = [this] {
        bool waiting = false;
        for (const auto &job : activeJobs()) {
            const auto it = m_statuses.constFind(job.uploadFileName);
            if (it != m_statuses.cend() && it->kind == NativeCaptureUploadStatus::Kind::uploading && it->progress <= 0)
                waiting = true;
        }
        return waiting && m_isOnline;
    };
    s.backendAnswers = [] { return TovrinNativeCaptureAPI::backendAnswers(); };
    s.sleep = [this](double seconds) -> QCoro::Task<> {
        auto sleep = m_services.sleep;
        co_await sleep(seconds);
    };
    s.reachableChanged = [this] { emit serverReachableChanged(); };
    return s;
}

NativeCaptureTransfers::Services NativeCaptureUploader::transferServices()
{
    NativeCaptureTransfers::Services s;
    s.sleep = [this](double seconds) -> QCoro::Task<> {
        auto sleep = m_services.sleep;
        co_await sleep(seconds);
    };
    s.now = [this] { return m_clock.now(); };
    s.renewDelayed = [this](QString captureId, HTTPRequest request) {
        return m_requests.renewedDelayedRequest(std::move(captureId), std::move(request));
    };
    s.progress = [this](const QString &captureId, qint64 sent, qint64 total) {
        // Progress looks a job up without creating one, and it is ignored while offline so that a
        // late report cannot replace the waiting status.
        if (auto *job = findJob(captureId); job && m_isOnline)
            job->transferProgress(sent, total);
    };
    s.delivered = [this](NativeCaptureTransferOutcome outcome, QString captureId) {
        // Unlike progress, an outcome must not be lost, so a job object is created if none is
        // registered for the capture.
        return jobFor(captureId).deliver(std::move(outcome));
    };
    return s;
}
