/*
 * Signs and checks compact JWTs under one HMAC secret, and keeps refresh tokens as hashed rows in
 * a table of the state. The constructor has to load or create the secret before anything else,
 * since sign and verify both depend on m_secret. verify works from the token text, the secret and
 * the clock alone, so an access token lasts until its expiry, whereas a refresh token lives by the
 * "spent" flag of its row. All times come from the clock passed in.
 */
#include "Tokens.h"

#include "State.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUuid>

namespace {

// The leading underscore makes both names internal to State, so they belong to the data that
// clearData keeps.
const QString secretsDocument = QStringLiteral("_secrets");
const QString refreshTable = QStringLiteral("_refresh_tokens");

// count must be a multiple of 4, because the buffer is filled in 32-bit words: 32 gives 8 words,
// while 30 would fill 28 bytes and leave two uninitialized.
QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), count / 4);
    return bytes;
}

QByteArray base64Url(const QByteArray &data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Without a salt the same token gives the same text each time, which is what lets a row be found
// by its hash.
QString tokenHash(const QString &token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Gathers the differences of all bytes before answering, so the time taken does not show where the
// first mismatch lies.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

Tokens::Tokens(State &state, std::function<QDateTime()> now)
    : m_state(state), m_now(std::move(now))
{
    QJsonObject secrets = m_state.document(secretsDocument);
    m_secret = QByteArray::fromBase64(secrets.value(QStringLiteral("jwtSecret")).toString().toLatin1());
    // A missing or short secret is replaced. Dropping the anon key makes the next block run, which
    // signs a new key under the new secret and saves both in one write; otherwise the new secret
    // would not be stored.
    if (m_secret.size() < 32) {
        m_secret = randomBytes(32);
        secrets.insert(QStringLiteral("jwtSecret"), QString::fromLatin1(m_secret.toBase64()));
        secrets.remove(QStringLiteral("anonKey"));
    }
    m_anonKey = secrets.value(QStringLiteral("anonKey")).toString();
    if (m_anonKey.isEmpty()) {
        m_anonKey = sign(QJsonObject{{QStringLiteral("iss"), QStringLiteral("tovrin-localbackend")},
                                     {QStringLiteral("role"), QStringLiteral("anon")},
                                     {QStringLiteral("iat"), m_now().toSecsSinceEpoch()}});
        secrets.insert(QStringLiteral("anonKey"), m_anonKey);
        m_state.setDocument(secretsDocument, secrets);
    }
}

QString Tokens::sign(const QJsonObject &payload) const
{
    // The MAC covers the encoded text, so verify can recompute it from the received parts without
    // serializing JSON again.
    const QByteArray header = base64Url(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray body = base64Url(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    const QByteArray input = header + '.' + body;
    const QByteArray mac = QMessageAuthenticationCode::hash(input, m_secret, QCryptographicHash::Sha256);
    return QString::fromLatin1(input + '.' + base64Url(mac));
}

QString Tokens::accessToken(const QString &userId, const QString &email, int lifetimeSeconds) const
{
    const QDateTime now = m_now();
    // A negative lifetime means the configured default; 0 is kept and gives a token that verify
    // refuses at once.
    const int lifetime = lifetimeSeconds < 0 ? m_accessTokenSeconds : lifetimeSeconds;
    return sign(QJsonObject{
        {QStringLiteral("sub"), userId},
        {QStringLiteral("email"), email},
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("iat"), now.toSecsSinceEpoch()},
        {QStringLiteral("exp"), now.toSecsSinceEpoch() + lifetime},
        {QStringLiteral("jti"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
    });
}

std::optional<Tokens::Claims> Tokens::verify(const QString &jwt) const
{
    const QList<QByteArray> parts = jwt.toLatin1().split('.');
    if (parts.size() != 3)
        return std::nullopt;
    const QJsonObject header = QJsonDocument::fromJson(
        QByteArray::fromBase64(parts[0], QByteArray::Base64UrlEncoding)).object();
    // Unreadable JSON becomes an empty object and fails here too.
    if (header.value(QStringLiteral("alg")).toString() != QLatin1String("HS256"))
        return std::nullopt;
    const QByteArray mac = QMessageAuthenticationCode::hash(parts[0] + '.' + parts[1], m_secret,
                                                            QCryptographicHash::Sha256);
    // Claims are parsed only after this check, so nothing below reads a payload the secret did not
    // sign.
    if (!sameBytes(base64Url(mac), parts[2]))
        return std::nullopt;
    const QJsonObject payload = QJsonDocument::fromJson(
        QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)).object();
    const QJsonValue exp = payload.value(QStringLiteral("exp"));
    const QString sub = payload.value(QStringLiteral("sub")).toString();
    // Only user tokens (with a subject and an expiry) sign a user in; the anon key has neither.
    if (!exp.isDouble() || sub.isEmpty())
        return std::nullopt;
    const QDateTime expiresAt = QDateTime::fromSecsSinceEpoch(qint64(exp.toDouble()), Qt::UTC);
    // The expiry second itself is too late: with "exp" 1000, a clock at 999 passes and one at 1000
    // does not.
    if (m_now() >= expiresAt)
        return std::nullopt;
    return Claims{sub, payload.value(QStringLiteral("email")).toString(), expiresAt, payload};
}

QString Tokens::issueRefreshToken(const QString &userId)
{
    const QString token = QString::fromLatin1(base64Url(randomBytes(32)));
    m_state.table(refreshTable).insert(QJsonObject{
        {QStringLiteral("token_hash"), tokenHash(token)},
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("created_at"), m_now().toString(Qt::ISODate)},
        {QStringLiteral("spent"), false},
    });
    return token;
}

std::optional<QString> Tokens::rotateRefreshToken(const QString &token, QString *successor)
{
    if (token.isEmpty())
        return std::nullopt;
    Table &table = m_state.table(refreshTable);
    const QList<Condition> where{Condition::eq(QStringLiteral("token_hash"), tokenHash(token)),
                                 Condition::eq(QStringLiteral("spent"), false)};
    const auto row = table.findOne(where);
    if (!row)
        return std::nullopt;
    // Spent before the successor is issued, so the same text finds no row next time. row is a copy
    // and still holds the user id. With a null successor the token is spent and nothing replaces
    // it.
    table.update(where, QJsonObject{{QStringLiteral("spent"), true}});
    const QString userId = row->value(QStringLiteral("user_id")).toString();
    if (successor)
        *successor = issueRefreshToken(userId);
    return userId;
}

// Rows are marked, not removed; rotateRefreshToken then finds no unspent row for them.
void Tokens::revokeRefreshTokens(const QString &userId)
{
    m_state.table(refreshTable).update({Condition::eq(QStringLiteral("user_id"), userId)},
                                       QJsonObject{{QStringLiteral("spent"), true}});
}
