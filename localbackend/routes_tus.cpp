// A tus 1.0.0 server for resumable uploads into storage: POST creates an upload (signed with
// "x-signature" for its object), HEAD reports its offset, PATCH appends at exactly that offset
// (409 otherwise). An unknown upload is 404. A finished upload becomes the stored object.
// As the reference server does when so configured (POST /__control/tus): uploads expire a
// while after their creation ("Upload-Expires", then 410), a POST over the maximum size is 413,
// and a refused upload answers 403 to HEAD and PATCH.
#include "LocalBackend.h"
#include "State.h"
#include "StorageSigning.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>

#include <memory>

namespace {

constexpr auto table = "_tus_uploads";

// Every reply of the upload routes passes through here, errors included, so the client sees the
// protocol version. "no-store" keeps a cache from answering a HEAD with an old offset.
Reply tus(Reply reply)
{
    return reply.withHeader("Tus-Resumable", "1.0.0").withHeader("Cache-Control", "no-store");
}

// Parses a non-negative decimal header value. The digit check comes first because toLongLong would
// also take a sign or surrounding blanks: "500" gives 500, while "", "+5" and "-1" give nothing. A
// value beyond 9223372036854775807 makes toLongLong fail and gives nothing too.
std::optional<qint64> whole(const QByteArray &value)
{
    if (value.isEmpty())
        return std::nullopt;
    for (char c : value) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Splits "key base64,key base64" into decoded values: "bucketName ZG9jcw==" yields bucketName =
// "docs". A key without a value maps to an empty string, and a repeated key keeps its last value.
QHash<QString, QString> metadata(const QByteArray &header)
{
    QHash<QString, QString> values;
    for (const QByteArray &pair : header.split(',')) {
        const QByteArray trimmed = pair.trimmed();
        const int space = trimmed.indexOf(' ');
        const QByteArray key = space < 0 ? trimmed : trimmed.left(space);
        const QByteArray value = space < 0 ? QByteArray() : trimmed.mid(space + 1);
        values.insert(QString::fromLatin1(key), QString::fromUtf8(QByteArray::fromBase64(value)));
    }
    return values;
}

// One instance is shared by the control route and the upload routes, so a change there affects the
// next request, also for uploads that already exist.
struct Settings
{
    qint64 expirySeconds = 0; // 0: uploads never expire
    qint64 maxSize = 0;       // 0: no maximum
    bool refuse = false;
};

// RFC 9110's date form, as the reference server writes it.
QByteArray httpDate(const QDateTime &when)
{
    // The C locale gives English day and month names whatever the machine's language, and the time
    // is turned to UTC first because the "GMT" suffix is fixed text. The epoch reads "Thu, 01 Jan
    // 1970 00:00:00 GMT".
    return QLocale::c().toString(when.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
}

// The expiry is worked out from "created_at" on each call and not stored in the row. An upload
// created at 10:00:00 expires at 10:01:00 under a setting of 60, and at 10:02:00 once the setting
// becomes 120. PATCH requests do not push it back.
std::optional<QDateTime> expiryOf(const QJsonObject &upload, const Settings &settings)
{
    if (settings.expirySeconds <= 0)
        return std::nullopt;
    const QDateTime created = QDateTime::fromString(upload.value(QStringLiteral("created_at")).toString(), Qt::ISODate);
    return created.addSecs(settings.expirySeconds);
}

// Path of the partial data, named by upload id and kept apart from the "storage" folder, so an
// unfinished upload is not visible as an object.
QString dataFile(LocalBackend &b, const QString &id)
{
    return b.state().filesFolder(QStringLiteral("tus")) + QLatin1Char('/') + id;
}

} // namespace

static RouteRegistration reg("tus", [](LocalBackend &b) {
    const QString base = QStringLiteral("/storage/v1/upload/resumable");
    auto settings = std::make_shared<Settings>();

    // Replaces the settings as a whole: a field left out goes back to its default. {"maxSize": 10}
    // therefore also switches off expiry and refusal, and {} resets everything.
    b.route("POST", QStringLiteral("/__control/tus"), [settings](Request &req) {
        const QJsonObject body = req.json();
        settings->expirySeconds = qint64(body.value(QStringLiteral("expirySeconds")).toDouble(0));
        settings->maxSize = qint64(body.value(QStringLiteral("maxSize")).toDouble(0));
        settings->refuse = body.value(QStringLiteral("refuse")).toBool(false);
        return Reply::noContent();
    });
    // 410 once past its expiry, 403 while refused; nothing when the upload may go on.
    auto refusal = [&b, settings](const QJsonObject &upload, bool withBody) -> std::optional<Reply> {
        // Expiry is tested before refusal, so an upload that is both expired and refused answers
        // 410. At the exact second of expiry it is still accepted. HEAD asks for the form without
        // a body.
        const auto expiry = expiryOf(upload, *settings);
        if (expiry && b.now() > *expiry)
            return withBody ? tus(Reply::error(410, QStringLiteral("The upload has expired."))) : tus(Reply::noContent(410));
        if (settings->refuse)
            return withBody ? tus(Reply::error(403, QStringLiteral("Uploads to this object are refused.")))
                            : tus(Reply::noContent(403));
        return std::nullopt;
    };

    // Checks run from the cheap header tests to the signature, and nothing is written until they
    // have passed. The size given in Upload-Length is judged here, before a byte of data has
    // arrived.
    b.route("POST", base, [&b, settings](Request &req) {
        if (req.header("Tus-Resumable") != "1.0.0")
            return tus(Reply::error(412, QStringLiteral("Unsupported tus version.")));
        const auto length = whole(req.header("Upload-Length"));
        if (!length)
            return tus(Reply::error(400, QStringLiteral("Upload-Length is required.")));
        // The limit itself is allowed: with maxSize 100, a length of 100 passes and 101 is
        // refused.
        if (settings->maxSize > 0 && *length > settings->maxSize)
            return tus(Reply::error(413, QStringLiteral("Maximum size exceeded.")));
        const auto meta = metadata(req.header("Upload-Metadata"));
        // The first segment is the bucket. If both metadata entries are missing the result is "/",
        // two empty segments, which the path check turns into a 400.
        const QString object = meta.value(QStringLiteral("bucketName")) + QLatin1Char('/') + meta.value(QStringLiteral("objectName"));
        if (!StorageSigning::isSafeObjectPath(object))
            return tus(Reply::error(400, QStringLiteral("Invalid object path.")));
        if (!StorageSigning::verify(b, object, QString::fromLatin1(req.header("x-signature"))))
            return tus(Reply::error(403, QStringLiteral("Invalid or expired upload signature.")));
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Opening for writing creates the empty data file. It happens before the row is inserted,
        // so a failure here leaves no upload that HEAD or PATCH could find.
        QFile data(dataFile(b, id));
        if (!data.open(QIODevice::WriteOnly))
            return tus(Reply::error(500, QStringLiteral("The upload could not be created.")));
        // The row is what later requests go by: "object" is the path their signature must match
        // and the final target, "length" the size that completes the upload, "offset" the number
        // of bytes stored so far.
        const QJsonObject row{
            {QStringLiteral("id"), id},
            {QStringLiteral("object"), object},
            {QStringLiteral("length"), *length},
            {QStringLiteral("offset"), 0},
            {QStringLiteral("contentType"), meta.value(QStringLiteral("contentType"))},
            {QStringLiteral("created_at"), b.nowText()},
        };
        b.state().table(QString::fromLatin1(table)).insert(row);
        Reply reply = tus(Reply::noContent(201).withHeader("Location", (QStringLiteral("/storage/v1/upload/resumable/") + id).toUtf8()));
        if (const auto expiry = expiryOf(row, *settings))
            reply.withHeader("Upload-Expires", httpDate(*expiry));
        return reply;
    });

    b.route("HEAD", base + QStringLiteral("/{id}"), [&b, settings, refusal](Request &req) {
        const auto upload = b.state().table(QString::fromLatin1(table)).find(req.param(QStringLiteral("id")));
        if (!upload)
            return tus(Reply::noContent(404));
        // The signature is checked against the object saved at creation, not against something the
        // request names. The token's own expiry counts here as well, so a long upload needs a
        // token that is still valid at each request.
        if (!StorageSigning::verify(b, upload->value(QStringLiteral("object")).toString(), QString::fromLatin1(req.header("x-signature"))))
            return tus(Reply::noContent(403));
        if (auto refused = refusal(*upload, false))
            return *refused;
        // JSON numbers are read as doubles, which hold whole numbers exactly up to 2^53, and
        // turned back into integers for the headers.
        Reply reply = tus(Reply::noContent(200)
                              .withHeader("Upload-Offset", QByteArray::number(qint64(upload->value(QStringLiteral("offset")).toDouble())))
                              .withHeader("Upload-Length", QByteArray::number(qint64(upload->value(QStringLiteral("length")).toDouble()))));
        if (const auto expiry = expiryOf(*upload, *settings))
            reply.withHeader("Upload-Expires", httpDate(*expiry));
        return reply;
    });

    // Appends one piece in a fixed order: find the row, check signature and refusal, compare
    // offsets, write the bytes, then advance the stored offset. When the last byte is in, the data
    // file is copied to the object's place.
    b.route("PATCH", base + QStringLiteral("/{id}"), [&b, settings, refusal](Request &req) {
        Table &uploads = b.state().table(QString::fromLatin1(table));
        const QString id = req.param(QStringLiteral("id"));
        const auto upload = uploads.find(id);
        if (!upload)
            return tus(Reply::error(404, QStringLiteral("Upload not found.")));
        const QString object = upload->value(QStringLiteral("object")).toString();
        if (!StorageSigning::verify(b, object, QString::fromLatin1(req.header("x-signature"))))
            return tus(Reply::error(403, QStringLiteral("Invalid or expired upload signature.")));
        // The reference server refuses before it reads the piece and ends the connection.
        if (auto refused = refusal(*upload, true))
            return refused->withHeader("Connection", "close");
        if (req.header("Content-Type") != "application/offset+octet-stream")
            return tus(Reply::error(415, QStringLiteral("Content-Type must be application/offset+octet-stream.")));
        const qint64 offset = qint64(upload->value(QStringLiteral("offset")).toDouble());
        const qint64 length = qint64(upload->value(QStringLiteral("length")).toDouble());
        const auto claimed = whole(req.header("Upload-Offset"));
        // Only the offset in the row counts. With 1000 bytes stored, a piece of 500 at offset 1000
        // moves it to 1500; sending that piece again with offset 1000 gets 409, so it can't be
        // appended twice. A missing or malformed header is treated the same way.
        if (!claimed || *claimed != offset)
            return tus(Reply::error(409, QStringLiteral("Upload-Offset does not match the upload.")));
        // Checked before the file is opened, so an oversized piece leaves both data and offset as
        // they were. At offset 1500 of 2000, a piece of 500 fits and 501 is refused.
        if (offset + req.body.size() > length)
            return tus(Reply::error(413, QStringLiteral("The data goes beyond Upload-Length.")));
        QFile data(dataFile(b, id));
        // The file is cut to the recorded offset first, which drops bytes left by an earlier piece
        // that failed before its offset was saved. ReadWrite is used because WriteOnly alone would
        // truncate the file and lose the earlier pieces.
        if (!data.open(QIODevice::ReadWrite) || !data.resize(offset) || !data.seek(offset)
            || data.write(req.body) != req.body.size() || !data.flush())
            return tus(Reply::error(500, QStringLiteral("The data could not be stored.")));
        // Closed before the copy below, which opens the same file again by name.
        data.close();
        const qint64 next = offset + req.body.size();
        // The offset moves only after the write has succeeded, so after a failure the client is
        // still told the old offset and can resume from there.
        uploads.update({Condition::eq(QStringLiteral("id"), id)}, QJsonObject{{QStringLiteral("offset"), next}});
        // QFile::copy neither overwrites a file nor creates folders, hence the mkpath and the
        // removal before it. An object already at the target is thus replaced. The tus data file
        // stays in its folder, and the row stays too, so HEAD still answers after completion.
        if (next == length) {
            const QString target = StorageSigning::objectFile(b, object);
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::remove(target);
            QFile::copy(dataFile(b, id), target);
        }
        // Reports the new total, which is the Upload-Offset the client has to send with its next
        // piece.
        Reply reply = tus(Reply::noContent(204).withHeader("Upload-Offset", QByteArray::number(next)));
        if (const auto expiry = expiryOf(*upload, *settings))
            reply.withHeader("Upload-Expires", httpDate(*expiry));
        return reply;
    });
});
