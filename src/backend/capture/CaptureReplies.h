#pragma once

#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/models/NativeCaptureUploadJob.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Live figures of the backend's processing, read from a job reply.
struct NativeProcessingLive
{
    int completedParts = 0;
    int totalParts = 0;
    bool wholeFile = false;
    std::optional<QDateTime> heartbeatAt;
    std::optional<QDateTime> resumeAt;
    QString resumeReason;
    int attempt = 0;
    std::optional<QDateTime> transcribingSince;

    bool operator==(const NativeProcessingLive &) const = default;

    // Nothing unless the payload's "processing" is an object.
    static std::optional<NativeProcessingLive> fromPayload(const QJsonObject &payload);
    // A non-empty internet date-time, with or without fractional seconds.
    static std::optional<QDateTime> date(const QJsonValue &value);
};

// The capture upload queue's replies, read here into what they mean for the job; the queue and
// its job compare no status and read no reply JSON.
namespace CaptureReplies {

// The answer to the completion call once a job's audio is stored.
struct Completion
{
    enum class Kind {
        serverJob,     // accepted: the server's job runs; follow it
        saved,         // the result is ready
        uploadMissing, // the storage lost the audio: send it again under a new ticket
        refused,       // no later attempt would be taken: the job ends with `refusal`
        retry,         // the retry schedule, with `message` and the server's wait when it gave one
    };
    Kind kind = Kind::retry;
    bool showsSession = false;              // serverJob: the reply carries the session
    std::optional<NativeCaptureResult> result; // saved
    std::optional<NativeCaptureError> refusal; // refused
    QString message;                          // retry
    std::optional<double> serverDelay;        // retry
};
Completion completion(const TovrinNativeCaptureAPI::StatusPayload &answer, const NativeCaptureUploadJob &job);

// One answer of the server's job address while the queue follows a job.
struct ServerJob
{
    enum class Kind {
        finished,      // the job ended in a session; `reply` holds it
        failed,        // the job failed: `message`, and whether the failure is permanent
        uploadNeeded,  // the server no longer has the audio
        tokenRefused,  // the token was refused
        notFound,      // the server does not know the job (yet)
        running,       // still at work (or an answer to ask again after)
    };
    Kind kind = Kind::running;
    QJsonObject reply;
    QString message;
    bool permanent = false;
    QString stage; // the server's processing stage, when it names one
};
ServerJob serverJob(const TovrinNativeCaptureAPI::StatusPayload &answer);

// The storage's answer to a direct or resumable transfer of a job's audio.
struct StorageAnswer
{
    enum class Kind {
        stored,           // took the audio (or the piece)
        refusedSignature, // the ticket's signature: a new ticket may mend it
        refused,          // another refusal of the request: a new ticket, a few times
        other,            // anything else: the retry schedule
    };
    Kind kind = Kind::other;
    int status = 0;
    QString sentence() const; // "Storage answered <status>."

    // A 401 the connection lost and the HEAD after it heard.
    static StorageAnswer signatureRefused();
    // A transfer that ended without an HTTP answer.
    static StorageAnswer noAnswer() { return {}; }
};
StorageAnswer storageAnswer(int status);

} // namespace CaptureReplies
