/*
 * Asks the backend to complete a capture whose audio is stored, then finishes it, polls it or
 * books another try, depending on the answer. The job read back from the store decides the step:
 * one in the processing phase goes straight to polling, one in the completing phase makes the
 * completion call first. When polling ends, jobPollEnded ends the job or rewrites its saved phase,
 * so that the next continuation starts at the right step. The state sits in the queue, which may
 * be destroyed during a wait, so a guarded pointer is checked before the queue is used again.
 */
#include "NativeCaptureCompletion.h"

#include "NativeCaptureUploader.h"
#include "backend/NativeCaptureError.h"
#include "backend/api/AccountCalls.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "backend/models/NativeSessionRecord.h"

#include <QPointer>

using TovrinNativeCaptureAPI::StatusPayload;

NativeCaptureCompletion::NativeCaptureCompletion(NativeCaptureUploader &queue)
    : m_queue(queue)
{
}

// The given job supplies only the id and a file name; the phase and the rest come from the saved
// copy, so a caller must save its changes before calling this.
QCoro::Task<> NativeCaptureCompletion::continueAfterUpload(NativeCaptureUploadJob given)
{
    QPointer<NativeCaptureUploader> self(&m_queue);
    const QString id = given.captureId;
    // One continuation of a capture at a time: overlapping restore passes and scheduled resumes
    // reach the same job while the first waits for its token.
    if (m_queue.m_resuming.contains(id))
        co_return;
    // Marked before the first co_await, so a second call for the same id meets the mark and
    // returns at once.
    m_queue.m_resuming.insert(id);
    const NativeCaptureUploader::ResumingMark mark{self, id};
    const auto loaded = m_queue.m_jobs.readJob(id);
    if (!loaded || (m_queue.m_services.deletedCaptureIds && m_queue.m_services.deletedCaptureIds().contains(id))) {
        m_queue.dropJob(id, given.uploadFileName);
        m_queue.m_jobs.deleteJob(id);
        m_queue.m_waiters.release(id, std::make_exception_ptr(NativeURLError(NativeURLError::cancelled)));
        co_return;
    }
    NativeCaptureUploadJob job = *loaded;
    // Unlike the deleted capture above, a job of another account is not removed from the store;
    // its waiters hear that it is queued.
    if (!m_queue.belongsToCurrentAccount(job)) {
        m_queue.dropJob(id, QString());
        m_queue.m_waiters.release(id, std::make_exception_ptr(NativeCaptureError::queuedForUpload()));
        co_return;
    }
    AccountGrant token;
    try {
        const AccountCalls calls(m_queue.m_account);
        token = co_await calls.grant();
    } catch (...) {
        // A failed grant ends like a blank token below: the job stays saved and a resume is
        // booked.
        token.clear();
    }
    if (!self)
        co_return;
    if (token.isBlank()) {
        m_queue.dropJob(id, QString());
        m_queue.m_waiters.release(id, std::make_exception_ptr(NativeCaptureError::queuedForUpload()));
        m_queue.bookResume(job);
        co_return;
    }
    m_queue.m_activeJobs.insert(id, job);
    m_queue.setStatus(NativeCaptureUploadStatus::processing(), job);
    if (!job.phase || *job.phase == NativeCaptureUploadJob::Phase::uploading)
        co_return;
    // The backend has already accepted this capture, so the completion call is not sent a second
    // time.
    if (*job.phase == NativeCaptureUploadJob::Phase::processing) {
        m_queue.pollJob(job, token);
        co_return;
    }

    StatusPayload answer;
    std::exception_ptr callFailure;
    try {
        answer = co_await m_queue.m_requests.completeDirect(job, token);
    } catch (...) {
        // The error is kept for later because C++ does not allow co_await inside a catch block.
        callFailure = std::current_exception();
    }
    if (!self)
        co_return;
    if (callFailure) {
        co_await m_queue.retryLater(job, TovrinNativeCaptureAPI::friendly(callFailure), std::nullopt);
        co_return;
    }
    const int status = answer.status;
    const QJsonObject &reply = answer.payload;
    // The processing phase is saved before polling starts, so a later continuation polls instead
    // of completing again.
    auto processingStep = [&] {
        job.phase = NativeCaptureUploadJob::Phase::processing;
        job.resendAttempts.reset();
        job.retryAfter.reset();
        m_queue.m_jobs.trySaveJob(job);
        const QJsonObject session = reply.value(QLatin1String("session")).toObject();
        if (!session.isEmpty() && m_queue.m_services.upsertPlaceholder)
            m_queue.m_services.upsertPlaceholder(NativeSessionRecord::placeholder(job, QString()));
        m_queue.m_activeJobs.insert(id, job);
        m_queue.pollJob(job, token);
    };
    // Without a job object the status is undefined. On a 200, a job whose status is "running", or
    // that has no status, goes to polling, while "complete" or no job object finishes the capture.
    // A 202 polls whatever the body says.
    const QJsonValue jobStatus = reply.value(QLatin1String("job")).toObject().value(QLatin1String("status"));
    if (status == 202) {
        processingStep();
    } else if (status >= 200 && status <= 299 && reply.value(QLatin1String("job")).isObject()
               && jobStatus != QJsonValue(QStringLiteral("complete"))) {
        processingStep();
    } else if (status >= 200 && status <= 299) {
        m_queue.m_finisher.finishDirect(
            job, TovrinNativeCaptureAPI::captureResult(reply, job.title, job.durationMs, job.authenticated));
    } else if (status == 409 && reply.value(QLatin1String("uploadMissing")).toBool()) {
        // The backend found no audio, so the old storage path and signature are dropped along with
        // the phase, and the transfer is requested anew.
        job.phase.reset();
        job.uploadURL.reset();
        job.storagePath.reset();
        job.signedAt.reset();
        bool started = false;
        try {
            HTTPRequest request = co_await m_queue.m_requests.transferRequest(job, token);
            if (!self)
                co_return;
            const auto audio = m_queue.m_jobs.fileURL(job);
            if (!audio)
                throw NativeCaptureError::invalidResponse();
            // Saved before the transfer starts. If anything in this block throws, started stays
            // false and the job goes to the retry below.
            m_queue.m_jobs.saveJob(job);
            m_queue.startTransfer(job, request, *audio, std::nullopt);
            m_queue.setStatus(m_queue.onlineOr(NativeCaptureUploadStatus::uploading(0)), job);
            started = true;
        } catch (...) {
        }
        if (!self)
            co_return;
        if (!started)
            co_await m_queue.retryLater(job, QStringLiteral("The recording was not in storage."), std::nullopt);
    } else if (status == 400 || status == 410 || status == 413 || status == 415) {
        m_queue.m_finisher.finishDirect(
            job,
            std::make_exception_ptr(NativeCaptureError::server(
                TovrinNativeCaptureAPI::errorMessage(reply, QStringLiteral("The recording could not be saved.")))));
    } else if (status == 422) {
        m_queue.m_finisher.finishDirect(
            job,
            std::make_exception_ptr(NativeCaptureError::noLectureNotes(
                TovrinNativeCaptureAPI::errorMessage(reply, QStringLiteral("The recording could not be saved.")))));
    } else {
        // Statuses not handled above end here, such as 401, 500 or a 409 without uploadMissing. A
        // numeric retryAfterSeconds of 30 is passed on as 30.0; a missing or text value passes no
        // delay.
        const QJsonValue after = reply.value(QLatin1String("retryAfterSeconds"));
        co_await m_queue.retryLater(
            job,
            TovrinNativeCaptureAPI::errorMessage(
                reply, QStringLiteral("Tovrin answered ") + QString::number(status) + QLatin1Char('.')),
            after.isDouble() ? std::optional(after.toDouble()) : std::nullopt);
    }
}

