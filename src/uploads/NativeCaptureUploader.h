#pragma once

#include "CaptureJobFolder.h"
#include "CaptureUploadJob.h"
#include "CaptureUploadServices.h"
#include "NativeCaptureJobPoller.h"
#include "NativeCaptureReachabilityProbe.h"
#include "NativeCaptureStagePoller.h"
#include "NativeCaptureTransferRequests.h"
#include "NativeCaptureTransfers.h"
#include "NativeCaptureUploadStatus.h"
#include "NativeCaptureWaiters.h"
#include "NativeProgressiveCapture.h"
#include "backend/capture/CaptureClient.h"
#include "backend/NativeCaptureError.h"
#include "backend/api/HTTPSend.h"
#include "backend/api/HTTPTransport.h"
#include "backend/models/NativeCaptureUploadJob.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "backend/AccountSession.h"
class Clock;
class NativeSessionStore;
class NetworkPath;
class QNetworkAccessManager;

// The persisted upload queue of the in-app recorder and of imported audio. Every capture is a
// job file in "CaptureUploads/jobs"; imported audio is staged in "CaptureUploads/files". The
// transfers run in this process: when it ends mid-transfer, the restore at the next start takes
// the job up again (a resumable upload continues from the offset the storage confirms).
// Callers wait for a capture's result; a caller told "queued for upload" stops waiting while
// the job goes on, and its result is kept for whoever asks later.
class NativeCaptureUploader : public QObject, public CaptureClient::Queue, private CaptureUploadJob::Queue
{
    Q_OBJECT
public:
    using Services = CaptureUploadServices;

    // Jobs and results belong to the account that was signed in when they were made; the
    // finished results are forgotten when the account signs out.
    NativeCaptureUploader(QString directory, Clock &clock, NetworkPath *network, AccountSession *account,
                          Services services, QObject *parent = nullptr);
    ~NativeCaptureUploader() override;

    // A queue as the application runs it: its results go to the session store, saved jobs are
    // taken up again whenever the application comes to the front.
    static NativeCaptureUploader *forApplication(Clock &clock, NetworkPath *network, AccountSession *account,
                                                 NativeSessionStore &sessions, NativeRecordingInbox *inbox,
                                                 NativeProgressiveCapture *progressive, QObject *parent = nullptr);
    // The services of that queue: results into the session list, the in-window recorder's inbox
    // and its streaming; no notices, real waits.
    static Services sessionListServices(NativeSessionStore &sessions, NativeRecordingInbox *inbox = nullptr,
                                        NativeProgressiveCapture *progressive = nullptr);
    static QString standardDirectory();
    // Where the notices of finished and failed captures go (the application's notifications).
    void setNotifier(std::function<void(const QString &title, const QString &body)> notify)
    {
        m_services.notify = std::move(notify);
    }

    // What removes an in-window recording from its inbox once the backend has saved it.
    void setInboxRemover(std::function<void(const QString &fileName)> remove)
    {
        m_services.removeInboxRecording = std::move(remove);
    }

    // At launch: sweeps stray copies once and restores the saved jobs.
    void activate();
    // Queues the capture and waits for its result. Throws NativeCaptureError::queuedForUpload
    // when the job goes on without the caller.
    QCoro::Task<NativeCaptureResult> upload(NativeCaptureUploadJob job, QString sourcePath,
                                            AccountGrant grant) override;
    // Takes up saved jobs that nothing in this process works on.
    QCoro::Task<> restoreActiveJobs();
    QCoro::Task<> cancelUpload(QString captureId);
    QCoro::Task<> cancelUploadForFileName(QString fileName);

    bool isActive(const QString &captureId) const;
    // A result that finished while nobody waited, for the signed-in account.
    std::optional<NativeCaptureResult> finishedResult(const QString &fileName) const override;
    void forgetFinishedResults() { m_finishedResults.clear(); }

    QMap<QString, NativeCaptureUploadStatus> statuses() const { return m_statuses; }
    QMap<QString, NativeCaptureServerStage> serverStages() const { return m_serverStages; }
    QMap<QString, NativeProcessingLive> serverLive() const { return m_serverLive; }
    // What a capture's progress card shows; nothing when no job of that capture is known.
    std::optional<NativeCaptureProgress> progress(const QString &captureId) const;
    bool isOnline() const { return m_isOnline; }
    bool serverReachable() const { return m_probe.serverReachable(); }

