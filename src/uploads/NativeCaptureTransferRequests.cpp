/*
 * Builds the HTTP request for a job's next transfer and refreshes one that was held back.
 * transferRequest chooses between a direct upload, in pieces or in one go, and the whole-file
 * request to the backend; beginDirect fetches the ticket for the direct ways. The job passed by
 * reference is the record of that choice, so callers keep it together with the request. After an
 * await, code that touches members first checks that the object still exists.
 */
#include "NativeCaptureTransferRequests.h"

#include "NativeCaptureResumableRoad.h"
#include "TovrinResumableUpload.h"
#include "backend/capture/CaptureCalls.h"
#include "backend/capture/ResumableUploadRequests.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "recorder/NativeRecordingInbox.h"

#include <QFileInfo>

using TovrinNativeCaptureAPI::URLRequest;

namespace {

// A transfer's body is its file, never the request's own.
HTTPRequest toHTTP(URLRequest request)
{
    request.body = QByteArray();
    return request;
}

namespace TRU = TovrinResumableUpload;

} // namespace

NativeCaptureTransferRequests::NativeCaptureTransferRequests(const CaptureJobFolder &jobs, Clock &clock,
                                                             AccountSession *account,
                                                             NativeProgressiveCapture *progressive,
                                                             QNetworkAccessManager *session)
    : m_jobs(jobs)
    , m_clock(clock)
    , m_account(account)
    , m_progressive(progressive)
    , m_session(session)
{
}

QString NativeCaptureTransferRequests::inboxKeptSentence()
{
    return QStringLiteral(" The recording is kept on this computer; save it again from Not saved yet on Home.");
}

bool NativeCaptureTransferRequests::belongsToCurrentAccount(const NativeCaptureUploadJob &job) const
{
    // A job without an owner goes with whoever is signed in, or nobody. With nobody signed in,
    // current is empty and every owned job is held back.
    if (!job.ownerUserId || job.ownerUserId->isEmpty())
        return true;
    const QString current = m_account ? m_account->userId() : QString();
    return *job.ownerUserId == current;
}

std::optional<NativeCaptureError> NativeCaptureTransferRequests::storageRefusal(const NativeCaptureUploadJob &job,
                                                                                const std::exception_ptr &failure)
{
    // Nothing is returned for a failure that is not the storage's refusal, leaving the caller to
    // treat it as an ordinary error.
    const auto refusal = TRU::refusalOf(failure);
    if (!refusal)
        return std::nullopt;
    const bool inbox = job.location == NativeCaptureUploadJob::Location::recordingInbox;
    if (refusal->isTooLarge())
        return NativeCaptureError::server(
            inbox ? QStringLiteral("This recording is too large to upload. It is kept on this computer.")
                  : QStringLiteral("This file is too large to upload."));
    return NativeCaptureError::server(inbox ? refusal->userMessage() + inboxKeptSentence() : refusal->userMessage());
}

QCoro::Task<TovrinNativeCaptureAPI::DirectUploadTicket>
NativeCaptureTransferRequests::beginDirect(NativeCaptureUploadJob job, qint64 size, AccountGrant grant)
{
    const QPointer<NativeCaptureTransferRequests> self(this);
    try {
        co_return co_await CaptureCalls::beginDirectUpload(job, size, grant);
    } catch (const TovrinNativeCaptureAPI::DirectUploadUnavailable &unavailable) {
        // Only inbox recordings are marked as fallen back. The exception still goes on, since
        // transferRequest takes it as the sign to send the whole file.
        if (self && job.location == NativeCaptureUploadJob::Location::recordingInbox && m_progressive) {
            m_progressive->markFallback(m_jobs.fileURL(job).value_or(QString()),
                                        QStringLiteral("Direct upload HTTP ") + QString::number(unavailable.status()));
        }
        throw;
    }
}

QCoro::Task<TovrinNativeCaptureAPI::StatusPayload>
NativeCaptureTransferRequests::completeDirect(NativeCaptureUploadJob job, AccountGrant grant)
{
    TovrinNativeCaptureAPI::ProgressiveFinish stream;
    std::optional<double> streamedSeconds;
    if (job.location == NativeCaptureUploadJob::Location::recordingInbox) {
        const QString path = m_jobs.fileURL(job).value_or(QString());
        const QPointer<NativeProgressiveCapture> progressive = m_progressive;
        if (progressive)
            stream = co_await progressive->finish(path, grant);
        // A sealed stream without a storage path has no directly uploaded file behind it, so the
        // length is measured from the local recording. From here on only locals are used, hence no
        // check that this object is still there.
        if (stream.kind == TovrinNativeCaptureAPI::ProgressiveFinish::Kind::sealed
            && (!job.storagePath || job.storagePath->isEmpty()))
            streamedSeconds = NativeRecordingInbox::playableDuration(path);
    }
    co_return co_await CaptureCalls::completeDirectUpload(job, grant, stream, streamedSeconds);
}

