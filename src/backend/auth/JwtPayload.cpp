/*
 * Decodes the claims piece of a token step by step, and gives nothing as soon as one step fails.
 */
#include "backend/auth/JwtPayload.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QStringList>

std::optional<QJsonObject> jwtPayload(const QString &token)
{
    const QStringList pieces = token.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    QString payload = pieces.at(1);
    payload.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    // Base64 text comes in groups of four characters: a piece of 10 gets two "=", a piece of 12
    // gets none.
    while (payload.size() % 4 != 0)
        payload += QLatin1Char('=');
    const auto bytes = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}
