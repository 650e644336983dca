/*
 * Sends one HTTP request through Qt's network manager, with a body from memory or from a file, and
 * awaits the whole reply. Both entry points end in run(), which picks the Qt call, watches for
 * silence and turns the outcome into an HTTPReply or an HTTPTransportError. An HTTP error status
 * such as 404 comes back as a reply, so callers have to look at the status code.
 */
#include "UploadHttp.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace UploadHttp {
namespace {

QCoro::Task<HTTPReply> run(QNetworkAccessManager *session, HTTPRequest request, QIODevice *body, Options options)
{
    QNetworkRequest netRequest(request.url);
    for (const auto &[name, value] : request.headers)
        netRequest.setRawHeader(name, value);
    netRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            options.sameOriginRedirects ? QNetworkRequest::SameOriginRedirectPolicy
                                                        : QNetworkRequest::NoLessSafeRedirectPolicy);
    // The time-out is ours, so that it can be told from an abort.
    netRequest.setTransferTimeout(0);

    QNetworkReply *started = nullptr;
    // A null body and an empty one differ: a GET takes the plain path only when its body is null,
    // and an empty non-null body is still handed to Qt as a body.
    if (request.method == "HEAD")
        started = session->head(netRequest);
    else if (request.method == "GET" && !body && request.body.isNull())
        started = session->get(netRequest);
    else if (body)
        started = session->sendCustomRequest(netRequest, request.method, body);
    else if (request.body.isNull())
        started = session->sendCustomRequest(netRequest, request.method);
    else
        started = session->sendCustomRequest(netRequest, request.method, request.body);

    // The reply owns its body: the network layer may read it until the reply is gone, which
    // happens only after this returns.
    if (body)
        body->setParent(started);
    // Becomes null when the reply is destroyed, so an abort function kept by the caller does
    // nothing after that.
    QPointer<QNetworkReply> reply(started);
    if (options.uploadProgress)
        QObject::connect(started, &QNetworkReply::uploadProgress, started, options.uploadProgress);
    if (options.started) {
        options.started([reply] {
            if (reply)
                reply->abort();
        });
    }
    auto timedOut = std::make_shared<bool>(false);
    // Limits silence, not total time: with 30000 ms a long transfer goes on as long as some
    // progress arrives within each 30 seconds.
    QTimer timer;
    timer.setSingleShot(true);
    if (options.timeoutMs > 0) {
        timer.setInterval(options.timeoutMs);
        auto restart = [&timer] { timer.start(); };
        QObject::connect(started, &QNetworkReply::uploadProgress, &timer, restart);
        QObject::connect(started, &QNetworkReply::downloadProgress, &timer, restart);
        QObject::connect(&timer, &QTimer::timeout, started, [reply, timedOut] {
            *timedOut = true;
            if (reply)
                reply->abort();
        });
        timer.start();
    }
    if (started->isRunning())
        co_await qCoro(started).waitForFinished();
    timer.stop();
    // The reply was destroyed during the wait, for instance together with its network manager, so
    // there is nothing left to read.
    if (!reply)
        throw HTTPTransportError(HTTPTransportError::Kind::Cancelled);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply.data(),
                                                                     [](QNetworkReply *r) { r->deleteLater(); });

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt numbers connection and proxy errors below 200 and content, protocol and server errors
    // above. A 404 (error 203) is thus an answer, while a connection closed in mid-body (error 2)
    // is a failure even if status 200 had arrived.
    const bool httpAnswered = status.isValid() && (error == QNetworkReply::NoError || int(error) >= 200);
    if (!httpAnswered) {
        // Checked first because the timer's abort() also reports OperationCanceledError and would
        // otherwise pass for a cancellation.
        if (*timedOut)
            throw HTTPTransportError(HTTPTransportError::Kind::TimedOut);
        if (error == QNetworkReply::NoError || int(error) >= 200)
            throw HTTPTransportError(HTTPTransportError::Kind::BadServerResponse);
        if (error == QNetworkReply::OperationCanceledError)
            throw HTTPTransportError(HTTPTransportError::Kind::Cancelled);
        throw HTTPTransportError(HTTPTransportError::fromNetworkError(error));
    }

    HTTPReply result;
    result.body = reply->readAll();
    result.response.statusCode = status.toInt();
    result.response.url = reply->url();
    for (const auto &pair : reply->rawHeaderPairs())
        result.response.headers.append(pair);
    // A body cut short may still end as a success: count the bytes against the announcement.
    if (request.method != "HEAD") {
        bool ok = false;
        const qint64 announced = result.response.header("Content-Length").trimmed().toLongLong(&ok);
        const bool compressed = !result.response.header("Content-Encoding").isEmpty();
        // With 1000 bytes announced and 600 received this throws. A reply without a Content-Length
        // is not checked, nor is an encoded one, whose announced size counts the encoded bytes.
        // HEAD announces a size but carries no body.
        if (ok && !compressed && announced != result.body.size())
            throw HTTPTransportError(HTTPTransportError::Kind::NotConnected);
    }
    co_return result;
}

} // namespace

QCoro::Task<HTTPReply> send(QNetworkAccessManager *session, HTTPRequest request, Options options)
{
    co_return co_await run(session, std::move(request), nullptr, options);
}

QCoro::Task<HTTPReply> sendFile(QNetworkAccessManager *session, HTTPRequest request, QString filePath, Options options)
{
    auto *file = new QFile(filePath);
    // A file that cannot be opened fails before a request is made. Once opened, it is handed to
    // run(), which gives it to the reply as its child, so it must not be deleted here.
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        throw TovrinError(QStringLiteral("The file to upload could not be read."));
    }
    request.setHeader("Content-Length", QByteArray::number(file->size()));
    co_return co_await run(session, std::move(request), file, options);
}

} // namespace UploadHttp
