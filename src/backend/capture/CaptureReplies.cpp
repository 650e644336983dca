/*
 * Sorts server and storage answers into a small set of kinds that the upload code can act on, and
 * reads the progress figures out of a status payload. Each function works only on its arguments,
 * so the same status and body give the same kind. The branches run from special to general, and
 * their order decides answers that fit more than one. Which statuses are final comes from the
 * capture queue's retry rules, so a change there also changes the sorting here. Missing or
 * mistyped JSON fields fall back to defaults and do not raise errors.
 */
#include "CaptureReplies.h"

#include "CaptureRetryRules.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "backend/models/NativeLenientReaders.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

// Any JSON number, cut toward zero; anything else is 0.
int wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = std::trunc(value.toDouble());
    if (!std::isfinite(number))
        return 0;
    // Clamped while still a double, because casting a value outside the int range is undefined.
    // 2.9 gives 2, -2.9 gives -2 and 3000000000 gives 2147483647.
    if (number >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (number <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(number);
}

} // namespace

// A missing, mistyped, empty or unreadable date gives no value, so callers never receive an
// invalid QDateTime.
std::optional<QDateTime> NativeProcessingLive::date(const QJsonValue &value)
{
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    const QDateTime parsed = nativeParseInternetDate(value.toString(), NativeFraction::Optional);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

// Only a missing "processing" object gives no result. With 3 of 8 chunks and no "live" object the
// figures are still returned: 3 and 8, attempt 0, an empty reason and no dates.
std::optional<NativeProcessingLive> NativeProcessingLive::fromPayload(const QJsonObject &payload)
{
    const QJsonValue processingValue = payload.value(QLatin1String("processing"));
    if (!processingValue.isObject())
        return std::nullopt;
    const QJsonObject processing = processingValue.toObject();
    const QJsonValue liveValue = processing.value(QLatin1String("live"));
    // An empty object stands in for a missing one, so each read below finds nothing and takes its
    // default.
    const QJsonObject live = liveValue.isObject() ? liveValue.toObject() : QJsonObject();

    NativeProcessingLive figures;
    figures.completedParts = wholeNumber(processing.value(QLatin1String("completedChunks")));
    figures.totalParts = wholeNumber(processing.value(QLatin1String("totalChunks")));
    const QJsonValue whole = live.value(QLatin1String("wholeFile"));
    figures.wholeFile = whole.isBool() && whole.toBool();
    figures.attempt = wholeNumber(live.value(QLatin1String("attempt")));
    const QJsonValue reason = live.value(QLatin1String("resumeReason"));
    figures.resumeReason = reason.isString() ? reason.toString() : QString();
    figures.heartbeatAt = date(live.value(QLatin1String("heartbeatAt")));
    figures.resumeAt = date(live.value(QLatin1String("resumeAt")));
    figures.transcribingSince = date(live.value(QLatin1String("transcribingSince")));
    return figures;
}

namespace CaptureReplies {

namespace {

bool isSuccess(int status) { return status >= 200 && status <= 299; }

} // namespace

Completion completion(const TovrinNativeCaptureAPI::StatusPayload &answer, const NativeCaptureUploadJob &job)
{
    const int status = answer.status;
    const QJsonObject &reply = answer.payload;
    Completion out;
    const QJsonValue serverJob = reply.value(QLatin1String("job"));
    // Any status other than "complete" counts as running, even a missing one. A 200 with a job
    // marked "processing" is therefore a server job, while the same answer marked "complete" is a
    // saved capture.
    const bool jobRuns = serverJob.isObject()
                         && serverJob.toObject().value(QLatin1String("status")) != QJsonValue(QStringLiteral("complete"));
    if (status == 202 || (isSuccess(status) && jobRuns)) {
        out.kind = Completion::Kind::serverJob;
        out.showsSession = !reply.value(QLatin1String("session")).toObject().isEmpty();
    } else if (isSuccess(status)) {
        out.kind = Completion::Kind::saved;
        out.result = TovrinNativeCaptureAPI::captureResult(reply, job.title, job.durationMs, job.authenticated);
    } else if (status == 409 && reply.value(QLatin1String("uploadMissing")).toBool()) {
        // Tested before the permanent statuses, so the flag decides whatever the retry rules say
        // about 409. A 409 without it falls through to the branches below.
        out.kind = Completion::Kind::uploadMissing;
    } else if (CaptureRetryRules::captureQueue().isPermanent(status)) {
        const QString message
            = TovrinNativeCaptureAPI::errorMessage(reply, QStringLiteral("The recording could not be saved."));
        out.kind = Completion::Kind::refused;
        // 422 gets its own error kind, but only when the rules count it as permanent; otherwise it
        // ends in the retry branch.
        out.refusal = status == 422 ? NativeCaptureError::noLectureNotes(message) : NativeCaptureError::server(message);
    } else {
        out.kind = Completion::Kind::retry;
        out.message = TovrinNativeCaptureAPI::errorMessage(
            reply, QStringLiteral("Tovrin answered ") + QString::number(status) + QLatin1Char('.'));
        const QJsonValue after = reply.value(QLatin1String("retryAfterSeconds"));
        // Set only when the server sent a number, so a missing or mistyped delay leaves the
        // default in place.
        if (after.isDouble())
            out.serverDelay = after.toDouble();
    }
    return out;
}

// An answer that fits no branch, such as a 500 or a 202 without "uploadNeeded", keeps the default
// kind. The reply and the stage are filled in either way.
ServerJob serverJob(const TovrinNativeCaptureAPI::StatusPayload &answer)
{
    const int status = answer.status;
    const QJsonObject &reply = answer.payload;
    ServerJob out;
    out.reply = reply;
    out.stage = reply.value(QLatin1String("job")).toObject().value(QLatin1String("stage")).toString();
    if (status == 200) {
        const QJsonObject job = reply.value(QLatin1String("job")).toObject();
        const bool jobFailed = job.value(QLatin1String("status")) == QJsonValue(QStringLiteral("failed"));
        const bool hasSession = reply.contains(QLatin1String("session"));
        // An "error" counts as a failure only when there is no "session" beside it, whereas a job
        // marked "failed" is one even with a session.
        if (jobFailed || (!hasSession && reply.contains(QLatin1String("error")))) {
            out.kind = ServerJob::Kind::failed;
            out.message = reply.value(QLatin1String("error")).toString();
            if (out.message.isEmpty())
                out.message = QStringLiteral("The recording could not be processed.");
            // A missing "errorStatus" reads as 0, and the rules are then asked about 0.
            out.permanent = CaptureRetryRules::captureQueue().isPermanent(
                int(job.value(QLatin1String("errorStatus")).toDouble()));
        } else {
            // Also the outcome of a 200 that has neither a session nor an error, so the kind alone
            // does not prove that a session is present.
            out.kind = ServerJob::Kind::finished;
        }
    } else if (status == 202 && reply.value(QLatin1String("uploadNeeded")).toBool()) {
        out.kind = ServerJob::Kind::uploadNeeded;
    } else if (status == 401) {
        out.kind = ServerJob::Kind::tokenRefused;
    } else if (status == 404) {
        out.kind = ServerJob::Kind::notFound;
    }
    return out;
}

// 401 is tested before the wider 4xx range, or it would end as a plain refusal. 204 is stored, 403
// is refused, and 503 keeps the default kind.
StorageAnswer storageAnswer(int status)
{
    StorageAnswer out;
    out.status = status;
    if (isSuccess(status))
        out.kind = StorageAnswer::Kind::stored;
    else if (status == 401)
        out.kind = StorageAnswer::Kind::refusedSignature;
    else if (status >= 400 && status <= 499)
        out.kind = StorageAnswer::Kind::refused;
    return out;
}

// Built through the same sorting as a real 401, so callers can treat both alike.
StorageAnswer StorageAnswer::signatureRefused()
{
    return storageAnswer(401);
}

QString StorageAnswer::sentence() const
{
    return QStringLiteral("Storage answered ") + QString::number(status) + QLatin1Char('.');
}

} // namespace CaptureReplies
