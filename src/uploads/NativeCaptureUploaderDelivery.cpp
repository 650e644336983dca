// The road of one job after it was queued, up to its stored audio: transfer requests (ticket,
// resumable piece, whole file), the transfers themselves, the judgement of their outcome and the
// retry schedule. What follows the stored audio is in NativeCaptureUploaderCompletion.cpp.
#include "NativeCaptureUploader.h"
#include "platform/Folders.h"

#include "NativeCaptureUploadJobCodec.h"
#include "TovrinResumableUpload.h"
#include "backend/api/HTTPSend.h"
#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "backend/capture/CaptureCalls.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <cmath>

using TovrinNativeCaptureAPI::StatusPayload;
using TovrinNativeCaptureAPI::URLRequest;

namespace {

// A transfer's body is its file, never the request's own.
HTTPRequest toHTTP(URLRequest request)
{
    request.body = QByteArray();
    return request;
}

// The error must not be null, because rethrowing a null exception pointer is undefined. Exceptions
// of other types answer false instead of escaping.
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

// Begins with a space because it is appended to a finished sentence.
const QString inboxKeptSentence = QStringLiteral(" The recording is kept on this computer; save it again from Not saved yet on Home.");

namespace TRU = TovrinResumableUpload;

// The job's record of its resumable upload, as the road keeps it.
TRU::UploadState uploadState(const NativeCaptureUploadJob &job)
{
    // An unreadable or relative address is left out, so the state then says that no upload is
    // under way. A missing count reads as 0, and keepState turns 0 back into a missing value, so
    // the record survives the round trip unchanged.
    TRU::UploadState state;
    if (job.tusURL) {
        const QUrl url(*job.tusURL);
        if (url.isValid() && !url.isRelative())
            state.url = url;
    }
    state.expires = job.tusExpires;
    state.uploads = job.tusUploads.value_or(0);
    state.brokenAt = job.tusBrokenAt;
    return state;
}

void keepState(NativeCaptureUploadJob &job, const TRU::UploadState &state)
{
    // All four fields are replaced, also by nothing: an upload the state no longer names
    // disappears from the job too. The full encoding lets uploadState parse the same address
    // again.
    job.tusURL = state.url ? std::optional(state.url->toString(QUrl::FullyEncoded)) : std::nullopt;
    job.tusExpires = state.expires;
    job.tusUploads = state.uploads > 0 ? std::optional(state.uploads) : std::nullopt;
    job.tusBrokenAt = state.brokenAt;
}

// The piece in flight, as the job recorded it when it was cut.
TRU::Chunk pieceInFlight(const NativeCaptureUploadJob &job)
{
    // The values come from the job file as resumableRequest recorded them, since the outcome may
    // be judged long after the piece was cut. Absent numbers read as 0.
    TRU::Chunk chunk;
    chunk.uploadURL = QUrl(job.tusURL.value_or(QString()));
    chunk.offset = job.tusOffset.value_or(0);
    chunk.length = job.tusChunkLength.value_or(0);
    chunk.total = job.tusTotal.value_or(0);
    return chunk;
}

} // namespace

std::optional<NativeCaptureError> NativeCaptureUploader::storageRefusal(const NativeCaptureUploadJob &job,
                                                                        const std::exception_ptr &failure) const
{
    // Tells a final refusal by the storage from a passing failure. Nothing is returned for the
    // latter, and the callers then use the retry schedule; a returned error ends the job.
    const auto refusal = TRU::refusalOf(failure);
    if (!refusal)
        return std::nullopt;
    const bool inbox = job.location == NativeCaptureUploadJob::Location::recordingInbox;
    // 413 gets its own words about the size. The inbox variant adds that the recording is kept,
    // since finishDirect leaves inbox audio in place after a failure.
    if (refusal->kind() == TRU::Failure::Kind::Storage && refusal->status() == 413)
        return NativeCaptureError::server(inbox ? QStringLiteral("This recording is too large to upload. It is kept on this computer.")
                                                : QStringLiteral("This file is too large to upload."));
    return NativeCaptureError::server(inbox ? refusal->userMessage() + inboxKeptSentence : refusal->userMessage());
}

