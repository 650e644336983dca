/*
 * Sends a file in pieces to a resumable upload and goes on where an earlier send stopped. sendFile
 * runs sendLoop, which for each piece calls nextPiece to find or create the upload and cut the
 * piece, sends it, and lets judge turn the answer into the next step. UploadState carries the
 * address, expiry, number of created uploads and last broken offset from round to round. The
 * address is also kept in a side file, so a later send can resume; the offset is taken from the
 * server, not from disk.
 */
#include "TovrinResumableUpload.h"

#include "backend/api/HTTPSend.h"
#include "backend/capture/ResumableUploadRequests.h"
#include "platform/Tasks.h"

#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTimeZone>

#include <chrono>

namespace TovrinResumableUpload {
namespace {

// Only a Storage failure carries a status worth showing. InvalidResponse leaves the switch for the
// general sentence at the end.
QString sentenceFor(Failure::Kind kind, int status)
{
    switch (kind) {
    case Failure::Kind::Storage:
        return QStringLiteral("The storage service refused the upload (HTTP %1).").arg(status);
    case Failure::Kind::InvalidLocation:
        return QStringLiteral("The storage service gave no usable upload address.");
    case Failure::Kind::InvalidOffset:
        return QStringLiteral("The storage service reported an unusable upload position.");
    case Failure::Kind::Expired:
        return QStringLiteral("The storage service discarded the upload again before it was complete.");
    case Failure::Kind::KeepsRefusing:
        return QStringLiteral("The storage service keeps refusing a piece of the upload.");
    case Failure::Kind::InvalidResponse:
        break;
    }
    return QStringLiteral("The storage service returned an invalid response.");
}

ResumableUploadRequests::Object objectOf(const Ticket &ticket)
{
    return {ticket.bucket, ticket.path, ticket.contentType};
}

[[noreturn]] void fail(Failure::Kind kind, int status = 0) { throw Failure(kind, status); }

void writeWhole(const QString &path, const QByteArray &bytes)
{
    // QSaveFile replaces the target only on commit, so a short write or a full disk leaves no
    // half-written piece under this name.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw TovrinError(QStringLiteral("The upload piece could not be written to disk."));
}

} // namespace

Failure::Failure(Kind kind, int status)
    : TovrinError(sentenceFor(kind, status))
    , m_kind(kind)
    , m_status(status)
{
}

// A 401 normally asks for a new ticket. With the renewed flag isRefusal counts it as final, so a
// signature refused twice does not lead to endless renewals.
Failure Failure::refusedRenewedTicket()
{
    Failure failure(Kind::Storage, 401);
    failure.m_renewed = true;
    return failure;
}

// Tells failures that another attempt cannot mend. Statuses such as 409, 429 or 500 are not among
// them and are left to the retry rules.
bool Failure::isRefusal() const
{
    switch (m_kind) {
    case Kind::Expired:
    case Kind::KeepsRefusing:
        return true;
    case Kind::Storage:
        return m_status == 403 || m_status == 404 || m_status == 410 || m_status == 413 || (m_status == 401 && m_renewed);
    default:
        return false;
    }
}

std::optional<Failure> refusalOf(const std::exception_ptr &error)
{
    const auto failure = Tasks::errorAs<Failure>(error);
    if (failure && failure->isRefusal())
        return failure;
    return std::nullopt;
}

// Reads a whole number strictly, with one optional sign and digits only, because toLongLong would
// also accept surrounding spaces. "+12" gives 12 and "-5" gives -5; an empty value, a lone "-",
// "12a" and a number beyond 64 bits give nothing.
std::optional<qint64> headerInteger(const QByteArray &value)
{
    int i = 0;
    if (!value.isEmpty() && (value[0] == '+' || value[0] == '-'))
        i = 1;
    if (i >= value.size())
        return std::nullopt;
    for (int k = i; k < value.size(); ++k) {
        if (value[k] < '0' || value[k] > '9')
            return std::nullopt;
    }
    bool ok = false;
    // The digits are parsed without their sign, so the lowest 64-bit value overflows here and
    // needs its own case below.
    const qint64 parsed = value.mid(i).toLongLong(&ok);
    if (!ok) {
        // "-9223372036854775808" has no positive twin.
        if (value == "-9223372036854775808")
            return std::numeric_limits<qint64>::min();
        return std::nullopt;
    }
    return value[0] == '-' ? -parsed : parsed;
}

std::optional<QDateTime> httpDate(const QByteArray &value)
{
    const QString text = QString::fromLatin1(value.trimmed());
    if (text.isEmpty())
        return std::nullopt;
    // The C locale keeps the English day and month names readable under every system language. GMT
    // is matched as plain text, so the result has no zone of its own and is labelled UTC below.
    QDateTime date = QLocale::c().toDateTime(text, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (date.isValid())
        return QDateTime(date.date(), date.time(), QTimeZone::utc());
    date = QDateTime::fromString(text, Qt::RFC2822Date);
    if (date.isValid())
        return date.toUTC();
    return std::nullopt;
}

// Lets an upload address through only if it has the endpoint's scheme, host and port and lies
// below its path, since the ticket's signature is sent to it. With the endpoint path /a/b, /a/b/x
// passes, while /a/bc, /a/b/ and /a/b/../x throw InvalidLocation.
QUrl checked(const QUrl &url, const QUrl &endpoint)
{
    if (!url.isValid() || url.scheme() != endpoint.scheme() || url.host() != endpoint.host()
        || url.port() != endpoint.port())
        fail(Failure::Kind::InvalidLocation);
    QString prefix = endpoint.path(QUrl::FullyEncoded);
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    // Dot segments would let a path that starts under the endpoint climb out of it.
    const QString path = url.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyEncoded);
    if (!path.startsWith(prefix) || path.size() <= prefix.size())
        fail(Failure::Kind::InvalidLocation);
    return url;
}

// Finds out where the upload stands and writes the next piece to chunkFile without sending it. A
// saved address is confirmed with the server first; if it is missing, expired or gone, a new
// upload is created, provided options.mayCreate allows it.
QCoro::Task<Chunk> prepare(QString file, Ticket ticket, std::optional<QUrl> savedURL, QString chunkFile,
                           QNetworkAccessManager *session, PrepareOptions options)
{
    const QDateTime now = options.now.isValid() ? options.now : QDateTime::currentDateTimeUtc();
    const QFileInfo info(file);
    if (!info.exists())
        throw TovrinError(QStringLiteral("The file to upload could not be read."));
    const qint64 total = info.size();

    std::optional<QUrl> uploadURL;
    qint64 offset = 0;
    std::optional<QDateTime> expires = options.savedExpires;
    bool created = false;
    // Checked before the first request, so a damaged side file cannot direct the signature
    // elsewhere.
    if (savedURL)
        uploadURL = checked(*savedURL, ticket.endpoint);
    // The server has dropped an upload past its expiry: no use asking.
    if (uploadURL && expires && *expires <= now) {
        uploadURL.reset();
        expires.reset();
    }

    if (uploadURL) {
        const HTTPReply reply = co_await HTTPSend::send(session, ResumableUploadRequests::confirm(*uploadURL, ticket.signature));
        const int status = reply.status;
        const auto stated = httpDate(reply.header("Upload-Expires"));
        // A successful answer whose stated expiry has passed counts as gone too. Clearing the
        // address leads into the creation below.
        if (status == 404 || status == 410 || (reply.isSuccess() && stated && *stated <= now)) {
            uploadURL.reset();
            expires.reset();
            offset = 0;
        } else if (!reply.isSuccess()) {
            fail(Failure::Kind::Storage, status);
        } else {
            // An answer without a readable expiry leaves the saved one in force.
            if (stated)
                expires = stated;
            const auto serverOffset = headerInteger(reply.header("Upload-Offset"));
            const auto serverLength = headerInteger(reply.header("Upload-Length"));
            // The length must match the file as it is now, so a file that changed size is not
            // continued with mixed content. An offset equal to the total is valid: the server has
            // everything.
            if (!serverOffset || !serverLength || *serverLength != total || *serverOffset < 0 || *serverOffset > total)
                fail(Failure::Kind::InvalidOffset);
            offset = *serverOffset;
        }
    }

    if (!uploadURL) {
        // Reached when the upload is gone and the bound on new ones is used up; it ends a cycle of
        // uploads that the server keeps discarding.
        if (!options.mayCreate)
            fail(Failure::Kind::Expired);
        const HTTPRequest request = ResumableUploadRequests::create(ticket.endpoint, ticket.signature, total, objectOf(ticket));
        const HTTPReply reply = co_await HTTPSend::send(session, request);
        const int status = reply.status;
        if (!reply.isSuccess())
            fail(Failure::Kind::Storage, status);
        const QByteArray location = reply.header("Location");
        bool hasLocation = false;
        for (const auto &pair : reply.headers)
            hasLocation = hasLocation || pair.first.compare("Location", Qt::CaseInsensitive) == 0;
        if (!hasLocation)
            fail(Failure::Kind::InvalidLocation);
        const QUrl reference(QString::fromUtf8(location), QUrl::StrictMode);
        if (!reference.isValid())
            fail(Failure::Kind::InvalidLocation);
        // Location may be relative, so it is resolved against the endpoint first and then passes
        // the same check as a saved address.
        uploadURL = checked(ticket.endpoint.resolved(reference), ticket.endpoint);
        offset = 0;
        created = true;
        expires = httpDate(reply.header("Upload-Expires"));
    }
    if (!uploadURL)
        fail(Failure::Kind::InvalidLocation);

    // With 100 bytes in the file and 40 on the server, at most 60 are read. At offset 100 this is
    // 0, and the empty piece tells sendLoop that the upload is complete.
    const qint64 wanted = std::min(total - offset, maximumChunkBytes);
    QByteArray bytes;
    {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly) || !in.seek(offset))
            throw TovrinError(QStringLiteral("The file to upload could not be read."));
        bytes = in.read(wanted);
    }
    // Fewer bytes than wanted mean that the file shrank or could not be read to that point; a
    // short piece would put the wrong bytes under the stated length.
    if (bytes.size() != wanted)
        fail(Failure::Kind::InvalidOffset);
    writeWhole(chunkFile, bytes);

    Chunk chunk;
    chunk.request = ResumableUploadRequests::piece(*uploadURL, ticket.signature, offset);
    chunk.file = chunkFile;
    chunk.uploadURL = *uploadURL;
    chunk.offset = offset;
    chunk.length = bytes.size();
    chunk.total = total;
    chunk.created = created;
    chunk.expires = expires;
    co_return chunk;
}

