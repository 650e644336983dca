/*
 * Covers what surrounds an uploaded recording: a private copy of the source file, the status and
 * retry of its job, its stage on the server, a health probe, and the reading of an upload's reply.
 * The network calls fill in a URLRequest by hand and pass it to the core's send or sendJSON, so a
 * failed status is returned or judged here and does not go through readReplyObject. Reply reading
 * has two layers: the overload taking a job and an outcome turns failures into exceptions, then
 * hands the object to the other overload, which only maps fields. No state is kept between calls.
 */
#include "backend/api/TovrinNativeCaptureAPICapture.h"

#include "backend/models/NativeLenientReaders.h"
#include "platform/Folders.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QUuid>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace TovrinNativeCaptureAPI {

namespace {

// Throws for an id that pathSegment refuses as well as for an address that cannot be formed, so no
// request starts on a broken path. The suffix is appended as it is: id "a/b" with "/retry" gives
// the path "/api/jobs/a%2Fb/retry".
QUrl jobURL(const QString &jobId, const QString &suffix)
{
    const std::optional<QString> segment = pathSegment(jobId);
    if (!segment)
        throw NativeCaptureError::invalidBackendURL();
    const QUrl url = endpointURL(u"/api/jobs/"_s + *segment + suffix);
    if (!url.isValid() || url.isRelative())
        throw NativeCaptureError::invalidBackendURL();
    return url;
}

// A lecture answered with 404 or 405 gets its own text and the reply's message is not read; only a
// job from recordingInbox is told that the recording is kept. Everything else goes through
// statusError, so a 401 still comes out as unauthorized.
NativeCaptureError failureFor(const NativeCaptureUploadJob &job, int status, const std::optional<QJsonObject> &reply)
{
    if (job.purpose == NativeCapturePurpose::Lecture && (status == 404 || status == 405)) {
        if (job.location == NativeCaptureUploadJob::Location::recordingInbox)
            return NativeCaptureError::server(u"Lecture upload is unavailable right now. Your recording is kept on this "
                                              u"computer. Try again later."_s);
        return NativeCaptureError::server(u"Lecture upload is unavailable right now. Try again later."_s);
    }
    const QString message = reply ? errorMessage(*reply, u"Audio could not be processed."_s)
                                  : u"Audio could not be processed. Try again."_s;
    return statusError(status, message);
}

} // namespace

