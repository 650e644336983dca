#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The claims of a JSON Web Token, read without checking its signature (the server does that):
// the second dot-separated piece, base64url with or without padding, holding a JSON object.
// None when the token has no such piece or it does not decode to an object.
std::optional<QJsonObject> jwtPayload(const QString &token);
