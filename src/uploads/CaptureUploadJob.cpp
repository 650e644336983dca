/*
 * Takes one capture from its first send to its final result, with a saved job record as the state
 * that outlives a wait. start saves the record and sends it, and deliver receives the outcome of
 * the transfer. For a direct upload, deliverDirectUpload judges the storage's answer and
 * continueAfterUpload then asks the server to complete the capture or resumes polling;
 * jobPollEnded takes the poller's result. For other jobs the reply is itself the result, or the
 * reason for another send. Coroutines keep a weak reference to m_alive over their waits, because
 * this object can be destroyed meanwhile, and finish reports the result by signal and
 * notification.
 */
#include "CaptureUploadJob.h"

#include "NativeCaptureResumableRoad.h"
#include "NativeCaptureRetrySchedule.h"
#include "TovrinResumableUpload.h"
#include "backend/NativeCaptureError.h"
#include "backend/api/AccountCalls.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/capture/CaptureReplies.h"
#include "backend/capture/CaptureRetryRules.h"
#include "backend/models/NativeSessionRecord.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"

#include <QFile>

#include <algorithm>

using TovrinNativeCaptureAPI::StatusPayload;

namespace {

// An exception pointer can be examined only by rethrowing it. It must not be null, since
// rethrowing a null pointer is undefined; other exception types give false.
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

namespace TRU = TovrinResumableUpload;

QString kindName(const NativeCaptureUploadJob &job)
{
    return job.purpose == NativeCapturePurpose::Lecture ? QStringLiteral("Lecture") : QStringLiteral("Meeting");
}

} // namespace

CaptureUploadJob::CaptureUploadJob(QString captureId, Queue &queue, Parts parts, QObject *parent)
    : QObject(parent)
    , m_captureId(std::move(captureId))
    , m_queue(queue)
    , m_parts(std::move(parts))
{
}

// Hands out a token that marks the capture as taken, or null while another token lives. The caller
// must hold the token in a local for the whole of its work, because destroying it frees the
// capture.
std::shared_ptr<void> CaptureUploadJob::takeUp()
{
    if (m_taken)
        return nullptr;
    m_taken = true;
    // The capture stays taken until the continuation that took it ends.
    struct Taken
    {
        // The token can outlive the job inside a suspended coroutine; QPointer turns null then,
        // and the destructor leaves the freed object alone.
        QPointer<CaptureUploadJob> job;
        ~Taken()
        {
            if (job)
                job->m_taken = false;
        }
    };
    auto taken = std::make_shared<Taken>();
    taken->job = this;
    return taken;
}

void CaptureUploadJob::start(const NativeCaptureUploadJob &job, const HTTPRequest &request)
{
    std::optional<QString> audio;
    try {
        // The record is saved before the transfer starts because deliver reads it back by capture
        // ID and reports an invalid response when there is none.
        m_parts.jobs.saveJob(job);
        audio = m_parts.jobs.fileURL(job);
        if (!audio)
            throw NativeCaptureError::server(QStringLiteral("The upload queue folder could not be made."));
    } catch (...) {
        // Nothing has been sent yet, so the record is taken back before the failure is reported;
        // otherwise it would stand for an upload that never began.
        m_parts.jobs.deleteJob(m_captureId);
        finish(std::current_exception(), job, false);
        return;
    }
    m_queue.startTransfer(job, request, *audio, std::nullopt);
    m_queue.publish(NativeCaptureUploadStatus::uploading(0), job);
}

void CaptureUploadJob::cancel()
{
    // The copy in memory comes first; the saved record serves when no job is active here. With
    // neither there is nothing to cancel, and no signal is sent.
    const auto job = m_active ? m_active : m_parts.jobs.readJob(m_captureId);
    if (!job)
        return;
    m_queue.dropJob(m_captureId, job->uploadFileName);
    m_parts.jobs.deleteJob(m_captureId);
    // A staged file is a copy made for the upload and goes with the job. A recording in the inbox
    // stays where it is.
    if (job->location == NativeCaptureUploadJob::Location::staged) {
        if (const auto audio = m_parts.jobs.fileURL(*job))
            QFile::remove(*audio);
    }
    // Nothing more of a cancelled capture goes to the server.
    m_queue.cancelTransfer(m_captureId);
    // The signal is sent directly, not through finish, so a cancel neither marks the capture as
    // failed nor shows a notification.
    emit finished(std::make_exception_ptr(NativeURLError(NativeURLError::cancelled)));
}

