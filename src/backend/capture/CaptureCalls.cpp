/*
 * Turns an account grant and the facts of a capture into API calls or into requests ready to send.
 * The coroutines take the token out of the grant and leave the exchange to TovrinNativeCaptureAPI.
 * The request builders instead join an endpoint path to the given base address, set headers, body
 * and timeout, and let AccountCalls::authorize apply the grant; sending the result is up to the
 * caller. No state is kept between calls, so each result depends on the arguments and on the
 * helpers it calls.
 */
#include "backend/capture/CaptureCalls.h"

#include "backend/NativeBackendConfiguration.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace CaptureCalls {

// The grant and id are taken by value so that the coroutine's frame owns them while it waits;
// references could dangle once the caller moves on. The other coroutines here follow the same
// rule.
QCoro::Task<StatusPayload> captureJob(QString jobId, AccountGrant grant)
{
    const QString token = AccountCalls::tokenOf(grant);
    co_return co_await TovrinNativeCaptureAPI::captureJob(jobId, token);
}

QCoro::Task<NativeCaptureServerStage> captureStage(QString captureId, AccountGrant grant)
{
    const QString token = AccountCalls::tokenOf(grant);
    co_return co_await TovrinNativeCaptureAPI::captureStage(captureId, token);
}

// This one is an ordinary function that finishes before it returns, so references are enough.
TovrinNativeCaptureAPI::URLRequest captureUploadRequest(const NativeCaptureUploadJob &job, const AccountGrant &grant)
{
    return TovrinNativeCaptureAPI::captureUploadRequest(job, AccountCalls::tokenOf(grant));
}

QCoro::Task<DirectUploadTicket> beginDirectUpload(NativeCaptureUploadJob job, qint64 fileSize, AccountGrant grant)
{
    const QString token = AccountCalls::tokenOf(grant);
    co_return co_await TovrinNativeCaptureAPI::beginDirectUpload(job, fileSize, token);
}

QCoro::Task<StatusPayload> completeDirectUpload(NativeCaptureUploadJob job, AccountGrant grant,
                                                ProgressiveFinish stream, std::optional<double> streamedSeconds)
{
    const QString token = AccountCalls::tokenOf(grant);
    co_return co_await TovrinNativeCaptureAPI::completeDirectUpload(job, token, stream, streamedSeconds);
}

// The flag that picks the endpoint also sets X-Capture-Purpose in wholeFileCaptureRequest(), which
// keeps address and header in agreement.
QUrl completeCaptureURL(const QUrl &base, bool lecture)
{
    return NativeBackendConfiguration::join(base, lecture ? u"/api/native/complete-lecture"_s
                                                          : u"/api/native/complete-recording"_s);
}

QUrl beginUploadURL(const QUrl &base)
{
    return NativeBackendConfiguration::join(base, u"/api/uploads/begin"_s);
}

QUrl completeUploadURL(const QUrl &base)
{
    return NativeBackendConfiguration::join(base, u"/api/uploads/complete"_s);
}

// The id becomes part of the path, so it goes through pathSegment() first; when that yields
// nothing, there is no address either.
std::optional<QUrl> captureJobURL(const QUrl &base, const QString &jobId)
{
    const std::optional<QString> segment = TovrinNativeCaptureAPI::pathSegment(jobId);
    if (!segment)
        return std::nullopt;
    return NativeBackendConfiguration::join(base, u"/api/jobs/"_s + *segment);
}

namespace {

QUrl recordingChunksURL(const QUrl &base)
{
    return NativeBackendConfiguration::join(base, u"/api/recording-chunks"_s);
}

// Text headers that may carry more than plain ASCII.
QList<QPair<QByteArray, QString>> encodedHeaders(const QList<QPair<QByteArray, QString>> &headers)
{
    // Kept in lower case because lookups use name.toLower(); an entry with capitals would never
    // match.
    static const QSet<QByteArray> candidates{"x-file-name", "x-session-title", "x-capture-mode"};
    bool needed = false;
    // The first pass only decides whether encoding is needed. One character outside printable
    // ASCII (32 to 126) in any candidate switches it on for all of them, since the marker header
    // speaks for the whole request. A title "Café" therefore also turns the file name "a b.m4a"
    // into "a%20b.m4a".
    for (const auto &[name, value] : headers) {
        if (!candidates.contains(name.toLower()))
            continue;
        for (const char32_t c : value.toUcs4())
            if (c < 32 || c > 126)
                needed = true;
    }
    // Plain values go out literally and without the marker, so a title "50% off" is not to be
    // decoded by the receiver.
    if (!needed)
        return headers;
    QList<QPair<QByteArray, QString>> out;
    for (const auto &[name, value] : headers) {
        // The excluded characters, with those Qt leaves alone by default, give the same set as
        // JavaScript's encodeURIComponent. A literal "%" becomes "%25", so decoding restores the
        // value.
        if (candidates.contains(name.toLower()))
            out.append({name, QString::fromLatin1(QUrl::toPercentEncoding(value, "!~*'()"))});
        else
            out.append({name, value});
    }
    out.append({"X-Header-Encoding", QStringLiteral("percent")});
    return out;
}

} // namespace

