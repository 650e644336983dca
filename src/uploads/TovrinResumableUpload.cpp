#include "TovrinResumableUpload.h"

#include "backend/api/HTTPSend.h"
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
    case Failure::Kind::InvalidResponse:
        break;
    }
    return QStringLiteral("The storage service returned an invalid response.");
}

QByteArray number(qint64 value) { return QByteArray::number(value); }

HTTPRequest baseRequest(const QUrl &url, const QByteArray &method, const Ticket &ticket)
{
    HTTPRequest request(url, method);
    request.setHeader("Tus-Resumable", "1.0.0");
    request.setHeader("x-signature", ticket.signature.toUtf8());
    request.timeoutMs = 60'000;
    return request;
}

[[noreturn]] void fail(Failure::Kind kind, int status = 0) { throw Failure(kind, status); }

void writeWhole(const QString &path, const QByteArray &bytes)
{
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
    QDateTime date = QLocale::c().toDateTime(text, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (date.isValid())
        return QDateTime(date.date(), date.time(), QTimeZone::utc());
    date = QDateTime::fromString(text, Qt::RFC2822Date);
    if (date.isValid())
        return date.toUTC();
    return std::nullopt;
}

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

QByteArray metadata(const Ticket &ticket)
{
    const QList<QPair<QByteArray, QString>> pairs{
        {"bucketName", ticket.bucket},
        {"objectName", ticket.path},
        {"contentType", ticket.contentType},
        {cacheControlKey, QStringLiteral("3600")},
    };
    QList<QByteArray> parts;
    for (const auto &[key, value] : pairs)
        parts.append(key + ' ' + value.toUtf8().toBase64());
    return parts.join(',');
}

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
    if (savedURL)
        uploadURL = checked(*savedURL, ticket.endpoint);
    // The server has dropped an upload past its expiry: no use asking.
    if (uploadURL && expires && *expires <= now) {
        uploadURL.reset();
        expires.reset();
    }

    if (uploadURL) {
        const HTTPReply reply = co_await HTTPSend::send(session, baseRequest(*uploadURL, "HEAD", ticket));
        const int status = reply.status;
        const auto stated = httpDate(reply.header("Upload-Expires"));
        if (status == 404 || status == 410 || (reply.isSuccess() && stated && *stated <= now)) {
            uploadURL.reset();
            expires.reset();
            offset = 0;
        } else if (!reply.isSuccess()) {
            fail(Failure::Kind::Storage, status);
        } else {
            if (stated)
                expires = stated;
            const auto serverOffset = headerInteger(reply.header("Upload-Offset"));
            const auto serverLength = headerInteger(reply.header("Upload-Length"));
            if (!serverOffset || !serverLength || *serverLength != total || *serverOffset < 0 || *serverOffset > total)
                fail(Failure::Kind::InvalidOffset);
            offset = *serverOffset;
        }
    }

    if (!uploadURL) {
        if (!options.mayCreate)
            fail(Failure::Kind::Expired);
        HTTPRequest request = baseRequest(ticket.endpoint, "POST", ticket);
        request.setHeader("Upload-Length", number(total));
        request.setHeader("Upload-Metadata", metadata(ticket));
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
        uploadURL = checked(ticket.endpoint.resolved(reference), ticket.endpoint);
        offset = 0;
        created = true;
        expires = httpDate(reply.header("Upload-Expires"));
    }
    if (!uploadURL)
        fail(Failure::Kind::InvalidLocation);

    const qint64 wanted = std::min(total - offset, maximumChunkBytes);
    QByteArray bytes;
    {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly) || !in.seek(offset))
            throw TovrinError(QStringLiteral("The file to upload could not be read."));
        bytes = in.read(wanted);
    }
    if (bytes.size() != wanted)
        fail(Failure::Kind::InvalidOffset);
    writeWhole(chunkFile, bytes);

    Chunk chunk;
    chunk.request = baseRequest(*uploadURL, "PATCH", ticket);
    chunk.request.setHeader("Content-Type", "application/offset+octet-stream");
    chunk.request.setHeader("Upload-Offset", number(offset));
    chunk.file = chunkFile;
    chunk.uploadURL = *uploadURL;
    chunk.offset = offset;
    chunk.length = bytes.size();
    chunk.total = total;
    chunk.created = created;
    chunk.expires = expires;
    co_return chunk;
}

QString savedURLFile(const QString &file) { return file + QStringLiteral(".tus-url"); }
QString chunkFileFor(const QString &file) { return file + QStringLiteral(".tus-chunk"); }