// Both side files lie next to the file and derive from its name, so two sends of one file at the
// same time would overwrite each other's. sendFile removes the piece and leaves the address.
QString savedURLFile(const QString &file) { return file + QStringLiteral(".tus-url"); }
QString chunkFileFor(const QString &file) { return file + QStringLiteral(".tus-chunk"); }

namespace {

// A missing, unreadable or malformed address is no error: the send then begins with a new upload.
std::optional<QUrl> readSavedURL(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QUrl url(QString::fromUtf8(in.readAll()).trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

HTTPSend::Options pieceBody(const QString &file)
{
    HTTPSend::Options options;
    options.bodyFile = file;
    return options;
}

// The retry rule when options.retryable is not set: network errors except a cancellation, and the
// storage statuses 409, 429 and 500 upwards. Other failures, such as InvalidOffset, end the send.
bool isTransient(const std::exception_ptr &error)
{
    if (const auto failure = Tasks::errorAs<NativeURLError>(error))
        return failure->code() != NativeURLError::cancelled;
    if (const auto f = Tasks::errorAs<Failure>(error))
        return f->kind() == Failure::Kind::Storage && (f->status() >= 500 || f->status() == 409 || f->status() == 429);
    return false;
}

bool isCancellation(const std::exception_ptr &error)
{
    const auto failure = Tasks::errorAs<NativeURLError>(error);
    return failure && failure->code() == NativeURLError::cancelled;
}

void writeSavedURL(const QString &path, const QUrl &url)
{
    // Without the side file a later send starts over; this one goes on.
    QSaveFile address(path);
    const QByteArray text = url.toString(QUrl::FullyEncoded).toUtf8();
    if (address.open(QIODevice::WriteOnly) && address.write(text) == text.size())
        address.commit();
}

QCoro::Task<> sendLoop(QString file, Ticket ticket, QNetworkAccessManager *session, SendOptions options)
{
    const QString urlFile = savedURLFile(file);
    const QString chunkFile = chunkFileFor(file);
    UploadState state;
    state.url = readSavedURL(urlFile);
    // Counts failures in a row; an accepted piece sets it back to 0, so a long file is not stopped
    // by scattered errors.
    int retries = 0;
    for (;;) {
        // Outside the try, so what it throws ends the send at once and does not go through the
        // retry decision.
        if (options.checkCancelled)
            options.checkCancelled();
        std::exception_ptr failure;
        try {
            QDateTime now;
            if (options.now)
                now = options.now();
            const Piece piece = co_await nextPiece(file, ticket, state, chunkFile, session, now);
            state = piece.state;
            const Chunk chunk = piece.chunk;
            // Written before the piece goes out, so a send that breaks off during it can still
            // find the upload.
            writeSavedURL(urlFile, chunk.uploadURL);
            // The server already holds the whole file.
            if (chunk.offset == chunk.total)
                co_return;
            PieceAnswer answer;
            // A broken connection is kept apart from other errors, because judge can still ask the
            // server what became of the piece.
            try {
                HTTPReply reply;
                if (options.sendPiece)
                    reply = co_await options.sendPiece(chunk);
                else
                    reply = co_await HTTPSend::send(session, chunk.request, pieceBody(chunk.file));
                answer.reply = reply;
            } catch (...) {
                answer.broken = std::current_exception();
            }
            if (answer.broken) {
                // A cancellation needs no question to the server, and a Failure from sendPiece is
                // a verdict already. Both go straight to the retry decision below.
                if (isCancellation(answer.broken) || Tasks::errorAs<Failure>(answer.broken))
                    std::rethrow_exception(answer.broken);
                if (options.checkCancelled)
                    options.checkCancelled();
            }
            const Verdict verdict = co_await judge(chunk, answer, state, ticket, session);
            // Taken over before the failure is rethrown, so the broken offset and a new expiry
            // survive into the next attempt.
            state = verdict.state;
            switch (verdict.next) {
            case Verdict::Next::done:
            case Verdict::Next::piece:
                retries = 0;
                if (options.progress)
                    options.progress(verdict.offset, chunk.total);
                if (verdict.next == Verdict::Next::done)
                    co_return;
                continue;
            // Goes on without a wait and without counting a retry. The next round creates a new
            // upload, and the bound in nextPiece keeps this from going on forever.
            case Verdict::Next::replaced:
                continue;
            case Verdict::Next::renew:
            case Verdict::Next::again:
                std::rethrow_exception(verdict.failure);
            }
        } catch (...) {
            // Only stored here, because a coroutine may not co_await inside a catch handler and
            // the wait comes below.
            failure = std::current_exception();
        }
        // A refusal, the end of the uploads' bound and a refused signature: no wait mends them.
        const auto stopped = Tasks::errorAs<Failure>(failure);
        const bool final = stopped && (stopped->isRefusal() || stopped->needsNewTicket());
        const bool again = !final && (options.retryable ? options.retryable(failure) : isTransient(failure));
        // With attemptsPerChunk at 3, the first and second failure are followed by a wait and the
        // third is thrown: three attempts in all.
        if (!again || ++retries >= options.attemptsPerChunk)
            std::rethrow_exception(failure);
        if (options.wait)
            co_await options.wait(retries);
        else
            co_await QCoro::sleepFor(std::chrono::seconds(1 << std::min(retries - 1, 5)));
    }
}

} // namespace

QCoro::Task<> sendFile(QString file, Ticket ticket, QNetworkAccessManager *session, SendOptions options)
{
    std::exception_ptr failure;
    try {
        co_await sendLoop(file, std::move(ticket), session, std::move(options));
    } catch (...) {
        failure = std::current_exception();
    }
    // The piece is only a copy of part of the file, so it goes on success and on failure alike.
    QFile::remove(chunkFileFor(file));
    if (failure)
        std::rethrow_exception(failure);
}

// Calls prepare with the limits from the state and carries the result back into it. The state is a
// copy: the caller's changes only when it takes over the returned one.
QCoro::Task<Piece> nextPiece(QString file, Ticket ticket, UploadState state, QString chunkFile,
                             QNetworkAccessManager *session, QDateTime now)
{
    PrepareOptions options;
    // Counts uploads created during this send; one resumed from a saved address does not count.
    options.mayCreate = state.uploads < maximumUploads;
    options.savedExpires = state.expires;
    options.now = now;
    Chunk chunk;
    bool startOver = false;
    try {
        chunk = co_await prepare(file, ticket, state.url, chunkFile, session, options);
    } catch (const Failure &failure) {
        // A saved address that lies elsewhere, or whose size or offset no longer fits the file,
        // would refuse every later attempt: forget it and start a new upload.
        const bool stale = failure.kind() == Failure::Kind::InvalidLocation || failure.kind() == Failure::Kind::InvalidOffset;
        // Without an address in the state there is nothing to forget, and a repeat would meet the
        // same answer. Other failures, such as a storage status, leave the address as it is.
        if (!state.url || !stale)
            throw;
        startOver = true;
    }
    if (startOver) {
        state.url.reset();
        state.expires.reset();
        options.savedExpires.reset();
        // Runs after the handler because of its co_await. mayCreate is unchanged, so this path
        // keeps to the bound as well.
        chunk = co_await prepare(file, ticket, std::nullopt, chunkFile, session, options);
    }
    if (chunk.created) {
        ++state.uploads;
        // A broken offset belongs to the upload it was seen on and says nothing about the new one.
        state.brokenAt.reset();
    }
    state.url = chunk.uploadURL;
    state.expires = chunk.expires;
    co_return Piece{chunk, state};
}

// Decides what follows a sent piece. It returns a verdict with the changed state, or throws when
// the storage refuses for good. Without a reply, answer.broken must hold the error, as it becomes
// the reason for trying again.
QCoro::Task<Verdict> judge(Chunk chunk, PieceAnswer answer, UploadState state, Ticket ticket,
                           QNetworkAccessManager *session)
{
    Verdict verdict;
    verdict.state = state;
    // The upload no longer exists, so its address, expiry and broken offset are cleared together;
    // the next piece starts at 0 of a new one.
    const auto gone = [&verdict] {
        verdict.next = Verdict::Next::replaced;
        verdict.state.url.reset();
        verdict.state.expires.reset();
        verdict.state.brokenAt.reset();
    };
    const auto later = [&verdict](std::exception_ptr why) {
        verdict.next = Verdict::Next::again;
        verdict.failure = std::move(why);
    };
    const auto renew = [&verdict] {
        verdict.next = Verdict::Next::renew;
        verdict.failure = std::make_exception_ptr(Failure(Failure::Kind::Storage, 401));
    };

    if (!answer.reply) {
        // A server that refuses a piece may answer before it reads the body and close, and the
        // status goes down with the connection: ask for the upload.
        std::optional<HTTPReply> head;
        try {
            const HTTPRequest request = ResumableUploadRequests::confirm(chunk.uploadURL, ticket.signature);
            const HTTPReply asked = co_await HTTPSend::send(session, request);
            head = asked;
        } catch (...) {
            head.reset();
        }
        // The server cannot be reached either, so the piece's own error is reported and not that
        // of the question.
        if (!head) {
            later(answer.broken);
            co_return verdict;
        }
        const int status = head->status;
        if (status == 404 || status == 410) {
            gone();
            co_return verdict;
        }
        if (status == 401) {
            renew();
            co_return verdict;
        }
        // The connection hid a refusal, and sending the piece again would meet it again. 408, 409,
        // 429 and server errors may pass and go on to another attempt.
        if (status >= 400 && status <= 499 && status != 408 && status != 409 && status != 429)
            throw Failure(Failure::Kind::Storage, status);
        if (head->isSuccess()) {
            if (const auto stated = httpDate(head->header("Upload-Expires")))
                verdict.state.expires = stated;
            // Kept where the piece began: the same once more means the storage refuses it.
            const auto held = headerInteger(head->header("Upload-Offset"));
            // If a piece starting at 500 breaks and the server still holds 500, that offset is
            // remembered and the piece is tried again. A second break at 500 throws KeepsRefusing.
            // If the server holds 700 instead, some bytes arrived and the memory is cleared.
            if (held && *held == chunk.offset) {
                if (state.brokenAt == chunk.offset)
                    throw Failure(Failure::Kind::KeepsRefusing);
                verdict.state.brokenAt = chunk.offset;
            } else {
                verdict.state.brokenAt.reset();
            }
        }
        later(answer.broken);
        co_return verdict;
    }

    const HTTPReply &reply = *answer.reply;
    const int status = reply.status;
    // Status 0 means that no HTTP status came with the reply.
    if (status == 0) {
        later(std::make_exception_ptr(Failure(Failure::Kind::InvalidResponse)));
    } else if (reply.isSuccess()) {
        const auto next = headerInteger(reply.header("Upload-Offset"));
        // The server must confirm exactly the end of this piece: one of 200 bytes from 500 has to
        // give 700. For any other value the offset is not trusted, and a further attempt asks the
        // server anew.
        if (!next || *next != chunk.offset + chunk.length) {
            later(std::make_exception_ptr(Failure(Failure::Kind::InvalidOffset)));
            co_return verdict;
        }
        if (const auto stated = httpDate(reply.header("Upload-Expires")))
            verdict.state.expires = stated;
        verdict.state.brokenAt.reset();
        verdict.offset = *next;
        // At 700 of 700 bytes the upload is done; at 700 of 1000 another piece follows.
        verdict.next = *next >= chunk.total ? Verdict::Next::done : Verdict::Next::piece;
    } else if (status == 404 || status == 410) {
        gone();
    } else if (status == 401) {
        renew();
    } else if (Failure(Failure::Kind::Storage, status).isRefusal()) {
        // After the cases above this leaves 403 and 413. They are thrown, so no verdict can offer
        // another attempt.
        throw Failure(Failure::Kind::Storage, status);
    } else {
        later(std::make_exception_ptr(Failure(Failure::Kind::Storage, status)));
    }
    co_return verdict;
}

} // namespace TovrinResumableUpload