HTTPRequest jsonRequest(const QUrl &url, const QByteArray &method, const std::optional<QByteArray> &body,
                        const AccountGrant &grant, int timeoutMs)
{
    HTTPRequest request(url, method);
    request.setHeader("Accept", "application/json");
    // The test is for presence, not content: an empty byte array still gets a Content-Type, while
    // nullopt sends neither header nor body.
    if (body) {
        request.setHeader("Content-Type", "application/json");
        request.body = *body;
    }
    AccountCalls::authorize(request, grant);
    request.timeoutMs = timeoutMs;
    return request;
}

std::optional<HTTPRequest> captureStatusRequest(const QUrl &base, const QString &captureId, const AccountGrant &grant)
{
    QUrl url = NativeBackendConfiguration::join(base, u"/api/native/capture-status"_s);
    if (!url.isValid())
        return std::nullopt;
    // Encoding keeps "&" or "#" in an id from starting another parameter or a fragment: "a&b" is
    // sent as "a%26b".
    url.setQuery(u"captureId="_s + QString::fromLatin1(QUrl::toPercentEncoding(captureId)), QUrl::StrictMode);
    HTTPRequest request(url);
    request.timeoutMs = 15'000;
    AccountCalls::authorize(request, grant);
    request.setHeader("Accept", "application/json");
    return request;
}

// Describes the recording in headers and leaves the body unset, as the content type announces
// audio that the caller has to supply.
HTTPRequest wholeFileCaptureRequest(const QUrl &base, const WholeFileCapture &capture, const AccountGrant &grant)
{
    HTTPRequest request(completeCaptureURL(base, capture.lecture), "POST");
    request.timeoutMs = 60'000;
    // A negative duration is sent as 0. These names must match the candidates in encodedHeaders(),
    // ignoring case, for their values to be encoded.
    const QList<QPair<QByteArray, QString>> facts{
        {"X-Capture-Id", capture.captureId},
        {"X-File-Name", capture.fileName},
        {"X-Duration-Ms", QString::number(std::max<qint64>(capture.durationMs, 0))},
        {"X-Session-Title", capture.title},
        {"X-Capture-Purpose", capture.lecture ? u"lecture"_s : u"meeting"_s},
        {"X-Capture-Mode", capture.captureMode},
        {"X-Client-Platform", capture.platform},
        {"X-Time-Zone", capture.timeZone},
    };
    request.setHeader("Accept", "application/json");
    request.setHeader("Content-Type", "audio/mp4");
    // Empty facts are skipped, so a capture without a title sends no title header at all. The
    // encoding marker is part of the returned list and is set by this same loop.
    for (const auto &[name, value] : encodedHeaders(facts))
        if (!value.isEmpty())
            request.setHeader(name, value.toUtf8());
    AccountCalls::authorize(request, grant);
    return request;
}

// Takes no grant, because the signed address itself carries the permission and the account token
// stays out of this request. The x-upsert header asks the storage to replace an existing object,
// so a repeated upload is not refused as a duplicate.
HTTPRequest storagePut(const QUrl &signedURL, const QString &contentType, int timeoutMs)
{
    HTTPRequest request(signedURL, "PUT");
    request.timeoutMs = timeoutMs;
    request.setHeader("Content-Type", contentType.toUtf8());
    request.setHeader("x-upsert", "true");
    return request;
}

// Uses the same address as recordingChunksRequest(); only the method tells the two apart. It sends
// no body and waits 10 seconds at most, against 60 for the upload.
HTTPRequest recordingChunksSwitchRequest(const QUrl &base, const AccountGrant &grant)
{
    HTTPRequest request(recordingChunksURL(base), "GET");
    AccountCalls::authorize(request, grant);
    request.timeoutMs = 10'000;
    return request;
}

// The body must already be serialised JSON: it is labelled as such and passed on without being
// parsed.
HTTPRequest recordingChunksRequest(const QUrl &base, const QByteArray &body, const AccountGrant &grant)
{
    HTTPRequest request(recordingChunksURL(base), "POST");
    AccountCalls::authorize(request, grant);
    request.setHeader("Content-Type", "application/json");
    request.body = body;
    request.timeoutMs = 60'000;
    return request;
}

} // namespace CaptureCalls
