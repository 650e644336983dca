// The database service's authentication endpoints: password, refresh-token and PKCE grants,
// sign-up, the signed-in user, sign-out and the project settings. Access tokens are the
// framework's signed JWTs; refresh tokens rotate on every use (a spent one is refused).
// With no real identity provider here, the authorize endpoint stands in for the provider's
// consent page and signs in as the demo account.
#include "Accounts.h"
#include "LocalBackend.h"
#include "State.h"
#include "Tokens.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace {

// Rows are keyed by the hash of a code, never the code itself. The authorize route writes them and
// the PKCE grant spends them.
const QString authCodes = QStringLiteral("_auth_codes");
// Five minutes between the redirect and the exchange.
constexpr int authCodeSeconds = 300;
// The sign-up refusal repeats this number in its text, so both have to change together.
constexpr int minimumPasswordLength = 6;

// The error shape of the sign-up, user and authorize endpoints: a code and "msg". The token
// endpoint answers with the other shape, built by refusal, and clients read different keys from
// each.
QJsonObject goTrueError(const QString &code, const QString &message)
{
    return QJsonObject{{QStringLiteral("error_code"), code}, {QStringLiteral("msg"), message}};
}

// The OAuth error shape of the token endpoint. The extra "error_code" key is left out altogether
// when no code is given, not sent empty.
Reply refusal(int status, const QString &error, const QString &description, const QString &code = {})
{
    QJsonObject body{{QStringLiteral("error"), error}, {QStringLiteral("error_description"), description}};
    if (!code.isEmpty())
        body.insert(QStringLiteral("error_code"), code);
    return Reply::json(body, status);
}

// Fills "name" and "full_name" from the account's own name only where the metadata lacks the key.
// With account name "Guest" and metadata holding only "name": "Visitor", the result keeps
// "Visitor" and gains "full_name": "Guest". A key that is present but empty counts as present. The
// result is a separate object, so the row stays as it was.
QJsonObject metadataOf(const QJsonObject &row)
{
    QJsonObject metadata = row.value(QStringLiteral("user_metadata")).toObject();
    const QString name = row.value(QStringLiteral("name")).toString();
    if (!name.isEmpty() && !metadata.contains(QStringLiteral("name")))
        metadata.insert(QStringLiteral("name"), name);
    if (!name.isEmpty() && !metadata.contains(QStringLiteral("full_name")))
        metadata.insert(QStringLiteral("full_name"), name);
    return metadata;
}

// Picks fields one by one, so anything else the account row holds stays out of the reply; a new
// column has to be added here to become visible. The creation time doubles as the confirmation
// time, and the provider reads "email" even for a session begun at the authorize endpoint.
QJsonObject userObject(const QJsonObject &row)
{
    const QString created = row.value(QStringLiteral("created_at")).toString();
    return QJsonObject{
        {QStringLiteral("id"), row.value(QStringLiteral("id"))},
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("email"), row.value(QStringLiteral("email"))},
        {QStringLiteral("email_confirmed_at"), created},
        {QStringLiteral("user_metadata"), metadataOf(row)},
        {QStringLiteral("app_metadata"),
         QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")},
                     {QStringLiteral("providers"), QJsonArray{QStringLiteral("email")}}}},
        {QStringLiteral("identities"), QJsonArray{QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")}}}},
        {QStringLiteral("created_at"), created},
        {QStringLiteral("updated_at"), row.value(QStringLiteral("updated_at"))},
    };
}