    // ---- Files ----
    // The queue's folder: its job files and staged audio.
    CaptureJobFolder &jobs() { return m_jobs; }
    const CaptureJobFolder &jobs() const { return m_jobs; }
    bool belongsToCurrentAccount(const NativeCaptureUploadJob &job) const;

    static bool isConnectivityError(const std::exception_ptr &error);

    // An in-app recording whose audio already went up in parts while it was recorded: it needs
    // only the completion call.
    static bool finishesFromChunks(const NativeCaptureUploadJob &job, const QString &file);

signals:
    void statusesChanged();
    void onlineChanged();
    void serverReachableChanged();
    void serverStagesChanged();
    void serverLiveChanged();

private:
    // One job object per capture the queue took up, made when it is first needed and let go
    // once the capture's upload ends or is called off.
    CaptureUploadJob &jobFor(const QString &captureId);
    CaptureUploadJob *findJob(const QString &captureId) const { return m_captures.value(captureId); }
    void retire(CaptureUploadJob *job);
    // The record of a capture under way in this process.
    std::optional<NativeCaptureUploadJob> activeJob(const QString &captureId) const;
    QList<NativeCaptureUploadJob> activeJobs() const;
    // A continuation of the capture runs.
    bool isTaken(const QString &captureId) const;

    // What the jobs ask of the queue.
    void publish(const NativeCaptureUploadStatus &status, const NativeCaptureUploadJob &job,
                 bool whileOnline) override
    {
        setStatus(whileOnline ? onlineOr(status) : status, job);
    }
    void keepResult(const NativeCaptureUploadJob &job, const NativeCaptureResult &result) override;
    QString finishedKey(const QString &owner, const QString &fileName) const;

    // Status and connectivity
    void setStatus(const NativeCaptureUploadStatus &status, const NativeCaptureUploadJob &job);
    NativeCaptureUploadStatus resumedStatus(const NativeCaptureUploadJob &job) const;
    // What a job shows while its transfer is under way or booked: waiting for the network while
    // offline, else the given status.
    NativeCaptureUploadStatus onlineOr(const NativeCaptureUploadStatus &whenOnline) const;
    void connectivityChanged(bool online);
    NativeCaptureStagePoller::Services stagePollerServices();
    NativeCaptureReachabilityProbe::Services probeServices();

    // Lifecycle
    QCoro::Task<> resumeOrphanedJobs(QSet<QString> running);
    QCoro::Task<> resumeSaved(NativeCaptureUploadJob job) override;
    void bookResume(NativeCaptureUploadJob job) override;
    void dropJob(const QString &captureId, const QString &uploadFileName) override;

    // Enqueueing
    QCoro::Task<> startIfNeeded(NativeCaptureUploadJob job, HTTPRequest request);

    // Polling and finishing
    void pollJob(const NativeCaptureUploadJob &job, const AccountGrant &grant) override;
    NativeCaptureJobPoller::Services jobPollerServices();

    // Retries
    QCoro::Task<> retryLater(NativeCaptureUploadJob job, QString message,
                             std::optional<double> serverDelay) override;
    void scheduleResume(const QString &captureId, double delay) override;
    QCoro::Task<> resumeAfter(QString captureId, double delay);

    // Transfers
    void startTransfer(const NativeCaptureUploadJob &job, const HTTPRequest &request, const QString &fileURL,
                       std::optional<QDateTime> earliest) override;
    void cancelTransfer(const QString &captureId) override { m_transfers.cancel(captureId); }
    NativeCaptureTransfers::Services transferServices();

    void launch(QCoro::Task<> task);

    CaptureJobFolder m_jobs;
    Clock &m_clock;
    QPointer<NetworkPath> m_network;
    QPointer<AccountSession> m_account;
    Services m_services;
    QNetworkAccessManager *m_session;
    NativeCaptureTransferRequests m_requests;
    NativeCaptureJobPoller m_poller;
    NativeCaptureTransfers m_transfers;
    NativeCaptureStagePoller m_stagePoller;
    NativeCaptureReachabilityProbe m_probe;

    QMap<QString, NativeCaptureUploadStatus> m_statuses;
    bool m_isOnline = true;
    QMap<QString, NativeCaptureServerStage> m_serverStages;
    QMap<QString, NativeProcessingLive> m_serverLive;
    QHash<QString, CaptureUploadJob *> m_captures;
    NativeCaptureWaiters m_waiters;
    // Results that finished while nobody waited, by owner and file name.
    QHash<QString, NativeCaptureResult> m_finishedResults;
};
