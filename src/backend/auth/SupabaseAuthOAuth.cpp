// The browser sign-in of SupabaseAuthClient (implicit grant: the callback carries the tokens).
#include "backend/auth/SupabaseAuthClient.h"

#include "backend/NativeBackendConfiguration.h"

#include <QJsonObject>
#include <QPointer>

namespace OAuthProviders {

// Both enabledProviders() and fromRawValue() walk this list, so a provider left out here is
// neither reported as enabled nor found by its raw value.
QList<OAuthProvider> allCases()
{
    return {OAuthProvider::apple, OAuthProvider::google, OAuthProvider::microsoft};
}

// The wire name, used as the "provider" value in oauthURL() and as the key looked up in the
// settings reply. Microsoft travels as "azure", so the enumerator's own name can't stand in for
// it.
QString rawValue(OAuthProvider provider)
{
    switch (provider) {
    case OAuthProvider::apple:
        return QStringLiteral("apple");
    case OAuthProvider::google:
        return QStringLiteral("google");
    case OAuthProvider::microsoft:
        return QStringLiteral("azure");
    }
    return {};
}

QString title(OAuthProvider provider)
{
    switch (provider) {
    case OAuthProvider::apple:
        return QStringLiteral("Apple");
    case OAuthProvider::google:
        return QStringLiteral("Google");
    case OAuthProvider::microsoft:
        return QStringLiteral("Microsoft");
    }
    return {};
}

QString scopes(OAuthProvider provider)
{
    return provider == OAuthProvider::apple ? QStringLiteral("name email") : QStringLiteral("email");
}

// The match is exact and case-sensitive: "azure" gives microsoft, while "microsoft" and "Azure"
// give nothing.
std::optional<OAuthProvider> fromRawValue(const QString &raw)
{
    for (const OAuthProvider provider : allCases()) {
        if (rawValue(provider) == raw)
            return provider;
    }
    return std::nullopt;
}

} // namespace OAuthProviders

// The pending flag is raised only after both validity checks, so a failed build leaves an earlier
// pending state as it was.
std::optional<QUrl> SupabaseAuthClient::oauthURL(OAuthProvider provider)
{
    QUrl url = NativeBackendConfiguration::join(m_baseURL, QStringLiteral("/auth/v1/authorize"));
    if (!url.isValid())
        return std::nullopt;
    // Values are encoded one by one before they are joined, so a reserved character inside one
    // can't end it early; the scopes "name email" become "name%20email".
    const QByteArray query = "provider=" + QUrl::toPercentEncoding(OAuthProviders::rawValue(provider))
        + "&redirect_to=" + QUrl::toPercentEncoding(oauthCallbackURL().toString())
        + "&scopes=" + QUrl::toPercentEncoding(OAuthProviders::scopes(provider));
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // Only a sign-in started here may be completed by a callback.
    m_oauthPending = true;
    return url;
}

// Nothing means the answer is unknown, because the request failed or the reply had no "external"
// object. An empty set means the service answered and enables none of the known providers. Callers
// need to keep the two apart.
QCoro::Task<std::optional<QSet<OAuthProvider>>> SupabaseAuthClient::enabledProviders()
{
    QJsonObject reply;
    try {
        reply = co_await request(QStringLiteral("/auth/v1/settings"), QByteArray("GET"), QueryItems(), std::nullopt, std::nullopt);
    } catch (...) {
        co_return std::nullopt;
    }
    const QJsonValue external = reply.value(QStringLiteral("external"));
    if (!external.isObject())
        co_return std::nullopt;
    QSet<OAuthProvider> enabled;
    for (const OAuthProvider provider : OAuthProviders::allCases()) {
        // A missing or non-boolean entry counts as disabled: {"google": true, "azure": "yes"}
        // yields google alone.
        if (external.toObject().value(OAuthProviders::rawValue(provider)).toBool(false))
            enabled.insert(provider);
    }
    co_return enabled;
}

