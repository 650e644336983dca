#include "NativeCaptureUploader.h"
#include "TovrinResumableUpload.h"

#include "CaptureStreamOutbox.h"
#include "NativeCaptureUploadJobCodec.h"
#include "backend/NativeCaptureError.h"
#include "backend/models/NativeSessionRecord.h"
#include "backend/stores/NativeSessionStore.h"
#include "backend/api/HTTPSend.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "backend/capture/CaptureCalls.h"
#include "backend/AccountSession.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/NetworkPath.h"
#include "platform/Tasks.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoroFuture>

#include <algorithm>
#include <chrono>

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
    , m_directory(std::move(directory))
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

namespace {
NativeCaptureUploader *sharedQueue = nullptr;
} // namespace

NativeCaptureUploader &NativeCaptureUploader::shared()
{
    Q_ASSERT_X(sharedQueue, "NativeCaptureUploader::shared", "the application installs its queue at start");
    return *sharedQueue;
}

void NativeCaptureUploader::setShared(NativeCaptureUploader *queue)
{
    sharedQueue = queue;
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
        job = readJob(captureId);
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
    removeOrphanedCopies();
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
        const auto job = readJob(transfer->captureId);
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
    const auto jobs = savedJobs();
    for (const auto &job : jobs) {
        if (!self)
            co_return;
        const QString id = job.captureId;
        if (running.contains(id) || m_activeJobs.contains(id) || m_resuming.contains(id))
            continue;
        if (!job.authenticated) {
            deleteJob(id);
            continue;
        }
        if (m_services.deletedCaptureIds && m_services.deletedCaptureIds().contains(id)) {
            deleteJob(id);
            continue;
        }
        if (!belongsToCurrentAccount(job))
            continue;
        const bool beforeUpload = !job.phase || *job.phase == NativeCaptureUploadJob::Phase::uploading;
        if (beforeUpload) {
            const auto audio = fileURL(job);
            if (audio && QFileInfo::exists(*audio)) {
                co_await resumeSaved(job);
            } else {
                deleteJob(id);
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
    const auto saved = readJob(id);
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
    const auto audio = fileURL(copy);
    bool savedCopy = false;
    if (audio) {
        try {
            saveJob(copy);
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
        saveJob(job);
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
        job = readJob(captureId);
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
        for (const auto &saved : savedJobs()) {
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
    deleteJob(id);
    if (job.location == NativeCaptureUploadJob::Location::staged) {
        if (const auto audio = fileURL(job))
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

// Copies the source under a temporary name first, so a partial copy never carries the name the
// queue uploads from.
QString NativeCaptureUploader::stage(const QString &sourcePath, const QString &uploadFileName, const QString &captureId)
{
    Q_UNUSED(captureId);
    if (!ensurePrivateDirectory(m_directory) || !ensurePrivateDirectory(filesDirectory()))
        throw NativeCaptureError::server(QStringLiteral("The upload queue folder could not be made."));
    const QString target = filesDirectory() + QLatin1Char('/') + uploadFileName;
    if (QFileInfo::exists(target))
        return target;
    const QString partial = filesDirectory() + QLatin1Char('/') + QLatin1Char('.') + uploadFileName + QStringLiteral(".partial");
    QFile::remove(partial);
    if (!QFile::copy(sourcePath, partial)) {
        QFile::remove(partial);
        throw NativeCaptureError::server(QStringLiteral("The audio file could not be copied for upload."));
    }
    QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        throw NativeCaptureError::server(QStringLiteral("The audio file could not be copied for upload."));
    }
    return target;
}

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
        auto copy = QtConcurrent::run([this, sourcePath, name, id]() -> QString {
            try {
                return stage(sourcePath, name, id);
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

    const auto saved = readJob(job.captureId);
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
        saveJob(job);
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
        saveJob(job);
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
            auto known = m_activeJobs.contains(id) ? std::optional(m_activeJobs.value(id)) : readJob(id);
            if (known) {
                m_activeJobs.insert(id, *known);
                setStatus(NativeCaptureUploadStatus::waitingForNetwork(), *known);
            }
        }
        co_return;
    }
    std::optional<QString> audio;
    try {
        saveJob(job);
        audio = fileURL(job);
        if (!audio)
            throw NativeCaptureError::server(QStringLiteral("The upload queue folder could not be made."));
    } catch (...) {
        deleteJob(id);
        finish(id, std::current_exception(), job, false);
        co_return;
    }
    startTransfer(job, request, *audio, std::nullopt);
    setStatus(m_isOnline ? NativeCaptureUploadStatus::uploading(0) : NativeCaptureUploadStatus::waitingForNetwork(), job);
}

#include "NativeCaptureUploader.moc"
