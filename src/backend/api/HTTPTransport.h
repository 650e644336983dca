#pragma once

#include "backend/api/HTTPSend.h"

#include <QCoroTask>

class QNetworkAccessManager;

// The seam through which the sign-in clients send HTTP, so that tests can answer in their place.
// Any status code, 4xx and 5xx included, is a successful send; callers judge the status.
// Failures throw NativeURLError.
//
//   HTTPRequest request(NativeBackendConfiguration::url("/api/x"), "POST");
//   request.setHeader("Content-Type", "application/json");
//   request.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
//   request.timeoutMs = 30'000;
//   const HTTPReply reply = co_await transport.send(request);
//   if (reply.status / 100 == 2) ...
class HTTPTransport
{
public:
    virtual ~HTTPTransport() = default;
    virtual QCoro::Task<HTTPReply> send(HTTPRequest request) = 0;
};

// The production transport: HTTPSend over a QNetworkAccessManager (the caller's; used on its
// thread). A request carrying "Authorization" or "apikey" follows only same-origin redirects, so
// a credential never travels to another host; other requests follow any redirect that is no less
// safe.
class URLSessionTransport : public HTTPTransport
{
public:
    explicit URLSessionTransport(QNetworkAccessManager *session);
    QCoro::Task<HTTPReply> send(HTTPRequest request) override;

    QNetworkAccessManager *session() const { return m_session; }

    // A transport over the main thread's manager (HTTPSend::threadSession()); main thread only.
    static URLSessionTransport &shared();

private:
    QNetworkAccessManager *m_session;
};
