/*
 * Sends HTTP requests through a QNetworkAccessManager as coroutines and sorts the outcome into a
 * reply or a typed error. send() copies the HTTPRequest into a QNetworkRequest, waits for the
 * reply to finish, then returns any HTTP status as an HTTPReply. Failures below HTTP are thrown as
 * HTTPTransportError, whose kind comes from fromNetworkError() or from send() itself. The user's
 * sentence depends on that kind alone. shared() offers one transport over the manager that
 * sharedSession() creates on demand.
 */
#include "HTTPTransport.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <memory>

namespace {

// The first match wins. A missing header gives an empty array, the same as a header with an empty
// value; hasHeader() tells the two apart.
QByteArray findHeader(const HTTPHeaders &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}


struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const
    {
        if (!reply)
            return;
        // Aborting first stops the transfer at once instead of when the event loop gets to the
        // deletion. deleteLater() is used because the reply may still be delivering a signal.
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
};

} // namespace

// A replaced header keeps its place in the list and the spelling of its first use: setting
// "content-type" over "Content-Type" changes the value and leaves the name.
void HTTPRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0) {
            pair.second = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray HTTPRequest::header(const QByteArray &name) const
{
    return findHeader(headers, name);
}

bool HTTPRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray HTTPResponse::header(const QByteArray &name) const
{
    return findHeader(headers, name);
}

HTTPTransportError::HTTPTransportError(Kind kind)
    : TovrinError(sentence(kind))
    , m_kind(kind)
{
}

// There is no default case, so a compiler can warn when a new Kind has no sentence. Being static,
// it can run in the constructor before the base class exists.
QString HTTPTransportError::sentence(Kind kind)
{
    switch (kind) {
    case Kind::NotConnected:
        return QStringLiteral("Could not connect to the server. Check your internet connection and try again.");
    case Kind::CannotFindHost:
        return QStringLiteral("A server with the specified hostname could not be found.");
    case Kind::TimedOut:
        return QStringLiteral("The request timed out.");
    case Kind::Cancelled:
        return QStringLiteral("The request was cancelled.");
    case Kind::SecureConnectionFailed:
        return QStringLiteral("A secure connection to the server could not be made.");
    case Kind::BadServerResponse:
        return QStringLiteral("The server returned an invalid response.");
    case Kind::Other:
        break;
    }
    return QStringLiteral("The network request failed.");
}

// The session is not owned and must outlive the transport.
URLSessionTransport::URLSessionTransport(QNetworkAccessManager *session)
    : m_session(session)
{
}

QCoro::Task<HTTPReply> URLSessionTransport::send(HTTPRequest request)
{
    QNetworkRequest netRequest(request.url);
    // setRawHeader() overwrites an earlier header of the same name, so of duplicates in the list
    // the last value is sent.
    for (const auto &[name, value] : request.headers)
        netRequest.setRawHeader(name, value);
    // Zero or a negative value sets no time-out on this request.
    if (request.timeoutMs > 0)
        netRequest.setTransferTimeout(request.timeoutMs);
    // The presence of the header decides, even when its value is empty. Other requests may go to
    // another host, but not from https down to http.
    const bool carriesCredential = request.hasHeader("Authorization") || request.hasHeader("apikey");
    netRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            carriesCredential ? QNetworkRequest::SameOriginRedirectPolicy
                                              : QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkReply *started = nullptr;
    // Null and empty bodies differ: a GET with an empty, non-null body takes the last branch and
    // is sent with that body.
    if (request.method == "GET" && request.body.isNull())
        started = m_session->get(netRequest);
    else if (request.body.isNull())
        started = m_session->sendCustomRequest(netRequest, request.method);
    else
        started = m_session->sendCustomRequest(netRequest, request.method, request.body);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(started);
    QPointer<QNetworkReply> watch(reply.get());
    co_await qCoro(reply.get()).waitForFinished();
    if (!watch)
        throw HTTPTransportError(HTTPTransportError::Kind::Cancelled);

    const QNetworkReply::NetworkError error = reply->error();
    // A 404 arrives as error 203 with a valid status, so it counts as answered and is returned. A
    // connection dropped in mid-body can have status 200 too, but its error is below 200, so it is
    // thrown and a partial body never passes for a reply.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors numbered 200 and up are Qt's names for an HTTP status; the reply itself is fine.
    // A redirect the policy refused ends with the 3xx answer itself.
    const bool httpAnswered = status.isValid()
        && (error == QNetworkReply::NoError || int(error) >= 200 || error == QNetworkReply::InsecureRedirectError
            || error == QNetworkReply::TooManyRedirectsError);
    if (!httpAnswered) {
        // An answer without an HTTP status (a file URL, say) is no HTTP response.
        if (error == QNetworkReply::NoError || int(error) >= 200)
            throw HTTPTransportError(HTTPTransportError::Kind::BadServerResponse);
        // Nothing here aborts a reply except the transfer time-out.
        if (error == QNetworkReply::OperationCanceledError)
            throw HTTPTransportError(HTTPTransportError::Kind::TimedOut);
        // The time-out had to be picked out before this, because the mapping turns a cancelled
        // operation into Other.
        throw HTTPTransportError(HTTPTransportError::fromNetworkError(error));
    }

    HTTPReply result;
    result.body = reply->readAll();
    result.response.statusCode = status.toInt();
    result.response.url = reply->url();
    for (const auto &pair : reply->rawHeaderPairs())
        result.response.headers.append(pair);
    co_return result;
}

QNetworkAccessManager *URLSessionTransport::sharedSession()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager();
        if (QCoreApplication::instance()) {
            // The first caller may be on another thread, and the manager has to live where the
            // application's event loop runs. Without an application object it stays on the thread
            // that created it.
            manager->moveToThread(QCoreApplication::instance()->thread());
            QObject::connect(QCoreApplication::instance(), &QObject::destroyed, manager, &QObject::deleteLater);
        }
    }
    return manager;
}

URLSessionTransport &URLSessionTransport::shared()
{
    static URLSessionTransport transport(sharedSession());
    return transport;
}

// Takes an int so that the header needs no QNetworkReply. Proxy failures count like failures of
// the server's own connection, and unlisted errors become Other.
HTTPTransportError::Kind HTTPTransportError::fromNetworkError(int error)
{
    using E = QNetworkReply::NetworkError;
    switch (static_cast<E>(error)) {
    case E::HostNotFoundError:
        return HTTPTransportError::Kind::CannotFindHost;
    case E::ConnectionRefusedError:
    case E::RemoteHostClosedError:
    case E::TemporaryNetworkFailureError:
    case E::NetworkSessionFailedError:
    case E::ProxyConnectionRefusedError:
    case E::ProxyConnectionClosedError:
    case E::ProxyNotFoundError:
        return HTTPTransportError::Kind::NotConnected;
    case E::TimeoutError:
    case E::ProxyTimeoutError:
        return HTTPTransportError::Kind::TimedOut;
    case E::SslHandshakeFailedError:
        return HTTPTransportError::Kind::SecureConnectionFailed;
    default:
        return HTTPTransportError::Kind::Other;
    }
}
