#include "backend/api/TovrinNativeCaptureAPICapture.h"

#include "backend/models/NativeLenientReaders.h"
#include "backend/AccountSession.h"
#include "platform/Folders.h"
#include "platform/Tasks.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QUuid>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace TovrinNativeCaptureAPI {

namespace {

const QString noAudio = u"No audio was recorded."_s;

qint64 fileSizeOf(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() ? info.size() : -1;
}

struct Attempt
{
    AccountSession *account;
    QString filePath;
    QString fileName;
    QString mimeType;
    qint64 durationMs = 0;
    QString title;
    NativeCapturePurpose purpose = NativeCapturePurpose::Meeting;
    NativeAudioOrigin origin = NativeAudioOrigin::recording;
};

NativeCaptureUploadJob buildJob(const QString &filePath, qint64 size, const QString &fileName, const QString &mime,
                                qint64 durationMs, const QString &title, NativeCapturePurpose purpose,
                                NativeAudioOrigin origin, bool authenticated, const QString &owner)
{
    NativeCaptureUploadJob job;
    job.captureId = NativeCaptureUploadJob::captureIdFor(filePath, size, purpose);
    job.uploadFileName = QFileInfo(filePath).fileName();
    job.location = NativeCaptureUploadJob::Location::staged;
    job.fileName = fileName.isEmpty() ? u"mobile-audio.m4a"_s : fileName;
    job.mimeType = mime.isEmpty() ? u"application/octet-stream"_s : mime;
    job.title = title;
    job.durationMs = durationMs;
    job.purpose = purpose;
    job.authenticated = authenticated;
    job.createdAt = QDateTime::currentDateTimeUtc();
    job.authRetries = 0;
    if (!owner.isEmpty())
        job.ownerUserId = owner;
    job.origin = origin;
    return job;
}

QCoro::Task<qint64> lengthOf(QString filePath, qint64 given)
{
    if (given >= 1)
        co_return given;
    const qint64 measured = co_await audioDurationMs(filePath);
    co_return qMax<qint64>(0, measured);
}

QCoro::Task<NativeCaptureResult> runAttempt(Attempt attempt, QString token, QString owner)
{
    if (attempt.purpose == NativeCapturePurpose::Lecture && token.trimmed().isEmpty())
        throw NativeCaptureError::server(u"Sign in before saving a lecture."_s);
    const qint64 size = fileSizeOf(attempt.filePath);
    if (size <= 0)
        throw NativeCaptureError::server(noAudio);
    const qint64 length = co_await lengthOf(attempt.filePath, attempt.durationMs);
    NativeCaptureUploadJob job = buildJob(attempt.filePath, size, attempt.fileName, attempt.mimeType, length,
                                          attempt.title, attempt.purpose, attempt.origin,
                                          !token.trimmed().isEmpty(), owner);
    co_return co_await captureServices().upload(std::move(job), attempt.filePath, token);
}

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

QCoro::Task<> finishInBackground(AccountSession *account, bool requireSignedIn, QString source,
                                 NativeCaptureUploadJob job, QString title, NativeCapturePurpose purpose,
                                 NativeAudioOrigin origin, bool isPendingCopy)
{
    // A failed capture of an inbox recording is offered again at once: its owner is gone, so
    // nothing else would end the file's in-use hold before the next start.
    const auto listAgain = [&] {
        if (!isPendingCopy)
            captureServices().releaseInboxFile(QFileInfo(source).fileName());
        captureServices().refreshInbox();
    };
    try {
        const NativeCaptureResult result = co_await completeRecordingWithFreshSession(
            account, requireSignedIn, source, job.fileName, job.mimeType, job.durationMs, title, purpose, origin);
        captureServices().removeCaptureRows(job.captureId, result.session.id);
        captureServices().upsertCapture(result);
    } catch (const NativeCaptureError &error) {
        if (error.kind() != NativeCaptureError::Kind::queuedForUpload) {
            captureServices().markCaptureFailed(job.captureId, error.userMessage());
            listAgain();
        }
    } catch (...) {
        captureServices().markCaptureFailed(job.captureId, friendly(std::current_exception()));
        listAgain();
    }
    if (isPendingCopy)
        QFile::remove(source);
}

} // namespace

