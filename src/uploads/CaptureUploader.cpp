/*
 * Carries one recording to the server and returns the saved result, or throws why it could not be
 * saved. send() tries the direct road first: a completion call, an upload to the storage when the
 * server lacks the audio, then completion again and, if the server is still working, polling of
 * its job. When the server asks for the whole file instead, sendDirect() gives back nothing and
 * send() posts the audio in one request. SaveRoadReplies judges the replies and CaptureCalls
 * builds the requests; the order of steps, the waits and the turning of failures into
 * CaptureUploadError are kept here. One cancel token runs through a whole send, and the server's
 * last requested wait is kept under a lock for lastRetryAfter().
 */
#include "uploads/CaptureUploader.h"

#include "backend/api/HTTPSend.h"
#include "backend/capture/CaptureCalls.h"
#include "backend/capture/CaptureRetryRules.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "uploads/TovrinResumableUpload.h"
#include "uploads/CaptureStreamOutbox.h"
#include "platform/Tasks.h"

#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QJsonDocument>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QTimeZone>
#include <QTimer>
#include <QUrlQuery>
#include <cmath>

namespace {

const QString unreadableSentence = QStringLiteral("The server sent an unreadable answer.");
const QString tooLargeSentence = QStringLiteral("This recording is larger than the server's upload limit. It stays on this computer.");

// The answer of one request. transportFailed: no reply arrived; status 0 otherwise means the
// reply was not HTTP.
struct Answer
{
    bool transportFailed = false;
    int status = 0;
    QByteArray body;
    QByteArray retryAfter;
    QByteArray uploadOffset;
};

QString timeZoneId()
{
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

bool isLecture(const RecordingManifest &m)
{
    return m.mode == RecordingMode::lecture;
}

// One request of this road. A transfer failure is transportFailed, except an answer that is not
// HTTP (status 0); a cancellation throws CaptureUploadCancelled.
QCoro::Task<Answer> perform(QNetworkAccessManager *session, HTTPRequest request, QString bodyFile,
                            CaptureUploader::Progress progress, CaptureUploadCancel cancel)
{
    if (cancel)
        cancel->throwIfCancelled();
    HTTPSend::Options options;
    options.bodyFile = bodyFile;
    // Hands the token the means to stop this request in flight. The lambda holds its own copy of
    // the token, so the token outlives the request even if the caller drops it.
    if (cancel)
        options.started = [cancel](std::function<void()> abandon) { cancel->setAbandon(std::move(abandon)); };
    if (progress) {
        options.uploadProgress = [progress](qint64 sent, qint64 total) {
            if (total > 0)
                progress(std::min(double(sent) / double(total), 1.0));
        };
    }
    // The error is held rather than thrown, so that the token is cleared and asked first: a
    // request ended by a cancellation then surfaces as CaptureUploadCancelled and not as a network
    // failure.
    const auto sent = co_await Tasks::attempt(HTTPSend::send(session, std::move(request), options));
    if (cancel) {
        cancel->setAbandon({});
        cancel->throwIfCancelled();
    }
    Answer answer;
    if (const auto failure = Tasks::errorAs<NativeURLError>(sent.error)) {
        // These two codes mean that something other than a usable HTTP answer came back, so the
        // status stays 0. sendJSON() and send() turn that into a server fault, while
        // transportFailed becomes an offline error, which waitForJob() may sit out.
        answer.transportFailed = failure->code() != NativeURLError::badServerResponse
                                 && failure->code() != NativeURLError::unsupportedURL;
        co_return answer;
    }
    // A body file that cannot be read.
    if (!sent)
        throw CaptureUploadError::offlineError();
    answer.status = sent.value->status;
    answer.body = sent.value->body;
    answer.retryAfter = sent.value->header("Retry-After");
    answer.uploadOffset = sent.value->header("Upload-Offset");
    co_return answer;
}

} // namespace

void CaptureUploadCancelToken::cancel()
{
    // The flag goes up before the request is abandoned, so perform(), resumed by the ended
    // request, finds the cancellation. With no request in flight the flag alone does the work, at
    // the next throwIfCancelled().
    m_cancelled = true;
    if (m_abandon)
        m_abandon();
}

// Holds one request's stop function at a time. perform() empties it once its request is over, so a
// later cancel() does not reach into a finished one.
void CaptureUploadCancelToken::setAbandon(std::function<void()> abandon)
{
    m_abandon = std::move(abandon);
}

const QSet<int> CaptureUploader::permanentFailureStatuses = CaptureRetryRules::saveQueue().permanentFailureStatuses;

CaptureUploader::CaptureUploader(QUrl baseURL, QNetworkAccessManager *session)
    : m_baseURL(std::move(baseURL)), m_session(session)
{
    if (!m_session)
        m_session = HTTPSend::threadSession();
}

CaptureUploader::~CaptureUploader() = default;

std::optional<double> CaptureUploader::lastRetryAfter() const
{
    std::lock_guard lock(m_retryAfterLock);
    return m_serverRetryAfter;
}

// Keeps the latest positive wait the server asked for, at most 300 seconds: 900 is stored as 300,
// 20 as 20. A reply that names no wait, or zero, leaves an earlier value of the same send in
// place.
void CaptureUploader::storeRetryAfter(const Reply &reply, const QByteArray &header)
{
    const std::optional<double> wait = SaveRoadReplies::retryAfter(reply, header);
    if (wait && *wait > 0) {
        std::lock_guard lock(m_retryAfterLock);
        m_serverRetryAfter = std::min(*wait, 300.0);
    }
}

double CaptureUploader::retryDelay(int failures)
{
    return CaptureRetryRules::saveQueue().delay(failures);
}

// Drops the characters below 32 and 127, then trims the ends. A dropped character leaves no space
// behind, so a title "A", line break, "B" becomes "AB". Walking UCS-4 code points rather than
// QChars keeps characters outside the basic plane, such as emoji, in one piece.
QString CaptureUploader::headerText(const QString &text)
{
    QString out;
    for (const char32_t c : text.toUcs4()) {
        if (c < 32 || c == 127)
            continue;
        out.append(QString::fromUcs4(&c, 1));
    }
    return out.trimmed();
}

QString CaptureUploader::fileName(const RecordingManifest &manifest)
{
    // The name carries the computer's local time, not UTC: a recording made at 23:30:00 UTC is
    // named for the next day, 003000, at one hour ahead. The C locale keeps the digits plain
    // whatever the user's language.
    const QDateTime local = manifest.createdAt.toTimeZone(QTimeZone::systemTimeZone());
    return QStringLiteral("tovrin-mac-") + QLocale::c().toString(local, QStringLiteral("yyyyMMdd-HHmmss"))
           + QStringLiteral(".m4a");
}

// The common part of the begin and completion calls, so both describe the capture alike.
// sendDirect() adds the size to the first and the stream's fields to the second. A negative
// duration is sent as 0.
QJsonObject CaptureUploader::directUploadBody(const RecordingManifest &m)
{
    return QJsonObject{
        {QStringLiteral("client"), QStringLiteral("macos")},
        {QStringLiteral("purpose"), isLecture(m) ? QStringLiteral("lecture") : QStringLiteral("meeting")},
        {QStringLiteral("captureId"), m.captureId},
        {QStringLiteral("fileName"), fileName(m)},
        {QStringLiteral("contentType"), QStringLiteral("audio/mp4")},
        {QStringLiteral("title"), headerText(m.title)},
        {QStringLiteral("durationMs"), double(std::max<qint64>(m.durationMs, 0))},
        {QStringLiteral("captureMode"), captureMode(m.mode)},
        {QStringLiteral("timeZone"), timeZoneId()},
    };
}

// Builds the request without the audio; send() passes the file to perform() as the body.
HTTPRequest CaptureUploader::uploadRequest(const QUrl &baseURL, const RecordingManifest &m, const AccountGrant &grant)
{
    CaptureCalls::WholeFileCapture capture;
    capture.captureId = m.captureId;
    capture.fileName = fileName(m);
    capture.durationMs = m.durationMs;
    capture.title = headerText(m.title);
    capture.lecture = isLecture(m);
    capture.captureMode = captureMode(m.mode);
    capture.platform = QStringLiteral("macos");
    capture.timeZone = timeZoneId();
    return CaptureCalls::wholeFileCaptureRequest(baseURL, capture, grant);
}

std::optional<CaptureUploadError> CaptureUploader::failedJob(const QJsonObject &payload)
{
    return SaveRoadReplies::failedJob(payload);
}

// A refusal is returned as the error alternative, not thrown; send() does the throwing.
std::variant<CaptureUploadResult, CaptureUploadError> CaptureUploader::result(int status, const QByteArray &body,
                                                                               const RecordingManifest &manifest)
{
    return SaveRoadReplies::result(status, body, isLecture(manifest));
}

QCoro::Task<> CaptureUploader::wait(double seconds, CaptureUploadCancel cancel)
{
    // A sleeper that is set takes the place of the timer entirely. The check after both branches
    // still applies, so a cancellation during its wait is not lost.
    if (sleeper) {
        co_await sleeper(seconds, cancel);
    } else {
        // Short steps so a cancellation ends the wait soon.
        QTimer timer;
        // Counted in whole milliseconds: 0.25 seconds runs as steps of 100, 100 and 50, with the
        // token checked before each. Zero or less skips the loop.
        qint64 remaining = qint64(std::llround(seconds * 1000));
        while (remaining > 0) {
            if (cancel)
                cancel->throwIfCancelled();
            const qint64 step = std::min<qint64>(remaining, 100);
            timer.start(int(step));
            co_await qCoro(timer).waitForTimeout();
            remaining -= step;
        }
    }
    if (cancel)
        cancel->throwIfCancelled();
}

// Returns any HTTP reply, refusals included, for the caller to judge. It throws when no reply
// arrived (offline) or when the answer was not HTTP (server fault). Without a body, as in the job
// polls, no JSON is built.
QCoro::Task<CaptureUploader::Reply> CaptureUploader::sendJSON(QUrl url, QByteArray method,
                                                              std::optional<QJsonObject> body, AccountGrant grant,
                                                              int timeoutMs, CaptureUploadCancel cancel)
{
    std::optional<QByteArray> bytes;
    if (body)
        bytes = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    HTTPRequest request = CaptureCalls::jsonRequest(url, method, bytes, grant, timeoutMs);
    const Answer answer = co_await perform(m_session, std::move(request), {}, {}, cancel);
    if (answer.transportFailed)
        throw CaptureUploadError::offlineError();
    if (answer.status == 0)
        throw CaptureUploadError(CaptureUploadError::Kind::serverFault, unreadableSentence);
    const Reply reply = SaveRoadReplies::replyOf(answer.status, answer.body);
    if (!SaveRoadReplies::isSuccess(reply))
        storeRetryAfter(reply, answer.retryAfter);
    co_return reply;
}

QCoro::Task<CaptureUploadResult> CaptureUploader::send(RecordingManifest manifest, QString audioURL, AccountGrant grant,
                                                       Progress progress, CaptureUploadCancel cancel)
{
    {
        // A wait asked for during an earlier send must not count for this one. The lock has its
        // own block so that it is released before the first co_await; a mutex must not stay locked
        // while the coroutine is suspended.
        std::lock_guard lock(m_retryAfterLock);
        m_serverRetryAfter.reset();
    }
    // An empty function would throw when called, and sendDirect() calls progress(1) without
    // testing it.
    if (!progress)
        progress = [](double) {};
    const std::optional<CaptureUploadResult> direct = co_await sendDirect(manifest, audioURL, grant, progress, cancel);
    if (direct)
        co_return *direct;

    // The whole-file form, for servers without the direct-upload endpoints.
    HTTPRequest request = uploadRequest(m_baseURL, manifest, grant);
    const Answer answer = co_await perform(m_session, std::move(request), audioURL, progress, cancel);
    if (answer.transportFailed)
        throw CaptureUploadError::offlineError();
    if (answer.status == 0)
        throw CaptureUploadError(CaptureUploadError::Kind::serverFault, unreadableSentence);
    auto outcome = result(answer.status, answer.body, manifest);
    if (auto *error = std::get_if<CaptureUploadError>(&outcome))
        throw *error;
    co_return std::get<CaptureUploadResult>(outcome);
}

QCoro::Task<std::optional<CaptureUploadResult>> CaptureUploader::sendDirect(RecordingManifest manifest, QString audioURL,
                                                                            AccountGrant grant, Progress progress,
                                                                            CaptureUploadCancel cancel)
{
    QJsonObject body = directUploadBody(manifest);
    const QString folder = QFileInfo(audioURL).absolutePath();
    const QString outboxFolder = folder + QStringLiteral("/capture-stream");
    // The folder beside the audio shows that streaming was begun for this recording. The
    // completion call then has to say how that ended: with the sealed stream's summary, or with
    // captureFallback when there is none.
    if (QFileInfo(outboxFolder).isDir()) {
        std::optional<QJsonObject> summary;
        // The marker is left by an earlier permanent stream failure, so sealing is not tried
        // again.
        if (!QFileInfo::exists(outboxFolder + QStringLiteral("/fallback.json")))
        {
            if (sealStream)
                summary = co_await sealStream(manifest, folder, outboxFolder);
            else
                summary = co_await sealedStream(manifest, folder, outboxFolder, grant);
        }
        if (summary) {
            body.insert(QStringLiteral("progressive"), *summary);
            body.insert(QStringLiteral("streamOnly"), true);
            body.insert(QStringLiteral("recordingDurationMs"), double(std::max<qint64>(manifest.durationMs, 0)));
        } else {
            body.insert(QStringLiteral("captureFallback"), true);
        }
    }
    const QUrl completeURL = CaptureCalls::completeUploadURL(m_baseURL);
    // Read only after the stream's fields are in the body, because whether a reply asks for the
    // whole file is judged differently for a streamed capture.
    const bool streamed = body.contains(QStringLiteral("progressive"));
    auto wholeFile = [streamed](const Reply &reply) { return SaveRoadReplies::asksForWholeFile(reply, streamed); };

    // Completion is asked before anything is uploaded, so audio that the server already has, from
    // the stream or an earlier attempt, is not sent a second time.
    Reply reply = co_await sendJSON(completeURL, "POST", body, grant, 1'200'000, cancel);
    if (wholeFile(reply))
        co_return std::nullopt;

    bool uploadPassNeeded = SaveRoadReplies::uploadMissing(reply);
    // Counts how often outcome() asked for the audio after a completion call. The first time leads
    // to one more upload pass, the second ends the send. If the first completion already reported
    // the audio missing, that makes two upload passes at most; otherwise one.
    int uploadsNeeded = 0;
    while (true) {
        if (uploadPassNeeded) {
            // Upload pass: begin, storage upload, complete again.
            QJsonObject beginBody = directUploadBody(manifest);
            const QFileInfo info(audioURL);
            beginBody.insert(QStringLiteral("size"), double(info.exists() ? info.size() : 0));
            const Reply begin = co_await sendJSON(CaptureCalls::beginUploadURL(m_baseURL), "POST", beginBody, grant, 30'000, cancel);
            if (wholeFile(begin))
                co_return std::nullopt;
            // A begin call that failed cannot give a ticket. Its error is thrown as the server put
            // it; the unreadable sentence covers a failed reply that result() does not read as an
            // error.
            if (!SaveRoadReplies::isSuccess(begin)) {
                auto failure = SaveRoadReplies::result(begin, isLecture(manifest));
                if (auto *error = std::get_if<CaptureUploadError>(&failure))
                    throw *error;
                throw CaptureUploadError(CaptureUploadError::Kind::serverFault, unreadableSentence);
            }
            const SaveRoadReplies::Ticket ticket = SaveRoadReplies::ticket(begin);
            // The server's ticket picks the way: resumable pieces when it offers them, otherwise
            // one PUT of the whole file to the given URL. putResumable, when set, replaces the
            // built-in piecewise upload.
            if (ticket.resumable) {
                if (putResumable)
                    co_await putResumable(audioURL, *ticket.resumable, progress, cancel);
                else
                    co_await resumable(audioURL, *ticket.resumable, progress, cancel);
            } else {
                co_await put(audioURL, ticket.uploadURL, progress, cancel);
            }
            progress(1);
            // The same body as in the first completion call, so the stream's fields or the
            // fallback mark go along again.
            reply = co_await sendJSON(completeURL, "POST", body, grant, 1'200'000, cancel);
            if (wholeFile(reply))
                co_return std::nullopt;
            uploadPassNeeded = false;
        }
        // Also covers the path on which nothing had to be uploaded and no progress was reported
        // before.
        if (SaveRoadReplies::isSuccess(reply))
            progress(1);
        try {
            // The co_await has to stand inside the try: UploadNeeded is thrown while outcome()
            // runs, possibly after a long poll. CaptureUploadError and a cancellation pass through
            // to the caller.
            co_return co_await outcome(reply, manifest, grant, cancel);
        } catch (const UploadNeeded &) {
            // A handler cannot co_await, so it only sets the flag and the loop's next round does
            // the upload.
            if (++uploadsNeeded > 1)
                throw CaptureUploadError(CaptureUploadError::Kind::serverFault,
                                         QStringLiteral("The recording could not be sent yet. It is sent again."));
            uploadPassNeeded = true;
        }
    }
}

// The request carries no account grant, only the storage URL from the ticket. The status is judged
// by storagePutFailure(), which gets the sentence for a file over the limit.
QCoro::Task<> CaptureUploader::put(QString file, QUrl url, Progress progress, CaptureUploadCancel cancel)
{
    HTTPRequest request = CaptureCalls::storagePut(url, QStringLiteral("audio/mp4"), 60'000);
    const Answer answer = co_await perform(m_session, std::move(request), file, progress, cancel);
    if (answer.transportFailed)
        throw CaptureUploadError::offlineError();
    if (const auto failure = SaveRoadReplies::storagePutFailure(answer.status, tooLargeSentence))
        throw *failure;
}

// Turns a completion reply into the end of the save: the result, a thrown error, UploadNeeded for
// sendDirect() to catch, or whatever waitForJob() ends with.
QCoro::Task<CaptureUploadResult> CaptureUploader::outcome(Reply reply, RecordingManifest manifest, AccountGrant grant,
                                                          CaptureUploadCancel cancel)
{
    switch (SaveRoadReplies::afterCompletion(reply)) {
    case SaveRoadReplies::Next::uploadNeeded:
        throw UploadNeeded{};
    case SaveRoadReplies::Next::followJob:
        co_return co_await waitForJob(manifest, grant, cancel);
    default:
        break;
    }
    // A reply with a success status can still carry a job that failed, so the payload is checked
    // before the result is read.
    if (SaveRoadReplies::isSuccess(reply))
        if (auto error = failedJob(reply.payload))
            throw *error;
    auto r = SaveRoadReplies::result(reply, isLecture(manifest));
    if (auto *error = std::get_if<CaptureUploadError>(&r))
        throw *error;
    co_return std::get<CaptureUploadResult>(r);
}

// Polls the capture's job until it ends. The loop has no time limit of its own; a final reply, an
// error or a cancellation ends it.
QCoro::Task<CaptureUploadResult> CaptureUploader::waitForJob(RecordingManifest manifest, AccountGrant grant,
                                                             CaptureUploadCancel cancel)
{
    QElapsedTimer started;
    started.start();
    int notFound = 0;
    int offline = 0;
    // An id that is no path segment ("", ".", "..") would address another endpoint.
    const std::optional<QUrl> jobURL = CaptureCalls::captureJobURL(m_baseURL, manifest.captureId);
    if (!jobURL)
        throw CaptureUploadError(CaptureUploadError::Kind::rejected,
                                 QStringLiteral("This recording has no usable capture id, so it cannot be saved."));
    const QUrl url = *jobURL;
    while (true) {
        // Polls at the shorter of the two intervals during the first fastJobPollWindow seconds,
        // then at jobPollInterval. The wait also precedes the first poll, and its floor of 0.01
        // seconds keeps an interval of zero from spinning.
        const double interval = started.elapsed() / 1000.0 < fastJobPollWindow ? std::min(jobPollInterval, fastJobPollInterval)
                                                                               : jobPollInterval;
        co_await wait(std::max(interval, 0.01), cancel);
        Reply reply;
        try {
            reply = co_await sendJSON(url, "GET", std::nullopt, grant, 20'000, cancel);
        } catch (const CaptureUploadError &error) {
            // Only a missing connection is tolerated here; an unreadable answer ends the wait at
            // once.
            if (error.kind() != CaptureUploadError::Kind::offline)
                throw;
            // Counts failures in a row, since a running or not-found reply sets it back to 0. With
            // jobPollFailuresAllowed at 3, two are passed over and the third is thrown.
            if (++offline < jobPollFailuresAllowed)
                continue;
            throw;
        }
        const SaveRoadReplies::Next next = SaveRoadReplies::afterJobReply(reply);
        if (next == SaveRoadReplies::Next::uploadNeeded)
            throw UploadNeeded{};
        if (next == SaveRoadReplies::Next::stillRunning) {
            offline = 0;
            continue;
        }
        if (next == SaveRoadReplies::Next::notFound) {
            // The third not-found reply ends the wait. Unlike the offline count, this one is not
            // reset by a running reply, so the three need not follow each other.
            if (notFound == 2)
                throw CaptureUploadError(CaptureUploadError::Kind::serverFault,
                                         QStringLiteral("The server lost track of this recording. It is sent again."));
            ++notFound;
            offline = 0;
            continue;
        }
        if (auto error = failedJob(reply.payload))
            throw *error;
        auto r = SaveRoadReplies::result(reply, isLecture(manifest));
        if (auto *error = std::get_if<CaptureUploadError>(&r))
            throw *error;
        co_return std::get<CaptureUploadResult>(r);
    }
}

// Asks once, with no retry and no cancel token. An id that gives no request, a failed request and
// a missing reply all read as "unknown".
QCoro::Task<QString> CaptureUploader::stage(QString captureId, AccountGrant grant)
{
    std::optional<HTTPRequest> request = CaptureCalls::captureStatusRequest(m_baseURL, captureId, grant);
    if (!request)
        co_return QStringLiteral("unknown");
    const auto sent = co_await Tasks::attempt(perform(m_session, std::move(*request), {}, {}, {}));
    if (!sent || sent.value->transportFailed)
        co_return QStringLiteral("unknown");
    co_return SaveRoadReplies::stage(sent.value->status, sent.value->body);
}

// The resumable upload's cycle with this road's rules: a failed step that may pass is tried
// again up to five times, after 2, 4, 8, 16 and 30 seconds; a piece that cannot reach the server
// is an offline failure. A refusal ends the save with its sentence, and a refused signature asks
// for a new ticket (the caller renews the account's token and sends again, once).
QCoro::Task<> CaptureUploader::resumable(QString file, CaptureResumableTicket ticket, Progress progress,
                                         CaptureUploadCancel cancel)
{
    namespace TRU = TovrinResumableUpload;
    TRU::SendOptions options;
    // The first try plus the five repeats.
    options.attemptsPerChunk = 6;
    // A cancellation is not to be repeated; any other error is reported as worth another try.
    options.retryable = [](const std::exception_ptr &error) {
        return !Tasks::errorAs<CaptureUploadCancelled>(error);
    };
    // The power alone would give 32 seconds at the fifth repeat; the cap makes it 30. The wait
    // goes through wait(), so it honours the sleeper and the token.
    options.wait = [this, cancel](int retry) { return wait(std::min(std::pow(2.0, retry), 30.0), cancel); };
    options.checkCancelled = [cancel] {
        if (cancel)
            cancel->throwIfCancelled();
    };
    // Progress counts over the whole file, which is why sendPiece passes none to perform(). The
    // lower bound of 1 avoids dividing by zero for an empty file.
    if (progress)
        options.progress = [progress](qint64 sent, qint64 total) { progress(double(sent) / double(std::max<qint64>(total, 1))); };
    // The coroutine reads its captures from the lambda object, so options must live until the last
    // piece is done. The chunk is taken by value to survive suspension.
    options.sendPiece = [this, cancel](TRU::Chunk chunk) -> QCoro::Task<HTTPReply> {
        const Answer answer = co_await perform(m_session, chunk.request, chunk.file, {}, cancel);
        if (answer.transportFailed)
            throw CaptureUploadError::offlineError();
        // Only the status and the Upload-Offset header are passed on to sendFile(); the body of
        // the storage's answer is dropped.
        HTTPReply reply;
        reply.status = answer.status;
        reply.headers.append({"Upload-Offset", answer.uploadOffset});
        co_return reply;
    };
    const TRU::Ticket upload{ticket.endpoint, ticket.signature, ticket.bucket, ticket.path, ticket.contentType};
    try {
        co_await TRU::sendFile(file, upload, m_session, std::move(options));
    } catch (const TRU::Failure &failure) {
        // Asked before the refusal test, so a refused signature becomes unauthorized instead of a
        // final rejection. A failure that is no refusal goes on unchanged, as a TRU::Failure.
        if (failure.needsNewTicket())
            throw CaptureUploadError(CaptureUploadError::Kind::unauthorized, failure.userMessage());
        if (!failure.isRefusal())
            throw;
        if (failure.isTooLarge())
            throw CaptureUploadError(CaptureUploadError::Kind::rejected, tooLargeSentence);
        throw CaptureUploadError(CaptureUploadError::Kind::rejected, failure.userMessage());
    }
}

// Completes the recording's stream and returns its summary for the completion call, or nothing
// when the stream is given up for good. A failure that may pass is thrown instead, which ends this
// send without the fallback.
QCoro::Task<std::optional<QJsonObject>> CaptureUploader::sealedStream(RecordingManifest manifest, QString folder,
                                                                      QString outboxFolder, AccountGrant grant)
{
    if (QFileInfo::exists(outboxFolder + QStringLiteral("/fallback.json")))
        co_return std::nullopt;
    std::exception_ptr failure;
    QMap<QString, qint64> summary;
    try {
        CaptureStreamOutbox *outbox = CaptureStreamOutbox::open(
            outboxFolder, m_baseURL, manifest.captureId, manifest.ownerUserId, QStringLiteral("macos"),
            isLecture(manifest) ? QStringLiteral("lecture") : QStringLiteral("meeting"), captureMode(manifest.mode), m_session);
        co_await outbox->pump(grant, manifest.ownerUserId, false);
        QStringList tracks{folder + QStringLiteral("/mic.pcm")};
        if (manifest.includesSystemAudio)
            tracks.append(folder + QStringLiteral("/system.pcm"));
        qint64 frames = 0;
        for (const QString &track : tracks) {
            const QFileInfo info(track);
            // Two bytes make one frame, and the longer track decides: 48,000 bytes of microphone
            // and 60,000 of system audio give 30,000 frames. A missing file counts as none.
            frames = std::max(frames, info.exists() ? info.size() / 2 : 0);
        }
        // What the tracks hold has to be staged before finish() closes the stream and yields the
        // summary.
        co_await outbox->stagePCM(tracks, frames, 24'000, true);
        summary = co_await outbox->finish(grant, manifest.ownerUserId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Only a permanent failure leaves the marker. After any other, the next send finds no
        // fallback.json and tries to seal the stream again.
        if (!CaptureStreamOutbox::isPermanent(failure))
            std::rethrow_exception(failure);
        try {
            // Failing to write the marker does not stop this send, which falls back all the same;
            // a later one would then try the stream again.
            CaptureStreamOutbox::markFallback(outboxFolder, Tasks::messageFor(failure));
        } catch (...) {
        }
        co_return std::nullopt;
    }
    QJsonObject out;
    for (auto it = summary.cbegin(); it != summary.cend(); ++it)
        out.insert(it.key(), double(it.value()));
    co_return out;
}
