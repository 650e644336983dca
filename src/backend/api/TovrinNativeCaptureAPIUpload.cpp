/*
 * Builds the requests that bring a recorded or imported audio file to the backend, and measures
 * media files. There are two routes: captureUploadRequest describes one request for the whole
 * file, while the direct route runs beginDirectUpload, then the PUT from directUploadRequest, then
 * completeDirectUpload. No state is kept between these steps: the later ones read the upload
 * address and stored path from the job, so the ticket's values must be in it by then. Begin and
 * complete both start from directUploadBody, so they describe the capture alike.
 */
#include "backend/api/TovrinNativeCaptureAPIUpload.h"


#include <QCoroFuture>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QTimeZone>
#include <QtConcurrent>
#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}


using namespace Qt::Literals::StringLiterals;

namespace TovrinNativeCaptureAPI {

namespace {

QString purposeText(NativeCapturePurpose purpose)
{
    return purpose == NativeCapturePurpose::Lecture ? u"lecture"_s : u"meeting"_s;
}

// Cleaning can leave nothing, for instance from a name of spaces, and then a fixed name is
// reported.
QString reportedFileName(const NativeCaptureUploadJob &job)
{
    const QString name = cleanText(job.fileName);
    return name.isEmpty() ? u"mobile-audio.m4a"_s : name;
}

URLRequest jsonPost(const QString &path, const QJsonObject &body, const QString &accessToken, double timeout)
{
    const QUrl url = endpointURL(path);
    if (!url.isValid() || url.isRelative())
        throw NativeCaptureError::invalidBackendURL();
    URLRequest request;
    request.url = url;
    request.method = "POST";
    request.setTimeout(timeout);
    request.setHeader("Accept", "application/json");
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return request;
}

// Seconds of a media file, or a negative value when it cannot be read.
double probeSeconds(const QString &filePath)
{
    AVFormatContext *context = nullptr;
    const QByteArray path = QFile::encodeName(filePath);
    // A failed open frees the context itself, so this exit needs no close; the later paths all
    // reach avformat_close_input.
    if (avformat_open_input(&context, path.constData(), nullptr, nullptr) < 0)
        return -1;
    double seconds = -1;
    if (avformat_find_stream_info(context, nullptr) >= 0) {
        if (context->duration != AV_NOPTS_VALUE) {
            // The container's duration counts in units of AV_TIME_BASE, one million per second:
            // 90,500,000 gives 90.5.
            seconds = double(context->duration) / AV_TIME_BASE;
        } else {
            // Without a container duration, the longest stream decides. Each stream has its own
            // time base: 2,116,800 ticks of 1/44100 s are 48 seconds. If no stream states a
            // length, -1 remains.
            for (unsigned i = 0; i < context->nb_streams; ++i) {
                const AVStream *stream = context->streams[i];
                if (stream->duration != AV_NOPTS_VALUE)
                    seconds = qMax(seconds, stream->duration * av_q2d(stream->time_base));
            }
        }
    }
    avformat_close_input(&context);
    return seconds;
}

} // namespace

DirectUploadUnavailable::DirectUploadUnavailable(int status)
    : TovrinError(u"Direct upload is not offered."_s), m_status(status)
{
}

QString cleanText(const QString &text)
{
    QString result;
    for (const char32_t scalar : text.toUcs4()) {
        // Control characters are dropped, not replaced by a space, so a line break between "a" and
        // "b" leaves "ab".
        if (scalar < 32 || scalar == 127)
            continue;
        result += QString::fromUcs4(&scalar, 1);
    }
    return result.trimmed();
}

QJsonObject directUploadBody(const NativeCaptureUploadJob &job)
{
    QJsonObject body;
    body.insert(u"client"_s, u"macos"_s);
    body.insert(u"purpose"_s, purposeText(job.purpose));
    body.insert(u"captureId"_s, job.captureId);
    body.insert(u"fileName"_s, reportedFileName(job));
    body.insert(u"contentType"_s, job.mimeType);
    body.insert(u"title"_s, cleanText(job.title));
    body.insert(u"durationMs"_s, job.durationMs);
    body.insert(u"timeZone"_s, QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    if (job.isImportedFile())
        body.insert(u"origin"_s, u"upload"_s);
    return body;
}

URLRequest captureUploadRequest(const NativeCaptureUploadJob &job, const QString &accessToken)
{
    QString path;
    // A lecture takes its own route whether or not the job is authenticated; only other captures
    // are split by that flag.
    if (job.purpose == NativeCapturePurpose::Lecture)
        path = u"/api/native/complete-lecture"_s;
    else if (job.authenticated)
        path = u"/api/native/complete-recording"_s;
    else
        path = u"/api/transcribe"_s;
    const QUrl url = endpointURL(path);
    if (!url.isValid() || url.isRelative())
        throw NativeCaptureError::invalidBackendURL();
    URLRequest request;
    request.url = url;
    request.method = "POST";
    request.timeoutMs = 60'000;
    request.setHeader("Accept", "application/json");
    request.setHeader("Content-Type", job.mimeType.toUtf8());
    if (!accessToken.isEmpty())
        request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    const QList<QPair<QString, QString>> capture = {
        {u"X-Capture-Id"_s, job.captureId},
        {u"X-File-Name"_s, reportedFileName(job)},
        {u"X-Duration-Ms"_s, QString::number(job.durationMs)},
        {u"X-Session-Title"_s, cleanText(job.title)},
        {u"X-Capture-Purpose"_s, purposeText(job.purpose)},
        {u"X-Time-Zone"_s, QString::fromUtf8(QTimeZone::systemTimeZoneId())},
        {u"X-Audio-Origin"_s, job.isImportedFile() ? u"upload"_s : QString()},
    };
    // Empty values are skipped, which is how X-Audio-Origin disappears for captures that were not
    // imported.
    for (const auto &[name, value] : encodedRequestHeaders(capture)) {
        if (!value.isEmpty())
            request.setHeader(name.toUtf8(), value.toUtf8());
    }
    return request;
}

URLRequest directUploadRequest(const NativeCaptureUploadJob &job)
{
    // Strict parsing turns a malformed address into an error instead of a repaired URL, and a job
    // without an address fails the same check.
    const QUrl url = job.uploadURL ? QUrl(*job.uploadURL, QUrl::StrictMode) : QUrl();
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        throw NativeCaptureError::invalidBackendURL();
    URLRequest request;
    request.url = url;
    request.method = "PUT";
    request.timeoutMs = 60'000;
    request.setHeader("Content-Type", job.mimeType.toUtf8());
    request.setHeader("x-upsert", "true");
    return request;
}

QCoro::Task<DirectUploadTicket> beginDirectUpload(NativeCaptureUploadJob job, qint64 fileSize, QString accessToken)
{
    QJsonObject body = directUploadBody(job);
    body.insert(u"size"_s, fileSize);
    URLRequest request = jsonPost(u"/api/uploads/begin"_s, body, accessToken, 30);
    const StatusPayload reply = co_await sendJSON(std::move(request));
    // These statuses get their own exception type, so a caller can tell a backend without direct
    // uploads from a failed attempt. They must be tested before the general failure check, which
    // would catch them too.
    if (reply.status == 404 || reply.status == 405 || reply.status == 501)
        throw DirectUploadUnavailable(reply.status);
    if (reply.status < 200 || reply.status > 299)
        throw statusError(reply.status, errorMessage(reply.payload, u"The upload could not be prepared."_s));
    const QJsonValue uploadUrl = reply.payload.value(QLatin1String("uploadUrl"));
    const QJsonValue path = reply.payload.value(QLatin1String("path"));
    // Both values are needed later, the address for the PUT and the path for the completion, so an
    // incomplete reply fails here before any audio is sent.
    if (!uploadUrl.isString() || uploadUrl.toString().isEmpty() || !path.isString() || path.toString().isEmpty())
        throw NativeCaptureError::invalidResponse();
    // A missing or non-string value becomes nullopt, while an empty string stays a present value.
    auto optionalText = [&reply](const char *key) -> std::optional<QString> {
        const QJsonValue value = reply.payload.value(QLatin1String(key));
        return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
    };
    DirectUploadTicket ticket;
    ticket.uploadURL = uploadUrl.toString();
    ticket.path = path.toString();
    ticket.resumableURL = optionalText("resumableUrl");
    ticket.uploadToken = optionalText("uploadToken");
    ticket.bucket = optionalText("bucket");
    co_return ticket;
}

// The reply is returned whatever its status, unlike in beginDirectUpload, so the caller must check
// it.
QCoro::Task<StatusPayload> completeDirectUpload(NativeCaptureUploadJob job, QString accessToken,
                                                ProgressiveFinish stream, std::optional<double> streamedSeconds)
{
    QJsonObject body = directUploadBody(job);
    // Streaming matters only for jobs in the recording inbox; elsewhere, or when nothing was
    // streamed, the plain body is sent.
    if (job.location == NativeCaptureUploadJob::Location::recordingInbox) {
        const ProgressiveFinish &finish = stream;
        if (finish.kind == ProgressiveFinish::Kind::gaveUp) {
            body.insert(u"captureFallback"_s, true);
        } else if (finish.kind == ProgressiveFinish::Kind::sealed) {
            QJsonObject summary;
            for (auto it = finish.summary.cbegin(); it != finish.summary.cend(); ++it)
                summary.insert(it.key(), it.value());
            body.insert(u"progressive"_s, summary);
            // The sealed length replaces the job's: with 61000 in the job and 60500 in the
            // summary, 60500 is sent. A summary without a length removes the field, so the job's
            // figure is not taken for the stream's.
            if (finish.summary.contains(u"durationMs"_s))
                body.insert(u"durationMs"_s, finish.summary.value(u"durationMs"_s));
            else
                body.remove(u"durationMs"_s);
            // Without a stored path the body is marked streamOnly, but only when a positive length
            // is known: 12.3456 seconds is sent as 12346.
            if (!job.storagePath || job.storagePath->isEmpty()) {
                const std::optional<double> &seconds = streamedSeconds;
                if (seconds && *seconds > 0) {
                    body.insert(u"streamOnly"_s, true);
                    body.insert(u"recordingDurationMs"_s, qint64(std::llround(*seconds * 1000.0)));
                }
            }
        }
    }
    body.insert(u"path"_s, job.storagePath.value_or(QString()));
    URLRequest request = jsonPost(u"/api/uploads/complete"_s, body, accessToken, 1200);
    co_return co_await sendJSON(std::move(request));
}

QString mimeType(const QString &filePath, const QString &fallback)
{
    const QString extension = QFileInfo(filePath).suffix().toLower();
    static const QMap<QString, QString> known = {
        {u"aac"_s, u"audio/aac"_s},  {u"caf"_s, u"audio/x-caf"_s}, {u"m4a"_s, u"audio/mp4"_s},
        {u"mp4"_s, u"audio/mp4"_s},  {u"mp3"_s, u"audio/mpeg"_s},  {u"wav"_s, u"audio/wav"_s},
        {u"webm"_s, u"audio/webm"_s},
    };
    // The audio types the backend knows by name come first; the system's database serves the rest.
    if (known.contains(extension))
        return known.value(extension);
    if (!extension.isEmpty()) {
        // Matching by extension alone does not open the file, so its content plays no part. The
        // database's default type only means "unknown" and yields to the fallback.
        const QMimeType type = QMimeDatabase().mimeTypeForFile(filePath, QMimeDatabase::MatchExtension);
        if (type.isValid() && !type.isDefault())
            return type.name();
    }
    return fallback;
}

QCoro::Task<double> mediaDurationMs(QString filePath)
{
    // Probing blocks on file access, so it runs on a pool thread while the coroutine is suspended.
    const double seconds = co_await QtConcurrent::run(probeSeconds, filePath);
    const double ms = seconds * 1000.0;
    // An unreadable file arrives as -1 second, so -1000 ms turns into 0. Fractions of a
    // millisecond are kept here, unlike in audioDurationMs.
    if (!std::isfinite(ms) || ms < 0)
        co_return 0.0;
    co_return ms;
}

QCoro::Task<qint64> audioDurationMs(QString filePath)
{
    const double seconds = co_await QtConcurrent::run(probeSeconds, filePath);
    if (!std::isfinite(seconds) || seconds <= 0)
        co_return 0;
    // Whole milliseconds, rounded: 1.2346 seconds gives 1235.
    co_return qint64(std::llround(seconds * 1000.0));
}

} // namespace TovrinNativeCaptureAPI
