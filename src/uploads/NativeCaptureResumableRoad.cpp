/*
 * Translates between a queue job's optional fields and the values the resumable upload code works
 * with. nextRequest cuts a piece and records its place in the job; judge later rebuilds that piece
 * from the same fields and weighs the transfer's outcome. Both write the updated upload state back
 * into the job, so the caller must save the job for the next attempt to continue from there.
 */
#include "NativeCaptureResumableRoad.h"

#include "NativeCaptureTransfers.h"
#include "platform/TovrinError.h"

#include <QFile>
#include <QUrl>

namespace TRU = TovrinResumableUpload;

namespace {

TRU::Ticket ticketOf(const NativeCaptureUploadJob &job)
{
    return TRU::Ticket{QUrl(job.tusEndpoint.value_or(QString())), job.tusToken.value_or(QString()),
                       job.tusBucket.value_or(QString()), job.storagePath.value_or(QString()), job.mimeType};
}

// The job's record of its resumable upload, as the road keeps it.
TRU::UploadState uploadState(const NativeCaptureUploadJob &job)
{
    // A missing, invalid or relative address leaves state.url unset, so the state then carries no
    // existing upload to continue.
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
    job.tusURL = state.url ? std::optional(state.url->toString(QUrl::FullyEncoded)) : std::nullopt;
    job.tusExpires = state.expires;
    // Zero is stored as absent and read back as 0 by uploadState, so both forms mean the same.
    job.tusUploads = state.uploads > 0 ? std::optional(state.uploads) : std::nullopt;
    job.tusBrokenAt = state.brokenAt;
}

// The piece in flight, as the job recorded it when it was cut.
TRU::Chunk pieceInFlight(const NativeCaptureUploadJob &job)
{
    TRU::Chunk chunk;
    chunk.uploadURL = QUrl(job.tusURL.value_or(QString()));
    chunk.offset = job.tusOffset.value_or(0);
    chunk.length = job.tusChunkLength.value_or(0);
    chunk.total = job.tusTotal.value_or(0);
    return chunk;
}

} // namespace

bool NativeCaptureResumableRoad::isResumable(const NativeCaptureUploadJob &job)
{
    return job.tusEndpoint && job.tusURL && job.tusToken && job.tusBucket && job.storagePath;
}

QCoro::Task<HTTPRequest> NativeCaptureResumableRoad::nextRequest(NativeCaptureUploadJob &job, QString file,
                                                                 QString chunkFile, QNetworkAccessManager *session,
                                                                 std::function<QDateTime()> now, Renew renew)
{
    const TRU::UploadState state = uploadState(job);
    TRU::Piece piece;
    // The refusal is carried out of the handler because C++ does not allow co_await inside a catch
    // block.
    std::exception_ptr refusedSignature;
    try {
        piece = co_await TRU::nextPiece(file, ticketOf(job), state, chunkFile, session, now());
    } catch (const TRU::Failure &failure) {
        if (!failure.needsNewTicket())
            throw;
        refusedSignature = std::current_exception();
    }
    if (refusedSignature) {
        // renew writes the new ticket into the job. When it returns false the storage's first
        // refusal is reported; when it throws, its own error goes out instead.
        if (!(co_await renew(job)))
            std::rethrow_exception(refusedSignature);
        try {
            // ticketOf is evaluated again to pick up the renewed token, while state stays the one
            // from before the renewal.
            piece = co_await TRU::nextPiece(file, ticketOf(job), state, chunkFile, session, now());
        } catch (const TRU::Failure &failure) {
            if (failure.needsNewTicket())
                throw TRU::Failure::refusedRenewedTicket();
            throw;
        }
    }
    const TRU::Chunk &chunk = piece.chunk;
    QFile::setPermissions(chunk.file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    keepState(job, piece.state);
    // These fields describe the piece in flight. With offset 600 and length 200 of 1000, judge
    // sees the piece that should bring the upload to 800, so they must not change before the
    // transfer is judged.
    job.tusOffset = chunk.offset;
    job.tusChunkLength = chunk.length;
    job.tusTotal = chunk.total;
    job.tusChunkPath = chunk.file;
    co_return chunk.request;
}

QCoro::Task<TRU::Verdict> NativeCaptureResumableRoad::judge(NativeCaptureUploadJob &job,
                                                            NativeCaptureTransferOutcome transfer,
                                                            QNetworkAccessManager *session)
{
    const auto &outcome = transfer.reply;
    TRU::PieceAnswer answer;
    if (outcome.transferError) {
        // The original exception is preferred because it keeps its type; the text alone is wrapped
        // only when there is none.
        answer.broken = transfer.failure ? transfer.failure : std::make_exception_ptr(TovrinError(*outcome.transferError));
    } else {
        HTTPReply reply;
        reply.status = outcome.status;
        reply.headers = transfer.headers;
        // An offset the transfer noted separately is added only when the headers lack one, so the
        // server's own header wins.
        if (transfer.uploadOffset && reply.header("Upload-Offset").isEmpty())
            reply.headers.append({"Upload-Offset", QByteArray::number(*transfer.uploadOffset)});
        answer.reply = reply;
    }
    // pieceInFlight reads the upload address from the job, so keepState may overwrite it only
    // after this call.
    const TRU::Verdict verdict = co_await TRU::judge(pieceInFlight(job), answer, uploadState(job), ticketOf(job), session);
    keepState(job, verdict.state);
    co_return verdict;
}
