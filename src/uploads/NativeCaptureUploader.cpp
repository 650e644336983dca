#include "NativeCaptureUploader.h"

#include "backend/AccountSession.h"
#include "backend/api/HTTPSend.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "backend/capture/CaptureCalls.h"
#include "backend/capture/ResumableUploadRequests.h"
#include "backend/models/NativeSessionRecord.h"
#include "backend/NativeCaptureError.h"
#include "backend/stores/NativeSessionStore.h"
#include "CaptureStreamOutbox.h"
#include "NativeCaptureResumableRoad.h"
#include "NativeCaptureUploadJobCodec.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/NetworkPath.h"
#include "platform/Tasks.h"
#include "TovrinResumableUpload.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

// A caller waiting for a capture's result; resolved exactly once by whoever takes it out of the
// table first.
class NativeCaptureWaiter : public QObject
{
    Q_OBJECT
public:
    std::optional<std::variant<NativeCaptureResult, std::exception_ptr>> outcome;
signals:
    void resolved();
};

NativeCaptureUploader::NativeCaptureUploader(QString directory, Clock &clock, NetworkPath *network,
                                             AccountSession *account, Services services, QObject *parent)
    : QObject(parent)
    , m_jobs(std::move(directory), services.inboxDirectory, services.pendingCaptureDirectory)
    , m_clock(clock)
    , m_network(network)
    , m_account(account)
    , m_services(std::move(services))
    , m_session(HTTPSend::threadSession())
{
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
        connect(m_network, &NetworkPath::changed, this, [this](bool online) { connectivityChanged(online); });
        m_network->start();
        m_isOnline = m_network->isOnline();
    }
}

NativeCaptureUploader::~NativeCaptureUploader()
{
    for (const auto &transfer : std::as_const(m_transfers)) {
        transfer->cancelled = true;
        transfer->abort = nullptr;
    }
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
    Services s;
    s.deletedCaptureIds = [&sessions] { return sessions.deletedCaptureIds(); };
    s.allowCapture = [&sessions](const QString &id) { sessions.allowCapture(id); };
    s.upsertPlaceholder = [&sessions](const NativeSessionRecord &r) { sessions.upsertPlaceholder(r); };
    s.upsertCapture = [&sessions](const NativeCaptureResult &r) { sessions.upsertCapture(r.session, r.statusText()); };
    s.markCaptureFailed = [&sessions](const QString &id, const QString &message) {
        sessions.markCaptureFailed(id, message);
    };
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
    m_statuses.insert(job.uploadFileName, status);
    emit statusesChanged();
    switch (status.kind) {
    case NativeCaptureUploadStatus::Kind::processing:
        startStagePolling(job);
        break;
    case NativeCaptureUploadStatus::Kind::waitingForNetwork:
    case NativeCaptureUploadStatus::Kind::retryingSoon:
        releaseWaiters(job.captureId, std::make_exception_ptr(NativeCaptureError::queuedForUpload()));
        break;
    case NativeCaptureUploadStatus::Kind::uploading:
        if (status.progress <= 0)
            startReachabilityProbeIfNeeded();
        break;
    }
}

NativeCaptureUploadStatus NativeCaptureUploader::resumedStatus(const NativeCaptureUploadJob &job) const
{
    if (!m_isOnline)
        return NativeCaptureUploadStatus::waitingForNetwork();
    if (job.retryAfter && *job.retryAfter > m_clock.now())
        return NativeCaptureUploadStatus::retryingSoon();
    return NativeCaptureUploadStatus::uploading(0);
}

void NativeCaptureUploader::connectivityChanged(bool online)
{
    const bool wasOnline = m_isOnline;
    m_isOnline = online;
    if (wasOnline != online)
        emit onlineChanged();
    const auto jobs = m_activeJobs.values();
    for (const auto &job : jobs) {
        if (online) {
            const auto it = m_statuses.constFind(job.uploadFileName);
            if (it != m_statuses.cend() && it->kind == NativeCaptureUploadStatus::Kind::waitingForNetwork)
                setStatus(resumedStatus(job), job);
        } else {
            setStatus(NativeCaptureUploadStatus::waitingForNetwork(), job);
        }
    }
    if (online && !wasOnline)
        launch(restoreActiveJobs());
}

std::optional<NativeCaptureProgress> NativeCaptureUploader::progress(const QString &captureId) const
{
    std::optional<NativeCaptureUploadJob> job;
    if (m_activeJobs.contains(captureId))
        job = m_activeJobs.value(captureId);
    else
        job = m_jobs.readJob(captureId);
    if (!job)
        return std::nullopt;
    NativeCaptureProgress result;
    const auto status = m_statuses.constFind(job->uploadFileName);
    if (status != m_statuses.cend())
        result.status = *status;
    result.stage = m_serverStages.value(captureId, NativeCaptureServerStage::unknown);
    result.purpose = job->purpose;
    result.serverReachable = m_serverReachable;
    const auto live = m_serverLive.constFind(captureId);
    if (live != m_serverLive.cend())
        result.live = *live;
    return result;
}

