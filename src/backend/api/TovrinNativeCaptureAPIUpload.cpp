#include "backend/api/TovrinNativeCaptureAPIUpload.h"

#include "backend/stores/NativeSessionStore.h"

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

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace TovrinNativeCaptureAPI {

namespace {

CaptureServices defaultServices()
{
    CaptureServices s;
    s.finishedResult = [](const QString &) { return std::optional<NativeCaptureResult>(); };
    s.upload = [](NativeCaptureUploadJob, QString, QString) -> QCoro::Task<NativeCaptureResult> {
        // Without a queue the capture cannot be sent now; it stays where it is.
        throw NativeCaptureError::queuedForUpload();
        co_return NativeCaptureResult();
    };
    s.inboxDirectory = [] { return QString(); };
    s.playableDuration = [](const QString &) { return std::optional<double>(); };
    s.refreshInbox = [] {};
    s.releaseInboxFile = [](const QString &) {};
    s.finishProgressive = [](QString, QString) -> QCoro::Task<ProgressiveFinish> { co_return ProgressiveFinish(); };
    s.markFallback = [](const QString &, const QString &) {};
    // No session list until the application hands its store over.
    s.upsertPlaceholder = [](const NativeSessionRecord &) {};
    s.removeCaptureRows = [](const QString &, const QString &) {};
    s.upsertCapture = [](const NativeCaptureResult &) {};
    s.markCaptureFailed = [](const QString &, const QString &) {};
    return s;
}

CaptureServices &servicesStorage()
{
    static CaptureServices services = defaultServices();
    return services;
}

QString purposeText(NativeCapturePurpose purpose)
{
    return purpose == NativeCapturePurpose::Lecture ? u"lecture"_s : u"meeting"_s;
}

QString reportedFileName(const NativeCaptureUploadJob &job)
{
    const QString name = cleanText(job.fileName);
    return name.isEmpty() ? u"mobile-audio.m4a"_s : name;
}

QString inboxPath(const NativeCaptureUploadJob &job)
{
    return captureServices().inboxDirectory() + QLatin1Char('/') + job.uploadFileName;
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
    if (avformat_open_input(&context, path.constData(), nullptr, nullptr) < 0)
        return -1;
    double seconds = -1;
    if (avformat_find_stream_info(context, nullptr) >= 0) {
        if (context->duration != AV_NOPTS_VALUE) {
            seconds = double(context->duration) / AV_TIME_BASE;
        } else {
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

CaptureServices &captureServices()
{
    return servicesStorage();
}

void useSessionList(NativeSessionStore *store)
{
    CaptureServices &s = servicesStorage();
    const QPointer<NativeSessionStore> list(store);
    s.upsertPlaceholder = [list](const NativeSessionRecord &record) {
        if (list)
            list->upsertPlaceholder(record);
    };
    s.removeCaptureRows = [list](const QString &captureId, const QString &keepId) {
        if (!list)
            return;
        for (const NativeSessionRecord &row : list->sessions()) {
            if (row.pendingCaptureId == captureId && row.id != keepId) {
                list->removePlaceholder(captureId, keepId);
                return;
            }
        }
    };
    s.upsertCapture = [list](const NativeCaptureResult &result) {
        if (list)
            list->upsertCapture(result.session, result.statusText());
    };
    s.markCaptureFailed = [list](const QString &captureId, const QString &message) {
        if (list)
            list->markCaptureFailed(captureId, message);
    };
}

void setCaptureServices(CaptureServices services)
{
    const CaptureServices defaults = defaultServices();
    // A missing hook keeps its harmless default.
    if (!services.finishedResult) services.finishedResult = defaults.finishedResult;
    if (!services.upload) services.upload = defaults.upload;
    if (!services.inboxDirectory) services.inboxDirectory = defaults.inboxDirectory;
    if (!services.playableDuration) services.playableDuration = defaults.playableDuration;
    if (!services.refreshInbox) services.refreshInbox = defaults.refreshInbox;
    if (!services.releaseInboxFile) services.releaseInboxFile = defaults.releaseInboxFile;
    if (!services.finishProgressive) services.finishProgressive = defaults.finishProgressive;
    if (!services.markFallback) services.markFallback = defaults.markFallback;
    if (!services.upsertPlaceholder) services.upsertPlaceholder = defaults.upsertPlaceholder;
    if (!services.removeCaptureRows) services.removeCaptureRows = defaults.removeCaptureRows;
    if (!services.upsertCapture) services.upsertCapture = defaults.upsertCapture;
    if (!services.markCaptureFailed) services.markCaptureFailed = defaults.markCaptureFailed;
    servicesStorage() = std::move(services);
}

DirectUploadUnavailable::DirectUploadUnavailable()
    : TovrinError(u"Direct upload is not offered."_s)
{
}

QString cleanText(const QString &text)
{
    QString result;
    for (const char32_t scalar : text.toUcs4()) {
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
    for (const auto &[name, value] : encodedRequestHeaders(capture)) {
        if (!value.isEmpty())
            request.setHeader(name.toUtf8(), value.toUtf8());
    }
    return request;
}

URLRequest directUploadRequest(const NativeCaptureUploadJob &job)
{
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
    if (reply.status == 404 || reply.status == 405 || reply.status == 501) {
        if (job.location == NativeCaptureUploadJob::Location::recordingInbox)
            captureServices().markFallback(inboxPath(job), u"Direct upload HTTP "_s + QString::number(reply.status));
        throw DirectUploadUnavailable();
    }
    if (reply.status < 200 || reply.status > 299)
        throw statusError(reply.status, errorMessage(reply.payload, u"The upload could not be prepared."_s));
    const QJsonValue uploadUrl = reply.payload.value(QLatin1String("uploadUrl"));
    const QJsonValue path = reply.payload.value(QLatin1String("path"));
    if (!uploadUrl.isString() || uploadUrl.toString().isEmpty() || !path.isString() || path.toString().isEmpty())
        throw NativeCaptureError::invalidResponse();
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

QCoro::Task<StatusPayload> completeDirectUpload(NativeCaptureUploadJob job, QString accessToken)
{
    QJsonObject body = directUploadBody(job);
    if (job.location == NativeCaptureUploadJob::Location::recordingInbox) {
        const QString path = inboxPath(job);
        const ProgressiveFinish finish = co_await captureServices().finishProgressive(path, accessToken);
        if (finish.kind == ProgressiveFinish::Kind::gaveUp) {
            body.insert(u"captureFallback"_s, true);
        } else if (finish.kind == ProgressiveFinish::Kind::sealed) {
            QJsonObject summary;
            for (auto it = finish.summary.cbegin(); it != finish.summary.cend(); ++it)
                summary.insert(it.key(), it.value());
            body.insert(u"progressive"_s, summary);
            if (finish.summary.contains(u"durationMs"_s))
                body.insert(u"durationMs"_s, finish.summary.value(u"durationMs"_s));
            else
                body.remove(u"durationMs"_s);
            if (!job.storagePath || job.storagePath->isEmpty()) {
                const std::optional<double> seconds = captureServices().playableDuration(path);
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
        const QMimeType type = QMimeDatabase().mimeTypeForFile(filePath, QMimeDatabase::MatchExtension);
        if (type.isValid() && !type.isDefault())
            return type.name();
    }
    return fallback;
}

QCoro::Task<double> mediaDurationMs(QString filePath)
{
    const double seconds = co_await QtConcurrent::run(probeSeconds, filePath);
    const double ms = seconds * 1000.0;
    if (!std::isfinite(ms) || ms < 0)
        co_return 0.0;
    co_return ms;
}

QCoro::Task<qint64> audioDurationMs(QString filePath)
{
    const double seconds = co_await QtConcurrent::run(probeSeconds, filePath);
    if (!std::isfinite(seconds) || seconds <= 0)
        co_return 0;
    co_return qint64(std::llround(seconds * 1000.0));
}

} // namespace TovrinNativeCaptureAPI
