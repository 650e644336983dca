/*
 * Sends through HTTPSend over one manager, choosing the redirect policy from the request's own
 * headers.
 */
#include "backend/api/HTTPTransport.h"


URLSessionTransport::URLSessionTransport(QNetworkAccessManager *session)
    : m_session(session)
{
}

QCoro::Task<HTTPReply> URLSessionTransport::send(HTTPRequest request)
{
    // Overwrites whatever the caller set; header names match in any case.
    request.sameOriginRedirects = request.hasHeader("Authorization") || request.hasHeader("apikey");
    return HTTPSend::send(m_session, std::move(request));
}

URLSessionTransport &URLSessionTransport::shared()
{
    static URLSessionTransport transport(HTTPSend::threadSession());
    return transport;
}
