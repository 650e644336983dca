#include "CaptureReplies.h"

#include "CaptureRetryRules.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"

#include <QJsonValue>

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
    const bool jobRuns = serverJob.isObject()
                         && serverJob.toObject().value(QLatin1String("status")) != QJsonValue(QStringLiteral("complete"));
    if (status == 202 || (isSuccess(status) && jobRuns)) {
        out.kind = Completion::Kind::serverJob;
        out.showsSession = !reply.value(QLatin1String("session")).toObject().isEmpty();
    } else if (isSuccess(status)) {
        out.kind = Completion::Kind::saved;
        out.result = TovrinNativeCaptureAPI::captureResult(reply, job.title, job.durationMs, job.authenticated);
    } else if (status == 409 && reply.value(QLatin1String("uploadMissing")).toBool()) {
        out.kind = Completion::Kind::uploadMissing;
    } else if (CaptureRetryRules::captureQueue().isPermanent(status)) {
        const QString message
            = TovrinNativeCaptureAPI::errorMessage(reply, QStringLiteral("The recording could not be saved."));
        out.kind = Completion::Kind::refused;
        out.refusal = status == 422 ? NativeCaptureError::noLectureNotes(message) : NativeCaptureError::server(message);
    } else {
        out.kind = Completion::Kind::retry;
        out.message = TovrinNativeCaptureAPI::errorMessage(
            reply, QStringLiteral("Tovrin answered ") + QString::number(status) + QLatin1Char('.'));
        const QJsonValue after = reply.value(QLatin1String("retryAfterSeconds"));
        if (after.isDouble())
            out.serverDelay = after.toDouble();
    }
    return out;
}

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
        if (jobFailed || (!hasSession && reply.contains(QLatin1String("error")))) {
            out.kind = ServerJob::Kind::failed;
            out.message = reply.value(QLatin1String("error")).toString();
            if (out.message.isEmpty())
                out.message = QStringLiteral("The recording could not be processed.");
            out.permanent = CaptureRetryRules::captureQueue().isPermanent(
                int(job.value(QLatin1String("errorStatus")).toDouble()));
        } else {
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

StorageAnswer StorageAnswer::signatureRefused()
{
    return storageAnswer(401);
}

QString StorageAnswer::sentence() const
{
    return QStringLiteral("Storage answered ") + QString::number(status) + QLatin1Char('.');
}

} // namespace CaptureReplies