// ---- Retry schedule -----------------------------------------------------------------------------

double NativeCaptureUploader::resendDelay(int attempt)
{
    // Attempts 1 to 7 take their wait in seconds from the table. After that it triples: attempt 8
    // waits 900, 9 waits 2700, 10 waits 8100, and from 11 on the cap of 21600 (six hours) holds,
    // since 24300 would exceed it.
    static const double early[] = {5, 10, 20, 30, 60, 120, 300};
    if (attempt >= 1 && attempt <= 7)
        return early[attempt - 1];
    return std::min(300.0 * std::pow(3.0, std::max(attempt - 7, 0)), 21600.0);
}

bool NativeCaptureUploader::worthSendingAgain(const NativeCaptureUploadOutcome &outcome)
{
    // A broken connection says nothing about the recording, so it is worth another send whatever
    // status stands beside it.
    if (outcome.transferError)
        return true;
    // Statuses that may pass by themselves. A 401 is not among them: deliver answers it with one
    // renewed token and otherwise lets the job end.
    static const QSet<int> transient = {0, 408, 409, 425, 429, 500, 502, 503, 504};
    return transient.contains(outcome.status);
}

bool NativeCaptureUploader::isPermanentFailureStatus(int status)
{
    // The poller applies this to the errorStatus of a failed server job. A status outside the
    // list, 0 included, leads to another attempt.
    return status == 400 || status == 410 || status == 413 || status == 415 || status == 422;
}