// Both arguments are taken by value because the coroutine may still use them after a wait, when
// the caller's own may be gone. Nothing of the queue is touched after the waits here, so there is
// no check for a destroyed queue.
QCoro::Task<> NativeCaptureCompletion::jobPollEnded(NativeCaptureUploadJob job, NativeCaptureJobPoller::Ending ending)
{
    using Kind = NativeCaptureJobPoller::Ending::Kind;
    const QString id = job.captureId;
    switch (ending.kind) {
    case Kind::gone:
        break;
    case Kind::deleted:
        m_queue.dropJob(id, job.uploadFileName);
        m_queue.m_jobs.deleteJob(id);
        break;
    case Kind::unanswered:
        // The saved phase is left alone, so a job saved as processing is polled again on resume
        // without another completion call.
        m_queue.dropJob(id, QString());
        m_queue.setStatus(m_queue.onlineOr(NativeCaptureUploadStatus::retryingSoon()), job);
        m_queue.scheduleResume(id, 60);
        break;
    case Kind::finished:
        m_queue.m_finisher.finishDirect(
            job, TovrinNativeCaptureAPI::captureResult(ending.reply, job.title, job.durationMs, job.authenticated));
        break;
    case Kind::failedForGood: {
        QString message = ending.message;
        if (job.location == NativeCaptureUploadJob::Location::recordingInbox)
            message += QStringLiteral(" The recording is kept on this computer.");
        m_queue.m_finisher.finishDirect(job, std::make_exception_ptr(NativeCaptureError::server(message)));
        break;
    }
    case Kind::failed: {
        NativeCaptureUploadJob copy = job;
        // Set back to completing so that the next continuation repeats the completion call; left
        // at processing, it would only poll again.
        copy.phase = NativeCaptureUploadJob::Phase::completing;
        copy.resendAttempts.reset();
        m_queue.m_jobs.trySaveJob(copy);
        co_await m_queue.retryLater(copy, ending.message, std::nullopt);
        break;
    }
    case Kind::refused:
        co_await m_queue.retryLater(job, NativeCaptureError::unauthorized(QString()).userMessage(), std::nullopt);
        break;
    case Kind::uploadNeeded: {
        // The audio goes up again from the start.
        NativeCaptureUploadJob copy = job;
        // The stored audio cannot be used again, so the storage path is cleared too, which the
        // failed case above leaves in place.
        copy.phase.reset();
        copy.uploadURL.reset();
        copy.storagePath.reset();
        copy.signedAt.reset();
        m_queue.m_jobs.trySaveJob(copy);
        m_queue.dropJob(id, QString());
        co_await m_queue.resumeSaved(copy);
        break;
    }
    }
}