void CaptureUploadJob::transferProgress(qint64 sent, qint64 total)
{
    // A total below 1 cannot be divided by, and without an active job it is unknown whether the
    // bytes belong to a piece of a larger file.
    if (total < 1 || !m_active)
        return;
    const NativeCaptureUploadJob &job = *m_active;
    double fraction = std::min(double(sent) / double(total), 1.0);
    // A resumable piece counts within the whole file.
    if (job.tusEndpoint) {
        // With 30 bytes stored before, 10 sent now and 100 in the file, progress is 0.4, whatever
        // the size of the piece. A recorded total of 0 is raised to 1 to keep the division valid.
        const double whole = job.tusTotal ? double(std::max<qint64>(*job.tusTotal, 1)) : 1.0;
        fraction = std::min(double(job.tusOffset.value_or(0) + sent) / whole, 1.0);
    }
    emit progressed(fraction);
}

// Gets a token, a request and the audio path for another send. request and file are meant for use
// only after true. Exceptions become false, and so does the destruction of this object, so a
// caller must check its own weak reference before it goes on after false.
QCoro::Task<bool> CaptureUploadJob::prepareResend(NativeCaptureUploadJob &job, HTTPRequest &request, QString &file,
                                                  bool requireUnchanged)
{
    const std::weak_ptr<bool> self = m_alive;
    try {
        const AccountCalls calls(m_parts.account);
        const AccountGrant token = co_await calls.grant();
        if (self.expired() || token.isBlank())
            co_return false;
        // The record may have changed or been deleted while the token was fetched, by a cancel for
        // instance. With requireUnchanged the caller's copy must therefore equal the saved one,
        // which means callers either change job after this returns or save it before the call.
        if (requireUnchanged && m_parts.jobs.readJob(job.captureId) != std::optional(job))
            co_return false;
        if (m_parts.services.isDeleted(job.captureId))
            co_return false;
        request = co_await m_parts.requests.transferRequest(job, token);
        if (self.expired())
            co_return false;
        const auto audio = m_parts.jobs.fileURL(job);
        if (!audio)
            co_return false;
        file = *audio;
        co_return true;
    } catch (...) {
        co_return false;
    }
}

