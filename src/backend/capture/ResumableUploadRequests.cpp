/*
 * Builds the tus requests that open, query and continue a resumable upload, without sending them.
 * A shared helper sets the protocol version, signature and timeout, and each builder adds the
 * headers its own step needs.
 */
#include "backend/capture/ResumableUploadRequests.h"

#include <QList>
#include <QPair>

namespace {

HTTPRequest signedRequest(const QUrl &url, const QByteArray &method, const QString &signature)
{
    HTTPRequest request(url, method);
    request.setHeader("Tus-Resumable", "1.0.0");
    request.setHeader("x-signature", signature.toUtf8());
    request.timeoutMs = 60'000;
    return request;
}

} // namespace

HTTPRequest ResumableUploadRequests::confirm(const QUrl &upload, const QString &signature)
{
    return signedRequest(upload, "HEAD", signature);
}

HTTPRequest ResumableUploadRequests::create(const QUrl &endpoint, const QString &signature, qint64 length,
                                            const Object &object)
{
    HTTPRequest request = signedRequest(endpoint, "POST", signature);
    request.setHeader("Upload-Length", QByteArray::number(length));
    request.setHeader("Upload-Metadata", metadata(object));
    return request;
}

HTTPRequest ResumableUploadRequests::piece(const QUrl &upload, const QString &signature, qint64 offset)
{
    HTTPRequest request = signedRequest(upload, "PATCH", signature);
    request.setHeader("Content-Type", "application/offset+octet-stream");
    request.setHeader("Upload-Offset", QByteArray::number(offset));
    return request;
}

// Method, address and the other headers stay as they were, so a piece keeps its Upload-Offset
// under the new signature.
void ResumableUploadRequests::resign(HTTPRequest &request, const QString &signature)
{
    request.setHeader("x-signature", signature.toUtf8());
}

QByteArray ResumableUploadRequests::metadata(const Object &object)
{
    const QList<QPair<QByteArray, QString>> pairs{
        {"bucketName", object.bucket},
        {"objectName", object.path},
        {"contentType", object.contentType},
        {cacheControlKey, QStringLiteral("3600")},
    };
    QList<QByteArray> parts;
    for (const auto &[key, value] : pairs)
        parts.append(key + ' ' + value.toUtf8().toBase64());
    // tus separates key and value by a space and pairs by a comma. Base64 contains neither, so a
    // path with spaces or commas cannot break the list. The last pair here reads "cacheControl
    // MzYwMA==", which is 3600 encoded.
    return parts.join(',');
}
