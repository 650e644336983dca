// The road of one job once its audio is stored: the completion call, server job polling and
// the end of a job (its result to the waiters, the session list and the notices).
#include "NativeCaptureUploader.h"

#include "NativeCaptureUploadJobCodec.h"
#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "backend/capture/CaptureCalls.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/Tasks.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <cmath>

using TovrinNativeCaptureAPI::StatusPayload;

namespace {

// Two labels only: a purpose other than Lecture is announced as a meeting. The word opens the
// notice titles built in finish, as in "Lecture saved" or "Meeting not saved yet".
QString kindName(const NativeCaptureUploadJob &job)
{
    return job.purpose == NativeCapturePurpose::Lecture ? QStringLiteral("Lecture") : QStringLiteral("Meeting");
}

} // namespace

// ---- After the audio is stored ----------------------------------------------------------------------

QCoro::Task<> NativeCaptureUploader::continueAfterUpload(NativeCaptureUploadJob given)
{
    // The coroutine can outlive the queue while it waits, so self is tested after each wait before
    // a member is touched again.
    QPointer<NativeCaptureUploader> self(this);
    const QString id = given.captureId;
    // One continuation of a capture at a time: overlapping restore passes and scheduled resumes
    // reach the same job while the first waits for its token.
    if (m_resuming.contains(id))
        co_return;
    // resumeAfter looks in this set too and stays away from a capture listed here, so the id goes
    // in before the first wait.
    m_resuming.insert(id);
    const ResumingMark mark{self, id};
    // The record is read again from its file; of the given one only the capture id and the upload
    // file name are used, because it may have aged while a resume was waiting.
    const auto loaded = readJob(id);
    // A vanished record and a capture the user deleted end alike: nothing is sent, the job file
    // goes, and callers hear "cancelled" rather than "queued".
    if (!loaded || (m_services.deletedCaptureIds && m_services.deletedCaptureIds().contains(id))) {
        dropJob(id, given.uploadFileName);
        deleteJob(id);
        releaseWaiters(id, std::make_exception_ptr(NativeURLError(NativeURLError::cancelled)));
        co_return;
    }
    NativeCaptureUploadJob job = *loaded;
    // The job file stays for its owner. Callers are released with "queued for upload", since this
    // account's session cannot finish the job.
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
        // A failed token request counts as no token, which leads to the branch below that keeps
        // the job and books a resume.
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
    // From here the capture counts as under way, so a scheduled resumeAfter that wakes meanwhile
    // returns without doing anything.
    m_activeJobs.insert(id, job);
    setStatus(NativeCaptureUploadStatus::processing(), job);
    // Without a phase, or with uploading, the record shows no stored audio, so neither the
    // completion call nor polling is started for it.
    if (!job.phase || *job.phase == NativeCaptureUploadJob::Phase::uploading)
        co_return;
    // The server took the job over in an earlier run or pass. Only its progress is asked for; a
    // second completion call is not made.
    if (*job.phase == NativeCaptureUploadJob::Phase::processing) {
        pollJob(job, token);
        co_return;
    }

    StatusPayload answer;
    // The exception is carried out of the handler because co_await is not allowed inside a catch
    // block, and retryLater has to be awaited.
    std::exception_ptr callFailure;
    try {
        answer = co_await completeDirect(job, token);
    } catch (...) {
        callFailure = std::current_exception();
    }
    if (!self)
        co_return;
    if (callFailure) {
        // The phase is still completing, so the scheduled resume comes back to this method and
        // repeats the completion call without sending the audio again.
        co_await retryLater(job, TovrinNativeCaptureAPI::friendly(callFailure), std::nullopt);
        co_return;
    }
    const int status = answer.status;
    const QJsonObject &reply = answer.payload;
    auto processingStep = [&] {
        // Saving the processing phase makes a restart go straight to polling. If the save fails,
        // polling still runs in this process, while the file keeps the completing phase and a
        // later start repeats the completion call. Clearing the attempts lets a later failure
        // begin again at the shortest wait, 5 seconds.
        job.phase = NativeCaptureUploadJob::Phase::processing;
        job.resendAttempts.reset();
        job.retryAfter.reset();
        try {
            saveJob(job);
        } catch (...) {
        }
        const QJsonObject session = reply.value(QLatin1String("session")).toObject();
        if (!session.isEmpty() && m_services.upsertPlaceholder)
            m_services.upsertPlaceholder(NativeSessionRecord::placeholder(job, QString()));
        m_activeJobs.insert(id, job);
        pollJob(job, token);
    };
    // A missing job or status gives an undefined value, which differs from "complete". A 200 with
    // a job object whose status is "queued", or that has no status, is therefore polled, while a
    // 200 without a job object, or with a completed one, is taken as the final result.
    const QJsonValue jobStatus = reply.value(QLatin1String("job")).toObject().value(QLatin1String("status"));
    if (status == 202) {
        processingStep();
    } else if (status >= 200 && status <= 299 && reply.value(QLatin1String("job")).isObject()
               && jobStatus != QJsonValue(QStringLiteral("complete"))) {
        processingStep();
    } else if (status >= 200 && status <= 299) {
        finishDirect(job, TovrinNativeCaptureAPI::captureResult(reply, job.title, job.durationMs, job.authenticated));
    } else if (status == 409 && reply.value(QLatin1String("uploadMissing")).toBool()) {
        // The server has no audio for this job. Dropping the phase and the old ticket makes
        // transferRequest ask for a new one instead of reusing a destination that is still young
        // enough.
        job.phase.reset();
        job.uploadURL.reset();
        job.storagePath.reset();
        job.signedAt.reset();
        bool started = false;
        try {
            // The job is passed by reference: transferRequest writes the new ticket and the piece
            // into it. It has to be saved before the transfer starts, because deliver judges the
            // outcome by the record it reads from the file.
            HTTPRequest request = co_await transferRequest(job, token);
            if (!self)
                co_return;
            const auto audio = fileURL(job);
            if (!audio)
                throw NativeCaptureError::invalidResponse();
            saveJob(job);
            startTransfer(job, request, *audio, std::nullopt);
            setStatus(m_isOnline ? NativeCaptureUploadStatus::uploading(0) : NativeCaptureUploadStatus::waitingForNetwork(),
                      job);
            started = true;
        } catch (...) {
        }
        if (!self)
            co_return;
        // The flag stands in for a retry inside the handler, where nothing can be awaited. It
        // covers a failed ticket, a missing path and a failed save alike.
        if (!started)
            co_await retryLater(job, QStringLiteral("The recording was not in storage."), std::nullopt);
    } else if (status == 400 || status == 410 || status == 413 || status == 415) {
        // Together with 422 below, these are the statuses isPermanentFailureStatus lists:
        // repeating the call would not help, so the job ends here and callers get the server's
        // message.
        finishDirect(job, std::make_exception_ptr(NativeCaptureError::server(TovrinNativeCaptureAPI::errorMessage(
                              reply, QStringLiteral("The recording could not be saved.")))));
    } else if (status == 422) {
        // 422 has its own error kind, so that callers can tell a recording without lecture notes
        // from one that was refused.
        finishDirect(job, std::make_exception_ptr(NativeCaptureError::noLectureNotes(TovrinNativeCaptureAPI::errorMessage(
                              reply, QStringLiteral("The recording could not be saved.")))));
    } else {
        // Everything else lands here, including 401, a 409 without uploadMissing and the 5xx
        // answers. A wait named by the server counts only when it is a number, and retryLater caps
        // it at 300 seconds.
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
    // One poller per capture: a second request, for instance from a restore pass, leaves the
    // running one in charge.
    if (m_jobPollers.contains(job.captureId))
        return;
    // The number tells this poller from a later one for the same capture. Once the entry is
    // removed or replaced, the older loop finds a different number and stops.
    const quint64 generation = m_nextGeneration++;
    m_jobPollers.insert(job.captureId, generation);
    launch(runJobPoller(job, grant, generation));
}

// Asks the server about one job until it ends, fails for good or goes back to another road. The
// record given at the start is used throughout; the job file is read in each round only to see
// that the job still exists.
QCoro::Task<> NativeCaptureUploader::runJobPoller(NativeCaptureUploadJob job, AccountGrant token, quint64 generation)
{
    QPointer<NativeCaptureUploader> self(this);
    const QString id = job.captureId;
    // Monotonic time keeps the polling pace independent of changes to the system clock.
    const qint64 started = m_clock.monotonicMs();
    int failures = 0;
    int notFound = 0;
    bool refused = false; // the previous answer was a 401
    // True while the queue lives and this poller still holds its entry. It is asked after the
    // waits for the server, because a cancel or a newer poller may have taken over meanwhile.
    auto mine = [&] { return self && m_jobPollers.value(id) == generation; };
    // Starts the capture over from its audio: a copy without phase and ticket is saved, the
    // running state is dropped, and resumeSaved takes the copy up like a saved job from an earlier
    // run.
    auto sendAgain = [&]() -> QCoro::Task<> {
        NativeCaptureUploadJob copy = job;
        copy.phase.reset();
        copy.uploadURL.reset();
        copy.storagePath.reset();
        copy.signedAt.reset();
        try {
            saveJob(copy);
        } catch (...) {
        }
        dropJob(id, QString());
        co_await resumeSaved(copy);
    };
    while (mine()) {
        // Without a job file the capture was finished or called off elsewhere, so there is nothing
        // left to ask about.
        const auto current = readJob(id);
        if (!current)
            break;
        if (m_services.deletedCaptureIds && m_services.deletedCaptureIds().contains(id)) {
            dropJob(id, job.uploadFileName);
            deleteJob(id);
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
            // Fourteen failed requests in a row are tolerated at the normal pace. The fifteenth
            // ends this poller and books a resume in 60 seconds; the saved phase is still
            // processing, so that resume starts polling again.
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
                // A failed job counts as failure whatever else the answer holds. An error field
                // alone counts only when no session comes with it; beside a session the result is
                // still taken.
                if (jobFailed || (!hasSession && reply.contains(QLatin1String("error")))) {
                    QString message = reply.value(QLatin1String("error")).toString();
                    if (message.isEmpty())
                        message = QStringLiteral("The recording could not be processed.");
                    // A missing errorStatus becomes 0, which is not among the permanent statuses,
                    // so an unexplained failure is tried again.
                    const int errorStatus = int(serverJob.value(QLatin1String("errorStatus")).toDouble());
                    // The entry is given up before the job is ended or rescheduled; while it
                    // stood, pollJob would turn away the next poller of this capture.
                    m_jobPollers.remove(id);
                    if (isPermanentFailureStatus(errorStatus)) {
                        if (job.location == NativeCaptureUploadJob::Location::recordingInbox)
                            message += QStringLiteral(" The recording is kept on this computer.");
                        finishDirect(job, std::make_exception_ptr(NativeCaptureError::server(message)));
                    } else {
                        NativeCaptureUploadJob copy = job;
                        // The server's job has failed, so asking about it again would bring the
                        // same answer. Going back to completing makes the resume repeat the
                        // completion call. The attempt count starts over, so that resume comes
                        // after 5 seconds.
                        copy.phase = NativeCaptureUploadJob::Phase::completing;
                        copy.resendAttempts.reset();
                        try {
                            saveJob(copy);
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
            // The server lost or never received the audio, so polling cannot succeed and the
            // capture is sent again.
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
                    // The renewal is another wait: the queue may be gone or the poller replaced
                    // when it returns.
                    if (!mine())
                        co_return;
                }
                if (refused || renewed.isBlank()) {
                    m_jobPollers.remove(id);
                    co_await retryLater(job, NativeCaptureError::unauthorized(QString()).userMessage(), std::nullopt);
                    break;
                }
                // Example: the first 401 brings a new token and one more round after the pause. If
                // that round is a 401 too, refused is still set and the job goes to the retry
                // schedule. An answer with another status in between clears the flag and allows a
                // new renewal.
                token = renewed;
                refused = true;
            } else if (status == 404) {
                // The count runs over the whole life of this poller and is not reset by other
                // answers. Two misses are tolerated, since the job may not be visible yet; the
                // third sends the audio again.
                if (++notFound >= 3) {
                    m_jobPollers.remove(id);
                    co_await sendAgain();
                    break;
                }
            }
            // An answer of whatever status shows that the server was reached, so only requests
            // without an answer add up to the limit of fourteen.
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
        // Every 2 seconds during the first minute, every 4 seconds after it.
        const double pause = (m_clock.monotonicMs() - started) < 60'000 ? 2 : 4;
        // The function is copied into the coroutine so that it stays alive during the wait even if
        // the queue and its services are destroyed.
        auto sleep = m_services.sleep;
        co_await sleep(pause);
    }
    // The number is compared again so that a poller started meanwhile, for example by sendAgain,
    // keeps its entry.
    if (self && m_jobPollers.value(id) == generation)
        m_jobPollers.remove(id);
}

// ---- The end of a job ---------------------------------------------------------------------------------

void NativeCaptureUploader::finishDirect(const NativeCaptureUploadJob &job, const Outcome &outcome)
{
    // The running state and the job file go first, so that nothing takes the job up again while
    // its result is handed out.
    dropJob(job.captureId, job.uploadFileName);
    deleteJob(job.captureId);
    if (const auto *result = std::get_if<NativeCaptureResult>(&outcome)) {
        // The local audio is given up only once the backend holds both the session and the audio.
        // If either is missing, the recording or staged copy stays on disk.
        if (result->savedToCloud && result->audioSaved) {
            if (job.location == NativeCaptureUploadJob::Location::recordingInbox) {
                if (m_services.removeInboxRecording)
                    m_services.removeInboxRecording(job.uploadFileName);
            } else if (const auto audio = fileURL(job)) {
                QFile::remove(*audio);
            }
        }
    } else if (job.location == NativeCaptureUploadJob::Location::staged) {
        // After a failure the staged copy is removed, since the user still has the file it was
        // imported from; an inbox recording is left alone because it may be the only one.
        if (const auto audio = fileURL(job))
            QFile::remove(*audio);
    }
    finish(job.captureId, outcome, job, false);
}

void NativeCaptureUploader::finish(const QString &captureId, const Outcome &outcome,
                                   const std::optional<NativeCaptureUploadJob> &job, bool keptForResend)
{
    // Has to be read before the release below, which answers the waiters. Their callers receive
    // the result directly; without them it must be kept for later.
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
        // Callers were already answered above; a deleted capture gets no failure mark and no
        // notice.
        if (deleted)
            return;
        if (m_services.refreshInbox)
            m_services.refreshInbox();
        const QString text = TovrinNativeCaptureAPI::friendly(*error);
        if (m_services.markCaptureFailed)
            m_services.markCaptureFailed(captureId, text);
        // The advice follows where the audio is now: kept with its job for another send, still in
        // the inbox, or, for a staged import, already deleted, so that the file has to be chosen
        // again.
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
