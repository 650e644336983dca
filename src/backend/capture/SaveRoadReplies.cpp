/*
 * Decides what the begin, completion, job and storage replies mean for a recording on the save
 * queue. replyOf turns raw bytes into a status and an object, afterCompletion and afterJobReply
 * choose the next step from it, and a reply they call judged is meant for result, which gives the
 * saved session or a kind of failure. Failures are returned as values, except in ticket, which
 * throws. Nothing is remembered between calls apart from compiled patterns.
 */
#include "SaveRoadReplies.h"

#include "CaptureRetryRules.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>

CaptureUploadError CaptureUploadError::offlineError()
{
    return CaptureUploadError(Kind::offline, QStringLiteral("No internet connection. The recording is safe on this computer."));
}

namespace SaveRoadReplies {

namespace {

bool successStatus(int status) { return status >= 200 && status <= 299; }

QString stringOf(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    return v.isString() ? v.toString() : QString();
}

// A number, or decimal text with an optional sign and digits.
std::optional<int> statusValue(const QJsonValue &value)
{
    if (value.isDouble())
        return int(value.toDouble());
    if (value.isString()) {
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+\\z"));
        const QString text = value.toString();
        // The \z anchor refuses a trailing newline, which $ would let through. "422" gives 422,
        // while "4.2" or "HTTP 422" gives nothing. Digits too large for an int become 0, which is
        // not a permanent status.
        if (digits.match(text).hasMatch())
            return text.toInt();
    }
    return std::nullopt;
}

// Uses the save queue's own table, where 402 is permanent; the capture queue's table does not list
// it.
bool isPermanent(int status)
{
    return CaptureRetryRules::saveQueue().isPermanent(status);
}

} // namespace

Reply replyOf(int status, const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body.isEmpty() ? QByteArray("{}") : body);
    return Reply{status, doc.isObject() ? doc.object() : QJsonObject()};
}

bool isSuccess(const Reply &reply)
{
    return successStatus(reply.status);
}

bool asksForWholeFile(const Reply &reply, bool streamed)
{
    // A streamed capture is excluded first, so its 404 falls through to the other checks instead
    // of switching the send to the whole-file form.
    return !streamed && (reply.status == 404 || reply.status == 405 || reply.status == 501);
}

bool uploadMissing(const Reply &reply)
{
    const QJsonValue missing = reply.payload.value(QStringLiteral("uploadMissing"));
    // Both signs are needed: a 409 without a true "uploadMissing" is some other conflict.
    return reply.status == 409 && missing.isBool() && missing.toBool();
}

// "uploadNeeded" counts only with a 202, while "queued" means a running job under any other status
// too. A missing flag, or one that is not a boolean, reads as false.
Next afterCompletion(const Reply &reply)
{
    if (reply.status == 202)
        return reply.payload.value(QStringLiteral("uploadNeeded")).toBool(false) ? Next::uploadNeeded : Next::followJob;
    if (reply.payload.value(QStringLiteral("queued")).toBool(false))
        return Next::followJob;
    return Next::judged;
}

// Here a 202 means the job is still at work, and a 404 is kept apart from the failures that result
// would report. Everything else, a 500 included, is judged.
Next afterJobReply(const Reply &reply)
{
    if (reply.status == 202)
        return reply.payload.value(QStringLiteral("uploadNeeded")).toBool(false) ? Next::uploadNeeded : Next::stillRunning;
    if (reply.status == 404)
        return Next::notFound;
    return Next::judged;
}

