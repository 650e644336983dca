#include "backend/api/HTTPSend.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <limits>

namespace {

// Qt ends a transfer time-out and an abort the same way; only an abort sets this mark.
const char *const abandonedProperty = "tovrinAbandoned";

bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QByteArray findHeader(const HTTPHeaders &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return {};
}

QNetworkReply *startWith(QNetworkAccessManager *session, const HTTPRequest &request, QIODevice *body)
{
    QNetworkRequest wire(request.url);
    for (const auto &[name, value] : request.headers)
        wire.setRawHeader(name, value);
    // Qt's transfer time-out, like the platform's request time-out, counts time without progress.
    wire.setTransferTimeout(qMax(0, request.timeoutMs));
    wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                      request.sameOriginRedirects ? QNetworkRequest::SameOriginRedirectPolicy
                                                  : QNetworkRequest::NoLessSafeRedirectPolicy);
    if (request.ignoreCache)
        wire.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (request.method == "HEAD")
        return session->head(wire);
    if (body)
        return session->sendCustomRequest(wire, request.method, body);
    if (!request.body.isNull())
        return session->sendCustomRequest(wire, request.method, request.body);
    if (request.method == "GET")
        return session->get(wire);
    return session->sendCustomRequest(wire, request.method);
}

// Releases a reply however the send ends: a reply still running when its caller gives up (the
// task destroyed) is aborted first.
struct ReplyRelease
{
    QPointer<QNetworkReply> reply;
    ~ReplyRelease()
    {
        if (!reply)
            return;
        if (reply->isRunning())
            HTTPSend::abandon(reply);
        reply->deleteLater();
    }
};

} // namespace

void HTTPRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &pair : headers) {
        if (sameName(pair.first, name)) {
            pair.second = value;
            return;
        }
    }
    headers.append({name, value});
}

void HTTPRequest::setTimeout(double seconds)
{
    const qint64 ms = qMax<qint64>(1, qRound64(seconds * 1000.0));
    timeoutMs = int(qMin<qint64>(ms, std::numeric_limits<int>::max()));
}

void HTTPRequest::removeHeader(const QByteArray &name)
{
    headers.removeIf([&](const auto &pair) { return sameName(pair.first, name); });
}

QByteArray HTTPRequest::header(const QByteArray &name) const
{
    return findHeader(headers, name);
}

bool HTTPRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &pair : headers) {
        if (sameName(pair.first, name))
            return true;
    }
    return false;
}

QByteArray HTTPReply::header(const QByteArray &name) const
{
    return findHeader(headers, name);
}

namespace HTTPSend {

QNetworkReply *start(QNetworkAccessManager *session, const HTTPRequest &request)
{
    return startWith(session, request, nullptr);
}

void abandon(QNetworkReply *reply)
{
    if (!reply)
        return;
    reply->setProperty(abandonedProperty, true);
    reply->abort();
}

std::optional<NativeURLError> transferError(QNetworkReply *reply)
{
    const QNetworkReply::NetworkError error = reply->error();
    const bool hasStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // Errors from 200 up name an HTTP status the server sent, and a redirect the policy refused
    // ends with its own 3xx answer: both are answers, not failures.
    if (error == QNetworkReply::NoError || int(error) >= 200 || error == QNetworkReply::InsecureRedirectError
        || error == QNetworkReply::TooManyRedirectsError) {
        if (hasStatus)
            return std::nullopt;
        if (error == QNetworkReply::TooManyRedirectsError || error == QNetworkReply::InsecureRedirectError)
            return NativeURLError(NativeURLError::httpTooManyRedirects);
        // Finished without an HTTP status (a file URL, say): no HTTP response.
        return NativeURLError(NativeURLError::badServerResponse);
    }
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        return NativeURLError(reply->property(abandonedProperty).toBool() ? NativeURLError::cancelled
                                                                          : NativeURLError::timedOut);
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return NativeURLError(NativeURLError::timedOut);
    case QNetworkReply::HostNotFoundError:
        return NativeURLError(NativeURLError::cannotFindHost);
    case QNetworkReply::ConnectionRefusedError:
        return NativeURLError(NativeURLError::cannotConnectToHost);
    case QNetworkReply::RemoteHostClosedError:
        return NativeURLError(NativeURLError::networkConnectionLost);
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return NativeURLError(NativeURLError::notConnectedToInternet);
    case QNetworkReply::SslHandshakeFailedError:
        return NativeURLError(NativeURLError::secureConnectionFailed);
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return NativeURLError(NativeURLError::cannotConnectToHost);
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return NativeURLError(NativeURLError::unsupportedURL);
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::UnknownProxyError:
        return NativeURLError(NativeURLError::unknown);
    default:
        break;
    }
    if (!hasStatus)
        return NativeURLError(NativeURLError::badServerResponse);
    return std::nullopt;
}

QCoro::Task<HTTPReply> send(QNetworkAccessManager *session, HTTPRequest request, Options options)
{
    if (!request.url.isValid() || request.url.isRelative())
        throw NativeURLError(NativeURLError::badURL);
    QFile *file = nullptr;
    if (!options.bodyFile.isEmpty()) {
        file = new QFile(options.bodyFile);
        if (!file->open(QIODevice::ReadOnly)) {
            delete file;
            throw TovrinError(QStringLiteral("The file to upload could not be read."));
        }
        request.setHeader("Content-Length", QByteArray::number(file->size()));
    }
    QNetworkReply *started = startWith(session, request, file);
    // The reply owns its body: the network layer may read it again (a resend after a dropped
    // connection) until the reply is gone.
    if (file)
        file->setParent(started);
    ReplyRelease release{started};
    if (options.uploadProgress)
        QObject::connect(started, &QNetworkReply::uploadProgress, started, options.uploadProgress);
    if (options.started) {
        options.started([reply = QPointer<QNetworkReply>(started)] {
            if (reply && reply->isRunning())
                abandon(reply);
        });
    }
    if (!started->isFinished())
        co_await qCoro(started).waitForFinished();
    // The manager went away with its replies.
    if (!release.reply)
        throw NativeURLError(NativeURLError::cancelled);
    if (auto failure = transferError(started))
        throw *failure;

    HTTPReply reply;
    reply.status = started->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply.body = started->readAll();
    reply.url = started->url();
    reply.headers = started->rawHeaderPairs();
    // Qt 6.4 may end a body cut short as a success: count the bytes against the announcement.
    // A HEAD or a 304 announces the length of a body it does not carry.
    const bool bodiless = request.method == "HEAD" || reply.status == 304;
    bool announced = false;
    const qint64 length = reply.header("Content-Length").trimmed().toLongLong(&announced);
    if (!bodiless && announced && reply.header("Content-Encoding").isEmpty() && length != reply.body.size())
        throw NativeURLError(NativeURLError::networkConnectionLost);
    co_return reply;
}

QNetworkAccessManager *threadSession()
{
    // One manager per thread: a manager serves only its own thread. Kept for the life of the
    // thread; its replies are always released by their callers.
    static thread_local QNetworkAccessManager *manager = nullptr;
    if (!manager)
        manager = new QNetworkAccessManager;
    return manager;
}

} // namespace HTTPSend