std::optional<QString> pathSegment(const QString &id)
{
    // Percent-encoding leaves dots alone, so "." and ".." would survive as path steps and point
    // the request at another endpoint.
    if (id.isEmpty() || id == u"."_s || id == u".."_s)
        return std::nullopt;
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString pendingCaptureDirectory()
{
    return Folders::current().applicationSupport + u"/tovrin-pending-captures"_s;
}

QString pendingCaptureCopy(const QString &filePath)
{
    const QString folder = pendingCaptureDirectory();
    if (!Folders::makePrivateDir(folder))
        throw NativeCaptureError::server(u"The audio could not be prepared for saving."_s);
    // Eight digits of a fresh UUID go before the file's own name, so two imports of "talk.m4a" get
    // different names. QFile::copy does not overwrite, so a clash would throw below and leave the
    // earlier copy as it was.
    const QString copy = folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(8)
        + QLatin1Char('-') + QFileInfo(filePath).fileName();
    if (!QFile::copy(filePath, copy))
        throw NativeCaptureError::server(u"The audio could not be prepared for saving."_s);
    // The copy takes on the source file's permissions, which may let other users read it, so they
    // are narrowed to the owner.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return copy;
}

// An HTTP failure is returned as a status, not thrown; only a refused id, a bad address or a
// failed transfer throws.
QCoro::Task<StatusPayload> captureJob(QString jobId, QString accessToken)
{
    URLRequest request;
    request.url = jobURL(jobId, QString());
    request.timeoutMs = 20'000;
    request.setHeader("Accept", "application/json");
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    co_return co_await sendJSON(std::move(request));
}

QCoro::Task<StatusPayload> retryCaptureJob(QString jobId, QString accessToken)
{
    URLRequest request;
    request.url = jobURL(jobId, u"/retry"_s);
    request.method = "POST";
    request.timeoutMs = 30'000;
    request.setHeader("Accept", "application/json");
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    // The call has no parameters, but the declared JSON content type calls for a body that parses.
    request.body = QByteArrayLiteral("{}");
    co_return co_await sendJSON(std::move(request));
}

QCoro::Task<NativeCaptureServerStage> captureStage(QString captureId, QString accessToken)
{
    QUrl url = endpointURL(u"/api/native/capture-status"_s);
    if (!url.isValid() || url.isRelative())
        throw NativeCaptureError::invalidBackendURL();
    // The id is encoded before it joins the query, and StrictMode keeps that encoding, so "a&b"
    // goes out as "captureId=a%26b" and does not start a second parameter.
    url.setQuery(u"captureId="_s + QString::fromLatin1(QUrl::toPercentEncoding(captureId)), QUrl::StrictMode);
    URLRequest request;
    request.url = url;
    request.timeoutMs = 15'000;
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setHeader("Accept", "application/json");
    const URLResponse response = co_await send(std::move(request));
    // Every status outside 2xx becomes invalidResponse, a 401 included, and the reply's own
    // message is not read.
    if (response.status < 200 || response.status > 299)
        throw NativeCaptureError::invalidResponse();
    const QJsonValue parsed = parseJSON(response.body.isEmpty() ? QByteArrayLiteral("{}") : response.body);
    if (!parsed.isObject())
        throw NativeCaptureError::invalidResponse();
    co_return nativeCaptureServerStage(string(parsed.toObject().value(QLatin1String("stage"))));
}

QCoro::Task<bool> backendAnswers()
{
    try {
        const QUrl url = endpointURL(u"/api/health"_s);
        if (!url.isValid() || url.isRelative())
            co_return false;
        URLRequest request;
        request.url = url;
        request.timeoutMs = 8'000;
        // A cached reply could report a backend as up after it has stopped answering.
        request.ignoreCache = true;
        const URLResponse response = co_await send(std::move(request));
        co_return response.status >= 200 && response.status <= 299;
    } catch (...) {
        co_return false;
    }
}

NativeCaptureResult captureResult(const QJsonObject &reply, const QString &fallbackTitle, qint64 fallbackDurationMs,
                                  bool savedToCloud)
{
    const QJsonValue sessionValue = reply.value(QLatin1String("session"));
    QJsonObject session = sessionValue.isObject() ? sessionValue.toObject() : QJsonObject();
    const QString replySessionId = string(session.value(QLatin1String("id")));

    QString transcript;
    // The first non-empty text wins, in this order. string() trims, so a transcript of nothing but
    // spaces passes the turn to the next key.
    const QJsonValue candidates[] = {session.value(QLatin1String("transcript")),
                                     reply.value(QLatin1String("diarizedTranscript")),
                                     reply.value(QLatin1String("transcript")), reply.value(QLatin1String("plainText")),
                                     reply.value(QLatin1String("text"))};
    for (const QJsonValue &candidate : candidates) {
        transcript = string(candidate);
        if (!transcript.isEmpty())
            break;
    }
    QString title = string(session.value(QLatin1String("title")));
    if (title.isEmpty())
        title = fallbackTitle.isEmpty() ? u"Captured meeting"_s : fallbackTitle;

    // Without a session in the reply, a record is built here under a fresh local id.
    // replySessionId stays empty in that case, which is what keeps savedToCloud false below,
    // whatever the caller passed.
    if (session.isEmpty()) {
        const QString now = nowText();
        session = QJsonObject{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                              {u"title"_s, title},
                              {u"createdAt"_s, now},
                              {u"updatedAt"_s, now},
                              {u"durationMs"_s, fallbackDurationMs},
                              {u"transcript"_s, transcript},
                              {u"pendingLiveInsights"_s, true},
                              {u"insightError"_s, u"Sign in to save sessions and Tovrin insights."_s}};
    }
    const NativeSessionRecord record =
        NativeSessionRecord::fromBackendSession(session, replySessionId, title, QString(), QString());

    NativeCaptureResult result;
    result.id = record.id;
    result.title = record.title.isEmpty() ? title : record.title;
    result.transcript = transcript;
    result.savedToCloud = savedToCloud && !replySessionId.isEmpty();
    result.insightError = string(reply.value(QLatin1String("insightError")));
    result.session = record;
    const QJsonValue audioSaved = reply.value(QLatin1String("audioSaved"));
    // Only a JSON true counts; a missing key, the text "true" or the number 1 reads as not saved.
    result.audioSaved = audioSaved.isBool() && audioSaved.toBool();
    return result;
}

// The order of checks matters: a transfer error comes first because no complete reply stands
// behind it, and 503 comes before the other failures because one kind of 503 is still a result.
NativeCaptureResult captureResult(const NativeCaptureUploadJob &job, const NativeCaptureUploadOutcome &outcome)
{
    if (outcome.transferError)
        throw NativeCaptureError::server(u"The upload could not finish ("_s + *outcome.transferError
                                         + u"). Your recording is kept on this computer."_s);
    // Parsing leaves three cases: an object (an empty body counts as one), valid JSON of another
    // kind (reply unset, isJSON true) and text that does not parse (isJSON false).
    std::optional<QJsonObject> reply;
    bool isJSON = true;
    if (outcome.body.isEmpty()) {
        reply = QJsonObject();
    } else {
        try {
            const QJsonValue parsed = parseJSON(outcome.body);
            if (parsed.isObject())
                reply = parsed.toObject();
        } catch (const NativeJSONError &) {
            isJSON = false;
        }
    }
    const bool success = outcome.status >= 200 && outcome.status <= 299;
    // Under a failed status the status still decides, so an HTML page sent with a 502 ends in the
    // general "could not be processed" text.
    if (!isJSON) {
        if (success)
            throw NativeCaptureError::invalidResponse();
        throw failureFor(job, outcome.status, std::nullopt);
    }
    auto resultOf = [&job](const QJsonObject &object) {
        return captureResult(object, job.title, job.durationMs, job.authenticated);
    };
    if (outcome.status == 503) {
        // The flag must be an explicit false and the session an object. For a signed-in job that
        // is no lecture, {"audioSaved":false,"session":{"id":"s1"}} returns a result; without the
        // flag the same reply throws.
        if (reply && reply->value(QLatin1String("audioSaved")).isBool()
            && !reply->value(QLatin1String("audioSaved")).toBool() && reply->value(QLatin1String("session")).isObject()) {
            const NativeCaptureResult result = resultOf(*reply);
            if (result.savedToCloud
                && (job.purpose != NativeCapturePurpose::Lecture || result.session.isLecture()))
                return result;
        }
        throw failureFor(job, outcome.status, reply);
    }
    if (!success)
        throw failureFor(job, outcome.status, reply);
    if (!reply)
        throw NativeCaptureError::invalidResponse();
    const NativeCaptureResult result = resultOf(*reply);
    // A lecture needs proof: a 2xx reply without a session id, from a signed-out job, or with a
    // session of another kind throws. Other purposes accept the locally built record.
    if (job.purpose == NativeCapturePurpose::Lecture && (!result.session.isLecture() || !result.savedToCloud))
        throw NativeCaptureError::server(
            u"Tovrin did not confirm the lecture was saved. Check Sessions before uploading again."_s);
    return result;
}

} // namespace TovrinNativeCaptureAPI
