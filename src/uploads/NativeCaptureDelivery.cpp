/*
 * Judges how a transfer ended and then sends the capture again, moves it on or concludes it.
 * deliver reads the saved job and hands one in the uploading phase to deliverDirectUpload; for
 * others it turns the reply into a result and tries in turn a fresh token, a short busy wait, the
 * retry schedule and the conclusion. A direct upload may go on piece by piece through
 * sendNextPiece, and once stored it passes to the completion step. Retry counters live in the
 * saved job, because deliver loads the job afresh each time.
 */
#include "NativeCaptureDelivery.h"

#include "NativeCaptureResumableRoad.h"
#include "NativeCaptureRetrySchedule.h"
#include "NativeCaptureUploader.h"
#include "TovrinResumableUpload.h"
#include "backend/NativeCaptureError.h"
#include "backend/api/AccountCalls.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"

#include <QFile>
#include <QPointer>

namespace {

// The pointer must hold an exception, since rethrowing a null one is undefined behaviour. An
// exception of another type gives false.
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

} // namespace

NativeCaptureDelivery::NativeCaptureDelivery(NativeCaptureUploader &queue)
    : m_queue(queue)
{
}

// Fills request and file for another send, and turns every failure into false so that the caller
// can fall through to its next option. False may also mean that the queue was destroyed during a
// wait, so callers must check for that before they go on.
QCoro::Task<bool> NativeCaptureDelivery::prepareResend(NativeCaptureUploadJob &job, HTTPRequest &request, QString &file,
                                                       bool requireUnchanged)
{
    QPointer<NativeCaptureUploader> self(&m_queue);
    try {
        const AccountCalls calls(m_queue.m_account);
        const AccountGrant token = co_await calls.grant();
        if (!self || token.isBlank())
            co_return false;
        // The saved job must still equal the given one, or something else changed or removed it
        // during the token wait. A caller that asks for this must therefore not alter its copy
        // beforehand without saving it.
        if (requireUnchanged && m_queue.m_jobs.readJob(job.captureId) != std::optional(job))
            co_return false;
        if (m_queue.m_services.deletedCaptureIds && m_queue.m_services.deletedCaptureIds().contains(job.captureId))
            co_return false;
        request = co_await m_queue.m_requests.transferRequest(job, token);
        if (!self)
            co_return false;
        const auto audio = m_queue.m_jobs.fileURL(job);
        if (!audio)
            co_return false;
        file = *audio;
        co_return true;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> NativeCaptureDelivery::deliver(NativeCaptureTransferOutcome transfer, QString captureId)
{
    QPointer<NativeCaptureUploader> self(&m_queue);
    const NativeCaptureUploadOutcome outcome = transfer.reply;
    const QString activeName
        = m_queue.m_activeJobs.contains(captureId) ? m_queue.m_activeJobs.value(captureId).uploadFileName : QString();
    m_queue.dropJob(captureId, activeName);

    // With no saved job there is nothing to retry, so the capture finishes with an error and no
    // job.
    auto loaded = m_queue.m_jobs.readJob(captureId);
    if (!loaded) {
        m_queue.m_finisher.finish(captureId, std::make_exception_ptr(NativeCaptureError::invalidResponse()),
                                  std::nullopt, false);
        co_return;
    }
    NativeCaptureUploadJob job = *loaded;
    if (job.phase == NativeCaptureUploadJob::Phase::uploading) {
        co_await deliverDirectUpload(transfer, job);
        co_return;
    }

    // Holds either a capture result or an exception; the two flags below stay false when reading
    // the reply throws.
    NativeCaptureFinisher::Outcome result;
    bool delivered = false;
    bool keptWithoutAudio = false;
    try {
        const NativeCaptureResult value = TovrinNativeCaptureAPI::captureResult(job, outcome);
        delivered = value.audioSaved;
        // The session reached the cloud but its audio did not. Such a reply counts as undelivered
        // even with a 200, and so takes the retry paths below.
        keptWithoutAudio = value.savedToCloud && !value.audioSaved;
        result = value;
    } catch (...) {
        result = std::current_exception();
    }
    const auto *error = std::get_if<std::exception_ptr>(&result);

    // A refused token: one send with a fresh token, when nobody waits to hear of it.
    if (error && isKind(*error, NativeCaptureError::Kind::unauthorized) && !m_queue.m_waiters.isWaitedFor(captureId)
        && job.authRetries == 0 && m_queue.belongsToCurrentAccount(job)) {
        // authRetries is raised only after prepareResend, which compares the job with its saved
        // copy. The later retry blocks set it back to 0, so each of their sends can again get one
        // fresh token.
        HTTPRequest request;
        QString file;
        if (co_await prepareResend(job, request, file, true)) {
            if (!self)
                co_return;
            job.authRetries += 1;
            m_queue.m_jobs.trySaveJob(job);
            m_queue.startTransfer(job, request, file, std::nullopt);
            m_queue.setStatus(m_queue.onlineOr(NativeCaptureUploadStatus::uploading(0)), job);
            co_return;
        }
        // prepareResend also answers false when the queue is gone, so this is checked before
        // falling through to the next block.
        if (!self)
            co_return;
    }

    // A busy backend: at most three waits of 60, 120 and 240 seconds in a job's life.
    if ((outcome.status == 429 || outcome.status == 503 || keptWithoutAudio) && !outcome.transferError
        && job.busyRetries.value_or(0) < 3 && m_queue.belongsToCurrentAccount(job)) {
        HTTPRequest request;
        QString file;
        if (co_await prepareResend(job, request, file, true)) {
            if (!self)
                co_return;
            // With busyRetries at 1, n is 1, the wait is 60 shifted left by one, or 120 seconds,
            // and 2 is stored. At 3 the condition above fails and the job moves on to the
            // schedule.
            const int n = job.busyRetries.value_or(0);
            job.busyRetries = n + 1;
            job.retryAfter = m_queue.m_clock.now().addSecs(60LL << n);
            job.authRetries = 0;
            // keptWithoutAudio is set only when a result was read, so the variant holds a result
            // here and std::get does not throw.
            if (keptWithoutAudio && m_queue.m_services.upsertCapture)
                m_queue.m_services.upsertCapture(std::get<NativeCaptureResult>(result));
            // The transfer starts only if the new count was saved. Otherwise the next delivery
            // would load the old count and the limit of three would not hold.
            const bool saved = m_queue.m_jobs.trySaveJob(job);
            if (saved) {
                m_queue.startTransfer(job, request, file, job.retryAfter);
                m_queue.setStatus(m_queue.onlineOr(NativeCaptureUploadStatus::retryingSoon()), job);
                co_return;
            }
        }
        if (!self)
            co_return;
    }

    // A scheduled re-send of an authenticated capture, without a limit on attempts.
    if (!delivered && job.authenticated
        && (keptWithoutAudio || NativeCaptureRetrySchedule::worthSendingAgain(outcome))) {
        // Attempts count from 1, so the first scheduled send asks for resendDelay(1). The delay is
        // in seconds and becomes milliseconds: 2.5 would give 2500.
        const int attempt = job.resendAttempts.value_or(0) + 1;
        job.resendAttempts = attempt;
        job.retryAfter
            = m_queue.m_clock.now().addMSecs(qint64(NativeCaptureRetrySchedule::resendDelay(attempt) * 1000));
        job.authRetries = 0;
        // Here the job is saved before prepareResend, the reverse of the blocks above, because its
        // fields have already changed and the check against the saved copy would otherwise fail.
        const bool saved = m_queue.m_jobs.trySaveJob(job);
        if (saved) {
            const bool deleted
                = m_queue.m_services.deletedCaptureIds && m_queue.m_services.deletedCaptureIds().contains(captureId);
            HTTPRequest request;
            QString file;
            if (!m_queue.belongsToCurrentAccount(job) || deleted
                || !(co_await prepareResend(job, request, file, true))) {
                // The capture finishes for now, but its job stays in the store with the new
                // attempt count; the conclusion below deletes it.
                if (self)
                    m_queue.m_finisher.finish(captureId, result, job, true);
                co_return;
            }
            if (!self)
                co_return;
            if (keptWithoutAudio && m_queue.m_services.upsertCapture)
                m_queue.m_services.upsertCapture(std::get<NativeCaptureResult>(result));
            m_queue.startTransfer(job, request, file, job.retryAfter);
            m_queue.setStatus(m_queue.onlineOr(NativeCaptureUploadStatus::retryingSoon()), job);
            co_return;
        }
    }

    // Conclude.
    m_queue.m_jobs.deleteJob(captureId);
    // A recording in the inbox is removed only once its audio was saved. Audio kept elsewhere is
    // removed together with its job, whatever the result.
    if (job.location == NativeCaptureUploadJob::Location::recordingInbox) {
        if (delivered && m_queue.m_services.removeInboxRecording)
            m_queue.m_services.removeInboxRecording(job.uploadFileName);
    } else if (const auto audio = m_queue.m_jobs.fileURL(job)) {
        QFile::remove(*audio);
    }
    m_queue.m_finisher.finish(captureId, result, job, false);
}

QCoro::Task<> NativeCaptureDelivery::sendNextPiece(NativeCaptureUploadJob job)
{
    QPointer<NativeCaptureUploader> self(&m_queue);
    // Saves the confirmed offset before the wait, so the progress is kept even if building the
    // next request fails.
    m_queue.m_jobs.trySaveJob(job);
    HTTPRequest request;
    QString file;
    std::exception_ptr failure;
    try {
        request = co_await m_queue.m_requests.resumableRequest(job);
        if (!self)
            co_return;
        const auto audio = m_queue.m_jobs.fileURL(job);
        if (!audio)
            throw NativeCaptureError::invalidResponse();
        file = *audio;
        m_queue.m_jobs.saveJob(job);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // A refusal by the storage is final and finishes the job; other failures go to the retry
        // schedule.
        if (const auto refusal = NativeCaptureTransferRequests::storageRefusal(job, failure)) {
            m_queue.m_finisher.finishDirect(job, std::make_exception_ptr(*refusal));
            co_return;
        }
        co_await m_queue.retryLater(job, TovrinNativeCaptureAPI::friendly(failure), std::nullopt);
        co_return;
    }
    m_queue.startTransfer(job, request, file, std::nullopt);
    // A missing or zero total becomes 1, which avoids a division by zero. An offset of 6 in a
    // total of 24 shows as 0.25.
    const double total = double(std::max<qint64>(job.tusTotal.value_or(1), 1));
    m_queue.setStatus(m_queue.onlineOr(NativeCaptureUploadStatus::uploading(double(job.tusOffset.value_or(0)) / total)),
                      job);
}

// Works out from the transfer, or from the road's verdict on a piece, whether the audio is stored.
// Stored audio goes to completion, a final refusal ends the job, and the rest is signed anew at
// once or left to the retry schedule.
QCoro::Task<> NativeCaptureDelivery::deliverDirectUpload(NativeCaptureTransferOutcome transfer,
                                                         NativeCaptureUploadJob job)
{
    QPointer<NativeCaptureUploader> self(&m_queue);
    const auto &outcome = transfer.reply;
    // Status, transferError and stored are local copies because a verdict on a resumable piece can
    // overrule what the transfer itself reported.
    int status = outcome.status;
    // A broken connection whose follow-up the storage answered is judged by that answer.
    std::optional<QString> transferError = outcome.transferError;
    bool stored = !transferError && status >= 200 && status <= 299;
    bool renewOnce = false;

    if (NativeCaptureResumableRoad::isResumable(job)) {
        // A resumable piece: the road judges it, asking the storage when the connection broke.
        TRU::Verdict verdict;
        std::exception_ptr refused;
        try {
            verdict = co_await NativeCaptureResumableRoad::judge(job, transfer, m_queue.m_session);
        } catch (...) {
            refused = std::current_exception();
        }
        if (!self)
            co_return;
        // An exception from the road ends the job without a retry; a failure worth another try
        // arrives as the verdict "again" instead.
        if (refused) {
            const auto refusal = NativeCaptureTransferRequests::storageRefusal(job, refused);
            m_queue.m_finisher.finishDirect(
                job, std::make_exception_ptr(refusal ? *refusal : NativeCaptureError::invalidResponse()));
            co_return;
        }
        switch (verdict.next) {
        case TRU::Verdict::Next::piece:
            // The offset comes from the verdict, and sendNextPiece saves it before asking for the
            // next request.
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
            renewOnce = true;
            stored = false;
            status = 401;
            transferError.reset();
            break;
        case TRU::Verdict::Next::again: {
            const auto failure = Tasks::errorAs<TRU::Failure>(verdict.failure);
            if (failure && failure->kind() == TRU::Failure::Kind::InvalidOffset) {
                co_await m_queue.retryLater(
                    job, QStringLiteral("Storage did not confirm the chunk. Your recording is kept."), std::nullopt);
                co_return;
            }
            // A 2xx status may have set stored above, so it is cleared here. Status 0 lies outside
            // 400 to 499, so an unreadable answer skips the new signature and goes to the
            // schedule.
            stored = false;
            if (failure && failure->kind() == TRU::Failure::Kind::InvalidResponse)
                status = 0;
            break;
        }
        }
    }

    if (stored) {
        // The phase must be saved before the call below, because continueAfterUpload reads the job
        // from the store; finding it still uploading, it would return without completing. The
        // storage path is kept, while the used URL and its signing time are dropped.
        job.phase = NativeCaptureUploadJob::Phase::completing;
        job.directRetries.reset();
        job.uploadURL.reset();
        job.signedAt.reset();
        m_queue.m_jobs.trySaveJob(job);
        co_await m_queue.m_completion.continueAfterUpload(job);
        co_return;
    }
    if (!transferError) {
        // A refusal is heard at once; a refused signature gets one new ticket.
        const auto refusal = NativeCaptureTransferRequests::storageRefusal(
            job, std::make_exception_ptr(TRU::Failure(TRU::Failure::Kind::Storage, status)));
        if (refusal) {
            m_queue.m_finisher.finishDirect(job, std::make_exception_ptr(*refusal));
            co_return;
        }
        renewOnce = renewOnce || status == 401;
    }
    job.phase.reset();
    job.uploadURL.reset();
    job.signedAt.reset();
    // The new count is written only to the re-signed copy further down, so a broken connection
    // does not use up one of the direct retries.
    const int n = job.directRetries.value_or(0) + 1;
    if (transferError) {
        co_await m_queue.retryLater(job, *transferError, std::nullopt);
        co_return;
    }
    // With directRetries unset, a first 401 gives n = 1 and goes on to a new signature; the next
    // gives n = 2 and ends the job. The count is shared, so a 401 that follows a re-signed 403
    // ends it as well.
    if (renewOnce && n > 1) {
        m_queue.m_finisher.finishDirect(job,
                                        std::make_exception_ptr(NativeCaptureError::server(
                                            TRU::Failure(TRU::Failure::Kind::Storage, 401).userMessage()
                                            + (job.location == NativeCaptureUploadJob::Location::recordingInbox
                                                   ? NativeCaptureTransferRequests::inboxKeptSentence()
                                                   : QString()))));
        co_return;
    }
    const bool deleted
        = m_queue.m_services.deletedCaptureIds && m_queue.m_services.deletedCaptureIds().contains(job.captureId);
    // Client errors get up to three new signatures at once: with directRetries at 3, n is 4 and
    // the job goes to the schedule. A 500 goes there directly.
    if (status >= 400 && status <= 499 && n <= 3 && m_queue.belongsToCurrentAccount(job) && !deleted) {
        // The raised count goes into a copy, so if re-signing fails, the schedule below receives
        // the job with its old count.
        NativeCaptureUploadJob resigned = job;
        resigned.directRetries = n;
        HTTPRequest request;
        QString file;
        std::exception_ptr failure;
        try {
            const AccountCalls calls(m_queue.m_account);
            const AccountGrant token = co_await calls.grant();
            if (!self)
                co_return;
            // The job is looked up again because it may have been removed from the store during
            // the token wait.
            if (!token.isBlank() && m_queue.m_jobs.readJob(job.captureId)) {
                request = co_await m_queue.m_requests.transferRequest(resigned, token);
                const auto audio = m_queue.m_jobs.fileURL(resigned);
                if (self && audio) {
                    file = *audio;
                    m_queue.m_jobs.saveJob(resigned);
                    m_queue.startTransfer(resigned, request, file, std::nullopt);
                    m_queue.setStatus(m_queue.onlineOr(NativeCaptureUploadStatus::uploading(0)), resigned);
                    co_return;
                }
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (const auto refusal = NativeCaptureTransferRequests::storageRefusal(resigned, failure)) {
            m_queue.m_finisher.finishDirect(resigned, std::make_exception_ptr(*refusal));
            co_return;
        }
    }
    co_await m_queue.retryLater(job, QStringLiteral("Storage answered ") + QString::number(status) + QLatin1Char('.'),
                                std::nullopt);
}
