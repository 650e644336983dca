// The wire layer of SupabaseAuthClient: the one request operation and the reply readers.
#include "backend/auth/SupabaseAuthClient.h"

#include "backend/api/HTTPTransport.h"
#include "backend/NativeBackendConfiguration.h"

#include <QJsonDocument>
#include <QTimeZone>

namespace {

// An absent key, null or another JSON type gives nothing, but an empty string counts as present.
// Callers that need content must also test for emptiness.
std::optional<QString> text(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A missing or wrongly typed child becomes an empty object, so lookups can be chained without a
// check at each level.
QJsonObject object(const QJsonObject &parent, const QString &key)
{
    const QJsonValue value = parent.value(key);
    return value.isObject() ? value.toObject() : QJsonObject();
}

} // namespace

// A 2xx status returns the reply object, a transport failure or 5xx throws unavailable, and other
// statuses throw rejected with the text from message(). Parameters are taken by value because the
// coroutine must own them across its wait.
QCoro::Task<QJsonObject> SupabaseAuthClient::request(QString path, QByteArray method, QueryItems query,
                                                     std::optional<QJsonObject> body, std::optional<QString> bearer)
{
    QUrl url = NativeBackendConfiguration::join(m_baseURL, path);
    if (!url.isValid())
        throw AuthError::notConfigured();
    if (!query.isEmpty()) {
        QByteArray encoded;
        for (const auto &[name, value] : std::as_const(query)) {
            if (!encoded.isEmpty())
                encoded += '&';
            encoded += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        }
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
        if (!url.isValid())
            throw AuthError::notConfigured();
    }

    HTTPRequest request(url, method);
    request.timeoutMs = 25'000;
    request.setHeader("apikey", m_anonKey.toUtf8());
    // Without a bearer the anonymous key fills both headers. Pass nullopt for that case: an empty
    // string still counts as a bearer and would be sent as one.
    request.setHeader("Authorization", "Bearer " + (bearer ? *bearer : m_anonKey).toUtf8());
    request.setHeader("Accept", "application/json");
    if (body) {
        request.setHeader("Content-Type", "application/json");
        request.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }

    HTTPReply reply;
    try {
        reply = co_await m_transport->send(request);
    } catch (...) {
        throw AuthError::unavailable(AuthError::unreachableText());
    }
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
    // Parsed before the status is examined, because refusals carry their reason in the body too. A
    // body that is not a JSON object becomes an empty one, so a 204 without content still
    // succeeds.
    const QJsonObject answer = doc.isObject() ? doc.object() : QJsonObject();
    const int status = reply.status;
    if (status >= 200 && status <= 299)
        co_return answer;
    // Tested ahead of the rejection so that a server failure is not reported as a refusal: 503
    // ends here, 422 goes on to message().
    if (status >= 500)
        throw AuthError::unavailable(AuthError::serverFailureText());
    throw AuthError::rejected(message(answer, status));
}

QString SupabaseAuthClient::message(const QJsonObject &reply, int status)
{
    // "error" is consulted only when "error_code" is not a string; an empty "error_code" still
    // wins.
    const QString code = text(reply, QStringLiteral("error_code"))
                             .value_or(text(reply, QStringLiteral("error")).value_or(QString()));
    QString detail;
    for (const QString &key : {QStringLiteral("msg"), QStringLiteral("error_description"), QStringLiteral("message")}) {
        if (const auto value = text(reply, key)) {
            detail = *value;
            break;
        }
    }
    // Code and detail are searched as one lower-case text, so either can trigger a rule and the
    // needles below must be lower case. "Invalid login credentials" matches even without a code.
    const QString probe = (code + QLatin1Char(' ') + detail).toLower();
    auto has = [&](const char *needle) { return probe.contains(QLatin1String(needle)); };
    if (has("invalid_credentials") || has("invalid login credentials") || has("invalid_grant"))
        return QStringLiteral("Wrong email or password.");
    if (has("email_not_confirmed") || has("email not confirmed"))
        return QStringLiteral("Confirm your email first: open the link Tovrin sent you, then sign in.");
    if (has("user_already_exists") || has("already registered"))
        return QStringLiteral("An account with this email already exists. Sign in instead.");
    // The status alone is enough here, which covers a 429 with an empty body. The rules above run
    // first and win when their words appear.
    if (status == 429 || has("rate_limit"))
        return QStringLiteral("Too many attempts. Wait a minute and try again.");
    if (!detail.isEmpty())
        return detail;
    return QStringLiteral("The request was not accepted (HTTP %1).").arg(status);
}

// Accepts tokens at the top level or inside "session", and returns nothing unless both are
// non-empty. The fallbacks fill in an email or name that the user object lacks.
std::optional<StoredSession> SupabaseAuthClient::sessionFrom(const QJsonObject &reply, const QString &fallbackEmail,
                                                             const QString &fallbackName)
{
    const QJsonObject nested = object(reply, QStringLiteral("session"));
    auto token = [&](const QString &key) {
        // Any string at the top level wins, even an empty one; the nested object is tried only
        // when the key is absent or not a string.
        if (const auto top = text(reply, key))
            return *top;
        return text(nested, key).value_or(QString());
    };
    const QString access = token(QStringLiteral("access_token"));
    const QString refresh = token(QStringLiteral("refresh_token"));
    if (access.isEmpty() || refresh.isEmpty())
        return std::nullopt;
    QJsonObject user;
    if (reply.value(QStringLiteral("user")).isObject())
        user = reply.value(QStringLiteral("user")).toObject();
    else
        user = object(nested, QStringLiteral("user"));
    return StoredSession{access, refresh, profileFrom(user, fallbackEmail, fallbackName)};
}

// A missing id is not an error here: it comes back empty, and completeOAuth() tests for that
// before adopting the session.
AccountProfile SupabaseAuthClient::profileFrom(const QJsonObject &user, const QString &fallbackEmail,
                                               const QString &fallbackName)
{
    const QJsonObject metadata = object(user, QStringLiteral("user_metadata"));
    QString name = fallbackName;
    // The first name that is not blank after trimming wins: a display_name of two spaces with
    // full_name "Ann" gives "Ann". The fallback is used untrimmed.
    for (const QString &key : {QStringLiteral("display_name"), QStringLiteral("full_name"), QStringLiteral("name")}) {
        const QString value = text(metadata, key).value_or(QString()).trimmed();
        if (!value.isEmpty()) {
            name = value;
            break;
        }
    }
    const QString email = text(user, QStringLiteral("email")).value_or(QString());
    return AccountProfile{text(user, QStringLiteral("id")).value_or(QString()), email.isEmpty() ? fallbackEmail : email,
                          name};
}

// Reads the "exp" claim from the middle piece of a JWT. A token that can't be split, decoded or
// parsed gives nothing instead of throwing.
std::optional<QDateTime> SupabaseAuthClient::expiryDate(const QString &accessToken)
{
    const QStringList pieces = accessToken.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.size() != 3)
        return std::nullopt;
    QString payload = pieces.at(1);
    // JWTs use the URL-safe alphabet without padding. The strict decoder below expects the
    // standard one and would stop at "-" or "_". Padding fills up to a multiple of four, so 10
    // characters gain two "=".
    payload.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    while (payload.size() % 4 != 0)
        payload += QLatin1Char('=');
    const auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonValue exp = doc.object().value(QStringLiteral("exp"));
    if (!exp.isDouble())
        return std::nullopt;
    // The claim counts seconds and Qt wants milliseconds: 1700000000 becomes 2023-11-14 22:13:20
    // UTC.
    return QDateTime::fromMSecsSinceEpoch(qint64(exp.toDouble() * 1000.0), QTimeZone::utc());
}