QHash<QString, QString> SupabaseAuthClient::oauthValues(const QUrl &url)
{
    QHash<QString, QString> values;
    if (!url.isValid())
        return values;
    // The text stays encoded until it has been split, otherwise a "%26" inside a value would turn
    // into a separator. The fragment comes second, so its value replaces one of the same name from
    // the query.
    const QStringList parts{url.query(QUrl::FullyEncoded), url.fragment(QUrl::FullyEncoded)};
    for (const QString &part : parts) {
        if (part.isEmpty())
            continue;
        for (const QString &piece : part.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            // Split at the first "=" only; a leading "=" is dropped with the empty piece before it.
            QString rest = piece;
            while (rest.startsWith(QLatin1Char('=')))
                rest.remove(0, 1);
            if (rest.isEmpty())
                continue;
            const qsizetype mark = rest.indexOf(QLatin1Char('='));
            // "a=b=c" gives key "a" with value "b=c", and a bare "flag" gives an empty value. Keys
            // are not percent-decoded.
            const QString key = mark < 0 ? rest : rest.left(mark);
            QString value;
            if (mark >= 0) {
                const QString raw = rest.mid(mark + 1);
                const QByteArray decoded = QByteArray::fromPercentEncoding(raw.toLatin1());
                // Invalid bytes become replacement characters here, so encoding the text again no
                // longer gives the same bytes: "%FF" fails that comparison and stays "%FF".
                const QString asText = QString::fromUtf8(decoded);
                // Keep the raw text when the escapes are not valid UTF-8.
                value = asText.toUtf8() == decoded ? asText : raw;
            }
            values.insert(key, value);
        }
    }
    return values;
}

QCoro::Task<std::optional<AccountProfile>> SupabaseAuthClient::completeOAuth(QUrl callbackURL)
{
    const QUrl expected = oauthCallbackURL();
    // Scheme, host and path must match exactly, with no user info and no port (-1 means none
    // given). A mismatch returns before the flag is touched, so a stray address doesn't use up the
    // pending sign-in.
    if (!m_oauthPending || callbackURL.scheme() != expected.scheme() || callbackURL.host() != expected.host()
        || callbackURL.path() != expected.path() || !callbackURL.userInfo().isEmpty() || callbackURL.port() != -1)
        co_return std::nullopt;
    // Cleared before the network wait and before any throw, so one callback is consumed once and a
    // second one arriving meanwhile is ignored. After a failure, oauthURL() has to be called
    // again.
    m_oauthPending = false;

    const QHash<QString, QString> values = oauthValues(callbackURL);
    if (!values.value(QStringLiteral("error")).isEmpty()) {
        QString text = values.contains(QStringLiteral("error_description")) ? values.value(QStringLiteral("error_description"))
                                                                            : values.value(QStringLiteral("error"));
        // Percent-decoding leaves "+" alone, though form encoding uses it for a space. Only this
        // display text is changed; tokens keep their characters.
        text.replace(QLatin1Char('+'), QLatin1Char(' '));
        throw AuthError::rejected(text);
    }
    const QString access = values.value(QStringLiteral("access_token"));
    const QString refresh = values.value(QStringLiteral("refresh_token"));
    if (access.isEmpty() || refresh.isEmpty())
        throw AuthError::rejected(QStringLiteral(
            "The sign-in did not return an Tovrin session. Try again, or sign in with your email and password."));

    // The client can be destroyed while the request waits. The pointer then reads null, and the
    // check after the wait keeps adopt() from running on a dead object.
    QPointer<SupabaseAuthClient> self(this);
    // The new access token is the bearer, so the reply describes its user. If the service refuses
    // it, request() throws and no session is adopted.
    const QJsonObject user = co_await request(QStringLiteral("/auth/v1/user"), QByteArray("GET"), QueryItems(), std::nullopt, access);
    if (!self)
        throw AuthError::signedOut();
    const AccountProfile profile = profileFrom(user, QString(), QString());
    if (profile.id.isEmpty())
        throw AuthError::unavailable(QStringLiteral("Sign-in did not finish. Try again."));
    co_return adopt(StoredSession{access, refresh, profile});
}