std::optional<QString> pathSegment(const QString &id)
{
    if (id.isEmpty() || id == u"."_s || id == u".."_s)
        return std::nullopt;
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QCoro::Task<NativeCaptureResult> completeRecordingWithFreshSession(AccountSession *account, bool requireSignedIn,
                                                                   QString filePath, QString fileName,
                                                                   QString mimeType, qint64 durationMs, QString title,
                                                                   NativeCapturePurpose purpose,
                                                                   NativeAudioOrigin origin)
{
    if (auto finished = captureServices().finishedResult(QFileInfo(filePath).fileName()))
        co_return *finished;

    QString token;
    try {
        token = co_await account->currentAccessToken();
    } catch (...) {
        if (!isConnectivityError(std::current_exception()))
            throw;
        // Offline: the stored token lets the queue keep the capture for later.
        token = account->storedAccessToken();
    }
    if (requireSignedIn && token.isEmpty())
        throw NativeCaptureError::unauthorized(u"Your session ended. Sign in again to save this recording. Your audio "
                                               u"is kept on this screen."_s);

    Attempt attempt{account, filePath, fileName, mimeType, durationMs, title, purpose, origin};
    const QString owner = token.isEmpty() ? QString() : account->userId();
    std::optional<NativeCaptureError> refused;
    std::optional<NativeCaptureResult> result;
    try {
        result = co_await runAttempt(attempt, token, owner);
    } catch (const NativeCaptureError &error) {
        if (error.kind() != NativeCaptureError::Kind::unauthorized || token.isEmpty())
            throw;
        refused = error;
    }
    if (result)
        co_return *result;
    // One renewal, forced: the token that was just refused may still look valid locally.
    const QString renewed = co_await account->refreshedAccessToken();
    if (renewed.isEmpty() || renewed == token)
        throw *refused;
    co_return co_await runAttempt(attempt, renewed, account->userId());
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
    const QString copy = folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(8)
        + QLatin1Char('-') + QFileInfo(filePath).fileName();
    if (!QFile::copy(filePath, copy))
        throw NativeCaptureError::server(u"The audio could not be prepared for saving."_s);
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return copy;
}

QCoro::Task<NativeCaptureResult> beginCaptureInBackground(AccountSession *account, bool requireSignedIn,
                                                          QString filePath, QString fileName, QString mimeType,
                                                          qint64 durationMs, QString title,
                                                          NativeCapturePurpose purpose, NativeAudioOrigin origin)
{
    if (!account->isSignedIn() || account->storedAccessToken().isEmpty()) {
        co_return co_await completeRecordingWithFreshSession(account, requireSignedIn, filePath, fileName, mimeType,
                                                             durationMs, title, purpose, origin);
    }
    if (auto finished = captureServices().finishedResult(QFileInfo(filePath).fileName()))
        co_return *finished;

    const QString inbox = captureServices().inboxDirectory();
    const bool isInboxFile = !inbox.isEmpty()
        && QFileInfo(QFileInfo(filePath).absolutePath()).canonicalFilePath() == QFileInfo(inbox).canonicalFilePath();
    const QString source = isInboxFile ? filePath : pendingCaptureCopy(filePath);
    const qint64 size = fileSizeOf(source);
    if (size <= 0) {
        if (!isInboxFile)
            QFile::remove(source);
        throw NativeCaptureError::server(noAudio);
    }
    const qint64 length = co_await lengthOf(source, durationMs);
    const NativeCaptureUploadJob job =
        buildJob(source, size, fileName, mimeType, length, title, purpose, origin, true, QString());
    const NativeSessionRecord placeholder = NativeSessionRecord::placeholder(job, account->userId());
    captureServices().upsertPlaceholder(placeholder);

    Tasks::launch(finishInBackground(account, requireSignedIn, source, job, title, purpose, origin, !isInboxFile));

    NativeCaptureResult provisional;
    provisional.id = placeholder.id;
    provisional.title = placeholder.title;
    provisional.savedToCloud = true;
    provisional.session = placeholder;
    provisional.audioSaved = false;
    co_return provisional;
}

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
    request.body = QByteArrayLiteral("{}");
    co_return co_await sendJSON(std::move(request));
}

QCoro::Task<NativeCaptureServerStage> captureStage(QString captureId, QString accessToken)
{
    QUrl url = endpointURL(u"/api/native/capture-status"_s);
    if (!url.isValid() || url.isRelative())
        throw NativeCaptureError::invalidBackendURL();
    url.setQuery(u"captureId="_s + QString::fromLatin1(QUrl::toPercentEncoding(captureId)), QUrl::StrictMode);
    URLRequest request;
    request.url = url;
    request.timeoutMs = 15'000;
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setHeader("Accept", "application/json");
    const URLResponse response = co_await send(std::move(request));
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
    result.audioSaved = audioSaved.isBool() && audioSaved.toBool();
    return result;
}

NativeCaptureResult captureResult(const NativeCaptureUploadJob &job, const NativeCaptureUploadOutcome &outcome)
{
    if (outcome.transferError)
        throw NativeCaptureError::server(u"The upload could not finish ("_s + *outcome.transferError
                                         + u"). Your recording is kept on this computer."_s);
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
    if (!isJSON) {
        if (success)
            throw NativeCaptureError::invalidResponse();
        throw failureFor(job, outcome.status, std::nullopt);
    }
    auto resultOf = [&job](const QJsonObject &object) {
        return captureResult(object, job.title, job.durationMs, job.authenticated);
    };
    if (outcome.status == 503) {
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
    if (job.purpose == NativeCapturePurpose::Lecture && (!result.session.isLecture() || !result.savedToCloud))
        throw NativeCaptureError::server(
            u"Tovrin did not confirm the lecture was saved. Check Sessions before uploading again."_s);
    return result;
}

} // namespace TovrinNativeCaptureAPI
