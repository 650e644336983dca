#pragma once

#include "backend/NativeCaptureError.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

using HTTPHeaders = QList<QPair<QByteArray, QByteArray>>;

// One complete request: everything is set by the caller; the sender adds nothing but what the
// body needs (a Content-Length for a file body).
struct HTTPRequest
{
    QUrl url;
    QByteArray method = "GET";
    HTTPHeaders headers; // sent in this order
    QByteArray body;     // sent when not null (an empty but non-null body is sent as empty)
    int timeoutMs = 60'000; // time without progress before the request fails as timed out; 0: none
    bool ignoreCache = false;
    // Requests that carry a token, a key or a signature follow redirects only within their origin,
    // since the network layer replays custom headers.
    bool sameOriginRedirects = true;

    HTTPRequest() = default;
    explicit HTTPRequest(QUrl url, QByteArray method = "GET") : url(std::move(url)), method(std::move(method)) {}

    // Replaces any header of that name (case-insensitive) or appends it.
    void setHeader(const QByteArray &name, const QByteArray &value);
    // The time-out in seconds, at least one millisecond.
    void setTimeout(double seconds);
    void removeHeader(const QByteArray &name);
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

// An HTTP answer, whatever its status.
struct HTTPReply
{
    int status = 0;
    QByteArray body;
    HTTPHeaders headers;
    QUrl url; // the URL that answered (after same-origin redirects)

    QByteArray header(const QByteArray &name) const;
    bool isSuccess() const { return status >= 200 && status <= 299; }
};

// The one way requests leave this application. Any HTTP status, 4xx and 5xx included, is an
// answer (a redirect the policy refused comes back as its 3xx answer); a failure of the
// transfer throws NativeURLError, whose sentence never holds the URL. A time-out is timedOut, an
// abandoned request cancelled.
//
//   HTTPRequest request(url, "POST");
//   request.setHeader("Content-Type", "application/json");
//   request.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
//   const HTTPReply reply = co_await HTTPSend::send(session, request);
namespace HTTPSend {

struct Options
{
    // The body is the content of this file, streamed from disk; the reply owns the open file.
    QString bodyFile;
    // Bytes of the body sent so far and in all (-1 when unknown), as the upload goes.
    std::function<void(qint64 sent, qint64 total)> uploadProgress;
    // Handed, once the request is on its way, a call that abandons it (it then ends cancelled).
    std::function<void(std::function<void()> abandon)> started;
};

QCoro::Task<HTTPReply> send(QNetworkAccessManager *session, HTTPRequest request, Options options = {});

// Starts a request whose body the caller reads as it arrives; the caller owns the reply.
QNetworkReply *start(QNetworkAccessManager *session, const HTTPRequest &request);
// Ends a started request on purpose, so that it fails as cancelled rather than timed out.
void abandon(QNetworkReply *reply);
// The transfer failure of a finished reply, or nothing when it carries an HTTP answer.
std::optional<NativeURLError> transferError(QNetworkReply *reply);

// The calling thread's network access (one manager per thread, kept for the thread's life).
QNetworkAccessManager *threadSession();

} // namespace HTTPSend
