#pragma once

// Access tokens (HS256 JWTs signed with a secret made once per state folder), the anon key,
// and refresh tokens (random opaque texts, stored hashed, rotated on every use).

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

class State;

class Tokens
{
public:
    Tokens(State &state, std::function<QDateTime()> now);

    struct Claims
    {
        QString userId;   // "sub"
        QString email;    // "email"
        QDateTime expiresAt;
        QJsonObject payload;
    };

    // A JWT with "sub", "email", "exp", "iat", "aud" and "role" "authenticated".
    QString accessToken(const QString &userId, const QString &email, int lifetimeSeconds = -1) const;
    // Signature and expiry checked against the backend's clock.
    std::optional<Claims> verify(const QString &jwt) const;
    QString sign(const QJsonObject &payload) const;

    int accessTokenSeconds() const { return m_accessTokenSeconds; }
    void setAccessTokenSeconds(int seconds) { m_accessTokenSeconds = seconds; }

    // The public key of the database service ("apikey"): a JWT with role "anon", no expiry.
    QString anonKey() const { return m_anonKey; }

    QString issueRefreshToken(const QString &userId);
    // Spends the refresh token and issues its successor. Returns the user id, or nothing
    // when the token is unknown, already spent or revoked.
    std::optional<QString> rotateRefreshToken(const QString &token, QString *successor);
    void revokeRefreshTokens(const QString &userId);

private:
    State &m_state;
    std::function<QDateTime()> m_now;
    QByteArray m_secret;
    QString m_anonKey;
    int m_accessTokenSeconds = 3600;
};
