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
    // KeepsRefusing: the connection broke at the same piece twice while the server kept the upload.
    enum class Kind { Storage, InvalidLocation, InvalidOffset, InvalidResponse, Expired, KeepsRefusing };
    explicit Failure(Kind kind, int status = 0);
    // The storage refused the signature of a ticket that was already renewed: a refusal.
    static Failure refusedRenewedTicket();
    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    // A refusal that no retry mends: the upload ends with it.
    bool isRefusal() const;
    // The storage refused an upload larger than it takes; each road says so in its own words.
    bool isTooLarge() const { return m_kind == Kind::Storage && m_status == 413; }
    // The storage refused the signature: a new ticket may mend it, once.
    bool needsNewTicket() const { return m_kind == Kind::Storage && m_status == 401 && !m_renewed; }

private:
    Kind m_kind;
    int m_status;
    bool m_renewed = false;
};

// The refusal an upload ended with, when the failure is one.
std::optional<Failure> refusalOf(const std::exception_ptr &error);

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

// ---- The road both upload queues send their resumable uploads on ----

// Remote uploads made for one file, at most: an upload the storage drops before it is complete
// is replaced, but not without end.
constexpr int maximumUploads = 3;

// What one file's upload keeps from piece to piece and from one attempt to the next. The save
// queue keeps it for one send (the address also in a side file), the capture queue in its job.
struct UploadState
{
    std::optional<QUrl> url;
    std::optional<QDateTime> expires; // the server's "Upload-Expires"
    int uploads = 0;                  // remote uploads made for the file
    // The offset of the last piece whose connection broke while the server kept the upload
    // there; the same again ends the upload.
    std::optional<qint64> brokenAt;
    bool operator==(const UploadState &) const = default;
};

struct Piece
{
    Chunk chunk;
    UploadState state;
};

// The next piece: an upload past its expiry is not asked for, a saved address that no longer
// fits the ticket or the file is forgotten, and no upload is made beyond maximumUploads
// (Failure Expired).
QCoro::Task<Piece> nextPiece(QString file, Ticket ticket, UploadState state, QString chunkFile,
                             QNetworkAccessManager *session, QDateTime now = {});

// What came back for a sent piece: the storage's answer, or the failure that broke the
// connection before one.
struct PieceAnswer
{
    std::optional<HTTPReply> reply;
    std::exception_ptr broken;
};

struct Verdict
{
    enum class Next {
        piece,    // stored: the next piece
        done,     // the storage holds the whole file
        replaced, // the upload is gone: the next piece goes to a new one at once
        again,    // a failure that may pass: send again later
        renew,    // the signature was refused: a new ticket, once
    };
    Next next = Next::again;
    UploadState state;
    qint64 offset = 0;          // the storage's offset after a stored piece
    std::exception_ptr failure; // why, for again and renew
};

// Judges one sent piece; a refusal is thrown (Failure, isRefusal()). A connection that broke
// without the server's status is followed by a HEAD: a status there is the refusal, and the same
// piece broken twice while the upload stays at its offset is KeepsRefusing.
QCoro::Task<Verdict> judge(Chunk chunk, PieceAnswer answer, UploadState state, Ticket ticket,
                           QNetworkAccessManager *session);

// "Upload-Expires": an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT").
std::optional<QDateTime> httpDate(const QByteArray &value);

// Returns url unchanged when it lies on the endpoint's origin strictly below its path; throws
// Failure(InvalidLocation) otherwise. An endpoint path ending in "/" is taken as the same folder.
QUrl checked(const QUrl &url, const QUrl &endpoint);

// A reply header's whole number: optional sign, ASCII digits only, signed 64-bit.
std::optional<qint64> headerInteger(const QByteArray &value);

// The cycle over one file on the road above: the upload URL is kept beside the file in
// "<file>.tus-url" and the piece in "<file>.tus-chunk" (removed at the end). A piece whose
// sending fails in a way that may mend is sent again after a fresh HEAD, until attemptsPerChunk
// sends of it have failed; a refusal, the end of the uploads' bound and a refused signature
// end the send at once.
struct SendOptions
{
    int attemptsPerChunk = 4;
    // The current time, for "Upload-Expires"; the system clock when empty.
    std::function<QDateTime()> now;
    // Waits before the given retry (1, 2, ...); by default 1, 2, 4 ... seconds.
    std::function<QCoro::Task<>(int retry)> wait;
    // Bytes the server holds, after each acknowledged piece.
    std::function<void(qint64 sent, qint64 total)> progress;
    // Whether a failed step that may pass is tried again; by default transport failures,
    // server faults, 409 and 429.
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