// Looks only at the job's own status, so a job can have failed inside a reply whose HTTP status is
// a success. For both the sentence and the status, the payload's top level wins over the job
// object.
std::optional<CaptureUploadError> failedJob(const QJsonObject &payload)
{
    const QJsonObject job = payload.value(QStringLiteral("job")).toObject();
    if (stringOf(job, QStringLiteral("status")) != QLatin1String("failed"))
        return std::nullopt;
    QString sentence = stringOf(payload, QStringLiteral("error"));
    if (sentence.isEmpty())
        sentence = stringOf(job, QStringLiteral("error"));
    std::optional<int> status = statusValue(payload.value(QStringLiteral("errorStatus")));
    if (!status)
        status = statusValue(job.value(QStringLiteral("errorStatus")));
    // A failure without a readable status counts as 0, which is not in the permanent table, so the
    // recording is sent again. An errorStatus of 413 or "413" ends as rejected.
    if (isPermanent(status.value_or(0)))
        return CaptureUploadError(CaptureUploadError::Kind::rejected,
                                  sentence.isEmpty() ? QStringLiteral("The recording could not be processed.") : sentence);
    return CaptureUploadError(CaptureUploadError::Kind::serverFault,
                              sentence.isEmpty() ? QStringLiteral("The recording could not be processed. It is sent again.")
                                                 : sentence);
}

std::variant<CaptureUploadResult, CaptureUploadError> result(const Reply &reply, bool lecture)
{
    // Writes the object back to bytes so that both overloads share one set of rules.
    return result(reply.status, QJsonDocument(reply.payload).toJson(QJsonDocument::Compact), lecture);
}

std::variant<CaptureUploadResult, CaptureUploadError> result(int status, const QByteArray &body, bool lecture)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonObject payload = doc.isObject() ? doc.object() : QJsonObject();
    const QString errorText = stringOf(payload, QStringLiteral("error"));
    using Kind = CaptureUploadError::Kind;
    if (!successStatus(status)) {
        static const QRegularExpression expiry(QStringLiteral("\\bjwt\\b|token (is )?expired|invalid claims"),
                                               QRegularExpression::CaseInsensitiveOption
                                                   | QRegularExpression::UseUnicodePropertiesOption);
        // A 401 is enough by itself; a 403 counts as an expired sign-in only when its text says
        // so. "JWT expired" matches, "Not allowed" does not and goes on to the checks below, where
        // 403 is not permanent and gives a serverFault.
        if (status == 401 || (status == 403 && expiry.match(errorText).hasMatch()))
            return CaptureUploadError(Kind::unauthorized,
                                      errorText.isEmpty() ? QStringLiteral("Your session expired. Sign in again.") : errorText);
        // Must come before the general rule: 404 and 405 are not in the permanent table, so a
        // lecture would otherwise be sent again to a server that cannot take it.
        if (lecture && (status == 404 || status == 405))
            return CaptureUploadError(Kind::rejected,
                                      QStringLiteral("Lectures need an updated Tovrin server. The recording is safe on this computer."));
        const QString sentence = errorText.isEmpty()
                                     ? QStringLiteral("The recording could not be saved (HTTP %1).").arg(status)
                                     : errorText;
        return CaptureUploadError(isPermanent(status) ? Kind::rejected : Kind::serverFault, sentence);
    }
    const QString processing = QStringLiteral("The recording is still being processed.");
    // 202 lies within the success range, so it has to be caught before the session is read.
    // Otherwise a running job would be reported as a save the server did not confirm.
    if (status == 202 || payload.value(QStringLiteral("queued")).toBool(false) == true)
        return CaptureUploadError(Kind::serverFault, processing);
    const QJsonObject session = payload.value(QStringLiteral("session")).toObject();
    const QString id = stringOf(session, QStringLiteral("id"));
    if (id.isEmpty())
        return CaptureUploadError(Kind::serverFault, QStringLiteral("The server did not confirm the recording was saved."));
    // Sending again would not change how the server files it, so this is rejected, although a
    // session with an id exists.
    if (lecture && stringOf(session, QStringLiteral("capturePurpose")) != QLatin1String("lecture"))
        return CaptureUploadError(
            Kind::rejected, QStringLiteral("The server did not save this as a lecture. Update the Tovrin server, then save again."));
    const QJsonValue audioSaved = payload.value(QStringLiteral("audioSaved"));
    // A session alone is not a finished save. A missing "audioSaved" counts as false, and the
    // serverFault kind keeps the recording in line for another send.
    if (!(audioSaved.isBool() && audioSaved.toBool()))
        return CaptureUploadError(
            Kind::serverFault,
            QStringLiteral("Saved to Tovrin, but the audio is not stored yet. It stays on this computer and is sent again."));
    // These errors do not undo the save; they only add a note. When both are present, the study
    // notes' message is the one shown.
    QString note;
    if (!stringOf(payload, QStringLiteral("studyMaterialError")).isEmpty())
        note = QStringLiteral("The study notes were not made yet. Open the lecture to try again.");
    else if (!stringOf(payload, QStringLiteral("insightError")).isEmpty())
        note = QStringLiteral("The summary is still being written.");
    return CaptureUploadResult{id, stringOf(session, QStringLiteral("title")), note};
}