// Handles the end of one transfer. Direct uploads go their own way; for the rest, three kinds of
// resend are tried in order, namely a fresh token, a short wait for a busy backend and the long
// schedule. A case that none of them takes reaches the conclusion at the end.
QCoro::Task<> CaptureUploadJob::deliver(NativeCaptureTransferOutcome transfer)
{
    const std::weak_ptr<bool> self = m_alive;
    const QString captureId = m_captureId;
    const NativeCaptureUploadOutcome outcome = transfer.reply;
    // The name is copied before dropJob is called, so it does not depend on what that call leaves
    // in m_active.
    const QString activeName = m_active ? m_active->uploadFileName : QString();
    m_queue.dropJob(captureId, activeName);

    auto loaded = m_parts.jobs.readJob(captureId);
    if (!loaded) {
        // Without a record there is no title, account or file to go by, so finish gets no job and
        // does no more than emit the signal.
        finish(std::make_exception_ptr(NativeCaptureError::invalidResponse()), std::nullopt, false);
        co_return;
    }
    NativeCaptureUploadJob job = *loaded;
    if (job.phase == NativeCaptureUploadJob::Phase::uploading) {
        co_await deliverDirectUpload(transfer, job);
        co_return;
    }

    CaptureUploadJob::Outcome result;
    bool delivered = false;
    bool keptWithoutAudio = false;
    try {
        // A capture saved without its audio is not an exception but a result of its own kind: it
        // counts as neither delivered nor failed, and the two resend branches with a delay below
        // accept it.
        const NativeCaptureResult value = TovrinNativeCaptureAPI::captureResult(job, outcome);
        delivered = value.audioSaved;
        keptWithoutAudio = value.savedToCloud && !value.audioSaved;
        result = value;
    } catch (...) {
        result = std::current_exception();
    }
    // Points into result, which must not be assigned again while error is in use.
    const auto *error = std::get_if<std::exception_ptr>(&result);

    // A refused token: one send with a fresh token, when nobody waits to hear of it.
    if (error && isKind(*error, NativeCaptureError::Kind::unauthorized) && !m_parts.waiters.isWaitedFor(captureId)
        && job.authRetries == 0 && belongsToCurrentAccount(job)) {
        HTTPRequest request;
        QString file;
        if (co_await prepareResend(job, request, file, true)) {
            if (self.expired())
                co_return;
            // Raised only after prepareResend has compared the job with its record, and saved
            // before the send, so a second refusal in a row does not enter this branch again.
            job.authRetries += 1;
            m_parts.jobs.trySaveJob(job);
            m_queue.startTransfer(job, request, file, std::nullopt);
            m_queue.publish(NativeCaptureUploadStatus::uploading(0), job);
            co_return;
        }
        if (self.expired())
            co_return;
    }

    // A busy backend: at most three waits of 60, 120 and 240 seconds in a job's life.
    if ((NativeCaptureRetrySchedule::isBusy(outcome) || keptWithoutAudio) && !outcome.transferError
        && job.busyRetries.value_or(0) < 3 && belongsToCurrentAccount(job)) {
        HTTPRequest request;
        QString file;
        if (co_await prepareResend(job, request, file, true)) {
            if (self.expired())
                co_return;
            const int n = job.busyRetries.value_or(0);
            job.busyRetries = n + 1;
            // n is the number of waits already used, so the shift gives 60 seconds for 0, 120 for
            // 1 and 240 for 2.
            job.retryAfter = m_parts.clock.now().addSecs(60LL << n);
            // The delayed send may meet an expired token, so it gets its own try with a fresh one.
            job.authRetries = 0;
            // The session already exists on the server and can be shown while its audio waits.
            // keptWithoutAudio is set just where a result was obtained, so the std::get finds one.
            if (keptWithoutAudio && m_parts.services.upsertCapture)
                m_parts.services.upsertCapture(std::get<NativeCaptureResult>(result));
            // If the record cannot be saved, the transfer is not started and the job falls through
            // to the schedule below.
            const bool saved = m_parts.jobs.trySaveJob(job);
            if (saved) {
                m_queue.startTransfer(job, request, file, job.retryAfter);
                m_queue.publish(NativeCaptureUploadStatus::retryingSoon(), job);
                co_return;
            }
        }
        if (self.expired())
            co_return;
    }

    // A scheduled re-send of an authenticated capture, without a limit on attempts.
    if (!delivered && job.authenticated
        && (keptWithoutAudio || NativeCaptureRetrySchedule::worthSendingAgain(outcome))) {
        // Attempts count from 1, and the count is saved with the job, so the delay continues from
        // where it was when the record is read again.
        const int attempt = job.resendAttempts.value_or(0) + 1;
        job.resendAttempts = attempt;
        job.retryAfter
            = m_parts.clock.now().addMSecs(qint64(NativeCaptureRetrySchedule::resendDelay(attempt) * 1000));
        job.authRetries = 0;
        // Here the changed job is saved before prepareResend, which would otherwise find a
        // difference from the record and refuse. If the save fails, the job goes on to the
        // conclusion and its record is deleted.
        const bool saved = m_parts.jobs.trySaveJob(job);
        if (saved) {
            const bool deleted = m_parts.services.isDeleted(captureId);
            HTTPRequest request;
            QString file;
            if (!belongsToCurrentAccount(job) || deleted
                || !(co_await prepareResend(job, request, file, true))) {
                // The record and the audio stay in place although the result is reported now; the
                // last argument makes the notification say that the capture is kept.
                if (!self.expired())
                    finish(result, job, true);
                co_return;
            }
            if (self.expired())
                co_return;
            if (keptWithoutAudio && m_parts.services.upsertCapture)
                m_parts.services.upsertCapture(std::get<NativeCaptureResult>(result));
            m_queue.startTransfer(job, request, file, job.retryAfter);
            m_queue.publish(NativeCaptureUploadStatus::retryingSoon(), job);
            co_return;
        }
    }

    // Conclude.
    m_parts.jobs.deleteJob(captureId);
    // An inbox recording is removed only when its audio has arrived. A staged copy is removed
    // after a failure too, which is why finish then asks for the file to be imported again.
    if (job.location == NativeCaptureUploadJob::Location::recordingInbox) {
        if (delivered && m_parts.services.removeInboxRecording)
            m_parts.services.removeInboxRecording(job.uploadFileName);
    } else if (const auto audio = m_parts.jobs.fileURL(job)) {
        QFile::remove(*audio);
    }
    finish(result, job, false);
}

