#pragma once

#include "backend/api/HTTPTransport.h"
#include "platform/TovrinError.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

// One step of a tus 1.0.0 upload to the storage service: prepare() confirms (HEAD) or creates
// (POST) the remote upload and cuts the next piece of at most 6 MiB into a chunk file of its
// own, returning the PATCH for it unsent. It keeps no state: the caller stores the upload URL.
// sendFile() is the whole cycle as the save queue's uploader runs it.
namespace TovrinResumableUpload {

constexpr qint64 maximumChunkBytes = 6'291'456;
// The storage service's metadata key for the object's cache-control time.
inline constexpr char cacheControlKey[] = "cacheControl";

struct Ticket
{
    QUrl endpoint;       // creation endpoint; every upload URL lies below it
    QString signature;   // sent as "x-signature"
    QString bucket;      // metadata "bucketName"
    QString path;        // metadata "objectName"
    QString contentType; // metadata "contentType"
};

struct Chunk
{
    HTTPRequest request; // the PATCH, headers set, no body
    QString file;        // the chunk file, holding exactly the piece
    QUrl uploadURL;      // absolute
    qint64 offset = 0;
    qint64 length = 0;
    qint64 total = 0;
    bool created = false;              // this call made the upload with a POST
    std::optional<QDateTime> expires;  // the server's "Upload-Expires", when it sent one
};

class Failure : public TovrinError
{
public:
    // Expired: the upload was gone again and again before it ended, and no new one may be made.
    enum class Kind { Storage, InvalidLocation, InvalidOffset, InvalidResponse, Expired };
    explicit Failure(Kind kind, int status = 0);
    Kind kind() const { return m_kind; }
    int status() const { return m_status; }

private:
    Kind m_kind;
    int m_status;
};

// What a caller that keeps more than the URL may add to prepare().
struct PrepareOptions
{
    bool mayCreate = true;                  // false: Failure(Expired) where a POST would be sent
    std::optional<QDateTime> savedExpires;  // the saved upload's expiry; once passed it is not asked for
    QDateTime now;                          // invalid: the current time
};

// An upload whose expiry has passed (saved, or in the HEAD's "Upload-Expires") counts as gone,
// like one the HEAD answers 404 or 410.
QCoro::Task<Chunk> prepare(QString file, Ticket ticket, std::optional<QUrl> savedURL, QString chunkFile,
                           QNetworkAccessManager *session, PrepareOptions options = {});

// "Upload-Expires": an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT").
std::optional<QDateTime> httpDate(const QByteArray &value);

// Returns url unchanged when it lies on the endpoint's origin strictly below its path; throws
// Failure(InvalidLocation) otherwise. An endpoint path ending in "/" is taken as the same folder.
QUrl checked(const QUrl &url, const QUrl &endpoint);

// A reply header's whole number: optional sign, ASCII digits only, signed 64-bit.
std::optional<qint64> headerInteger(const QByteArray &value);

// "bucketName <b64>,objectName <b64>,contentType <b64>,cacheControl <b64>".
QByteArray metadata(const Ticket &ticket);

// The cycle over one file: the upload URL is kept beside the file in "<file>.tus-url" and the
// piece in "<file>.tus-chunk" (removed at the end). A saved URL that fails the origin or offset
// checks is forgotten once and a new upload starts. A piece whose sending fails in a way that
// may mend is sent again after a fresh HEAD, until attemptsPerChunk sends of it have failed.
// When a piece's connection fails, a HEAD asks whether the server refused it (a real server
// answers a refusal before it reads the body and closes): a refusal ends the send with it.
// An upload that expires or is lost is replaced, but one send creates at most maximumUploads.
struct SendOptions
{
    int attemptsPerChunk = 4;
    int maximumUploads = 3;
    // The current time, for "Upload-Expires"; the system clock when empty.
    std::function<QDateTime()> now;
    // Waits before the given retry (1, 2, ...); by default 1, 2, 4 ... seconds.
    std::function<QCoro::Task<>(int retry)> wait;
    // Bytes the server holds, after each acknowledged piece.
    std::function<void(qint64 sent, qint64 total)> progress;
    // Whether a failed step is tried again; by default transport failures, server faults,
    // 409 and 429.
    std::function<bool(const std::exception_ptr &)> retryable;
    // Sends one piece (its PATCH with the chunk file as body); HTTPSend::send with the file as body by default.
    std::function<QCoro::Task<HTTPReply>(Chunk chunk)> sendPiece;
    // Throws when the caller gave up; checked before every step.
    std::function<void()> checkCancelled;
};
QString savedURLFile(const QString &file);
QString chunkFileFor(const QString &file);
QCoro::Task<> sendFile(QString file, Ticket ticket, QNetworkAccessManager *session, SendOptions options = {});

} // namespace TovrinResumableUpload