namespace {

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

bool isTransient(const std::exception_ptr &error)
{
    if (const auto failure = Tasks::errorAs<NativeURLError>(error))
        return failure->code() != NativeURLError::cancelled;
    if (const auto f = Tasks::errorAs<Failure>(error))
        return f->kind() == Failure::Kind::Storage && (f->status() >= 500 || f->status() == 409 || f->status() == 429
                                                       // a lost upload: the next HEAD tells, a new one follows
                                                       || f->status() == 404 || f->status() == 410);
    return false;
}

bool isCancellation(const std::exception_ptr &error)
{
    const auto failure = Tasks::errorAs<NativeURLError>(error);
    return failure && failure->code() == NativeURLError::cancelled;
}

// After a piece's connection failed: the status the server gives the upload now when it is a
// refusal (a 4xx that waiting does not mend), 0 when the failure may pass or nothing is known.
QCoro::Task<int> refusalAfterDrop(QUrl uploadURL, Ticket ticket, QNetworkAccessManager *session)
{
    HTTPReply reply;
    try {
        reply = co_await HTTPSend::send(session, baseRequest(uploadURL, "HEAD", ticket));
    } catch (...) {
        co_return 0;
    }
    const int status = reply.status;
    const bool passing = status == 404 || status == 408 || status == 410 || status == 429;
    co_return status >= 400 && status <= 499 && !passing ? status : 0;
}

QCoro::Task<> sendLoop(QString file, Ticket ticket, QNetworkAccessManager *session, SendOptions options)
{
    const QString urlFile = savedURLFile(file);
    const QString chunkFile = chunkFileFor(file);
    std::optional<QUrl> saved = readSavedURL(urlFile);
    std::optional<QDateTime> expires; // of the saved upload, once the server said
    bool forgotten = false;
    int retries = 0;
    int created = 0;
    for (;;) {
        if (options.checkCancelled)
            options.checkCancelled();
        std::exception_ptr failure;
        bool final = false; // a refusal or the end of the uploads' bound: no retry helps
        try {
            Chunk chunk;
            try {
                PrepareOptions prepareOptions;
                prepareOptions.mayCreate = created < options.maximumUploads;
                prepareOptions.savedExpires = expires;
                if (options.now)
                    prepareOptions.now = options.now();
                chunk = co_await prepare(file, ticket, saved, chunkFile, session, prepareOptions);
            } catch (const Failure &f) {
                // A saved address that no longer fits this ticket or this file is dropped once.
                const bool addressFault = f.kind() == Failure::Kind::InvalidLocation
                    || f.kind() == Failure::Kind::InvalidOffset;
                if (!saved || forgotten || !addressFault)
                    throw;
                forgotten = true;
                saved.reset();
                expires.reset();
                QFile::remove(urlFile);
                continue;
            }
            if (chunk.created)
                ++created;
            saved = chunk.uploadURL;
            expires = chunk.expires;
            // Without the side file a later send starts over; this one goes on.
            QSaveFile address(urlFile);
            const QByteArray text = chunk.uploadURL.toString(QUrl::FullyEncoded).toUtf8();
            if (address.open(QIODevice::WriteOnly) && address.write(text) == text.size())
                address.commit();
            // The server already holds the whole file.
            if (chunk.offset == chunk.total)
                co_return;
            HTTPReply reply;
            std::exception_ptr dropped;
            try {
                if (options.sendPiece)
                    reply = co_await options.sendPiece(chunk);
                else
                    reply = co_await HTTPSend::send(session, chunk.request, pieceBody(chunk.file));
            } catch (...) {
                dropped = std::current_exception();
            }
            if (dropped) {
                // A server that refuses a piece may answer before reading it and close, and the
                // status is lost with the connection: ask for it.
                if (!isCancellation(dropped) && !Tasks::errorAs<Failure>(dropped)) {
                    if (options.checkCancelled)
                        options.checkCancelled();
                    if (const int refused = co_await refusalAfterDrop(chunk.uploadURL, ticket, session)) {
                        final = true;
                        fail(Failure::Kind::Storage, refused);
                    }
                }
                std::rethrow_exception(dropped);
            }
            const int status = reply.status;
            if (status == 0)
                fail(Failure::Kind::InvalidResponse);
            if (!reply.isSuccess())
                fail(Failure::Kind::Storage, status);
            const auto next = headerInteger(reply.header("Upload-Offset"));
            if (!next || *next != chunk.offset + chunk.length)
                fail(Failure::Kind::InvalidOffset);
            if (const auto stated = httpDate(reply.header("Upload-Expires")))
                expires = stated;
            retries = 0;
            if (options.progress)
                options.progress(*next, chunk.total);
            if (*next == chunk.total)
                co_return;
            continue;
        } catch (...) {
            failure = std::current_exception();
        }
        if (const auto f = Tasks::errorAs<Failure>(failure); f && f->kind() == Failure::Kind::Expired)
            final = true;
        const bool again = !final && (options.retryable ? options.retryable(failure) : isTransient(failure));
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
    QFile::remove(chunkFileFor(file));
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace TovrinResumableUpload
