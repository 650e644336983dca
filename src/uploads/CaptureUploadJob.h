#pragma once

#include "CaptureJobFolder.h"
#include "CaptureUploadServices.h"
#include "NativeCaptureJobPoller.h"
#include "NativeCaptureTransferRequests.h"
#include "NativeCaptureTransfers.h"
#include "NativeCaptureUploadStatus.h"
#include "NativeCaptureWaiters.h"
#include "backend/AccountSession.h"
#include "backend/api/HTTPSend.h"
#include "backend/models/NativeCaptureUploadJob.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <variant>

class Clock;
class QNetworkAccessManager;

// One capture's upload once the queue took it up, from its first transfer to its end: judging a
// finished transfer and sending the job on (its next resumable piece, the completion call),
// sending it again (a fresh token, a busy backend's waits, the retry schedule), following the
// server's job, and the end: the result to the session list and the notices, the audio let go
// once it is saved. Its state is its record, saved in the queue's folder between steps, and
// the record the process works on while the capture is under way.
class CaptureUploadJob : public QObject
{
    Q_OBJECT
public:
    using Outcome = std::variant<NativeCaptureResult, std::exception_ptr>;

    // What the job asks of the queue that runs it; it sees nothing else of it.
    class Queue
    {
    public:
        virtual ~Queue() = default;
        // Lets go of the job in this process: its pollers, its live state and its status.
        virtual void dropJob(const QString &captureId, const QString &uploadFileName) = 0;
        virtual void startTransfer(const NativeCaptureUploadJob &job, const HTTPRequest &request,
                                   const QString &fileURL, std::optional<QDateTime> earliest) = 0;
        // Nothing more of the capture goes to the storage.
        virtual void cancelTransfer(const QString &captureId) = 0;
        // Publishes the job's status; whileOnline: waiting for the network instead while offline.
        virtual void publish(const NativeCaptureUploadStatus &status, const NativeCaptureUploadJob &job,
                             bool whileOnline = true) = 0;
        // The retry schedule: books the next attempt in the job's file and comes back to it.
        virtual QCoro::Task<> retryLater(NativeCaptureUploadJob job, QString message,
                                         std::optional<double> serverDelay) = 0;
        // A transient stop outside the retry schedule: the next attempt on the job's own schedule.
        virtual void bookResume(NativeCaptureUploadJob job) = 0;
        virtual void scheduleResume(const QString &captureId, double delay) = 0;
        // Sends the saved job's audio again from where the storage holds it.
        virtual QCoro::Task<> resumeSaved(NativeCaptureUploadJob job) = 0;
        // Follows the server's job of the capture.
        virtual void pollJob(const NativeCaptureUploadJob &job, const AccountGrant &grant) = 0;
        // A result nobody waited for, kept for whoever asks later.
        virtual void keepResult(const NativeCaptureUploadJob &job, const NativeCaptureResult &result) = 0;
    };

    // What the steps work with, owned by the queue.
    struct Parts
    {
        CaptureJobFolder &jobs;
        NativeCaptureTransferRequests &requests;
        NativeCaptureWaiters &waiters;
        const CaptureUploadServices &services;
        Clock &clock;
        QPointer<AccountSession> account;
        QNetworkAccessManager *session = nullptr;
    };

    CaptureUploadJob(QString captureId, Queue &queue, Parts parts, QObject *parent = nullptr);

    QString captureId() const { return m_captureId; }

    // Sends a new capture's audio with the request it was given.
    void start(const NativeCaptureUploadJob &job, const HTTPRequest &request);
    // Calls the capture off: its file goes, a staged copy of its audio too, nothing more is sent.
    void cancel();

    // The record the process works on while the capture is under way; none while it waits on
    // disk for a retry, the network or the next start.
    std::optional<NativeCaptureUploadJob> activeRecord() const { return m_active; }
    void setActive(const NativeCaptureUploadJob &job) { m_active = job; }
    void clearActive() { m_active.reset(); }
    // One continuation of a capture at a time: none while another runs. The capture counts as
    // taken while the returned mark lives; nothing when it is taken already.
    std::shared_ptr<void> takeUp();
    bool isTaken() const { return m_taken; }
    // The queue let go of the job: a step that resumes later stops.
    void retire() { m_alive.reset(); }

    // ---- Delivery: one finished transfer ----
    QCoro::Task<> deliver(NativeCaptureTransferOutcome outcome);
    // How far the running transfer got; published as the fraction of the audio sent.
    void transferProgress(qint64 sent, qint64 total);

    // ---- Completion: once the job's audio is stored ----
    // Takes the saved job on from where its audio is stored; one continuation of a capture at a time.
    QCoro::Task<> continueAfterUpload(NativeCaptureUploadJob given);
    // Ends the job or books its next attempt, by how the server's processing ended.
    QCoro::Task<> jobPollEnded(NativeCaptureUploadJob job, NativeCaptureJobPoller::Ending ending);

    // ---- The end ----
    // Ends the job: its file goes, its audio too when it is saved or was a staged copy.
    void finishDirect(const NativeCaptureUploadJob &job, const Outcome &outcome);
    // Tells the outcome; keptForResend: the job stays saved to be sent again.
    void finish(const Outcome &outcome, const std::optional<NativeCaptureUploadJob> &job, bool keptForResend);

signals:
    // The fraction of the audio sent, 1 once all of it is.
    void progressed(double fraction);
    // The capture's one result; the job is over in this process.
    void finished(const CaptureUploadJob::Outcome &outcome);

private:
    // A direct upload's transfer, whole or one resumable piece.
    QCoro::Task<> deliverDirectUpload(NativeCaptureTransferOutcome outcome, NativeCaptureUploadJob job);
    // Sends the job's next resumable piece; a failure to build it books a retry, or ends the job
    // when it is the storage's refusal.
    QCoro::Task<> sendNextPiece(NativeCaptureUploadJob job);
    // The request and file of the job's next send under a fresh token; false when the job may
    // not go again (no account, deleted, changed meanwhile when requireUnchanged).
    QCoro::Task<bool> prepareResend(NativeCaptureUploadJob &job, HTTPRequest &request, QString &file,
                                    bool requireUnchanged);
    bool belongsToCurrentAccount(const NativeCaptureUploadJob &job) const
    {
        return m_parts.requests.belongsToCurrentAccount(job);
    }

    QString m_captureId;
    Queue &m_queue;
    Parts m_parts;
    std::optional<NativeCaptureUploadJob> m_active;
    bool m_taken = false;
    // Alive while the job is: a step that resumes after the queue let go of it stops.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