bool NativeCaptureUploader::finishesFromChunks(const NativeCaptureUploadJob &job, const QString &file)
{
    if (job.location != NativeCaptureUploadJob::Location::recordingInbox)
        return false;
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

void NativeCaptureUploader::startReachabilityProbeIfNeeded()
{
    if (m_probeRunning)
        return;
    m_probeRunning = true;
    launch(runReachabilityProbe());
}

QCoro::Task<> NativeCaptureUploader::runReachabilityProbe()
{
    QPointer<NativeCaptureUploader> self(this);
    auto setReachable = [this](bool reachable) {
        if (m_serverReachable != reachable) {
            m_serverReachable = reachable;
            emit serverReachableChanged();
        }
    };
    while (self && !m_activeJobs.isEmpty()) {
        bool waitingForBytes = false;
        for (const auto &job : std::as_const(m_activeJobs)) {
            const auto it = m_statuses.constFind(job.uploadFileName);
            if (it != m_statuses.cend() && it->kind == NativeCaptureUploadStatus::Kind::uploading && it->progress <= 0)
                waitingForBytes = true;
        }
        if (waitingForBytes && m_isOnline) {
            const bool answers = co_await TovrinNativeCaptureAPI::backendAnswers();
            if (!self)
                co_return;
            setReachable(answers);
        } else {
            setReachable(true);
        }
        auto sleep = m_services.sleep;
        co_await sleep(8);
    }
    if (self) {
        setReachable(true);
        m_probeRunning = false;
    }
}

void NativeCaptureUploader::startStagePolling(const NativeCaptureUploadJob &job)
{
    if (m_stagePollers.contains(job.captureId) || !job.authenticated)
        return;
    const quint64 generation = m_nextGeneration++;
    m_stagePollers.insert(job.captureId, generation);
    launch(runStagePoller(job.captureId, generation));
}

QCoro::Task<> NativeCaptureUploader::runStagePoller(QString captureId, quint64 generation)
{
    QPointer<NativeCaptureUploader> self(this);
    auto alive = [&] { return self && m_stagePollers.value(captureId) == generation; };
    while (alive()) {
        try {
            const AccountCalls calls(m_account);
            const AccountGrant grant = co_await calls.grant();
            if (alive() && !grant.isEmpty()) {
                const auto stage = co_await CaptureCalls::captureStage(captureId, grant);
                if (alive()) {
                    m_serverStages.insert(captureId, stage);
                    emit serverStagesChanged();
                }
            }
        } catch (...) {
            // A failed token or stage request keeps the last stage.
        }
        if (!alive())
            co_return;
        auto sleep = m_services.sleep;
        co_await sleep(4);
    }
}

// ---- Waiters ----------------------------------------------------------------------------------

void NativeCaptureUploader::releaseWaiters(const QString &captureId, const Outcome &outcome)
{
    const auto waiters = m_waiters.take(captureId);
    for (const auto &waiter : waiters) {
        if (waiter->outcome)
            continue;
        waiter->outcome = outcome;
        emit waiter->resolved();
    }
}

QCoro::Task<NativeCaptureResult> NativeCaptureUploader::wait(const QString &captureId)
{
    auto waiter = std::make_shared<Waiter>();
    m_waiters[captureId].insert(QUuid::createUuid(), waiter);
    co_return co_await [](std::shared_ptr<Waiter> w) -> QCoro::Task<NativeCaptureResult> {
        if (!w->outcome)
            co_await qCoro(w.get(), &Waiter::resolved);
        if (const auto *error = std::get_if<std::exception_ptr>(&*w->outcome))
            std::rethrow_exception(*error);
        co_return std::get<NativeCaptureResult>(*w->outcome);
    }(waiter);
}

// Every place that lets go of a job also stops its pollers.
void NativeCaptureUploader::dropJob(const QString &captureId, const QString &uploadFileName)
{
    m_jobPollers.remove(captureId);
    m_stagePollers.remove(captureId);
    if (m_serverStages.remove(captureId))
        emit serverStagesChanged();
    if (m_serverLive.remove(captureId))
        emit serverLiveChanged();
    m_activeJobs.remove(captureId);
    if (!uploadFileName.isEmpty() && m_statuses.remove(uploadFileName))
        emit statusesChanged();
}

// ---- Lifecycle --------------------------------------------------------------------------------

void NativeCaptureUploader::activate()
{
    m_jobs.removeOrphanedCopies();
    launch(restoreActiveJobs());
}

QCoro::Task<> NativeCaptureUploader::restoreActiveJobs()
{
    QPointer<NativeCaptureUploader> self(this);
    QSet<QString> running;
    for (const auto &transfer : std::as_const(m_transfers)) {
        if (transfer->cancelled)
            continue;
        running.insert(transfer->captureId);
        if (m_activeJobs.contains(transfer->captureId))
            continue;
        const auto job = m_jobs.readJob(transfer->captureId);
        if (!job)
            continue;
        m_activeJobs.insert(job->captureId, *job);
        setStatus(resumedStatus(*job), *job);
        if (job->authenticated && m_services.upsertPlaceholder)
            m_services.upsertPlaceholder(NativeSessionRecord::placeholder(*job, QString()));
    }
    co_await resumeOrphanedJobs(running);
    Q_UNUSED(self);
}

QCoro::Task<> NativeCaptureUploader::resumeOrphanedJobs(QSet<QString> running)
{
    QPointer<NativeCaptureUploader> self(this);
    const auto jobs = m_jobs.savedJobs();
    for (const auto &job : jobs) {
        if (!self)
            co_return;
        const QString id = job.captureId;
        if (running.contains(id) || m_activeJobs.contains(id) || m_resuming.contains(id))
            continue;
        if (!job.authenticated) {
            m_jobs.deleteJob(id);
            continue;
        }
        if (m_services.deletedCaptureIds && m_services.deletedCaptureIds().contains(id)) {
            m_jobs.deleteJob(id);
            continue;
        }
        if (!belongsToCurrentAccount(job))
            continue;
        const bool beforeUpload = !job.phase || *job.phase == NativeCaptureUploadJob::Phase::uploading;
        if (beforeUpload) {
            const auto audio = m_jobs.fileURL(job);
            if (audio && QFileInfo::exists(*audio)) {
                co_await resumeSaved(job);
            } else {
                m_jobs.deleteJob(id);
                if (m_services.markCaptureFailed)
                    m_services.markCaptureFailed(id, QStringLiteral("The recording file is no longer on this computer."));
            }
        } else if (!job.retryAfter || *job.retryAfter <= m_clock.now()) {
            co_await continueAfterUpload(job);
        } else {
            scheduleResume(id, m_clock.now().msecsTo(*job.retryAfter) / 1000.0);
        }
    }
}

QCoro::Task<> NativeCaptureUploader::resumeSaved(NativeCaptureUploadJob job)
{
    QPointer<NativeCaptureUploader> self(this);
    const QString id = job.captureId;
    // A job being resumed counts as active for overlapping passes and scheduled resumes.
    if (m_activeJobs.contains(id) || m_resuming.contains(id))
        co_return;
    m_resuming.insert(id);
    const ResumingMark mark{self, id};

    AccountGrant grant;
    try {
        const AccountCalls calls(m_account);
        grant = co_await calls.grant();
    } catch (...) {
        grant.clear();
    }
    if (!self)
        co_return;
    const auto saved = m_jobs.readJob(id);
    if (grant.isBlank()) {
        // Nobody can take the job up without an account: let waiting callers go.
        releaseWaiters(id, std::make_exception_ptr(NativeCaptureError::queuedForUpload()));
        co_return;
    }
    // Gone or deleted meanwhile: whoever still waits hears that it was called off.
    if (!saved || (m_services.deletedCaptureIds && m_services.deletedCaptureIds().contains(id))) {
        releaseWaiters(id, std::make_exception_ptr(NativeURLError(NativeURLError::cancelled)));
        co_return;
    }
    NativeCaptureUploadJob copy = job;
    copy.authRetries = 0;
    HTTPRequest request;
    try {
        request = co_await transferRequest(copy, grant);
    } catch (...) {
        if (!self)
            co_return;
        // The storage's refusal ends the job: no later attempt would be answered otherwise.
        if (const auto refusal = storageRefusal(copy, std::current_exception())) {
            finishDirect(copy, std::make_exception_ptr(*refusal));
            co_return;
        }
        releaseWaiters(id, std::make_exception_ptr(NativeCaptureError::queuedForUpload()));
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
    if (audio) {
        try {
            m_jobs.saveJob(copy);
            savedCopy = true;
        } catch (...) {
        }
    }
    if (!savedCopy) {
        // The job stays saved as it was for the next pass; nobody is left waiting on it.
        releaseWaiters(id, std::make_exception_ptr(NativeCaptureError::queuedForUpload()));
        co_return;
    }
    if (m_services.upsertPlaceholder)
        m_services.upsertPlaceholder(NativeSessionRecord::placeholder(copy, QString()));
    startTransfer(copy, request, *audio, copy.retryAfter);
    setStatus(resumedStatus(copy), copy);
}

// A transient stop outside the retry schedule: book the next attempt on the job's own schedule.
void NativeCaptureUploader::bookResume(NativeCaptureUploadJob job)
{
    const int attempt = job.resendAttempts.value_or(0) + 1;
    job.resendAttempts = attempt;
    const double delay = resendDelay(attempt);
    job.retryAfter = m_clock.now().addMSecs(qint64(delay * 1000));
    try {
        m_jobs.saveJob(job);
    } catch (...) {
        return;
    }
    m_statuses.insert(job.uploadFileName, m_isOnline ? NativeCaptureUploadStatus::retryingSoon()
                                                     : NativeCaptureUploadStatus::waitingForNetwork());
    emit statusesChanged();
    scheduleResume(job.captureId, delay);
}

QCoro::Task<> NativeCaptureUploader::cancelUpload(QString captureId)
{
    std::optional<NativeCaptureUploadJob> job;
    if (m_activeJobs.contains(captureId))
        job = m_activeJobs.value(captureId);
    else
        job = m_jobs.readJob(captureId);
    if (!job)
        co_return;
    co_await cancel(job->uploadFileName, *job);
}

QCoro::Task<> NativeCaptureUploader::cancelUploadForFileName(QString fileName)
{
    std::optional<NativeCaptureUploadJob> job;
    for (const auto &active : std::as_const(m_activeJobs)) {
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
    co_await cancel(fileName, *job);
}

QCoro::Task<> NativeCaptureUploader::cancel(QString fileName, NativeCaptureUploadJob job)
{
    const QString id = job.captureId;
    dropJob(id, fileName);
    m_jobs.deleteJob(id);
    if (job.location == NativeCaptureUploadJob::Location::staged) {
        if (const auto audio = m_jobs.fileURL(job))
            QFile::remove(*audio);
    }
    const auto transfers = m_transfers;
    for (const auto &transfer : transfers) {
        if (transfer->captureId != id)
            continue;
        transfer->cancelled = true;
        // Nothing more of a cancelled capture goes to the server.
        if (auto abort = std::exchange(transfer->abort, nullptr))
            abort();
    }
    releaseWaiters(id, std::make_exception_ptr(NativeURLError(NativeURLError::cancelled)));
    co_return;
}

// ---- Enqueueing ---------------------------------------------------------------------------------

QCoro::Task<NativeCaptureResult> NativeCaptureUploader::upload(NativeCaptureUploadJob job, QString sourcePath,
                                                               AccountGrant grant)
{
    QPointer<NativeCaptureUploader> self(this);
    const QFileInfo source(sourcePath);
    const QString inbox = m_services.inboxDirectory ? m_services.inboxDirectory() : QString();
    if (!inbox.isEmpty() && QDir::cleanPath(source.absolutePath()) == QDir::cleanPath(QFileInfo(inbox).absoluteFilePath())) {
        job.location = NativeCaptureUploadJob::Location::recordingInbox;
        job.uploadFileName = source.fileName();
    } else {
        job.location = NativeCaptureUploadJob::Location::staged;
        job.uploadFileName = job.captureId + QLatin1Char('-') + source.fileName();
        const QString id = job.captureId;
        const QString name = job.uploadFileName;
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

    const auto saved = m_jobs.readJob(job.captureId);
    if (saved && saved->phase
        && (*saved->phase == NativeCaptureUploadJob::Phase::completing
            || *saved->phase == NativeCaptureUploadJob::Phase::processing)) {
        auto waiting = wait(saved->captureId);
        if (!m_activeJobs.contains(saved->captureId))
            launch(continueAfterUpload(*saved));
        co_return co_await std::move(waiting);
    }

    // Streamed while it was recorded: only the completion call is left.
    if (finishesFromChunks(job, sourcePath)) {
        job.phase = NativeCaptureUploadJob::Phase::completing;
        m_jobs.saveJob(job);
        auto waiting = wait(job.captureId);
        if (!m_activeJobs.contains(job.captureId))
            launch(continueAfterUpload(job));
        NativeCaptureResult result = co_await std::move(waiting);
        co_return result;
    }

    HTTPRequest request;
    try {
        request = co_await transferRequest(job, grant);
    } catch (const TovrinResumableUpload::Failure &) {
        if (const auto refusal = storageRefusal(job, std::current_exception()))
            throw *refusal;
        throw;
    } catch (const NativeCaptureError &error) {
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
    auto waiting = wait(job.captureId);
    launch(startIfNeeded(job, request));
    co_return co_await std::move(waiting);
}

QCoro::Task<> NativeCaptureUploader::startIfNeeded(NativeCaptureUploadJob job, HTTPRequest request)
{
    const QString id = job.captureId;
    if (m_waiters.value(id).isEmpty())
        co_return;
    if (hasRunningTransfer(id)) {
        if (!m_isOnline) {
            auto known = m_activeJobs.contains(id) ? std::optional(m_activeJobs.value(id)) : m_jobs.readJob(id);
            if (known) {
                m_activeJobs.insert(id, *known);
                setStatus(NativeCaptureUploadStatus::waitingForNetwork(), *known);
            }
        }
        co_return;
    }
    std::optional<QString> audio;
    try {
        m_jobs.saveJob(job);
        audio = m_jobs.fileURL(job);
        if (!audio)
            throw NativeCaptureError::server(QStringLiteral("The upload queue folder could not be made."));
    } catch (...) {
        m_jobs.deleteJob(id);
        finish(id, std::current_exception(), job, false);
        co_return;
    }
    startTransfer(job, request, *audio, std::nullopt);
    setStatus(m_isOnline ? NativeCaptureUploadStatus::uploading(0) : NativeCaptureUploadStatus::waitingForNetwork(), job);
}

#include "NativeCaptureUploader.moc"

// The jobs of the signed-in account and the results kept for later.
bool NativeCaptureUploader::belongsToCurrentAccount(const NativeCaptureUploadJob &job) const
{
    if (!job.ownerUserId || job.ownerUserId->isEmpty())
        return true;
    const QString current = m_account ? m_account->userId() : QString();
    return *job.ownerUserId == current;
}

QString NativeCaptureUploader::finishedKey(const QString &owner, const QString &fileName) const
{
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

void NativeCaptureUploader::forgetFinishedResults()
{
    m_finishedResults.clear();
}

bool NativeCaptureUploader::isActive(const QString &captureId) const
{
    return m_activeJobs.contains(captureId) || m_jobs.readJob(captureId).has_value();
}

// The road of one job once its audio is stored: the completion call, server job polling and
// the end of a job (its result to the waiters, the session list and the notices).
using TovrinNativeCaptureAPI::StatusPayload;

namespace {

QString kindName(const NativeCaptureUploadJob &job)
{
    return job.purpose == NativeCapturePurpose::Lecture ? QStringLiteral("Lecture") : QStringLiteral("Meeting");
}

} // namespace

// ---- After the audio is stored ----------------------------------------------------------------------

QCoro::Task<> NativeCaptureUploader::continueAfterUpload(NativeCaptureUploadJob given)
{
    QPointer<NativeCaptureUploader> self(this);
    const QString id = given.captureId;
    // One continuation of a capture at a time: overlapping restore passes and scheduled resumes
    // reach the same job while the first waits for its token.
    if (m_resuming.contains(id))
        co_return;
    m_resuming.insert(id);
    const ResumingMark mark{self, id};
    const auto loaded = m_jobs.readJob(id);
    if (!loaded || (m_services.deletedCaptureIds && m_services.deletedCaptureIds().contains(id))) {
        dropJob(id, given.uploadFileName);
        m_jobs.deleteJob(id);
        releaseWaiters(id, std::make_exception_ptr(NativeURLError(NativeURLError::cancelled)));
        co_return;
    }
    NativeCaptureUploadJob job = *loaded;
    if (!belongsToCurrentAccount(job)) {
        dropJob(id, QString());
        releaseWaiters(id, std::make_exception_ptr(NativeCaptureError::queuedForUpload()));
        co_return;
    }
    AccountGrant token;
    try {
        const AccountCalls calls(m_account);
        token = co_await calls.grant();
    } catch (...) {
        token.clear();
    }
    if (!self)
        co_return;
    if (token.isBlank()) {
        dropJob(id, QString());
        releaseWaiters(id, std::make_exception_ptr(NativeCaptureError::queuedForUpload()));
        bookResume(job);
        co_return;
    }
    m_activeJobs.insert(id, job);
    setStatus(NativeCaptureUploadStatus::processing(), job);
    if (!job.phase || *job.phase == NativeCaptureUploadJob::Phase::uploading)
        co_return;
    if (*job.phase == NativeCaptureUploadJob::Phase::processing) {
        pollJob(job, token);
        co_return;
    }

    StatusPayload answer;
    std::exception_ptr callFailure;
    try {
        answer = co_await completeDirect(job, token);
    } catch (...) {
        callFailure = std::current_exception();
    }
    if (!self)
        co_return;
    if (callFailure) {
        co_await retryLater(job, TovrinNativeCaptureAPI::friendly(callFailure), std::nullopt);
        co_return;
    }
    const int status = answer.status;
    const QJsonObject &reply = answer.payload;
    auto processingStep = [&] {
        job.phase = NativeCaptureUploadJob::Phase::processing;
        job.resendAttempts.reset();
        job.retryAfter.reset();
        try {
            m_jobs.saveJob(job);
        } catch (...) {
        }
        const QJsonObject session = reply.value(QLatin1String("session")).toObject();
        if (!session.isEmpty() && m_services.upsertPlaceholder)
            m_services.upsertPlaceholder(NativeSessionRecord::placeholder(job, QString()));
        m_activeJobs.insert(id, job);
        pollJob(job, token);
    };
    const QJsonValue jobStatus = reply.value(QLatin1String("job")).toObject().value(QLatin1String("status"));
    if (status == 202) {
        processingStep();
    } else if (status >= 200 && status <= 299 && reply.value(QLatin1String("job")).isObject()
               && jobStatus != QJsonValue(QStringLiteral("complete"))) {
        processingStep();
    } else if (status >= 200 && status <= 299) {
        finishDirect(job, TovrinNativeCaptureAPI::captureResult(reply, job.title, job.durationMs, job.authenticated));
    } else if (status == 409 && reply.value(QLatin1String("uploadMissing")).toBool()) {
        job.phase.reset();
        job.uploadURL.reset();
        job.storagePath.reset();
        job.signedAt.reset();
        bool started = false;
        try {
            HTTPRequest request = co_await transferRequest(job, token);
            if (!self)
                co_return;
            const auto audio = m_jobs.fileURL(job);
            if (!audio)
                throw NativeCaptureError::invalidResponse();
            m_jobs.saveJob(job);
            startTransfer(job, request, *audio, std::nullopt);
            setStatus(m_isOnline ? NativeCaptureUploadStatus::uploading(0) : NativeCaptureUploadStatus::waitingForNetwork(),
                      job);
            started = true;
        } catch (...) {
        }
        if (!self)
            co_return;
        if (!started)
            co_await retryLater(job, QStringLiteral("The recording was not in storage."), std::nullopt);
    } else if (status == 400 || status == 410 || status == 413 || status == 415) {
        finishDirect(job, std::make_exception_ptr(NativeCaptureError::server(TovrinNativeCaptureAPI::errorMessage(
                              reply, QStringLiteral("The recording could not be saved.")))));
    } else if (status == 422) {
        finishDirect(job, std::make_exception_ptr(NativeCaptureError::noLectureNotes(TovrinNativeCaptureAPI::errorMessage(
                              reply, QStringLiteral("The recording could not be saved.")))));
    } else {
        const QJsonValue after = reply.value(QLatin1String("retryAfterSeconds"));
        co_await retryLater(job,
                            TovrinNativeCaptureAPI::errorMessage(
                                reply, QStringLiteral("Tovrin answered ") + QString::number(status) + QLatin1Char('.')),
                            after.isDouble() ? std::optional(after.toDouble()) : std::nullopt);
    }
}

// ---- Server job polling -------------------------------------------------------------------------------

void NativeCaptureUploader::pollJob(const NativeCaptureUploadJob &job, const AccountGrant &grant)
{
    if (m_jobPollers.contains(job.captureId))
        return;
    const quint64 generation = m_nextGeneration++;
    m_jobPollers.insert(job.captureId, generation);
    launch(runJobPoller(job, grant, generation));
}

QCoro::Task<> NativeCaptureUploader::runJobPoller(NativeCaptureUploadJob job, AccountGrant token, quint64 generation)
{
    QPointer<NativeCaptureUploader> self(this);
    const QString id = job.captureId;
    const qint64 started = m_clock.monotonicMs();
    int failures = 0;
    int notFound = 0;
    bool refused = false; // the previous answer was a 401
    auto mine = [&] { return self && m_jobPollers.value(id) == generation; };
    auto sendAgain = [&]() -> QCoro::Task<> {
        NativeCaptureUploadJob copy = job;
        copy.phase.reset();
        copy.uploadURL.reset();
        copy.storagePath.reset();
        copy.signedAt.reset();
        try {
            m_jobs.saveJob(copy);
        } catch (...) {
        }
        dropJob(id, QString());
        co_await resumeSaved(copy);
    };
    while (mine()) {
        const auto current = m_jobs.readJob(id);
        if (!current)
            break;
        if (m_services.deletedCaptureIds && m_services.deletedCaptureIds().contains(id)) {
            dropJob(id, job.uploadFileName);
            m_jobs.deleteJob(id);
            break;
        }
        StatusPayload answer;
        bool failed = false;
        try {
            answer = co_await CaptureCalls::captureJob(id, token);
        } catch (...) {
            failed = true;
        }
        if (!mine())
            co_return;
        if (failed) {
            if (failures < 14) {
                ++failures;
            } else {
                dropJob(id, QString());
                setStatus(m_isOnline ? NativeCaptureUploadStatus::retryingSoon() : NativeCaptureUploadStatus::waitingForNetwork(),
                          job);
                scheduleResume(id, 60);
                break;
            }
        } else {
            const QJsonObject &reply = answer.payload;
            const QJsonObject serverJob = reply.value(QLatin1String("job")).toObject();
            const int status = answer.status;
            if (status != 401)
                refused = false;
            if (status == 200) {
                const bool jobFailed = serverJob.value(QLatin1String("status")) == QJsonValue(QStringLiteral("failed"));
                const bool hasSession = reply.contains(QLatin1String("session"));
                if (jobFailed || (!hasSession && reply.contains(QLatin1String("error")))) {
                    QString message = reply.value(QLatin1String("error")).toString();
                    if (message.isEmpty())
                        message = QStringLiteral("The recording could not be processed.");
                    const int errorStatus = int(serverJob.value(QLatin1String("errorStatus")).toDouble());
                    m_jobPollers.remove(id);
                    if (isPermanentFailureStatus(errorStatus)) {
                        if (job.location == NativeCaptureUploadJob::Location::recordingInbox)
                            message += QStringLiteral(" The recording is kept on this computer.");
                        finishDirect(job, std::make_exception_ptr(NativeCaptureError::server(message)));
                    } else {
                        NativeCaptureUploadJob copy = job;
                        copy.phase = NativeCaptureUploadJob::Phase::completing;
                        copy.resendAttempts.reset();
                        try {
                            m_jobs.saveJob(copy);
                        } catch (...) {
                        }
                        co_await retryLater(copy, message, std::nullopt);
                    }
                } else {
                    m_jobPollers.remove(id);
                    finishDirect(job, TovrinNativeCaptureAPI::captureResult(reply, job.title, job.durationMs,
                                                                            job.authenticated));
                }
                break;
            }
            if (status == 202 && reply.value(QLatin1String("uploadNeeded")).toBool()) {
                m_jobPollers.remove(id);
                co_await sendAgain();
                break;
            }
            if (status == 401) {
                // One forced renewal; an empty token or a second refusal goes to the retry
                // schedule rather than asking every few seconds forever.
                AccountGrant renewed;
                if (!refused) {
                    try {
                        const AccountCalls calls(m_account);
                        renewed = co_await calls.renewedGrant();
                    } catch (...) {
                        renewed.clear();
                    }
                    if (!mine())
                        co_return;
                }
                if (refused || renewed.isBlank()) {
                    m_jobPollers.remove(id);
                    co_await retryLater(job, NativeCaptureError::unauthorized(QString()).userMessage(), std::nullopt);
                    break;
                }
                token = renewed;
                refused = true;
            } else if (status == 404) {
                if (++notFound >= 3) {
                    m_jobPollers.remove(id);
                    co_await sendAgain();
                    break;
                }
            }
            failures = 0;
            const QString stage = serverJob.value(QLatin1String("stage")).toString();
            if (!stage.isEmpty()) {
                m_serverStages.insert(id, nativeCaptureServerStage(stage));
                emit serverStagesChanged();
            }
            if (const auto live = NativeProcessingLive::fromPayload(reply)) {
                m_serverLive.insert(id, *live);
                emit serverLiveChanged();
            }
        }
        const double pause = (m_clock.monotonicMs() - started) < 60'000 ? 2 : 4;
        auto sleep = m_services.sleep;
        co_await sleep(pause);
    }
    if (self && m_jobPollers.value(id) == generation)
        m_jobPollers.remove(id);
}

// ---- The end of a job ---------------------------------------------------------------------------------

void NativeCaptureUploader::finishDirect(const NativeCaptureUploadJob &job, const Outcome &outcome)
{
    dropJob(job.captureId, job.uploadFileName);
    m_jobs.deleteJob(job.captureId);
    if (const auto *result = std::get_if<NativeCaptureResult>(&outcome)) {
        if (result->savedToCloud && result->audioSaved) {
            if (job.location == NativeCaptureUploadJob::Location::recordingInbox) {
                if (m_services.removeInboxRecording)
                    m_services.removeInboxRecording(job.uploadFileName);
            } else if (const auto audio = m_jobs.fileURL(job)) {
                QFile::remove(*audio);
            }
        }
    } else if (job.location == NativeCaptureUploadJob::Location::staged) {
        if (const auto audio = m_jobs.fileURL(job))
            QFile::remove(*audio);
    }
    finish(job.captureId, outcome, job, false);
}

void NativeCaptureUploader::finish(const QString &captureId, const Outcome &outcome,
                                   const std::optional<NativeCaptureUploadJob> &job, bool keptForResend)
{
    const bool someoneWaited = !m_waiters.value(captureId).isEmpty();
    releaseWaiters(captureId, outcome);
    if (!job)
        return;
    // A job of another account: its owner hears of it at the next sign-in, nobody else.
    if (!belongsToCurrentAccount(*job))
        return;
    // A capture the user deleted ends without a word.
    const bool deleted = m_services.deletedCaptureIds && m_services.deletedCaptureIds().contains(captureId);
    auto notify = [&](const QString &title, const QString &body) {
        if (!deleted && m_services.notify)
            m_services.notify(title, body);
    };
    const QString kind = kindName(*job);
    if (const auto *error = std::get_if<std::exception_ptr>(&outcome)) {
        if (deleted)
            return;
        if (m_services.refreshInbox)
            m_services.refreshInbox();
        const QString text = TovrinNativeCaptureAPI::friendly(*error);
        if (m_services.markCaptureFailed)
            m_services.markCaptureFailed(captureId, text);
        QString body;
        if (keptForResend)
            body = text + QStringLiteral(" It is kept on this computer and sent again when you open Tovrin.");
        else if (job->location == NativeCaptureUploadJob::Location::recordingInbox)
            body = text + QStringLiteral(" Open Tovrin to save it again from Not saved yet on Home.");
        else
            body = text + QStringLiteral(" Import the file again to retry.");
        notify(kind + QStringLiteral(" not saved yet"), body);
        return;
    }
    const auto &result = std::get<NativeCaptureResult>(outcome);
    if (!someoneWaited) {
        // A deleted capture keeps no result; the session list removes its session on the server.
        if (!deleted && (!result.savedToCloud || result.audioSaved))
            m_finishedResults.insert(finishedKey(job->ownerUserId.value_or(QString()), job->uploadFileName), result);
        if (m_services.upsertCapture)
            m_services.upsertCapture(result);
    }
    QString body;
    if (result.savedToCloud && result.audioSaved)
        body = result.title + QStringLiteral(" is ready in Sessions.");
    else if (result.savedToCloud)
        body = result.title + QStringLiteral(" is in Sessions. Its audio is still on this computer.");
    else
        body = QStringLiteral("Transcript ready. Sign in to save sessions.");
    notify(kind + QStringLiteral(" saved"), body);
}

// The road of one job after it was queued, up to its stored audio: transfer requests (ticket,
// resumable piece, whole file), the transfers themselves, the judgement of their outcome and the
// retry schedule.
using TovrinNativeCaptureAPI::URLRequest;

namespace {

// A transfer's body is its file, never the request's own.
HTTPRequest toHTTP(URLRequest request)
{
    request.body = QByteArray();
    return request;
}

bool isKind(const std::exception_ptr &error, NativeCaptureError::Kind kind)
{
    try {
        std::rethrow_exception(error);
    } catch (const NativeCaptureError &e) {
        return e.kind() == kind;
    } catch (...) {
        return false;
    }
}

const QString inboxKeptSentence = QStringLiteral(" The recording is kept on this computer; save it again from Not saved yet on Home.");

namespace TRU = TovrinResumableUpload;

} // namespace

std::optional<NativeCaptureError> NativeCaptureUploader::storageRefusal(const NativeCaptureUploadJob &job,
                                                                        const std::exception_ptr &failure) const
{
    const auto refusal = TRU::refusalOf(failure);
    if (!refusal)
        return std::nullopt;
    const bool inbox = job.location == NativeCaptureUploadJob::Location::recordingInbox;
    if (refusal->kind() == TRU::Failure::Kind::Storage && refusal->status() == 413)
        return NativeCaptureError::server(inbox ? QStringLiteral("This recording is too large to upload. It is kept on this computer.")
                                                : QStringLiteral("This file is too large to upload."));
    return NativeCaptureError::server(inbox ? refusal->userMessage() + inboxKeptSentence : refusal->userMessage());
}

// ---- Retry schedule -----------------------------------------------------------------------------

double NativeCaptureUploader::resendDelay(int attempt)
{
    static const double early[] = {5, 10, 20, 30, 60, 120, 300};
    if (attempt >= 1 && attempt <= 7)
        return early[attempt - 1];
    return std::min(300.0 * std::pow(3.0, std::max(attempt - 7, 0)), 21600.0);
}

bool NativeCaptureUploader::worthSendingAgain(const NativeCaptureUploadOutcome &outcome)
{
    if (outcome.transferError)
        return true;
    static const QSet<int> transient = {0, 408, 409, 425, 429, 500, 502, 503, 504};
    return transient.contains(outcome.status);
}

bool NativeCaptureUploader::isPermanentFailureStatus(int status)
{
    return status == 400 || status == 410 || status == 413 || status == 415 || status == 422;
}

QCoro::Task<> NativeCaptureUploader::retryLater(NativeCaptureUploadJob job, QString message,
                                                std::optional<double> serverDelay)
{
    const int attempt = job.resendAttempts.value_or(0) + 1;
    job.resendAttempts = attempt;
    double server = serverDelay.value_or(0);
    if (!std::isfinite(server) || server < 0)
        server = 0;
    server = std::min(server, 300.0);
    const double delay = std::max(resendDelay(attempt), server);
    job.retryAfter = m_clock.now().addMSecs(qint64(delay * 1000));
    job.authRetries = 0;
    m_activeJobs.remove(job.captureId);
    try {
        m_jobs.saveJob(job);
    } catch (...) {
        const QString text = job.location == NativeCaptureUploadJob::Location::recordingInbox
                                 ? message + inboxKeptSentence
                                 : message;
        finishDirect(job, std::make_exception_ptr(NativeCaptureError::server(text)));
        co_return;
    }
    setStatus(m_isOnline ? NativeCaptureUploadStatus::retryingSoon() : NativeCaptureUploadStatus::waitingForNetwork(),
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
    co_await sleep(std::max(delay, 1.0));
    if (!self || m_activeJobs.contains(captureId) || m_resuming.contains(captureId))
        co_return;
    const auto job = m_jobs.readJob(captureId);
    if (!job)
        co_return;
    if (job->phase == NativeCaptureUploadJob::Phase::completing || job->phase == NativeCaptureUploadJob::Phase::processing) {
        co_await continueAfterUpload(*job);
        co_return;
    }
    if (!belongsToCurrentAccount(*job)
        || (m_services.deletedCaptureIds && m_services.deletedCaptureIds().contains(captureId)))
        co_return;
    const auto audio = m_jobs.fileURL(*job);
    if (!audio || !QFileInfo::exists(*audio))
        co_return;
    co_await resumeSaved(*job);
}

// ---- Transfer requests --------------------------------------------------------------------------

QCoro::Task<TovrinNativeCaptureAPI::DirectUploadTicket>
NativeCaptureUploader::beginDirect(NativeCaptureUploadJob job, qint64 size, AccountGrant grant)
{
    const QPointer<NativeCaptureUploader> self(this);
    try {
        co_return co_await CaptureCalls::beginDirectUpload(job, size, grant);
    } catch (const TovrinNativeCaptureAPI::DirectUploadUnavailable &unavailable) {
        if (self && job.location == NativeCaptureUploadJob::Location::recordingInbox && m_services.progressive) {
            m_services.progressive->markFallback(m_jobs.fileURL(job).value_or(QString()),
                                                 QStringLiteral("Direct upload HTTP ")
                                                     + QString::number(unavailable.status()));
        }
        throw;
    }
}

QCoro::Task<TovrinNativeCaptureAPI::StatusPayload> NativeCaptureUploader::completeDirect(NativeCaptureUploadJob job, AccountGrant grant)
{
    TovrinNativeCaptureAPI::ProgressiveFinish stream;
    std::optional<double> streamedSeconds;
    if (job.location == NativeCaptureUploadJob::Location::recordingInbox) {
        const QString path = m_jobs.fileURL(job).value_or(QString());
        const QPointer<NativeProgressiveCapture> progressive = m_services.progressive;
        if (progressive)
            stream = co_await progressive->finish(path, grant);
        if (stream.kind == TovrinNativeCaptureAPI::ProgressiveFinish::Kind::sealed
            && (!job.storagePath || job.storagePath->isEmpty()))
            streamedSeconds = NativeRecordingInbox::playableDuration(path);
    }
    co_return co_await CaptureCalls::completeDirectUpload(job, grant, stream, streamedSeconds);
}

QCoro::Task<HTTPRequest> NativeCaptureUploader::transferRequest(NativeCaptureUploadJob &job, AccountGrant grant)
{
    auto wholeFile = [&]() {
        job.phase.reset();
        job.uploadURL.reset();
        job.storagePath.reset();
        job.signedAt.reset();
        job.tusEndpoint.reset();
        job.tusToken.reset();
        job.tusURL.reset();
        job.tusChunkPath.reset();
        job.tusExpires.reset();
        job.tusBrokenAt.reset();
        return toHTTP(CaptureCalls::captureUploadRequest(job, grant));
    };
    if (!job.authenticated || grant.isBlank())
        co_return wholeFile();

    const QDateTime now = m_clock.now();
    if (job.phase == NativeCaptureUploadJob::Phase::uploading && job.uploadURL && job.signedAt
        && job.signedAt->msecsTo(now) < 6'000'000) {
        if (job.tusEndpoint)
            co_return co_await resumableRequest(job);
        co_return toHTTP(TovrinNativeCaptureAPI::directUploadRequest(job));
    }

    std::exception_ptr failure;
    try {
        const auto audio = m_jobs.fileURL(job);
        if (!audio)
            throw NativeCaptureError::server(QStringLiteral("The upload queue folder could not be made."));
        const qint64 size = QFileInfo(*audio).size();
        const auto ticket = co_await beginDirect(job, size, grant);
        job.phase = NativeCaptureUploadJob::Phase::uploading;
        job.uploadURL = ticket.uploadURL;
        job.storagePath = ticket.path;
        job.signedAt = m_clock.now();
        job.tusEndpoint = ticket.resumableURL;
        job.tusToken = ticket.uploadToken;
        job.tusBucket = ticket.bucket;
        if (ticket.resumableURL)
            co_return co_await resumableRequest(job);
        co_return toHTTP(TovrinNativeCaptureAPI::directUploadRequest(job));
    } catch (const TovrinNativeCaptureAPI::DirectUploadUnavailable &) {
        failure = nullptr;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return wholeFile();
    try {
        std::rethrow_exception(failure);
    } catch (const NativeCaptureError &) {
        throw;
    } catch (...) {
        if (isConnectivityError(failure))
            throw NativeCaptureError::queuedForUpload();
        throw;
    }
}

QCoro::Task<HTTPRequest> NativeCaptureUploader::resumableRequest(NativeCaptureUploadJob &job)
{
    const QUrl endpoint(job.tusEndpoint.value_or(QString()));
    if (!endpoint.isValid() || endpoint.isEmpty() || !job.tusToken || !job.tusBucket || !job.storagePath)
        throw NativeCaptureError::invalidResponse();
    const auto audio = m_jobs.fileURL(job);
    if (!audio)
        throw NativeCaptureError::server(QStringLiteral("The upload queue folder could not be made."));
    // An in-window recording is sent from the inbox: the pieces' folder may not exist yet.
    if (!Folders::makePrivateDir(m_jobs.filesDirectory()))
        throw NativeCaptureError::server(QStringLiteral("The upload queue folder could not be made."));
    const QString chunkFile = m_jobs.filesDirectory() + QStringLiteral("/tus-") + job.captureId + QStringLiteral(".chunk");
    const QPointer<NativeCaptureUploader> self(this);
    auto renew = [self](NativeCaptureUploadJob &renewed) -> QCoro::Task<bool> {
        if (!self)
            return []() -> QCoro::Task<bool> { co_return false; }();
        return self->renewTicket(renewed);
    };
    co_return co_await NativeCaptureResumableRoad::nextRequest(job, *audio, chunkFile, m_session,
                                                               [clock = &m_clock] { return clock->now(); }, renew);
}

QCoro::Task<bool> NativeCaptureUploader::renewTicket(NativeCaptureUploadJob &job)
{
    QPointer<NativeCaptureUploader> self(this);
    const AccountCalls calls(m_account);
    const AccountGrant grant = co_await calls.grant();
    if (!self || grant.isBlank())
        co_return false;
    const auto audio = m_jobs.fileURL(job);
    const qint64 size = audio ? QFileInfo(*audio).size() : 0;
    const auto ticket = co_await beginDirect(job, size, grant);
    if (!self || !ticket.resumableURL || !ticket.uploadToken || ticket.uploadToken->isEmpty() || !ticket.bucket)
        co_return false;
    job.uploadURL = ticket.uploadURL;
    job.storagePath = ticket.path;
    job.signedAt = m_clock.now();
    job.tusEndpoint = ticket.resumableURL;
    job.tusToken = ticket.uploadToken;
    job.tusBucket = ticket.bucket;
    co_return true;
}

// ---- Transfers ------------------------------------------------------------------------------------

bool NativeCaptureUploader::hasRunningTransfer(const QString &captureId) const
{
    return std::any_of(m_transfers.cbegin(), m_transfers.cend(),
                       [&](const auto &t) { return t->captureId == captureId && !t->cancelled; });
}

void NativeCaptureUploader::startTransfer(const NativeCaptureUploadJob &job, const HTTPRequest &request,
                                          const QString &fileURL, std::optional<QDateTime> earliest)
{
    const QString body = job.tusChunkPath ? *job.tusChunkPath : fileURL;
    auto transfer = std::make_shared<Transfer>();
    transfer->captureId = job.captureId;
    m_transfers.append(transfer);
    m_activeJobs.insert(job.captureId, job);
    launch(runTransfer(transfer, request, body, earliest));
}

QCoro::Task<> NativeCaptureUploader::runTransfer(std::shared_ptr<Transfer> transfer, HTTPRequest request,
                                                 QString bodyFile, std::optional<QDateTime> earliest)
{
    Tasks::Guard guard(this);
    if (earliest && *earliest > m_clock.now()) {
        auto sleep = m_services.sleep;
        co_await guard(sleep(m_clock.now().msecsTo(*earliest) / 1000.0));
        if (transfer->cancelled)
            co_return;
        request = co_await guard(renewedDelayedRequest(transfer->captureId, request));
        if (transfer->cancelled)
            co_return;
    }
    request.timeoutMs = 3'600'000;
    HTTPSend::Options options;
    options.bodyFile = bodyFile;
    const QString captureId = transfer->captureId;
    options.started = [transfer](std::function<void()> abort) { transfer->abort = std::move(abort); };
    options.uploadProgress = [this, guard, transfer, captureId](qint64 sent, qint64 total) {
        if (guard.alive() && !transfer->cancelled)
            transferProgress(captureId, sent, total);
    };
    const auto sent = co_await guard(Tasks::attempt(HTTPSend::send(m_session, request, options)));
    transfer->abort = nullptr;
    NativeCaptureTransferOutcome outcome;
    if (sent) {
        outcome.reply.status = sent.value->status;
        outcome.reply.body = sent.value->body;
        outcome.uploadOffset = TovrinResumableUpload::headerInteger(sent.value->header("Upload-Offset"));
        outcome.headers = sent.value->headers;
    } else {
        outcome.reply.transferError = TovrinNativeCaptureAPI::friendly(sent.error);
        outcome.failure = sent.error;
    }
    m_transfers.removeAll(transfer);
    if (transfer->cancelled)
        co_return;
    co_await deliver(outcome, transfer->captureId);
}

void NativeCaptureUploader::transferProgress(const QString &captureId, qint64 sent, qint64 total)
{
    if (total < 1)
        return;
    const auto it = m_activeJobs.constFind(captureId);
    if (it == m_activeJobs.cend() || !m_isOnline)
        return;
    const NativeCaptureUploadJob job = *it;
    double fraction = std::min(double(sent) / double(total), 1.0);
    // A resumable piece counts within the whole file.
    if (job.tusEndpoint) {
        const double whole = job.tusTotal ? double(std::max<qint64>(*job.tusTotal, 1)) : 1.0;
        fraction = std::min(double(job.tusOffset.value_or(0) + sent) / whole, 1.0);
    }
    setStatus(fraction >= 1 ? NativeCaptureUploadStatus::processing() : NativeCaptureUploadStatus::uploading(fraction),
              job);
}

QCoro::Task<HTTPRequest> NativeCaptureUploader::renewedDelayedRequest(QString captureId, HTTPRequest request)
{
    QPointer<NativeCaptureUploader> self(this);
    // Every failure here sends the request as it is; a refusal comes back as an outcome.
    auto job = m_jobs.readJob(captureId);
    if (!job || !belongsToCurrentAccount(*job))
        co_return request;
    AccountGrant token;
    try {
        const AccountCalls calls(m_account);
        token = co_await calls.grant();
    } catch (...) {
        token.clear();
    }
    if (!self || token.isEmpty())
        co_return request;

    if (job->phase != NativeCaptureUploadJob::Phase::uploading) {
        HTTPRequest renewed = request;
        AccountCalls::authorize(renewed, token);
        co_return renewed;
    }
    if (job->signedAt && job->signedAt->msecsTo(m_clock.now()) < 6'000'000)
        co_return request;

    if (job->tusEndpoint) {
        std::optional<TovrinNativeCaptureAPI::DirectUploadTicket> ticket;
        try {
            ticket = co_await beginDirect(*job, job->tusTotal.value_or(0), token);
        } catch (...) {
            ticket.reset();
        }
        if (!self || !ticket || !ticket->uploadToken || ticket->uploadToken->isEmpty())
            co_return request;
        HTTPRequest renewed = request;
        ResumableUploadRequests::resign(renewed, *ticket->uploadToken);
        job->tusToken = ticket->uploadToken;
        job->signedAt = m_clock.now();
        try {
            m_jobs.saveJob(*job);
        } catch (...) {
        }
        co_return renewed;
    }

    NativeCaptureUploadJob changed = *job;
    changed.uploadURL.reset();
    changed.signedAt.reset();
    HTTPRequest fresh;
    bool built = false;
    try {
        fresh = co_await transferRequest(changed, token);
        built = true;
    } catch (...) {
        built = false;
    }
    // Fallen back to the whole file: the held request and the saved ticket stay as they are.
    if (!self || !built || changed.phase != NativeCaptureUploadJob::Phase::uploading)
        co_return request;
    try {
        m_jobs.saveJob(changed);
    } catch (...) {
        co_return request;
    }
    co_return fresh;
}

// ---- Delivery of one transfer ---------------------------------------------------------------------

QCoro::Task<bool> NativeCaptureUploader::prepareResend(NativeCaptureUploadJob &job, HTTPRequest &request,
                                                       QString &file, bool requireUnchanged)
{
    QPointer<NativeCaptureUploader> self(this);
    try {
        const AccountCalls calls(m_account);
        const AccountGrant token = co_await calls.grant();
        if (!self || token.isBlank())
            co_return false;
        if (requireUnchanged && m_jobs.readJob(job.captureId) != std::optional(job))
            co_return false;
        if (m_services.deletedCaptureIds && m_services.deletedCaptureIds().contains(job.captureId))
            co_return false;
        request = co_await transferRequest(job, token);
        if (!self)
            co_return false;
        const auto audio = m_jobs.fileURL(job);
        if (!audio)
            co_return false;
        file = *audio;
        co_return true;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> NativeCaptureUploader::deliver(NativeCaptureTransferOutcome transfer, QString captureId)
{
    QPointer<NativeCaptureUploader> self(this);
    const NativeCaptureUploadOutcome outcome = transfer.reply;
    const QString activeName = m_activeJobs.contains(captureId) ? m_activeJobs.value(captureId).uploadFileName : QString();
    dropJob(captureId, activeName);

    auto loaded = m_jobs.readJob(captureId);
    if (!loaded) {
        finish(captureId, std::make_exception_ptr(NativeCaptureError::invalidResponse()), std::nullopt, false);
        co_return;
    }
    NativeCaptureUploadJob job = *loaded;
    if (job.phase == NativeCaptureUploadJob::Phase::uploading) {
        co_await deliverDirectUpload(transfer, job);
        co_return;
    }

    Outcome result;
    bool delivered = false;
    bool keptWithoutAudio = false;
    try {
        const NativeCaptureResult value = TovrinNativeCaptureAPI::captureResult(job, outcome);
        delivered = value.audioSaved;
        keptWithoutAudio = value.savedToCloud && !value.audioSaved;
        result = value;
    } catch (...) {
        result = std::current_exception();
    }
    const auto *error = std::get_if<std::exception_ptr>(&result);

    // A refused token: one send with a fresh token, when nobody waits to hear of it.
    if (error && isKind(*error, NativeCaptureError::Kind::unauthorized) && m_waiters.value(captureId).isEmpty()
        && job.authRetries == 0 && belongsToCurrentAccount(job)) {
        HTTPRequest request;
        QString file;
        if (co_await prepareResend(job, request, file, true)) {
            if (!self)
                co_return;
            job.authRetries += 1;
            try {
                m_jobs.saveJob(job);
            } catch (...) {
            }
            startTransfer(job, request, file, std::nullopt);
            setStatus(m_isOnline ? NativeCaptureUploadStatus::uploading(0) : NativeCaptureUploadStatus::waitingForNetwork(),
                      job);
            co_return;
        }
        if (!self)
            co_return;
    }

    // A busy backend: at most three waits of 60, 120 and 240 seconds in a job's life.
    if ((outcome.status == 429 || outcome.status == 503 || keptWithoutAudio) && !outcome.transferError
        && job.busyRetries.value_or(0) < 3 && belongsToCurrentAccount(job)) {
        HTTPRequest request;
        QString file;
        if (co_await prepareResend(job, request, file, true)) {
            if (!self)
                co_return;
            const int n = job.busyRetries.value_or(0);
            job.busyRetries = n + 1;
            job.retryAfter = m_clock.now().addSecs(60LL << n);
            job.authRetries = 0;
            if (keptWithoutAudio && m_services.upsertCapture)
                m_services.upsertCapture(std::get<NativeCaptureResult>(result));
            bool saved = true;
            try {
                m_jobs.saveJob(job);
            } catch (...) {
                saved = false;
            }
            if (saved) {
                startTransfer(job, request, file, job.retryAfter);
                setStatus(m_isOnline ? NativeCaptureUploadStatus::retryingSoon()
                                     : NativeCaptureUploadStatus::waitingForNetwork(),
                          job);
                co_return;
            }
        }
        if (!self)
            co_return;
    }

    // A scheduled re-send of an authenticated capture, without a limit on attempts.
    if (!delivered && job.authenticated && (keptWithoutAudio || worthSendingAgain(outcome))) {
        const int attempt = job.resendAttempts.value_or(0) + 1;
        job.resendAttempts = attempt;
        job.retryAfter = m_clock.now().addMSecs(qint64(resendDelay(attempt) * 1000));
        job.authRetries = 0;
        bool saved = true;
        try {
            m_jobs.saveJob(job);
        } catch (...) {
            saved = false;
        }
        if (saved) {
            const bool deleted = m_services.deletedCaptureIds && m_services.deletedCaptureIds().contains(captureId);
            HTTPRequest request;
            QString file;
            if (!belongsToCurrentAccount(job) || deleted || !(co_await prepareResend(job, request, file, true))) {
                if (self)
                    finish(captureId, result, job, true);
                co_return;
            }
            if (!self)
                co_return;
            if (keptWithoutAudio && m_services.upsertCapture)
                m_services.upsertCapture(std::get<NativeCaptureResult>(result));
            startTransfer(job, request, file, job.retryAfter);
            setStatus(m_isOnline ? NativeCaptureUploadStatus::retryingSoon() : NativeCaptureUploadStatus::waitingForNetwork(),
                      job);
            co_return;
        }
    }

    // Conclude.
    m_jobs.deleteJob(captureId);
    if (job.location == NativeCaptureUploadJob::Location::recordingInbox) {
        if (delivered && m_services.removeInboxRecording)
            m_services.removeInboxRecording(job.uploadFileName);
    } else if (const auto audio = m_jobs.fileURL(job)) {
        QFile::remove(*audio);
    }
    finish(captureId, result, job, false);
}

QCoro::Task<> NativeCaptureUploader::sendNextPiece(NativeCaptureUploadJob job)
{
    QPointer<NativeCaptureUploader> self(this);
    try {
        m_jobs.saveJob(job);
    } catch (...) {
    }
    HTTPRequest request;
    QString file;
    std::exception_ptr failure;
    try {
        request = co_await resumableRequest(job);
        if (!self)
            co_return;
        const auto audio = m_jobs.fileURL(job);
        if (!audio)
            throw NativeCaptureError::invalidResponse();
        file = *audio;
        m_jobs.saveJob(job);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        if (const auto refusal = storageRefusal(job, failure)) {
            finishDirect(job, std::make_exception_ptr(*refusal));
            co_return;
        }
        co_await retryLater(job, TovrinNativeCaptureAPI::friendly(failure), std::nullopt);
        co_return;
    }
    startTransfer(job, request, file, std::nullopt);
    const double total = double(std::max<qint64>(job.tusTotal.value_or(1), 1));
    setStatus(m_isOnline ? NativeCaptureUploadStatus::uploading(double(job.tusOffset.value_or(0)) / total)
                         : NativeCaptureUploadStatus::waitingForNetwork(),
              job);
}

QCoro::Task<> NativeCaptureUploader::deliverDirectUpload(NativeCaptureTransferOutcome transfer, NativeCaptureUploadJob job)
{
    QPointer<NativeCaptureUploader> self(this);
    const auto &outcome = transfer.reply;
    int status = outcome.status;
    bool stored = !outcome.transferError && status >= 200 && status <= 299;
    bool renewOnce = false;

    if (NativeCaptureResumableRoad::isResumable(job)) {
        // A resumable piece: the road judges it, asking the storage when the connection broke.
        TRU::Verdict verdict;
        std::exception_ptr refused;
        try {
            verdict = co_await NativeCaptureResumableRoad::judge(job, transfer, m_session);
        } catch (...) {
            refused = std::current_exception();
        }
        if (!self)
            co_return;
        if (refused) {
            const auto refusal = storageRefusal(job, refused);
            finishDirect(job, std::make_exception_ptr(refusal ? *refusal : NativeCaptureError::invalidResponse()));
            co_return;
        }
        switch (verdict.next) {
        case TRU::Verdict::Next::piece:
            job.tusOffset = verdict.offset;
            co_await sendNextPiece(job);
            co_return;
        case TRU::Verdict::Next::replaced:
            // The upload is gone: the next piece starts a new one, within the road's bound.
            co_await sendNextPiece(job);
            co_return;
        case TRU::Verdict::Next::done:
            job.tusOffset = verdict.offset;
            stored = true;
            break;
        case TRU::Verdict::Next::renew:
            renewOnce = true;
            stored = false;
            status = 401;
            break;
        case TRU::Verdict::Next::again: {
            const auto failure = Tasks::errorAs<TRU::Failure>(verdict.failure);
            if (failure && failure->kind() == TRU::Failure::Kind::InvalidOffset) {
                co_await retryLater(job, QStringLiteral("Storage did not confirm the chunk. Your recording is kept."),
                                    std::nullopt);
                co_return;
            }
            stored = false;
            if (failure && failure->kind() == TRU::Failure::Kind::InvalidResponse)
                status = 0;
            break;
        }
        }
    }

    if (stored) {
        job.phase = NativeCaptureUploadJob::Phase::completing;
        job.directRetries.reset();
        job.uploadURL.reset();
        job.signedAt.reset();
        try {
            m_jobs.saveJob(job);
        } catch (...) {
        }
        co_await continueAfterUpload(job);
        co_return;
    }
    if (!outcome.transferError) {
        // A refusal is heard at once; a refused signature gets one new ticket.
        const auto refusal = storageRefusal(job, std::make_exception_ptr(TRU::Failure(TRU::Failure::Kind::Storage, status)));
        if (refusal) {
            finishDirect(job, std::make_exception_ptr(*refusal));
            co_return;
        }
        renewOnce = renewOnce || status == 401;
    }
    job.phase.reset();
    job.uploadURL.reset();
    job.signedAt.reset();
    const int n = job.directRetries.value_or(0) + 1;
    if (outcome.transferError) {
        co_await retryLater(job, *outcome.transferError, std::nullopt);
        co_return;
    }
    if (renewOnce && n > 1) {
        finishDirect(job, std::make_exception_ptr(NativeCaptureError::server(
                              TRU::Failure(TRU::Failure::Kind::Storage, 401).userMessage()
                              + (job.location == NativeCaptureUploadJob::Location::recordingInbox ? inboxKeptSentence
                                                                                                  : QString()))));
        co_return;
    }
    const bool deleted = m_services.deletedCaptureIds && m_services.deletedCaptureIds().contains(job.captureId);
    if (status >= 400 && status <= 499 && n <= 3 && belongsToCurrentAccount(job) && !deleted) {
        NativeCaptureUploadJob resigned = job;
        resigned.directRetries = n;
        HTTPRequest request;
        QString file;
        std::exception_ptr failure;
        try {
            const AccountCalls calls(m_account);
            const AccountGrant token = co_await calls.grant();
            if (!self)
                co_return;
            if (!token.isBlank() && m_jobs.readJob(job.captureId)) {
                request = co_await transferRequest(resigned, token);
                const auto audio = m_jobs.fileURL(resigned);
                if (self && audio) {
                    file = *audio;
                    m_jobs.saveJob(resigned);
                    startTransfer(resigned, request, file, std::nullopt);
                    setStatus(m_isOnline ? NativeCaptureUploadStatus::uploading(0)
                                         : NativeCaptureUploadStatus::waitingForNetwork(),
                              resigned);
                    co_return;
                }
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (const auto refusal = storageRefusal(resigned, failure)) {
            finishDirect(resigned, std::make_exception_ptr(*refusal));
            co_return;
        }
    }
    co_await retryLater(job, QStringLiteral("Storage answered ") + QString::number(status) + QLatin1Char('.'), std::nullopt);
}
