#pragma once

#include "backend/HTTPTransport.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class QNetworkAccessManager;

// The requests of the upload road, sent straight through a QNetworkAccessManager: HEAD through
// head(), bodies streamed from a file, and the two ways a reply ends early told apart (a
// transfer time-out is TimedOut, an abort is Cancelled). Failures throw HTTPTransportError,
// whose sentence never holds the URL.
namespace UploadHttp {

struct Options
{
    int timeoutMs = 60'000;
    // Requests that carry a token or signature follow redirects only within their origin.
    bool sameOriginRedirects = true;
    // Bytes of the body sent so far and in all (-1 when unknown), as the upload goes.
    std::function<void(qint64 sent, qint64 total)> uploadProgress;
    // Handed, once the request is on its way, a call that abandons it (it then ends Cancelled).
    std::function<void(std::function<void()> abort)> started;
};

QCoro::Task<HTTPReply> send(QNetworkAccessManager *session, HTTPRequest request, Options options = {});
// A request whose body is the content of filePath, streamed from disk.
QCoro::Task<HTTPReply> sendFile(QNetworkAccessManager *session, HTTPRequest request, QString filePath,
                                Options options = {});

// The status lies in 200 to 299.
inline bool isSuccess(int status) { return status >= 200 && status <= 299; }

} // namespace UploadHttp
