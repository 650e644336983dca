#pragma once

#include <QString>
#include <QUrl>

class LocalBackend;

// Signed storage addresses of the local backend. An object path is "<bucket>/<name...>"; the
// token binds that path and an expiry with an HMAC under a secret made once per state folder.
// The signed-URL PUT target ("/storage/v1/object/upload/sign/<path>?token=...") and the tus
// server ("/storage/v1/upload/resumable", "x-signature") both check such tokens.
namespace StorageSigning {

QString uploadToken(LocalBackend &b, const QString &objectPath, int seconds = 7200);
bool verify(LocalBackend &b, const QString &objectPath, const QString &token);
// The absolute signed PUT address of an object.
QUrl signedUploadUrl(LocalBackend &b, const QString &objectPath, int seconds = 7200);
// The tus creation endpoint.
QUrl resumableEndpoint(LocalBackend &b);
// Whether the path is "<bucket>/<name>" with no empty, "." or ".." segment.
bool isSafeObjectPath(const QString &objectPath);
// Where a stored object lies on disk (the path must be safe).
QString objectFile(LocalBackend &b, const QString &objectPath);

} // namespace StorageSigning
