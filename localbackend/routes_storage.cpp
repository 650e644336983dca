// Storage of the local backend: signed upload tokens and the signed-URL PUT target, which
// honours "x-upsert" (without it an existing object is refused with 409).
#include "LocalBackend.h"
#include "State.h"
#include "StorageSigning.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSaveFile>

namespace {

// Returns the HMAC key used by both uploadToken and verify, creating it on first use. The key is
// kept as base64 in the "_storage_signing" state document, so tokens keep verifying for as long as
// that document keeps its key.
QByteArray secret(LocalBackend &b)
{
    QJsonObject doc = b.state().document(QStringLiteral("_storage_signing"));
    QByteArray key = QByteArray::fromBase64(doc.value(QStringLiteral("key")).toString().toLatin1());
    // A missing or undecodable key comes out shorter than 32 bytes and is replaced by 32 fresh
    // random ones. A stored key of 32 bytes or more is used at its full length. Replacing the key
    // ends the validity of tokens signed with the earlier one.
    if (key.size() < 32) {
        key.resize(32);
        for (int i = 0; i < 32; ++i)
            key[i] = char(QRandomGenerator::system()->bounded(256));
        doc.insert(QStringLiteral("key"), QString::fromLatin1(key.toBase64()));
        b.state().setDocument(QStringLiteral("_storage_signing"), doc);
    }
    return key;
}

// The URL-safe alphabet has no '.', which leaves that character free to separate the two halves of
// a token.
constexpr auto b64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

} // namespace

namespace StorageSigning {

// Builds "payload.mac": the payload is the base64url of the compact JSON claims, the mac an
// HMAC-SHA256 over that encoded text rather than over the JSON. With 60 seconds at clock time
// 1000, "exp" is 1060.
QString uploadToken(LocalBackend &b, const QString &objectPath, int seconds)
{
    const QJsonObject claims{{QStringLiteral("path"), objectPath},
                             {QStringLiteral("exp"), b.now().toSecsSinceEpoch() + seconds}};
    const QByteArray payload = QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(b64);
    const QByteArray mac = QMessageAuthenticationCode::hash(payload, secret(b), QCryptographicHash::Sha256);
    return QString::fromLatin1(payload + '.' + mac.toBase64(b64));
}

// Accepts a token only if its MAC matches, its path equals objectPath exactly, and its "exp" is
// still ahead of the backend's clock. With "exp" 1060 it passes at 1059 and fails at 1060.
bool verify(LocalBackend &b, const QString &objectPath, const QString &token)
{
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 2)
        return false;
    // The MAC is recomputed over the received text as it stands, so no JSON has to be serialised
    // again in the same form.
    const QByteArray mac = QMessageAuthenticationCode::hash(parts[0], secret(b), QCryptographicHash::Sha256);
    const QByteArray given = QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding);
    if (given.size() != mac.size())
        return false;
    // Differences are gathered over the full length instead of returning at the first one, so the
    // time taken doesn't tell where the bytes diverge. The size check above keeps given[i] in
    // range.
    char diff = 0;
    for (int i = 0; i < mac.size(); ++i)
        diff |= char(mac[i] ^ given[i]);
    if (diff != 0)
        return false;
    // The claims are parsed only after the MAC has matched, so their content is known to have been
    // signed with this key.
    const QJsonObject claims = QJsonDocument::fromJson(QByteArray::fromBase64(parts[0], QByteArray::Base64UrlEncoding)).object();
    return claims.value(QStringLiteral("path")).toString() == objectPath
        && qint64(claims.value(QStringLiteral("exp")).toDouble()) > b.now().toSecsSinceEpoch();
}

QUrl signedUploadUrl(LocalBackend &b, const QString &objectPath, int seconds)
{
    QUrl url = b.baseUrl();
    url.setPath(QStringLiteral("/storage/v1/object/upload/sign/") + objectPath);
    url.setQuery(QStringLiteral("token=") + QString::fromLatin1(QUrl::toPercentEncoding(uploadToken(b, objectPath, seconds))));
    return url;
}

QUrl resumableEndpoint(LocalBackend &b)
{
    QUrl url = b.baseUrl();
    url.setPath(QStringLiteral("/storage/v1/upload/resumable"));
    return url;
}

// Requires at least two non-empty segments, a bucket and a name. "docs/a.pdf" passes; "a.pdf",
// "/a.pdf", "docs//a.pdf" and "docs/../a.pdf" do not. objectFile joins the path to a folder
// unchanged, so callers check here first.
bool isSafeObjectPath(const QString &objectPath)
{
    const QStringList segments = objectPath.split(QLatin1Char('/'));
    if (segments.size() < 2)
        return false;
    for (const QString &segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..")
            || segment.contains(QLatin1Char('\\')) || segment.contains(QChar(0)))
            return false;
    }
    return true;
}

QString objectFile(LocalBackend &b, const QString &objectPath)
{
    return b.state().filesFolder(QStringLiteral("storage")) + QLatin1Char('/') + objectPath;
}

} // namespace StorageSigning

static RouteRegistration reg("storage", [](LocalBackend &b) {
    b.route("PUT", QStringLiteral("/storage/v1/object/upload/sign/{*path}"), [&b](Request &req) {
        const QString path = req.param(QStringLiteral("path"));
        if (!StorageSigning::isSafeObjectPath(path))
            return Reply::error(400, QStringLiteral("Invalid object path."));
        // The signature is checked before the disk is looked at, so a caller without a valid token
        // gets 403 whether or not the object exists.
        if (!StorageSigning::verify(b, path, req.queryValue(QStringLiteral("token"))))
            return Reply::error(403, QStringLiteral("Invalid or expired upload signature."));
        const QString file = StorageSigning::objectFile(b, path);
        const bool upsert = req.header("x-upsert").trimmed().toLower() == "true";
        if (QFileInfo::exists(file) && !upsert)
            return Reply::error(409, QStringLiteral("The resource already exists."));
        QDir().mkpath(QFileInfo(file).absolutePath());
        // QSaveFile writes to a temporary file and puts it in place on commit(). If a write fails,
        // an object already stored under this path keeps its old content.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(req.body) != req.body.size() || !out.commit())
            return Reply::error(500, QStringLiteral("The object could not be stored."));
        return Reply::json(QJsonObject{{QStringLiteral("Key"), path}});
    });
});
