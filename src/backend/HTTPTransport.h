#pragma once

#include "platform/TovrinError.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QUrl>

class QNetworkAccessManager;

using HTTPHeaders = QList<QPair<QByteArray, QByteArray>>;

// One complete request: everything is set by the caller; the transport adds nothing.
struct HTTPRequest
{
    QUrl url;
    QByteArray method = "GET";
    HTTPHeaders headers; // sent in this order
    QByteArray body;     // sent when not null (an empty but non-null body is sent as empty)
    int timeoutMs = 60'000; // inactivity time-out, as the platform's request time-out

    HTTPRequest() = default;
    explicit HTTPRequest(QUrl url, QByteArray method = "GET") : url(std::move(url)), method(std::move(method)) {}

    // Replaces any header of that name (case-insensitive) or appends it.
    void setHeader(const QByteArray &name, const QByteArray &value);
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

struct HTTPResponse
{
    int statusCode = 0;
    HTTPHeaders headers;
    QUrl url; // the URL that answered (after same-origin redirects)

    QByteArray header(const QByteArray &name) const;
};

struct HTTPReply
{
    QByteArray body;
    HTTPResponse response;
};

// A failure below HTTP: no reply with a status code arrived. The sentence never carries the
// URL (signed URLs hold tokens); it is built from the kind alone.
class HTTPTransportError : public TovrinError
{
public:
    enum class Kind {
        NotConnected,       // no network, connection refused or dropped
        CannotFindHost,     // name resolution failed
        TimedOut,           // the request's time-out passed without data
        Cancelled,          // the request was aborted on purpose
        SecureConnectionFailed,
        BadServerResponse,  // an answer that is not HTTP
        Other,
    };
    explicit HTTPTransportError(Kind kind);
    Kind kind() const { return m_kind; }
    static QString sentence(Kind kind);
    // The kind of a failed reply's network error (QNetworkReply::NetworkError).
    static Kind fromNetworkError(int error);

private:
    Kind m_kind;
};

// The one seam through which service clients send HTTP. Any status code, 4xx and 5xx included,
// is a successful send; callers judge the status. Failures throw HTTPTransportError.
//
//   HTTPRequest request(NativeBackendConfiguration::url("/api/x"), "POST");
//   request.setHeader("Content-Type", "application/json");
//   request.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
//   request.timeoutMs = 30'000;
//   const HTTPReply reply = co_await transport.send(request);
//   if (reply.response.statusCode / 100 == 2) ...
class HTTPTransport
{
public:
    virtual ~HTTPTransport() = default;
    virtual QCoro::Task<HTTPReply> send(HTTPRequest request) = 0;
};

// The production transport over a QNetworkAccessManager (the caller's; used on its thread).
// A request carrying "Authorization" or "apikey" follows only same-origin redirects, so a
// credential never travels to another host.
class URLSessionTransport : public HTTPTransport
{
public:
    explicit URLSessionTransport(QNetworkAccessManager *session);
    QCoro::Task<HTTPReply> send(HTTPRequest request) override;

    QNetworkAccessManager *session() const { return m_session; }

    // The process-wide manager of the main thread (the application's shared session).
    static QNetworkAccessManager *sharedSession();
    // A transport over sharedSession().
    static URLSessionTransport &shared();

private:
    QNetworkAccessManager *m_session;
};