Ticket ticket(const Reply &begin)
{
    const QJsonObject &payload = begin.payload;
    const QUrl uploadUrl(stringOf(payload, QStringLiteral("uploadUrl")), QUrl::StrictMode);
    // QUrl accepts a relative address such as "files/1" as valid, so the scheme is checked as
    // well.
    if (stringOf(payload, QStringLiteral("uploadUrl")).isEmpty() || !uploadUrl.isValid() || uploadUrl.scheme().isEmpty())
        throw CaptureUploadError(CaptureUploadError::Kind::serverFault, QStringLiteral("The server did not say where to upload."));
    Ticket out;
    out.uploadURL = uploadUrl;
    const QUrl resumableURL(stringOf(payload, QStringLiteral("resumableUrl")), QUrl::StrictMode);
    // The resumable form is all or nothing. If one of the four fields is missing or is not text,
    // the ticket still works through uploadURL alone.
    const bool complete = payload.value(QStringLiteral("resumableUrl")).isString() && resumableURL.isValid()
                          && !resumableURL.scheme().isEmpty() && payload.value(QStringLiteral("uploadToken")).isString()
                          && payload.value(QStringLiteral("bucket")).isString()
                          && payload.value(QStringLiteral("path")).isString();
    if (complete)
        out.resumable = CaptureResumableTicket{resumableURL, stringOf(payload, QStringLiteral("uploadToken")),
                                               stringOf(payload, QStringLiteral("bucket")),
                                               stringOf(payload, QStringLiteral("path")), QStringLiteral("audio/mp4")};
    return out;
}

// Storage statuses are not judged by the save queue's permanent table: 404 is rejected here though
// the table lacks it, and 400 is a serverFault though the table has it.
std::optional<CaptureUploadError> storagePutFailure(int status, const QString &tooLargeSentence)
{
    if (successStatus(status))
        return std::nullopt;
    if (status == 413)
        return CaptureUploadError(CaptureUploadError::Kind::rejected, tooLargeSentence);
    // A refusal is not sent again; a refused signature gets one new ticket with the next send.
    if (status == 401 || status == 403 || status == 404 || status == 410)
        return CaptureUploadError(status == 401 ? CaptureUploadError::Kind::unauthorized : CaptureUploadError::Kind::rejected,
                                  QStringLiteral("Storage did not accept the recording (HTTP %1).").arg(status));
    return CaptureUploadError(CaptureUploadError::Kind::serverFault,
                              QStringLiteral("Storage did not accept the recording (HTTP %1). It is sent again.").arg(status));
}

std::optional<double> retryAfter(const Reply &reply, const QByteArray &header)
{
    std::optional<double> wait;
    if (reply.payload.value(QStringLiteral("retryAfterSeconds")).isDouble()) {
        wait = reply.payload.value(QStringLiteral("retryAfterSeconds")).toDouble();
    } else if (!header.isEmpty()) {
        static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)\\z"));
        const QString text = QString::fromLatin1(header);
        // Accepts "120", "1.5" or ".5". An HTTP date, an exponent such as "1e3" or surrounding
        // spaces do not match and leave the wait unset, so the caller's own schedule can apply.
        if (decimal.match(text).hasMatch())
            wait = text.toDouble();
    }
    return wait;
}

QString stage(int status, const QByteArray &body)
{
    // Only a 200 is read; other success statuses, such as 202, give "unknown" as well.
    if (status != 200)
        return QStringLiteral("unknown");
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonValue stage = doc.object().value(QStringLiteral("stage"));
    return doc.isObject() && stage.isString() ? stage.toString() : QStringLiteral("unknown");
}

} // namespace SaveRoadReplies