QCoro::Task<HTTPRequest> NativeCaptureTransferRequests::transferRequest(NativeCaptureUploadJob &job, AccountGrant grant)
{
    // Clears the ticket and the phase along with building the request: a leftover uploading phase
    // would make renewedDelayedRequest treat this request as a direct upload.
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
    // A ticket is reused for 6,000,000 ms, which is 100 minutes. One signed 99 minutes ago still
    // serves; at exactly 100 a new one is requested.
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
        takeTicket(job, ticket);
        if (ticket.resumableURL)
            co_return co_await resumableRequest(job);
        co_return toHTTP(TovrinNativeCaptureAPI::directUploadRequest(job));
    } catch (const TovrinNativeCaptureAPI::DirectUploadUnavailable &) {
        // A null failure means that direct upload is not offered, which is no error: the whole
        // file goes instead. Every other exception is kept and sorted below.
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
        // A lost connection becomes queuedForUpload, so the caller can tell waiting for the
        // network from a real failure. NativeCaptureError passes unchanged above.
        if (TovrinNativeCaptureAPI::isConnectivityError(failure))
            throw NativeCaptureError::queuedForUpload();
        throw;
    }
}

QCoro::Task<HTTPRequest> NativeCaptureTransferRequests::resumableRequest(NativeCaptureUploadJob &job)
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
    // The name carries the capture id, so pieces of different captures do not overwrite each
    // other, while each new piece of one capture reuses its file.
    const QString chunkFile
        = m_jobs.filesDirectory() + QStringLiteral("/tus-") + job.captureId + QStringLiteral(".chunk");
    const QPointer<NativeCaptureTransferRequests> self(this);
    // The renewal may be called after this object is gone, so it holds a QPointer and then answers
    // false, which nextRequest reports as the original refusal.
    auto renew = [self](NativeCaptureUploadJob &renewed) -> QCoro::Task<bool> {
        if (!self)
            return []() -> QCoro::Task<bool> { co_return false; }();
        return self->renewTicket(renewed);
    };
    co_return co_await NativeCaptureResumableRoad::nextRequest(
        job, *audio, chunkFile, m_session, [clock = &m_clock] { return clock->now(); }, renew);
}

void NativeCaptureTransferRequests::takeTicket(NativeCaptureUploadJob &job,
                                               const TovrinNativeCaptureAPI::DirectUploadTicket &ticket) const
{
    // These fields belong to one ticket and change together; signedAt starts the 100 minutes anew.
    // tusURL is left alone, so an upload under way continues under the new token. A ticket without
    // resumableURL empties tusEndpoint, which selects the one-go upload.
    job.uploadURL = ticket.uploadURL;
    job.storagePath = ticket.path;
    job.signedAt = m_clock.now();
    job.tusEndpoint = ticket.resumableURL;
    job.tusToken = ticket.uploadToken;
    job.tusBucket = ticket.bucket;
}

QCoro::Task<bool> NativeCaptureTransferRequests::renewTicket(NativeCaptureUploadJob &job)
{
    QPointer<NativeCaptureTransferRequests> self(this);
    const AccountCalls calls(m_account);
    const AccountGrant grant = co_await calls.grant();
    if (!self || grant.isBlank())
        co_return false;
    const auto audio = m_jobs.fileURL(job);
    const qint64 size = audio ? QFileInfo(*audio).size() : 0;
    const auto ticket = co_await beginDirect(job, size, grant);
    // An incomplete ticket is turned down before takeTicket, so the job keeps its old fields
    // whole.
    if (!self || !ticket.resumableURL || !ticket.uploadToken || ticket.uploadToken->isEmpty() || !ticket.bucket)
        co_return false;
    takeTicket(job, ticket);
    co_return true;
}

QCoro::Task<HTTPRequest> NativeCaptureTransferRequests::renewedDelayedRequest(QString captureId, HTTPRequest request)
{
    QPointer<NativeCaptureTransferRequests> self(this);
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

    // Outside the uploading phase the request goes to the backend under the account's token, so a
    // new authorization is all it needs.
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
            // The size comes from the total recorded when the piece was cut, so the audio file is
            // not consulted again.
            ticket = co_await beginDirect(*job, job->tusTotal.value_or(0), token);
        } catch (...) {
            ticket.reset();
        }
        if (!self || !ticket || !ticket->uploadToken || ticket->uploadToken->isEmpty())
            co_return request;
        // Only the signature changes; the held request keeps its address and offset, which must
        // still match the piece already cut on disk.
        HTTPRequest renewed = request;
        ResumableUploadRequests::resign(renewed, *ticket->uploadToken);
        job->tusToken = ticket->uploadToken;
        job->signedAt = m_clock.now();
        // A failed save does not hold the piece back, because the renewed request is complete
        // without it.
        try {
            m_jobs.saveJob(*job);
        } catch (...) {
        }
        co_return renewed;
    }

    // Works on a copy with the address and signing time cleared, which forces transferRequest past
    // its reuse branch to a new ticket. The saved job stays untouched until the new request is
    // built.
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
    // Here the save must succeed: a new ticket can bring another storage path, and the saved job
    // has to name the place the request uploads to. Otherwise the old request goes, matching the
    // old job.
    try {
        m_jobs.saveJob(changed);
    } catch (...) {
        co_return request;
    }
    co_return fresh;
}
