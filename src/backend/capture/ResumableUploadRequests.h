#pragma once

#include "backend/api/HTTPSend.h"

#include <QString>
#include <QUrl>

// The storage service's tus 1.0.0 requests, each signed with the upload ticket's signature. They
// are built whole here; the upload road sends them and reads the answers.
class ResumableUploadRequests
{
public:
    // The storage service's metadata key for the object's cache-control time.
    static constexpr char cacheControlKey[] = "cacheControl";

    // What the storage files the object under, sent with its creation.
    struct Object
    {
        QString bucket;      // metadata "bucketName"
        QString path;        // metadata "objectName"
        QString contentType; // metadata "contentType"
    };

    // HEAD: the upload's offset, length and expiry.
    static HTTPRequest confirm(const QUrl &upload, const QString &signature);
    // POST: a new upload of `length` bytes under the creation endpoint.
    static HTTPRequest create(const QUrl &endpoint, const QString &signature, qint64 length, const Object &object);
    // PATCH of the piece that starts at `offset`; the caller gives the body.
    static HTTPRequest piece(const QUrl &upload, const QString &signature, qint64 offset);
    // The same request under a new ticket's signature.
    static void resign(HTTPRequest &request, const QString &signature);

    // "bucketName <b64>,objectName <b64>,contentType <b64>,cacheControl <b64>".
    static QByteArray metadata(const Object &object);
};