QCoro::Task<> NativeCaptureUploader::retryLater(NativeCaptureUploadJob job, QString message,
                                                std::optional<double> serverDelay)
{
    // The count is stored in the job, so the waits go on growing across restarts until a road
    // resets it.
    const int attempt = job.resendAttempts.value_or(0) + 1;
    job.resendAttempts = attempt;
    // A negative, infinite or undefined wait from the server is ignored, and a long one is cut to
    // 300 seconds. The larger of both waits wins: attempt 2 with 45 from the server waits 45,
    // attempt 7 with 45 waits 300, and attempt 1 with 900 waits 300.
    double server = serverDelay.value_or(0);
    if (!std::isfinite(server) || server < 0)
        server = 0;
    server = std::min(server, 300.0);
    const double delay = std::max(resendDelay(attempt), server);
    job.retryAfter = m_clock.now().addMSecs(qint64(delay * 1000));
    job.authRetries = 0;
    // While the capture is listed as active, resumeAfter would return without doing anything and
    // the retry would be lost.
    m_activeJobs.remove(job.captureId);
    try {
        // The scheduled resume works from the job file, so a job that cannot be saved cannot be
        // retried and ends here. finishDirect removes a staged copy then, which is why only the
        // inbox text says that the recording is kept.
        saveJob(job);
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
    // Id and delay are taken by value because the coroutine runs on after its caller has returned.
    QPointer<NativeCaptureUploader> self(this);
    auto sleep = m_services.sleep;
    // At least one second passes, so a delay of 0 cannot turn into a tight loop of resumes.
    co_await sleep(std::max(delay, 1.0));
    // Another road may have taken the capture up during the wait, such as a restore pass. It then
    // owns the job, and a second send would compete with it.
    if (!self || m_activeJobs.contains(captureId) || m_resuming.contains(captureId))
        co_return;
    const auto job = readJob(captureId);
    if (!job)
        co_return;
    // These phases come before the check for the audio file, because the audio is already stored
    // and its local copy is no longer needed.
    if (job->phase == NativeCaptureUploadJob::Phase::completing || job->phase == NativeCaptureUploadJob::Phase::processing) {
        co_await continueAfterUpload(*job);
        co_return;
    }
    // The job file is left as it is: a job of another account waits for its owner, and deleted
    // captures are cleared away by other roads.
    if (!belongsToCurrentAccount(*job)
        || (m_services.deletedCaptureIds && m_services.deletedCaptureIds().contains(captureId)))
        co_return;
    const auto audio = fileURL(*job);
    if (!audio || !QFileInfo::exists(*audio))
        co_return;
    co_await resumeSaved(*job);
}

// ---- Transfer requests --------------------------------------------------------------------------

QCoro::Task<TovrinNativeCaptureAPI::DirectUploadTicket>
NativeCaptureUploader::beginDirect(NativeCaptureUploadJob job, qint64 size, AccountGrant grant)
{
    // The copy of the job and the grant belong to the coroutine; the queue itself may be gone when
    // the answer comes, so the handler asks self before it uses a member.
    const QPointer<NativeCaptureUploader> self(this);
    try {
        co_return co_await CaptureCalls::beginDirectUpload(job, size, grant);
    } catch (const TovrinNativeCaptureAPI::DirectUploadUnavailable &unavailable) {
        // Tells the streaming side that this recording goes another way, with the HTTP status as
        // the reason. The exception is passed on because transferRequest answers it by falling
        // back to the whole file.
        if (self && job.location == NativeCaptureUploadJob::Location::recordingInbox && m_services.progressive) {
            m_services.progressive->markFallback(fileURL(job).value_or(QString()),
                                                 QStringLiteral("Direct upload HTTP ")
                                                     + QString::number(unavailable.status()));
        }
        throw;
    }
}

QCoro::Task<TovrinNativeCaptureAPI::StatusPayload> NativeCaptureUploader::completeDirect(NativeCaptureUploadJob job, AccountGrant grant)
{
    // Stays at its default for staged audio and without a streaming service; the completion call
    // then describes a plain stored upload.
    TovrinNativeCaptureAPI::ProgressiveFinish stream;
    std::optional<double> streamedSeconds;
    if (job.location == NativeCaptureUploadJob::Location::recordingInbox) {
        const QString path = fileURL(job).value_or(QString());
        const QPointer<NativeProgressiveCapture> progressive = m_services.progressive;
        // Parts still on their way have to be finished before completion is asked for. No member
        // is used after this wait, so self needs no check here.
        if (progressive)
            stream = co_await progressive->finish(path, grant);
        // Only for audio that went up entirely in parts: the stream is sealed and no storage path
        // was recorded. The playable length is then measured from the local file and sent along.
        if (stream.kind == TovrinNativeCaptureAPI::ProgressiveFinish::Kind::sealed
            && (!job.storagePath || job.storagePath->isEmpty()))
            streamedSeconds = NativeRecordingInbox::playableDuration(path);
    }
    co_return co_await CaptureCalls::completeDirectUpload(job, grant, stream, streamedSeconds);
}

QCoro::Task<HTTPRequest> NativeCaptureUploader::transferRequest(NativeCaptureUploadJob &job, AccountGrant grant)
{
    // Without a phase, deliver reads the reply as a finished result rather than a storage answer.
    // The piece path has to go as well, because startTransfer would otherwise send the old piece
    // in place of the whole file.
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
    // Direct upload needs an account, so a capture made without one, or a blank token, goes to the
    // backend as a whole file.
    if (!job.authenticated || grant.isBlank())
        co_return wholeFile();

    const QDateTime now = m_clock.now();
    // A ticket is reused for 6,000,000 ms, which is 100 minutes: one signed 99 minutes ago still
    // serves, at 100 minutes a new one is asked for.
    if (job.phase == NativeCaptureUploadJob::Phase::uploading && job.uploadURL && job.signedAt
        && job.signedAt->msecsTo(now) < 6'000'000) {
        if (job.tusEndpoint)
            co_return co_await resumableRequest(job);
        co_return toHTTP(TovrinNativeCaptureAPI::directUploadRequest(job));
    }

    std::exception_ptr failure;
    try {
        const auto audio = fileURL(job);
        if (!audio)
            throw NativeCaptureError::server(QStringLiteral("The upload queue folder could not be made."));
        const qint64 size = QFileInfo(*audio).size();
        const auto ticket = co_await beginDirect(job, size, grant);
        // The job takes over the whole ticket, so an endpoint from an earlier one disappears when
        // the new ticket has none. The address of a running resumable upload is not cleared, so
        // resumableRequest can continue it under the new token. Callers have to save the job
        // afterwards.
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
        // No failure is recorded, which selects the whole-file request below. Other exceptions are
        // kept and sorted out after the handler.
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
        // Being offline is not a failure of the job: the caller hears "queued for upload" and
        // stops waiting. Errors that already are a NativeCaptureError pass unchanged above, so
        // their kind is not lost.
        if (isConnectivityError(failure))
            throw NativeCaptureError::queuedForUpload();
        throw;
    }
}

QCoro::Task<HTTPRequest> NativeCaptureUploader::resumableRequest(NativeCaptureUploadJob &job)
{
    const QUrl endpoint(job.tusEndpoint.value_or(QString()));
    // The ticket has to be complete, since each part of it is dereferenced below. An unset
    // endpoint becomes an empty address and is refused here too.
    if (!endpoint.isValid() || endpoint.isEmpty() || !job.tusToken || !job.tusBucket || !job.storagePath)
        throw NativeCaptureError::invalidResponse();
    const auto audio = fileURL(job);
    if (!audio)
        throw NativeCaptureError::server(QStringLiteral("The upload queue folder could not be made."));
    // An in-window recording is sent from the inbox: the pieces' folder may not exist yet.
    if (!Folders::makePrivateDir(filesDirectory()))
        throw NativeCaptureError::server(QStringLiteral("The upload queue folder could not be made."));
    // One piece file per capture: the id keeps captures apart, and the next piece of the same
    // capture uses the same path.
    const QString chunkFile = filesDirectory() + QStringLiteral("/tus-") + job.captureId + QStringLiteral(".chunk");
    const TRU::Ticket ticket{endpoint, *job.tusToken, *job.tusBucket, *job.storagePath, job.mimeType};
    const QString file = *audio;
    const TRU::UploadState state = uploadState(job);
    const QDateTime now = m_clock.now();
    const TRU::Piece piece = co_await TRU::nextPiece(file, ticket, state, chunkFile, m_session, now);
    const TRU::Chunk &chunk = piece.chunk;
    // The piece holds recorded audio, so only the owner may read or write it.
    QFile::setPermissions(chunk.file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    keepState(job, piece.state);
    // Recorded so that pieceInFlight can rebuild the piece when its outcome arrives, and so that
    // progress counts within the whole file. The job is the caller's; without a save after this
    // call the file would still describe the piece before.
    job.tusOffset = chunk.offset;
    job.tusChunkLength = chunk.length;
    job.tusTotal = chunk.total;
    job.tusChunkPath = chunk.file;
    co_return chunk.request;
}

// ---- Transfers ------------------------------------------------------------------------------------

bool NativeCaptureUploader::hasRunningTransfer(const QString &captureId) const
{
    // A cancelled transfer may remain in the list until its send has returned, so it is not
    // counted as running.
    return std::any_of(m_transfers.cbegin(), m_transfers.cend(),
                       [&](const auto &t) { return t->captureId == captureId && !t->cancelled; });
}

void NativeCaptureUploader::startTransfer(const NativeCaptureUploadJob &job, const HTTPRequest &request,
                                          const QString &fileURL, std::optional<QDateTime> earliest)
{
    // A resumable job sends its cut piece, other jobs the audio file itself.
    const QString body = job.tusChunkPath ? *job.tusChunkPath : fileURL;
    auto transfer = std::make_shared<Transfer>();
    transfer->captureId = job.captureId;
    // Transfer and job are registered before the coroutine starts, so the capture counts as active
    // at once, also during a wait of hours before the send.
    m_transfers.append(transfer);
    m_activeJobs.insert(job.captureId, job);
    launch(runTransfer(transfer, request, body, earliest));
}

QCoro::Task<> NativeCaptureUploader::runTransfer(std::shared_ptr<Transfer> transfer, HTTPRequest request,
                                                 QString bodyFile, std::optional<QDateTime> earliest)
{
    Tasks::Guard guard(this);
    // A moment that has already passed, or none at all, sends at once.
    if (earliest && *earliest > m_clock.now()) {
        auto sleep = m_services.sleep;
        co_await guard(sleep(m_clock.now().msecsTo(*earliest) / 1000.0));
        // During the wait there is no running send that could be aborted, so a cancel only sets
        // the flag, and it has to be asked after each wait.
        if (transfer->cancelled)
            co_return;
        // The wait can last up to six hours while a ticket is used for 100 minutes, so the token
        // or signature is refreshed just before the send.
        request = co_await guard(renewedDelayedRequest(transfer->captureId, request));
        if (transfer->cancelled)
            co_return;
    }
    // One hour, since a long recording on a slow line takes far longer than an ordinary request.
    request.timeoutMs = 3'600'000;
    HTTPSend::Options options;
    options.bodyFile = bodyFile;
    const QString captureId = transfer->captureId;
    // Keeps the means to stop the running send in the shared transfer, where a cancel can reach
    // it.
    options.started = [transfer](std::function<void()> abort) { transfer->abort = std::move(abort); };
    // The callback may fire after the queue is gone or the transfer was cancelled; it holds the
    // transfer by shared ownership and asks the guard before it uses the queue.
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
        // The offset up to which the storage confirms a resumable upload; deliverDirectUpload
        // hands it to the judgement of the piece.
        outcome.uploadOffset = TovrinResumableUpload::headerInteger(sent.value->header("Upload-Offset"));
        outcome.headers = sent.value->headers;
    } else {
        // A send without an answer carries both forms of its error: the text for the status and
        // the retry, the exception for judging a broken piece.
        outcome.reply.transferError = TovrinNativeCaptureAPI::friendly(sent.error);
        outcome.failure = sent.error;
    }
    // Removed before delivery, because deliver may start the next transfer of the same capture and
    // this finished one must not count as running beside it.
    m_transfers.removeAll(transfer);
    if (transfer->cancelled)
        co_return;
    co_await deliver(outcome, transfer->captureId);
}

void NativeCaptureUploader::transferProgress(const QString &captureId, qint64 sent, qint64 total)
{
    // An unknown or empty total gives no fraction and would divide by zero.
    if (total < 1)
        return;
    const auto it = m_activeJobs.constFind(captureId);
    // Late progress of a job that is no longer active is dropped. While offline the card keeps
    // showing that it waits for the network.
    if (it == m_activeJobs.cend() || !m_isOnline)
        return;
    const NativeCaptureUploadJob job = *it;
    double fraction = std::min(double(sent) / double(total), 1.0);
    // A resumable piece counts within the whole file.
    if (job.tusEndpoint) {
        // Example: a piece at offset 6 MB with 3 MB sent, in a file of 12 MB, shows 0.75 and not
        // the piece's own share. The minimum of 1 avoids a division by zero.
        const double whole = job.tusTotal ? double(std::max<qint64>(*job.tusTotal, 1)) : 1.0;
        fraction = std::min(double(job.tusOffset.value_or(0) + sent) / whole, 1.0);
    }
    // Once everything is sent, the card shows processing while the answer is still awaited.
    setStatus(fraction >= 1 ? NativeCaptureUploadStatus::processing() : NativeCaptureUploadStatus::uploading(fraction),
              job);
}

QCoro::Task<HTTPRequest> NativeCaptureUploader::renewedDelayedRequest(QString captureId, HTTPRequest request)
{
    QPointer<NativeCaptureUploader> self(this);
    // Every failure here sends the request as it is; a refusal comes back as an outcome.
    auto job = readJob(captureId);
    // The record is read anew because it may have been changed or removed during the wait.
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

    // A whole-file request carries no ticket; only its authorization is replaced.
    if (job->phase != NativeCaptureUploadJob::Phase::uploading) {
        HTTPRequest renewed = request;
        AccountCalls::authorize(renewed, token);
        co_return renewed;
    }
    // The same limit of 100 minutes as in transferRequest: a ticket that is still young needs
    // nothing new.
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
        // Only the signature changes. The request keeps its address, offset and piece, so the
        // upload goes on where the storage expects it.
        HTTPRequest renewed = request;
        renewed.setHeader("x-signature", ticket->uploadToken->toUtf8());
        job->tusToken = ticket->uploadToken;
        job->signedAt = m_clock.now();
        // A failed save does not stop the send, since the request already carries the new
        // signature.
        try {
            saveJob(*job);
        } catch (...) {
        }
        co_return renewed;
    }

    // Works on a copy without address and signing time, which forces transferRequest to fetch a
    // new ticket. The record on disk is replaced only when the fresh request is ready.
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
        saveJob(changed);
    } catch (...) {
        // The file still describes the old ticket, so the request that matches it is sent.
        co_return request;
    }
    co_return fresh;
}