// A new session for the account: a fresh access token and a fresh refresh token.
QJsonObject sessionFor(LocalBackend &b, const QJsonObject &row, const QString &refreshToken = {})
{
    const QString id = row.value(QStringLiteral("id")).toString();
    const QString email = row.value(QStringLiteral("email")).toString();
    // One value feeds both expiry fields, so they agree: at second 1000 with a lifetime of 3600,
    // "expires_in" is 3600 and "expires_at" is 4600.
    const int lifetime = b.tokens().accessTokenSeconds();
    // A refresh token passed in is used as it is; a new one is issued only when none is given. The
    // refresh grant depends on this, since rotation has already produced its token and a second
    // would be left over.
    return QJsonObject{
        {QStringLiteral("access_token"), b.tokens().accessToken(id, email)},
        {QStringLiteral("token_type"), QStringLiteral("bearer")},
        {QStringLiteral("expires_in"), lifetime},
        {QStringLiteral("expires_at"), double(b.now().toSecsSinceEpoch() + lifetime)},
        {QStringLiteral("refresh_token"), refreshToken.isEmpty() ? b.tokens().issueRefreshToken(id) : refreshToken},
        {QStringLiteral("user"), userObject(row)},
    };
}

// The byte count must be a multiple of four, because the generator fills whole 32-bit words and
// leftover bytes would stay uninitialized. Asking for 32 fills eight words and gives 43 characters
// that can stand in a URL unescaped.
QString randomText(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), bytes / 4);
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// SHA-256 in unpadded base64url, the form PKCE prescribes for an S256 challenge. The result is
// compared as text with what the client sent, so another alphabet or added padding would make
// every exchange fail. It also hashes the one-time codes for storage.
QString s256(const QString &verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Callbacks go only to the application's own scheme or to a loopback page, never elsewhere.
bool allowedRedirect(const QUrl &url)
{
    if (!url.isValid())
        return false;
    // Only the scheme is compared, so any host or path behind it is accepted.
    if (url.scheme() == QLatin1String("vantoq.native"))
        return true;
    // Loopback callbacks are accepted over plain http only; https is refused even for localhost.
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    // A host name does not parse as an address and gives a null one, with no lookup made. Only
    // addresses written out literally can reach the loopback test.
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

Reply passwordGrant(LocalBackend &b, Request &req)
{
    const QJsonObject body = req.json();
    const QString email = body.value(QStringLiteral("email")).toString();
    const QString password = body.value(QStringLiteral("password")).toString();
    // The trimmed email serves only to spot a blank field; sign-in receives the email as it was
    // typed.
    if (email.trimmed().isEmpty() || password.isEmpty())
        return refusal(400, QStringLiteral("invalid_request"), QStringLiteral("Email and password are required."),
                       QStringLiteral("validation_failed"));
    const auto account = b.accounts().signIn(email, password);
    // There is one answer for every failed sign-in, so the reply does not tell whether the email
    // or the password was wrong.
    if (!account)
        return refusal(400, QStringLiteral("invalid_grant"), QStringLiteral("Invalid login credentials"),
                       QStringLiteral("invalid_credentials"));
    return Reply::json(sessionFor(b, *account));
}

Reply refreshGrant(LocalBackend &b, Request &req)
{
    const QString token = req.json().value(QStringLiteral("refresh_token")).toString();
    if (token.isEmpty())
        return refusal(400, QStringLiteral("invalid_request"), QStringLiteral("A refresh token is required."),
                       QStringLiteral("validation_failed"));
    QString successor;
    // Rotation spends the given token and puts its replacement into successor, which has to travel
    // on to sessionFor below.
    const auto userId = b.tokens().rotateRefreshToken(token, &successor);
    if (!userId)
        return refusal(400, QStringLiteral("invalid_grant"), QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"),
                       QStringLiteral("refresh_token_not_found"));
    const auto account = b.accounts().byId(*userId);
    if (!account) {
        // By now the rotation has already handed out a successor for an account that no longer
        // exists, so all of that user's tokens are withdrawn, the new one included.
        b.tokens().revokeRefreshTokens(*userId);
        return refusal(400, QStringLiteral("invalid_grant"), QStringLiteral("User not found"),
                       QStringLiteral("user_not_found"));
    }
    return Reply::json(sessionFor(b, *account, successor));
}

Reply pkceGrant(LocalBackend &b, Request &req)
{
    const QJsonObject body = req.json();
    const QString code = body.value(QStringLiteral("auth_code")).toString();
    const QString verifier = body.value(QStringLiteral("code_verifier")).toString();
    // Returning before the lookup means that a request missing one of the two values does not use
    // up the code.
    if (code.isEmpty() || verifier.isEmpty())
        return refusal(400, QStringLiteral("invalid_request"), QStringLiteral("Both auth_code and code_verifier are required."),
                       QStringLiteral("validation_failed"));
    Table &codes = b.state().table(authCodes);
    // The table holds hashes only, so the incoming code is hashed the same way before it is looked
    // up.
    const QString codeHash = s256(code);
    // The row has to be read before the removal below, since its challenge, user and expiry are
    // still needed. Because the removal precedes the checks, a wrong verifier also costs the code
    // and the sign-in must start again.
    const auto stored = codes.findOne({Condition::eq(QStringLiteral("code_hash"), codeHash)});
    // One use only, whatever the outcome.
    codes.remove({Condition::eq(QStringLiteral("code_hash"), codeHash)});
    // A code made at second 1000 expires at 1300: it is still accepted at 1300 and refused from
    // 1301 on. The row is tested first because the expiry is read from it.
    if (!stored || stored->value(QStringLiteral("expires_at")).toDouble() < double(b.now().toSecsSinceEpoch()))
        return refusal(400, QStringLiteral("invalid_grant"), QStringLiteral("Invalid or expired authorization code."),
                       QStringLiteral("flow_state_not_found"));
    // Ties the exchange to the client that began the sign-in: the challenge was stored at the
    // authorize step, and only the holder of the original verifier can reproduce it. An
    // intercepted code is useless alone.
    if (s256(verifier) != stored->value(QStringLiteral("code_challenge")).toString())
        return refusal(400, QStringLiteral("invalid_grant"), QStringLiteral("Code verifier does not match."),
                       QStringLiteral("bad_code_verifier"));
    // The user comes from the stored row, so the request has no say in whose session is opened.
    const auto account = b.accounts().byId(stored->value(QStringLiteral("user_id")).toString());
    if (!account)
        return refusal(400, QStringLiteral("invalid_grant"), QStringLiteral("User not found"),
                       QStringLiteral("user_not_found"));
    return Reply::json(sessionFor(b, *account));
}

// The "_demo" document names the account by email. A missing email and an email without an account
// both come out as nothing, which the authorize route turns into an "access_denied" redirect.
std::optional<QJsonObject> demoAccount(LocalBackend &b)
{
    const QString email = b.state().document(QStringLiteral("_demo")).value(QStringLiteral("email")).toString();
    if (email.isEmpty())
        return std::nullopt;
    return b.accounts().byEmail(email);
}

} // namespace

static RouteRegistration reg("auth", [](LocalBackend &b) {
    b.route("POST", QStringLiteral("/auth/v1/token"), b.withApiKey([&b](Request &req) {
        // The grant type is read from the query string, while the credentials are read from the
        // JSON body by the function chosen here.
        const QString grant = req.queryValue(QStringLiteral("grant_type"));
        if (grant == QLatin1String("password"))
            return passwordGrant(b, req);
        if (grant == QLatin1String("refresh_token"))
            return refreshGrant(b, req);
        if (grant == QLatin1String("pkce"))
            return pkceGrant(b, req);
        return refusal(400, QStringLiteral("unsupported_grant_type"), QStringLiteral("Unsupported grant type."),
                       QStringLiteral("validation_failed"));
    }));

    b.route("POST", QStringLiteral("/auth/v1/signup"), b.withApiKey([&b](Request &req) {
        const QJsonObject body = req.json();
        const QString email = body.value(QStringLiteral("email")).toString().trimmed();
        const QString password = body.value(QStringLiteral("password")).toString();
        // The "@" is the only test of the format. The email was trimmed above, so the lookup and
        // the new account both use it without surrounding blanks.
        if (email.isEmpty() || !email.contains(QLatin1Char('@')))
            return Reply::json(goTrueError(QStringLiteral("validation_failed"), QStringLiteral("Unable to validate email address: invalid format")), 400);
        // The password is neither trimmed nor changed, so blanks count towards the length.
        if (password.size() < minimumPasswordLength)
            return Reply::json(goTrueError(QStringLiteral("weak_password"), QStringLiteral("Password should be at least 6 characters.")), 422);
        if (b.accounts().byEmail(email))
            return Reply::json(goTrueError(QStringLiteral("user_already_exists"), QStringLiteral("User already registered")), 422);
        QJsonObject extra;
        const QJsonValue data = body.value(QStringLiteral("data"));
        // Metadata is taken over only if it is an object; any other kind of value is ignored and
        // sign-up goes on without it.
        if (data.isObject())
            extra.insert(QStringLiteral("user_metadata"), data);
        // Creation can fail even after the lookup above found no account, so its result is tested
        // too and answered with the same error.
        const auto account = b.accounts().create(email, password, extra);
        if (!account)
            return Reply::json(goTrueError(QStringLiteral("user_already_exists"), QStringLiteral("User already registered")), 422);
        // Accounts are confirmed at once here: the reply carries a session.
        return Reply::json(sessionFor(b, *account));
    }));

    b.route("GET", QStringLiteral("/auth/v1/user"), b.withApiKey(b.signedIn([&b](Request &req) {
        // A valid access token does not prove that the account still exists, hence the lookup and
        // the 404.
        const auto account = b.accounts().byId(req.userId);
        if (!account)
            return Reply::json(goTrueError(QStringLiteral("user_not_found"), QStringLiteral("User not found")), 404);
        return Reply::json(userObject(*account));
    })));

    b.route("PUT", QStringLiteral("/auth/v1/user"), b.withApiKey(b.signedIn([&b](Request &req) {
        const auto account = b.accounts().byId(req.userId);
        if (!account)
            return Reply::json(goTrueError(QStringLiteral("user_not_found"), QStringLiteral("User not found")), 404);
        const QJsonObject body = req.json();
        const QJsonValue data = body.value(QStringLiteral("data"));
        // Only "data" is acted on. A body without it, or with something that is not an object,
        // changes nothing and gets the current user back.
        if (data.isObject()) {
            // The update writes the whole metadata object, so the merge starts from the stored one
            // or other keys would be lost. Stored {a: 1, b: 2} with changes {b: 3} gives {a: 1, b:
            // 3}. The merge is one level deep: a nested object is replaced as a whole, and a null
            // is stored as null and does not delete the key.
            QJsonObject metadata = account->value(QStringLiteral("user_metadata")).toObject();
            const QJsonObject changes = data.toObject();
            for (auto it = changes.begin(); it != changes.end(); ++it)
                metadata.insert(it.key(), it.value());
            b.accounts().table().update({Condition::eq(QStringLiteral("id"), req.userId)},
                                        QJsonObject{{QStringLiteral("user_metadata"), metadata},
                                                    {QStringLiteral("updated_at"), b.nowText()}});
        }
        // The row is fetched again so that the reply shows the metadata and update time after the
        // change.
        return Reply::json(userObject(*b.accounts().byId(req.userId)));
    })));

    // Ends the caller's sessions: every refresh token of the account stops working. Access
    // tokens already handed out run until they expire, as with the hosted service.
    b.route("POST", QStringLiteral("/auth/v1/logout"), b.withApiKey(b.signedIn([&b](Request &req) {
        b.tokens().revokeRefreshTokens(req.userId);
        return Reply::noContent(204);
    })));

    // Fixed answers that have to agree with the routes above: "mailer_autoconfirm" is true because
    // sign-up returns a session at once.
    b.route("GET", QStringLiteral("/auth/v1/settings"), b.withApiKey([](Request &) {
        return Reply::json(QJsonObject{
            {QStringLiteral("external"),
             QJsonObject{{QStringLiteral("email"), true},
                         {QStringLiteral("apple"), true},
                         {QStringLiteral("google"), true},
                         {QStringLiteral("azure"), true}}},
            {QStringLiteral("disable_signup"), false},
            {QStringLiteral("mailer_autoconfirm"), true},
        });
    }));

    // The browser's first stop of a provider sign-in. With a PKCE challenge it sends back a
    // one-time code; without one (the implicit grant) the tokens ride in the fragment.
    b.route("GET", QStringLiteral("/auth/v1/authorize"), [&b](Request &req) {
        const QUrl redirect(req.queryValue(QStringLiteral("redirect_to")));
        const QString provider = req.queryValue(QStringLiteral("provider"));
        // Must come before everything else, because both later errors and the tokens themselves
        // are sent to this address. A refused one is answered directly with 400 and no redirect.
        if (!allowedRedirect(redirect))
            return Reply::json(goTrueError(QStringLiteral("validation_failed"), QStringLiteral("redirect_to is not allowed")), 400);
        QUrl target = redirect;
        const auto account = demoAccount(b);
        // The provider has only to be named; whichever it is, the demo account is signed in.
        // Failures from here travel back to the application as query parameters, so that it can
        // show them.
        if (provider.isEmpty() || !account) {
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
            query.addQueryItem(QStringLiteral("error_description"),
                               provider.isEmpty() ? QStringLiteral("No provider given.")
                                                  : QStringLiteral("No demo account on this server."));
            target.setQuery(query);
            return Reply::noContent(302).withHeader("Location", target.toEncoded());
        }
        const QString challenge = req.queryValue(QStringLiteral("code_challenge"));
        if (!challenge.isEmpty()) {
            // The exchange compares S256 hashes and nothing else, so any other method, or none, is
            // turned away now and not at the token step. Upper-case "S256" is accepted too.
            if (req.queryValue(QStringLiteral("code_challenge_method")).toLower() != QLatin1String("s256"))
                return Reply::json(goTrueError(QStringLiteral("validation_failed"), QStringLiteral("Only the s256 code challenge method is supported.")), 400);
            const QString code = randomText(32);
            // The plain code goes out only in the redirect; the table keeps its hash next to the
            // challenge that the later exchange is checked against.
            b.state().table(authCodes).insert(QJsonObject{
                {QStringLiteral("code_hash"), s256(code)},
                {QStringLiteral("code_challenge"), challenge},
                {QStringLiteral("user_id"), account->value(QStringLiteral("id"))},
                {QStringLiteral("provider"), provider},
                {QStringLiteral("expires_at"), double(b.now().toSecsSinceEpoch() + authCodeSeconds)},
            });
            // Starts from the query already on the callback, so "?state=x" becomes
            // "?state=x&code=..." and the application's own parameters survive.
            QUrlQuery query(target);
            query.addQueryItem(QStringLiteral("code"), code);
            target.setQuery(query);
        } else {
            // No exchange follows on this path, so the session is created right here. Browsers do
            // not send the fragment to a server, which keeps the tokens out of the callback's
            // request line.
            const QJsonObject session = sessionFor(b, *account);
            QUrlQuery fragment;
            for (const char *key : {"access_token", "refresh_token", "token_type"})
                fragment.addQueryItem(QLatin1String(key), session.value(QLatin1String(key)).toString());
            // Added apart from the loop because it is a number in the session object, and reading
            // a JSON number as a string would give an empty value.
            fragment.addQueryItem(QStringLiteral("expires_in"), QString::number(session.value(QStringLiteral("expires_in")).toInt()));
            // The string is percent-encoded already; tolerant parsing takes those escapes as they
            // are and does not encode them a second time.
            target.setFragment(fragment.toString(QUrl::FullyEncoded), QUrl::TolerantMode);
        }
        return Reply::noContent(302).withHeader("Location", target.toEncoded());
    });
});