// Sends the piece that starts at the job's current offset. The offset is saved first, so progress
// confirmed by the storage is not lost if the request cannot be made.
QCoro::Task<> CaptureUploadJob::sendNextPiece(NativeCaptureUploadJob job)
{
    const std::weak_ptr<bool> self = m_alive;
    m_parts.jobs.trySaveJob(job);
    HTTPRequest request;
    QString file;
    // co_await is not allowed inside a catch block, so the exception is kept here and dealt with
    // after it.
    std::exception_ptr failure;
    try {
        request = co_await m_parts.requests.resumableRequest(job);
        if (self.expired())
            co_return;
        const auto audio = m_parts.jobs.fileURL(job);
        if (!audio)
            throw NativeCaptureError::invalidResponse();
        file = *audio;
        // Saving inside the try means an exception from it leads to the failure handling below,
        // before anything is sent.
        m_parts.jobs.saveJob(job);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self.expired())
        co_return;
    if (failure) {
        // A refusal by the storage ends the job, while other failures are left to the queue for a
        // later try.
        if (const auto refusal = NativeCaptureTransferRequests::storageRefusal(job, failure)) {
            finishDirect(job, std::make_exception_ptr(*refusal));
            co_return;
        }
        co_await m_queue.retryLater(job, TovrinNativeCaptureAPI::sentenceFor(failure), std::nullopt);
        co_return;
    }
    m_queue.startTransfer(job, request, file, std::nullopt);
    // Progress starts from what is already stored: an offset of 50 in a file of 200 is published
    // as 0.25, not as 0.
    const double total = double(std::max<qint64>(job.tusTotal.value_or(1), 1));
    m_queue.publish(NativeCaptureUploadStatus::uploading(double(job.tusOffset.value_or(0)) / total), job);
}