// ---- Delivery of one transfer ---------------------------------------------------------------------

QCoro::Task<bool> NativeCaptureUploader::prepareResend(NativeCaptureUploadJob &job, HTTPRequest &request,
                                                       QString &file, bool requireUnchanged)
{
    // Fetches a token and builds the next request. Failures of every sort answer false, and the
    // caller decides what follows. The job is changed in place, so it has to be saved before the
    // transfer starts.
    QPointer<NativeCaptureUploader> self(this);
    try {
        const AccountCalls calls(m_account);
        const AccountGrant token = co_await calls.grant();
        if (!self || token.isBlank())
            co_return false;
        // The whole record is compared with the file. If another road changed or removed the job
        // while the token was awaited, sending this copy would overwrite that change.
        if (requireUnchanged && readJob(job.captureId) != std::optional(job))
            co_return false;
        if (m_services.deletedCaptureIds && m_services.deletedCaptureIds().contains(job.captureId))
            co_return false;
        request = co_await transferRequest(job, token);
        if (!self)
            co_return false;
        const auto audio = fileURL(job);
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
    // The name has to be read before dropJob takes the capture off the active list.
    const QString activeName = m_activeJobs.contains(captureId) ? m_activeJobs.value(captureId).uploadFileName : QString();
    dropJob(captureId, activeName);

    auto loaded = readJob(captureId);
    if (!loaded) {
        // The job was removed during the transfer. Callers get an error, and without a record
        // finish gives no notice and keeps nothing.
        finish(captureId, std::make_exception_ptr(NativeCaptureError::invalidResponse()), std::nullopt, false);
        co_return;
    }
    NativeCaptureUploadJob job = *loaded;
    // An answer from the storage only confirms bytes; it holds no result and has its own
    // judgement.
    if (job.phase == NativeCaptureUploadJob::Phase::uploading) {
        co_await deliverDirectUpload(transfer, job);
        co_return;
    }

    Outcome result;
    bool delivered = false;
    bool keptWithoutAudio = false;
    try {
        const NativeCaptureResult value = TovrinNativeCaptureAPI::captureResult(job, outcome);
        // Two different successes: the audio is stored, or the session is saved while its audio is
        // not. The second still needs another send. captureResult throws for a refused reply, and
        // both flags then stay false.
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
            // Saved before the send, so that a second refusal finds the count at 1 and is not
            // answered with yet another token.
            job.authRetries += 1;
            try {
                saveJob(job);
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
            // This count is separate from the attempts of the long schedule below. Resetting
            // authRetries allows the delayed send its own renewal, since the token may expire
            // during the wait.
            job.busyRetries = n + 1;
            job.retryAfter = m_clock.now().addSecs(60LL << n);
            job.authRetries = 0;
            // The session appears in the list now, although its audio follows later. Reading the
            // result is valid because keptWithoutAudio is set only when there is one.
            if (keptWithoutAudio && m_services.upsertCapture)
                m_services.upsertCapture(std::get<NativeCaptureResult>(result));
            bool saved = true;
            try {
                saveJob(job);
            } catch (...) {
                // A wait that could not be saved is not started; control falls through to the
                // schedule below.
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
        // The attempt is saved before anything is awaited, so it counts even if the process ends
        // meanwhile. If this save fails, the job is concluded below.
        const int attempt = job.resendAttempts.value_or(0) + 1;
        job.resendAttempts = attempt;
        job.retryAfter = m_clock.now().addMSecs(qint64(resendDelay(attempt) * 1000));
        job.authRetries = 0;
        bool saved = true;
        try {
            saveJob(job);
        } catch (...) {
            saved = false;
        }
        if (saved) {
            const bool deleted = m_services.deletedCaptureIds && m_services.deletedCaptureIds().contains(captureId);
            HTTPRequest request;
            QString file;
            if (!belongsToCurrentAccount(job) || deleted || !(co_await prepareResend(job, request, file, true))) {
                // No send can be prepared now, so callers are told and the notice says that the
                // recording is kept. Job file and audio stay on disk, and a later restore can take
                // them up.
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
    deleteJob(captureId);
    // An inbox recording is removed only when its audio was delivered. A staged copy goes in
    // either case, as no further send will use it.
    if (job.location == NativeCaptureUploadJob::Location::recordingInbox) {
        if (delivered && m_services.removeInboxRecording)
            m_services.removeInboxRecording(job.uploadFileName);
    } else if (const auto audio = fileURL(job)) {
        QFile::remove(*audio);
    }
    finish(captureId, result, job, false);
}

QCoro::Task<> NativeCaptureUploader::sendNextPiece(NativeCaptureUploadJob job)
{
    QPointer<NativeCaptureUploader> self(this);
    // Keeps the judged state before a new piece is cut, so a failure or a restart in between does
    // not lose the upload's address and confirmed offset. The save after the cut is the one that
    // has to succeed, because deliver relies on it.
    try {
        saveJob(job);
    } catch (...) {
    }
    HTTPRequest request;
    QString file;
    std::exception_ptr failure;
    try {
        request = co_await resumableRequest(job);
        if (!self)
            co_return;
        const auto audio = fileURL(job);
        if (!audio)
            throw NativeCaptureError::invalidResponse();
        file = *audio;
        saveJob(job);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // A final refusal ends the job with the storage's message; other failures keep the
        // upload's state and go to the retry schedule.
        if (const auto refusal = storageRefusal(job, failure)) {
            finishDirect(job, std::make_exception_ptr(*refusal));
            co_return;
        }
        co_await retryLater(job, TovrinNativeCaptureAPI::friendly(failure), std::nullopt);
        co_return;
    }
    startTransfer(job, request, file, std::nullopt);
    // The card starts at what the storage already holds: offset 6 MB of 24 MB shows 0.25 instead
    // of falling back to 0.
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
    // Holds for a plain upload in one request. For a resumable piece a 2xx confirms only that
    // piece, so the verdict below decides.
    bool stored = !outcome.transferError && status >= 200 && status <= 299;
    bool renewOnce = false;

    if (job.tusEndpoint && job.tusURL && job.tusToken && job.tusBucket && job.storagePath) {
        // A resumable piece: the road judges it, asking the storage when the connection broke.
        TRU::PieceAnswer answer;
        if (outcome.transferError) {
            // The first exception is passed on where there is one, because its type says more than
            // the text.
            answer.broken = transfer.failure ? transfer.failure
                                             : std::make_exception_ptr(TovrinError(*outcome.transferError));
        } else {
            HTTPReply reply;
            reply.status = status;
            reply.headers = transfer.headers;
            // The offset was read separately in runTransfer; it is added again only when the
            // headers do not show it, to avoid a second entry.
            if (transfer.uploadOffset && reply.header("Upload-Offset").isEmpty())
                reply.headers.append({"Upload-Offset", QByteArray::number(*transfer.uploadOffset)});
            answer.reply = reply;
        }
        const TRU::Ticket ticket{QUrl(*job.tusEndpoint), *job.tusToken, *job.tusBucket, *job.storagePath, job.mimeType};
        const TRU::Chunk chunk = pieceInFlight(job);
        const TRU::UploadState state = uploadState(job);
        TRU::Verdict verdict;
        std::exception_ptr refused;
        try {
            verdict = co_await TRU::judge(chunk, answer, state, ticket, m_session);
        } catch (...) {
            refused = std::current_exception();
        }
        if (!self)
            co_return;
        // An exception from the judgement is final: it ends the job with the refusal's text, or
        // with "invalid response" when it is not a refusal.
        if (refused) {
            const auto refusal = storageRefusal(job, refused);
            finishDirect(job, std::make_exception_ptr(refusal ? *refusal : NativeCaptureError::invalidResponse()));
            co_return;
        }
        keepState(job, verdict.state);
        switch (verdict.next) {
        case TRU::Verdict::Next::piece:
            // The confirmed offset may lie short of the piece's end; sendNextPiece saves it with
            // the job and has the next piece cut.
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
            // Treated like a 401 of the storage, so the part below fetches one new ticket.
            renewOnce = true;
            stored = false;
            status = 401;
            break;
        case TRU::Verdict::Next::again: {
            const auto failure = Tasks::errorAs<TRU::Failure>(verdict.failure);
            // Phase and ticket stay in the job, so the retry continues the same upload instead of
            // starting a new one.
            if (failure && failure->kind() == TRU::Failure::Kind::InvalidOffset) {
                co_await retryLater(job, QStringLiteral("Storage did not confirm the chunk. Your recording is kept."),
                                    std::nullopt);
                co_return;
            }
            stored = false;
            // The HTTP status may be a success that did not hold up. 0 lies outside 400 to 499 and
            // so keeps the branch for new tickets from taking it.
            if (failure && failure->kind() == TRU::Failure::Kind::InvalidResponse)
                status = 0;
            break;
        }
        }
    }

    if (stored) {
        // The phase is saved before the completion call, so a restart repeats that call and not
        // the upload. The upload address is spent, but the storage path stays, since completion
        // depends on it.
        job.phase = NativeCaptureUploadJob::Phase::completing;
        job.directRetries.reset();
        job.uploadURL.reset();
        job.signedAt.reset();
        try {
            saveJob(job);
        } catch (...) {
        }
        co_await continueAfterUpload(job);
        co_return;
    }
    // A broken connection brought no status to judge and goes to the retry schedule further down.
    if (!outcome.transferError) {
        // A refusal is heard at once; a refused signature gets one new ticket.
        const auto refusal = storageRefusal(job, std::make_exception_ptr(TRU::Failure(TRU::Failure::Kind::Storage, status)));
        if (refusal) {
            finishDirect(job, std::make_exception_ptr(*refusal));
            co_return;
        }
        renewOnce = renewOnce || status == 401;
    }
    // Without these fields the next transferRequest asks for a new ticket. The resumable address
    // stays, so confirmed bytes need not be sent again.
    job.phase.reset();
    job.uploadURL.reset();
    job.signedAt.reset();
    const int n = job.directRetries.value_or(0) + 1;
    if (outcome.transferError) {
        co_await retryLater(job, *outcome.transferError, std::nullopt);
        co_return;
    }
    // The first refused signature gives n = 1 and gets a new ticket below. If the upload with that
    // ticket is refused as well, n is 2 and the job ends.
    if (renewOnce && n > 1) {
        finishDirect(job, std::make_exception_ptr(NativeCaptureError::server(
                              TRU::Failure(TRU::Failure::Kind::Storage, 401).userMessage()
                              + (job.location == NativeCaptureUploadJob::Location::recordingInbox ? inboxKeptSentence
                                                                                                  : QString()))));
        co_return;
    }
    const bool deleted = m_services.deletedCaptureIds && m_services.deletedCaptureIds().contains(job.captureId);
    // Other 4xx answers get up to three new tickets at once, without a wait. With directRetries at
    // 3, n is 4 and the retry schedule takes over.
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
            // The job may have been cancelled while the token was fetched; without its file
            // nothing is sent.
            if (!token.isBlank() && readJob(job.captureId)) {
                request = co_await transferRequest(resigned, token);
                const auto audio = fileURL(resigned);
                if (self && audio) {
                    file = *audio;
                    // Saved with the new ticket and count before the start, because deliver reads
                    // both from the file when the outcome arrives.
                    saveJob(resigned);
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
    // Reached by 5xx answers, by 4xx answers whose new tickets are used up, and when no new send
    // could be prepared. The job is kept and tried again after its wait.
    co_await retryLater(job, QStringLiteral("Storage answered ") + QString::number(status) + QLatin1Char('.'), std::nullopt);
}
