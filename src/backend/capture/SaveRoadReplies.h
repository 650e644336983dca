#pragma once

#include "platform/TovrinError.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

// What one finished recording became on the backend.
struct CaptureUploadResult
{
    QString sessionId;
    QString title;
    QString pendingNote;
    bool operator==(const CaptureUploadResult &) const = default;
};

// The failure of the save queue's upload road; every case carries the sentence shown to the user.
class CaptureUploadError : public TovrinError
{
public:
    enum class Kind {
        unauthorized, // the server refused the token
        rejected,     // sending it again unchanged is pointless
        serverFault,  // temporary; sending again later is expected to help
        offline,      // the request did not reach the server
    };
    CaptureUploadError(Kind kind, QString sentence) : TovrinError(sentence), m_kind(kind) {}
    Kind kind() const { return m_kind; }
    bool operator==(const CaptureUploadError &other) const
    {
        return m_kind == other.m_kind && userMessage() == other.userMessage();
    }

    static CaptureUploadError offlineError();

private:
    Kind m_kind;
};

// The address of one resumable upload, as the begin reply gives it.
struct CaptureResumableTicket
{
    QUrl endpoint;
    QString signature; // the upload's own signed ticket, not the account's
    QString bucket;
    QString path;
    QString contentType;
};

// The save queue's replies, read here into what they mean for the send; the road compares no
// status and reads no reply JSON.
namespace SaveRoadReplies {

// One JSON reply: its status and object (an empty object for a body that is not one).
struct Reply
{
    int status = 0;
    QJsonObject payload;
};

// The reply of a body: its object, or an empty one for an empty or unreadable body.
Reply replyOf(int status, const QByteArray &body);
bool isSuccess(const Reply &reply);
// A server without the direct-upload endpoints: the whole-file form (not for a streamed capture).
bool asksForWholeFile(const Reply &reply, bool streamed);
// The completion call's answer that the storage lacks the audio.
bool uploadMissing(const Reply &reply);

// What a completion or job reply asks of the send next.
enum class Next {
    uploadNeeded, // the server needs the audio file
    followJob,    // a job runs: wait for it
    stillRunning, // a job reply: ask again
    notFound,     // a job reply: the server does not know the job
    judged,       // a final answer: result() tells it
};
Next afterCompletion(const Reply &reply);
Next afterJobReply(const Reply &reply);

// A reply read into a result or the failure it means; lecture: the recording is a lecture.
std::variant<CaptureUploadResult, CaptureUploadError> result(int status, const QByteArray &body, bool lecture);
std::variant<CaptureUploadResult, CaptureUploadError> result(const Reply &reply, bool lecture);
// The failure of a failed server job, when the reply is one.
std::optional<CaptureUploadError> failedJob(const QJsonObject &payload);

// The begin call's ticket: where the audio goes, and the resumable upload when it offers one.
struct Ticket
{
    QUrl uploadURL;
    std::optional<CaptureResumableTicket> resumable;
};
// Throws a serverFault when the reply says nowhere to upload.
Ticket ticket(const Reply &begin);

// The storage's answer to the signed PUT; nothing when it took the audio.
std::optional<CaptureUploadError> storagePutFailure(int status, const QString &tooLargeSentence);

// The wait a failed reply asked for: its "retryAfterSeconds", else a decimal "Retry-After".
std::optional<double> retryAfter(const Reply &reply, const QByteArray &retryAfterHeader);

// The server's stage text of a capture; "unknown" when the reply does not give one.
QString stage(int status, const QByteArray &body);

} // namespace SaveRoadReplies