// Sorts the end of a direct transfer into stored, refused or broken off. A resumable job first
// gets a verdict that can replace the first reading of the reply; the code after the switch then
// treats both kinds of upload alike.
QCoro::Task<> CaptureUploadJob::deliverDirectUpload(NativeCaptureTransferOutcome transfer, NativeCaptureUploadJob job)
{
    const std::weak_ptr<bool> self = m_alive;
    using Answer = CaptureReplies::StorageAnswer;
    const auto &outcome = transfer.reply;
    Answer answer = CaptureReplies::storageAnswer(outcome.status);
    // A broken connection whose follow-up the storage answered is judged by that answer.
    std::optional<QString> transferError = outcome.transferError;
    // A connection error outweighs the status, so a success code that came with one does not count
    // as stored by itself.
    bool stored = !transferError && answer.kind == Answer::Kind::stored;

    if (NativeCaptureResumableRoad::isResumable(job)) {
        // A resumable piece: the road judges it, asking the storage when the connection broke.
        TRU::Verdict verdict;
        std::exception_ptr refused;
        try {
            verdict = co_await NativeCaptureResumableRoad::judge(job, transfer, m_parts.session);
        } catch (...) {
            refused = std::current_exception();
        }
        if (self.expired())
            co_return;
        // An exception while judging ends the job, either with the storage's refusal or as an
        // invalid response; it is not retried from here.
        if (refused) {
            const auto refusal = NativeCaptureTransferRequests::storageRefusal(job, refused);
            finishDirect(
                job, std::make_exception_ptr(refusal ? *refusal : NativeCaptureError::invalidResponse()));
            co_return;
        }
        switch (verdict.next) {
        case TRU::Verdict::Next::piece:
            // The offset comes from the verdict, not from the number of bytes sent, so the next
            // piece starts where the storage confirmed it.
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
            // The refused signature may have gone down with the connection and been heard on
            // the HEAD after it: a new ticket, not the retry schedule.
            stored = false;
            answer = Answer::signatureRefused();
            // With the error still set, the code below would go to retryLater before it reached
            // the handling of refused signatures.
            transferError.reset();
            break;
        case TRU::Verdict::Next::again: {
            const auto failure = Tasks::errorAs<TRU::Failure>(verdict.failure);
            // Returns while the phase and upload fields are still set, because the code below
            // would clear them.
            if (failure && failure->kind() == TRU::Failure::Kind::InvalidOffset) {
                co_await m_queue.retryLater(
                    job, QStringLiteral("Storage did not confirm the chunk. Your recording is kept."), std::nullopt);
                co_return;
            }
            stored = false;
            if (failure && failure->kind() == TRU::Failure::Kind::InvalidResponse)
                answer = Answer::noAnswer();
            break;
        }
        }
    }

    if (stored) {
        // The ticket is used up, so its fields are dropped. The new phase must be saved before the
        // next call, which reloads the record and returns early if that still says uploading.
        job.phase = NativeCaptureUploadJob::Phase::completing;
        job.directRetries.reset();
        job.uploadURL.reset();
        job.signedAt.reset();
        m_parts.jobs.trySaveJob(job);
        co_await continueAfterUpload(job);
        co_return;
    }
    if (!transferError) {
        // A refusal is heard at once; a refused signature gets one new ticket.
        const auto refusal = NativeCaptureTransferRequests::storageRefusal(
            job, std::make_exception_ptr(TRU::Failure(TRU::Failure::Kind::Storage, answer.status)));
        if (refusal) {
            finishDirect(job, std::make_exception_ptr(*refusal));
            co_return;
        }
    }
    // The old ticket is dropped on all paths from here on, so a later try does not reuse its
    // address or signature.
    job.phase.reset();
    job.uploadURL.reset();
    job.signedAt.reset();
    // Counts the present failure as well: 1 means no new ticket has been tried yet.
    const int n = job.directRetries.value_or(0) + 1;
    if (transferError) {
        co_await m_queue.retryLater(job, *transferError, std::nullopt);
        co_return;
    }
    // A signature refused again after a new ticket is the storage's refusal.
    if (answer.kind == Answer::Kind::refusedSignature && n > 1) {
        const auto refusal = NativeCaptureTransferRequests::storageRefusal(
            job, std::make_exception_ptr(TRU::Failure::refusedRenewedTicket()));
        finishDirect(job, std::make_exception_ptr(*refusal));
        co_return;
    }
    const bool refusedRequest = answer.kind == Answer::Kind::refused || answer.kind == Answer::Kind::refusedSignature;
    // A plain refusal gets up to three new tickets, with n at 1, 2 and 3; the fourth goes to
    // retryLater. A refused signature arrives here with n at 1 only, because the check above ends
    // the job after that.
    if (refusedRequest && n <= 3 && belongsToCurrentAccount(job) && !m_parts.services.isDeleted(job.captureId)) {
        // The raised count goes on a copy that is saved just before its transfer starts, so a
        // ticket that could not be fetched does not use up a try.
        NativeCaptureUploadJob resigned = job;
        resigned.directRetries = n;
        HTTPRequest request;
        QString file;
        std::exception_ptr failure;
        try {
            const AccountCalls calls(m_parts.account);
            const AccountGrant token = co_await calls.grant();
            if (self.expired())
                co_return;
            if (!token.isBlank() && m_parts.jobs.readJob(job.captureId)) {
                request = co_await m_parts.requests.transferRequest(resigned, token);
                const auto audio = m_parts.jobs.fileURL(resigned);
                if (!self.expired() && audio) {
                    file = *audio;
                    m_parts.jobs.saveJob(resigned);
                    m_queue.startTransfer(resigned, request, file, std::nullopt);
                    m_queue.publish(NativeCaptureUploadStatus::uploading(0), resigned);
                    co_return;
                }
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (self.expired())
            co_return;
        if (const auto refusal = NativeCaptureTransferRequests::storageRefusal(resigned, failure)) {
            finishDirect(resigned, std::make_exception_ptr(*refusal));
            co_return;
        }
    }
    co_await m_queue.retryLater(job, answer.sentence(), std::nullopt);
}

// ---- Completion ----------------------------------------------------------------------------

QCoro::Task<> CaptureUploadJob::continueAfterUpload(NativeCaptureUploadJob given)
{
    const std::weak_ptr<bool> self = m_alive;
    const QString id = given.captureId;
    // One continuation of a capture at a time: overlapping restore passes and scheduled resumes
    // reach the same job while the first waits for its token.
    const auto mark = takeUp();
    if (!mark)
        co_return;
    // The caller's copy may be out of date, since a scheduled resume can arrive late. Apart from
    // the ID and the file name, the work below relies on the saved record.
    const auto loaded = m_parts.jobs.readJob(id);
    if (!loaded || m_parts.services.isDeleted(id)) {
        m_queue.dropJob(id, given.uploadFileName);
        m_parts.jobs.deleteJob(id);
        // Deleted meanwhile: waiting callers hear of a cancel, and finish is left out so that no
        // notification appears.
        emit finished(std::make_exception_ptr(NativeURLError(NativeURLError::cancelled)));
        co_return;
    }
    NativeCaptureUploadJob job = *loaded;
    // The record is kept for the account that owns it. Waiters are released so that they do not
    // hang on a job that cannot proceed now.
    if (!belongsToCurrentAccount(job)) {
        m_queue.dropJob(id, QString());
        m_parts.waiters.release(id, std::make_exception_ptr(NativeCaptureError::queuedForUpload()));
        co_return;
    }
    AccountGrant token;
    try {
        const AccountCalls calls(m_parts.account);
        token = co_await calls.grant();
    } catch (...) {
        // A failed grant is treated like a blank token: the job is parked and not failed, because
        // the audio is already stored.
        token.clear();
    }
    if (self.expired())
        co_return;
    if (token.isBlank()) {
        m_queue.dropJob(id, QString());
        m_parts.waiters.release(id, std::make_exception_ptr(NativeCaptureError::queuedForUpload()));
        // Unlike a job of another account, this one can go on as soon as a token is available, so
        // a resume is booked.
        m_queue.bookResume(job);
        co_return;
    }
    m_active = job;
    m_queue.publish(NativeCaptureUploadStatus::processing(), job, false);
    // Without a completed upload there is nothing to ask the server for.
    if (!job.phase || *job.phase == NativeCaptureUploadJob::Phase::uploading)
        co_return;
    // The server accepted this job earlier, so completion is not requested a second time.
    if (*job.phase == NativeCaptureUploadJob::Phase::processing) {
        m_queue.pollJob(job, token);
        co_return;
    }

    StatusPayload answer;
    std::exception_ptr callFailure;
    try {
        answer = co_await m_parts.requests.completeDirect(job, token);
    } catch (...) {
        callFailure = std::current_exception();
    }
    if (self.expired())
        co_return;
    if (callFailure) {
        co_await m_queue.retryLater(job, TovrinNativeCaptureAPI::sentenceFor(callFailure), std::nullopt);
        co_return;
    }
    const CaptureReplies::Completion reply = CaptureReplies::completion(answer, job);
    using Kind = CaptureReplies::Completion::Kind;
    switch (reply.kind) {
    case Kind::serverJob:
        // Saved before polling begins, so a later continuation polls this server job instead of
        // completing it again. The counters of earlier retries no longer apply.
        job.phase = NativeCaptureUploadJob::Phase::processing;
        job.resendAttempts.reset();
        job.retryAfter.reset();
        m_parts.jobs.trySaveJob(job);
        if (reply.showsSession && m_parts.services.upsertPlaceholder)
            m_parts.services.upsertPlaceholder(NativeSessionRecord::placeholder(job, QString()));
        m_active = job;
        m_queue.pollJob(job, token);
        break;
    case Kind::saved:
        finishDirect(job, *reply.result);
        break;
    case Kind::uploadMissing: {
        // The stored object is missing, so its path is cleared along with the ticket and the audio
        // is sent again as a new upload.
        job.phase.reset();
        job.uploadURL.reset();
        job.storagePath.reset();
        job.signedAt.reset();
        // Stays false if anything in the try throws; the retry must wait until after the catch
        // block, where co_await is allowed.
        bool started = false;
        try {
            HTTPRequest request = co_await m_parts.requests.transferRequest(job, token);
            if (self.expired())
                co_return;
            const auto audio = m_parts.jobs.fileURL(job);
            if (!audio)
                throw NativeCaptureError::invalidResponse();
            m_parts.jobs.saveJob(job);
            m_queue.startTransfer(job, request, *audio, std::nullopt);
            m_queue.publish(NativeCaptureUploadStatus::uploading(0), job);
            started = true;
        } catch (...) {
        }
        if (self.expired())
            co_return;
        if (!started)
            co_await m_queue.retryLater(job, QStringLiteral("The recording was not in storage."), std::nullopt);
        break;
    }
    case Kind::refused:
        finishDirect(job, std::make_exception_ptr(*reply.refusal));
        break;
    case Kind::retry:
        // Passes on the delay from the server's reply along with its message; the other retries in
        // this class leave the delay to the queue.
        co_await m_queue.retryLater(job, reply.message, reply.serverDelay);
        break;
    }
}

// Turns the poller's ending into the next step. Some endings conclude the job, others change the
// saved phase so that the next pass resumes at the right stage.
QCoro::Task<> CaptureUploadJob::jobPollEnded(NativeCaptureUploadJob job, NativeCaptureJobPoller::Ending ending)
{
    using Kind = NativeCaptureJobPoller::Ending::Kind;
    const QString id = job.captureId;
    switch (ending.kind) {
    case Kind::gone:
        // Nothing is touched here, so the record stays as it was.
        break;
    case Kind::deleted:
        m_queue.dropJob(id, job.uploadFileName);
        m_parts.jobs.deleteJob(id);
        break;
    case Kind::unanswered:
        // No answer says nothing about the job itself. Its record and phase stay as they are, so
        // the resume booked here can poll again.
        m_queue.dropJob(id, QString());
        m_queue.publish(NativeCaptureUploadStatus::retryingSoon(), job);
        m_queue.scheduleResume(id, 60);
        break;
    case Kind::finished:
        finishDirect(
            job, TovrinNativeCaptureAPI::captureResult(ending.reply, job.title, job.durationMs, job.authenticated));
        break;
    case Kind::failedForGood: {
        QString message = ending.message;
        // Added just for inbox recordings, because finishDirect removes a staged copy after an
        // error.
        if (job.location == NativeCaptureUploadJob::Location::recordingInbox)
            message += QStringLiteral(" The recording is kept on this computer.");
        finishDirect(job, std::make_exception_ptr(NativeCaptureError::server(message)));
        break;
    }
    case Kind::failed: {
        NativeCaptureUploadJob copy = job;
        // Going back one phase makes the retry ask for completion again without sending the stored
        // audio a second time.
        copy.phase = NativeCaptureUploadJob::Phase::completing;
        copy.resendAttempts.reset();
        m_parts.jobs.trySaveJob(copy);
        co_await m_queue.retryLater(copy, ending.message, std::nullopt);
        break;
    }
    case Kind::refused:
        co_await m_queue.retryLater(job, NativeCaptureError::unauthorized(QString()).userMessage(), std::nullopt);
        break;
    case Kind::uploadNeeded: {
        // The audio goes up again from the start.
        NativeCaptureUploadJob copy = job;
        copy.phase.reset();
        copy.uploadURL.reset();
        copy.storagePath.reset();
        copy.signedAt.reset();
        // The cleared fields are saved before the queue resumes the job, so the record no longer
        // points to the old upload.
        m_parts.jobs.trySaveJob(copy);
        m_queue.dropJob(id, QString());
        co_await m_queue.resumeSaved(copy);
        break;
    }
    }
}

// ---- The end ----------------------------------------------------------------------------------

void CaptureUploadJob::finishDirect(const NativeCaptureUploadJob &job, const Outcome &outcome)
{
    // Ends a direct upload. The record goes in all cases, while the audio depends on the outcome:
    // it is removed once saved on the server, kept when only the session was saved, and after an
    // error removed only if it was a staged copy.
    m_queue.dropJob(job.captureId, job.uploadFileName);
    m_parts.jobs.deleteJob(job.captureId);
    if (const auto *result = std::get_if<NativeCaptureResult>(&outcome)) {
        if (result->savedToCloud && result->audioSaved) {
            if (job.location == NativeCaptureUploadJob::Location::recordingInbox) {
                if (m_parts.services.removeInboxRecording)
                    m_parts.services.removeInboxRecording(job.uploadFileName);
            } else if (const auto audio = m_parts.jobs.fileURL(job)) {
                QFile::remove(*audio);
            }
        }
    } else if (job.location == NativeCaptureUploadJob::Location::staged) {
        if (const auto audio = m_parts.jobs.fileURL(job))
            QFile::remove(*audio);
    }
    finish(outcome, job, false);
}

// Reports the result to whoever listens, then to the user. The signal goes out even for a deleted
// capture or another account's job; the checks after it limit what is shown and stored on this
// computer.
void CaptureUploadJob::finish(const Outcome &outcome, const std::optional<NativeCaptureUploadJob> &job,
                              bool keptForResend)
{
    const QString captureId = m_captureId;
    // Read before the signal, so that a receiver which releases the waiters cannot change the
    // answer used further down.
    const bool someoneWaited = m_parts.waiters.isWaitedFor(captureId);
    emit finished(outcome);
    if (!job)
        return;
    // A job of another account: its owner hears of it at the next sign-in, nobody else.
    if (!belongsToCurrentAccount(*job))
        return;
    // A capture the user deleted ends without a word.
    const bool deleted = m_parts.services.isDeleted(captureId);
    // The services are optional callbacks and are tested before use. The lambda refers to locals
    // by reference and must not be kept beyond this call.
    auto notify = [&](const QString &title, const QString &body) {
        if (!deleted && m_parts.services.notify)
            m_parts.services.notify(title, body);
    };
    const QString kind = kindName(*job);
    if (const auto *error = std::get_if<std::exception_ptr>(&outcome)) {
        if (deleted)
            return;
        if (m_parts.services.refreshInbox)
            m_parts.services.refreshInbox();
        const QString text = TovrinNativeCaptureAPI::sentenceFor(*error);
        if (m_parts.services.markCaptureFailed)
            m_parts.services.markCaptureFailed(captureId, text);
        // The order matters: a job kept for another send may also be an inbox recording, and must
        // then not tell the user to save it again by hand.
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
    // With nobody waiting, the signal alone could leave the result unseen, so it is handed to the
    // queue and to the session list. A session whose audio is missing goes to the list but is not
    // kept as a result.
    if (!someoneWaited) {
        // A deleted capture keeps no result; the session list removes its session on the server.
        if (!deleted && (!result.savedToCloud || result.audioSaved))
            m_queue.keepResult(*job, result);
        if (m_parts.services.upsertCapture)
            m_parts.services.upsertCapture(result);
    }
    // Three endings share one title: saved with audio, saved without it, and a transcript that is
    // not in the cloud at all.
    QString body;
    if (result.savedToCloud && result.audioSaved)
        body = result.title + QStringLiteral(" is ready in Sessions.");
    else if (result.savedToCloud)
        body = result.title + QStringLiteral(" is in Sessions. Its audio is still on this computer.");
    else
        body = QStringLiteral("Transcript ready. Sign in to save sessions.");
    notify(kind + QStringLiteral(" saved"), body);
}

