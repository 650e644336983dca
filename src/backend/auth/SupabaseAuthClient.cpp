/*
 * Signs people in, up and out, and keeps the current session both in memory and in the
 * SessionStore. Replies that may carry tokens are read by sessionFrom(), and adopt() installs each
 * new sign-in. Callers that need a token go through freshSession(), where simultaneous callers
 * share one refresh held in m_refreshTask. m_generation, raised by adopt() and endSession(), lets
 * a running refresh notice that its session was replaced or ended. A browser sign-in must begin
 * with oauthURL(), because completeOAuth() accepts a callback only while m_oauthPending is set.
 */
#include "backend/auth/SupabaseAuthClient.h"

#include "backend/api/HTTPTransport.h"
#include "backend/auth/NativeAgeGate.h"
#include "backend/auth/SupabaseAuthRefresh.h"
#include "backend/NativeBackendConfiguration.h"
#include "platform/Clock.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTimeZone>

namespace {

QString textOf(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

// The reply's "error" as a sentence: a text, or the "message" of an error object.
std::optional<QString> errorText(const QJsonObject &reply)
{
    const QJsonValue error = reply.value(QStringLiteral("error"));
    if (error.isString())
        return error.toString();
    if (error.isObject()) {
        const QJsonValue message = error.toObject().value(QStringLiteral("message"));
        if (message.isString())
            return message.toString();
    }
    return std::nullopt;
}

QJsonObject objectFromBody(const QByteArray &body)
{
    // An empty body, broken JSON and a JSON array all read as an empty object, so callers find no
    // keys and use their default texts.
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    return doc.isObject() ? doc.object() : QJsonObject();
}

int graphemeCount(const QString &text)
{
    // Counts characters as a reader sees them: an "e" followed by a combining accent is two QChars
    // but counts as 1 toward the password length.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString firstGraphemes(const QString &text, int limit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype position = 0;
    while (count < limit) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            break;
        // The position moves only past complete graphemes, so the cut cannot split an accented
        // letter or a joined emoji. A text shorter than the limit is returned whole.
        position = next;
        ++count;
    }
    return text.left(position);
}

QString cleanedDisplayName(const QString &name)
{
    static const QRegularExpression runs(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString cleaned = name;
    // Each run of white space, line breaks included, becomes one space before the cut, so "Ada \n
    // Lovelace" uses 12 of the 80 characters.
    cleaned.replace(runs, QStringLiteral(" "));
    return firstGraphemes(cleaned.trimmed(), 80);
}

// A request to the product backend's account endpoints: no key or token headers.
HTTPRequest backendRequest(const QUrl &backendURL, const QString &path, const QJsonObject &body)
{
    HTTPRequest request(NativeBackendConfiguration::join(backendURL, path), "POST");
    request.timeoutMs = 30'000;
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Accept", "application/json");
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return request;
}

QCoro::Task<StoredSession> waitFor(std::shared_ptr<SupabaseAuthRefresh> flight)
{
    // A refresh may end before anyone waits for it, and awaiting a signal that has already been
    // emitted would not resume. The shared pointer parameter keeps the flight alive while this
    // coroutine is suspended.
    if (!flight->done)
        co_await qCoro(flight.get(), &SupabaseAuthRefresh::finished);
    // The error must be looked at first: the session is dereferenced below without a check of its
    // own.
    if (flight->error)
        std::rethrow_exception(flight->error);
    StoredSession result = *flight->session;
    co_return result;
}

} // namespace

SupabaseAuthClient::SupabaseAuthClient(QUrl supabaseURL, QString anonKey, SessionStore *store,
                                       HTTPTransport *transport, std::optional<QUrl> backendURL, QObject *parent)
    : QObject(parent)
    , m_baseURL(std::move(supabaseURL))
    , m_backendURL(std::move(backendURL))
    , m_anonKey(std::move(anonKey))
    , m_store(store)
    , m_transport(transport)
{
    // The store is read only here; afterwards m_session is the working copy and the store is
    // written alongside it. The store pointer must therefore be valid at construction and outlive
    // the client.
    m_session = m_store->load();
}

SupabaseAuthClient::~SupabaseAuthClient() = default;

QUrl SupabaseAuthClient::oauthCallbackURL()
{
    return QUrl(oauthCallbackScheme + QStringLiteral("://auth/callback"));
}

QDateTime SupabaseAuthClient::now() const
{
    return (m_clock ? *m_clock : Clock::shared()).now();
}

std::optional<AccountProfile> SupabaseAuthClient::profile() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->profile;
}

QCoro::Task<AccountProfile> SupabaseAuthClient::signIn(QString email, QString password)
{
    const QString address = email.trimmed();
    if (address.isEmpty() || password.isEmpty())
        throw AuthError::rejected(QStringLiteral("Enter your email and password."));
    // The client may be destroyed while the request is awaited. The pointer then reads null, and
    // no member may be touched after that.
    QPointer<SupabaseAuthClient> self(this);
    const QueryItems query{{QStringLiteral("grant_type"), QStringLiteral("password")}};
    const QJsonObject body{{QStringLiteral("email"), address}, {QStringLiteral("password"), password}};
    const QJsonObject reply = co_await request(QStringLiteral("/auth/v1/token"), QByteArray("POST"), query, body, std::nullopt);
    if (!self)
        throw AuthError::signedOut();
    // The typed address stands in when the reply names no email. A successful reply without both
    // tokens counts as an unfinished sign-in.
    const auto session = sessionFrom(reply, address, QString());
    if (!session)
        throw AuthError::unavailable(QStringLiteral("Sign-in did not finish. Try again."));
    co_return adopt(*session);
}

QCoro::Task<SignUpOutcome> SupabaseAuthClient::signUp(QString email, QString password, QString displayName,
                                                      QDateTime birthDate, QDateTime now)
{
    const QTimeZone calendar = QTimeZone::systemTimeZone();
    // Checked before the other fields and before any request, so a refused person's details are
    // not sent. An unreadable birth date has age 0 and is refused too.
    if (birthDate > now || NativeAgeGate::age(birthDate, now, calendar) < NativeAgeGate::minimumAge)
        throw AuthError::rejected(NativeAgeGate::refusalMessage());
    const QString address = email.trimmed();
    const QString name = cleanedDisplayName(displayName);
    if (address.isEmpty() || password.isEmpty())
        throw AuthError::rejected(QStringLiteral("Enter your email and password."));
    if (graphemeCount(password) < 8)
        throw AuthError::rejected(QStringLiteral("Use a password with at least 8 characters."));

    QPointer<SupabaseAuthClient> self(this);
    QJsonObject reply;
    // The two routes send different proof of age: the product backend receives the birth date
    // itself, while the direct sign-up sends only the time of confirmation and the minimum age.
    if (m_backendURL) {
        QJsonObject body{{QStringLiteral("email"), address},
                         {QStringLiteral("password"), password},
                         {QStringLiteral("birthDate"), NativeAgeGate::birthDateText(birthDate, calendar)}};
        if (!name.isEmpty())
            body.insert(QStringLiteral("displayName"), name);
        reply = co_await backendSignUp(*m_backendURL, body);
    } else {
        QJsonObject metadata = NativeAgeGate::confirmationMetadata(now);
        if (!name.isEmpty()) {
            // The name is stored under the three keys that profileFrom() later searches.
            metadata.insert(QStringLiteral("name"), name);
            metadata.insert(QStringLiteral("full_name"), name);
            metadata.insert(QStringLiteral("display_name"), name);
        }
        const QJsonObject body{{QStringLiteral("email"), address},
                               {QStringLiteral("password"), password},
                               {QStringLiteral("data"), metadata}};
        reply = co_await request(QStringLiteral("/auth/v1/signup"), QByteArray("POST"), QueryItems(), body, std::nullopt);
    }
    if (!self)
        throw AuthError::signedOut();
    // Tokens in the reply mean the account is usable at once. Without them, the reply means either
    // a taken address or a confirmation email still to be opened.
    if (const auto session = sessionFrom(reply, address, name))
        co_return SignUpOutcome::signedIn(adopt(*session));
    const QJsonValue identities = reply.value(QStringLiteral("identities"));
    // Only a list that is present and empty means the address is taken. A reply without the key
    // goes on to the confirmation outcome.
    if (identities.isArray() && identities.toArray().isEmpty())
        throw AuthError::rejected(QStringLiteral("An account with this email already exists. Sign in instead."));
    co_return SignUpOutcome::confirmationRequired(address);
}

QCoro::Task<QJsonObject> SupabaseAuthClient::backendSignUp(QUrl backendURL, QJsonObject body)
{
    const HTTPRequest signup = backendRequest(backendURL, QStringLiteral("api/auth/signup"), body);
    HTTPReply reply;
    try {
        // Whatever the transport throws becomes "unavailable"; answers with an HTTP status are
        // sorted below. So 201 returns the object, 503 is unavailable, and 409 is rejected with
        // the server's own text if it has one.
        reply = co_await m_transport->send(signup);
    } catch (...) {
        throw AuthError::unavailable(AuthError::unreachableText());
    }
    const QJsonObject object = objectFromBody(reply.body);
    const int status = reply.status;
    if (status >= 200 && status <= 299)
        co_return object;
    if (status >= 500)
        throw AuthError::unavailable(AuthError::serverFailureText());
    throw AuthError::rejected(errorText(object).value_or(QStringLiteral("Could not create an account with those details.")));
}

QCoro::Task<QString> SupabaseAuthClient::requestPasswordReset(QString email)
{
    // Only the product backend offers the reset, so without its address this fails before the
    // email is even looked at.
    if (!m_backendURL)
        throw AuthError::unavailable(QStringLiteral("Password reset is not available right now."));
    const QString address = email.trimmed();
    if (address.isEmpty())
        throw AuthError::rejected(QStringLiteral("Enter your email address."));
    const QJsonObject body{{QStringLiteral("email"), address}};
    const HTTPRequest recover = backendRequest(*m_backendURL, QStringLiteral("api/auth/recover"), body);
    HTTPReply reply;
    try {
        reply = co_await m_transport->send(recover);
    } catch (...) {
        throw AuthError::unavailable(AuthError::unreachableText());
    }
    const QJsonObject object = objectFromBody(reply.body);
    const int status = reply.status;
    if (status >= 200 && status <= 299) {
        const QJsonValue message = object.value(QStringLiteral("message"));
        co_return message.isString()
            ? message.toString()
            : QStringLiteral("If an account uses that email, a link to reset the password is on its way.");
    }
    // Read before the status is judged, because here a server failure also prefers the text of the
    // reply, unlike in backendSignUp().
    const auto fromReply = errorText(object);
    if (status >= 500)
        throw AuthError::unavailable(fromReply.value_or(AuthError::serverFailureText()));
    throw AuthError::rejected(fromReply.value_or(QStringLiteral("Could not send the reset email. Please try again.")));
}

AccountProfile SupabaseAuthClient::adopt(const StoredSession &session)
{
    // Raised before the session is replaced, so that a refresh of the old session cannot overwrite
    // the new one when its reply arrives. Dropping m_refreshTask does not cut off its waiters:
    // they hold their own reference to the flight and still get an answer.
    ++m_generation;
    m_refreshTask.reset(); // a refresh still running finds the generation changed
    m_session = session;
    m_store->save(session);
    return session.profile;
}

void SupabaseAuthClient::endSession()
{
    // Without a new generation, a refresh reply arriving after sign-out would put the session back
    // into memory and the store.
    ++m_generation;
    m_refreshTask.reset();
    m_session.reset();
    m_store->clear();
}

namespace {
QCoro::Task<> runRefresh(QCoro::Task<StoredSession> refresh, std::shared_ptr<SupabaseAuthRefresh> flight)
{
    // Nobody awaits this task, so an exception leaving it would not reach the callers. Both
    // outcomes are recorded in the flight instead, where waitFor() picks them up.
    try {
        flight->finish(co_await std::move(refresh));
    } catch (...) {
        flight->fail(std::current_exception());
    }
}
} // namespace

QCoro::Task<StoredSession> SupabaseAuthClient::freshSession(bool force)
{
    // Tested before anything else, so a forced caller also joins a running refresh instead of
    // spending the same refresh token twice. After the wait only local values are used, since the
    // client may be gone.
    if (m_refreshTask) {
        const std::shared_ptr<SupabaseAuthRefresh> running = m_refreshTask;
        StoredSession joined = co_await waitFor(running);
        co_return joined;
    }
    if (!m_session)
        throw AuthError::signedOut();
    if (!force) {
        const auto expiry = expiryDate(m_session->accessToken);
        // A token is handed out only with at least 90 seconds left: one with 120 seconds is used
        // as it is, one with 60 is renewed first. A token without a readable expiry is renewed as
        // well.
        if (expiry && now().msecsTo(*expiry) >= 90'000)
            co_return StoredSession(*m_session); // a copy: returning an lvalue would move it out
    }
    auto flight = std::make_shared<SupabaseAuthRefresh>();
    // Stored before the refresh starts, because the task runs at once up to its first suspension.
    // Any freshSession() call from here on must find the flight and join it.
    m_refreshTask = flight;
    // The refresh runs on its own, so its waiters get an answer even if this caller goes away.
    runRefresh(performRefresh(*m_session, m_generation), flight);

    QPointer<SupabaseAuthClient> self(this);
    // The failure is held back rather than thrown at once, so that the slot below is cleared after
    // success and failure alike.
    std::exception_ptr failure;
    StoredSession result;
    try {
        result = co_await waitFor(flight);
    } catch (...) {
        failure = std::current_exception();
    }
    // The slot may already belong to someone else: adopt() or endSession() can have emptied it,
    // and a later caller can have started a new flight. Clearing it without the comparison would
    // let a second refresh run beside that one.
    if (self && m_refreshTask == flight)
        m_refreshTask.reset();
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<StoredSession> SupabaseAuthClient::performRefresh(StoredSession spending, qint64 generation)
{
    // The session and generation came in by value, so this coroutine keeps what it started with
    // even when the members change during the request.
    QPointer<SupabaseAuthClient> self(this);
    const QueryItems query{{QStringLiteral("grant_type"), QStringLiteral("refresh_token")}};
    const QJsonObject body{{QStringLiteral("refresh_token"), spending.refreshToken}};
    QJsonObject reply;
    try {
        reply = co_await request(QStringLiteral("/auth/v1/token"), QByteArray("POST"), query, body, std::nullopt);
    } catch (const AuthError &error) {
        // Only a refusal ends the session. When the server cannot be reached or answers 500 or
        // above, the error passes through and the session stays, so a later call can try again.
        if (error.kind() != AuthError::Case::rejected)
            throw;
        // Refused: the refresh token is spent or revoked, whatever the status below 500.
        if (self && m_generation == generation)
            endSession();
        throw AuthError::sessionExpired();
    }
    if (!self)
        throw AuthError::signedOut();
    // Say the refresh started at generation 4. If a sign-in has since raised it to 5, the waiters
    // receive that newer session; if a sign-out did, they are told they are signed out.
    if (m_generation != generation) {
        // A session was adopted or ended meanwhile: write nothing.
        if (m_session)
            co_return StoredSession(*m_session); // a copy: returning an lvalue would move it out
        throw AuthError::signedOut();
    }
    // The previous email and name are the fallbacks, so a reply that omits them does not blank
    // them in the profile.
    const auto renewed = sessionFrom(reply, spending.profile.email, spending.profile.displayName);
    if (!renewed) {
        endSession();
        throw AuthError::sessionExpired();
    }
    // Written directly and not through adopt(), because this is the same sign-in continued: the
    // generation stays, and freshSession() empties the slot itself.
    m_session = *renewed;
    m_store->save(*renewed);
    co_return *renewed;
}

QCoro::Task<QString> SupabaseAuthClient::currentAccessToken()
{
    const StoredSession session = co_await freshSession(false);
    co_return session.accessToken;
}

QCoro::Task<QString> SupabaseAuthClient::refreshAfterRejection(QString refusedToken)
{
    if (!m_session)
        throw AuthError::signedOut();
    // Two requests may be refused with the same token A. The first one renews it to B; the second
    // finds B in place and gets it without another refresh. Forcing is needed because a refused
    // token may still have time left by its expiry.
    if (m_session->accessToken == refusedToken) {
        const StoredSession session = co_await freshSession(true);
        co_return session.accessToken;
    }
    // Already replaced since the caller took it.
    co_return QString(m_session->accessToken);
}

QCoro::Task<> SupabaseAuthClient::signOut()
{
    // Copied first, because endSession() clears m_session and the logout request still needs the
    // old access token.
    const std::optional<StoredSession> previous = m_session;
    // The local sign-out comes before the request, so it holds even when the server is unreachable
    // or the client is destroyed during the wait. No member is used after that wait.
    endSession();
    if (!previous)
        co_return;
    const QueryItems query{{QStringLiteral("scope"), QStringLiteral("local")}};
    try {
        co_await request(QStringLiteral("/auth/v1/logout"), QByteArray("POST"), query, QJsonObject(), previous->accessToken);
    } catch (...) {
        // Signed out locally whatever the server says.
    }
}

// The wire layer of SupabaseAuthClient: the one request operation and the reply readers.
namespace {

std::optional<QString> text(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QJsonObject object(const QJsonObject &parent, const QString &key)
{
    const QJsonValue value = parent.value(key);
    return value.isObject() ? value.toObject() : QJsonObject();
}

} // namespace

QCoro::Task<QJsonObject> SupabaseAuthClient::request(QString path, QByteArray method, QueryItems query,
                                                     std::optional<QJsonObject> body, std::optional<QString> bearer)
{
    QUrl url = NativeBackendConfiguration::join(m_baseURL, path);
    if (!url.isValid())
        throw AuthError::notConfigured();
    if (!query.isEmpty()) {
        QByteArray encoded;
        // Names and values are escaped before they are joined, so a value such as "a&b" travels as
        // "a%26b" and cannot start a new parameter.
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
    // Calls made without a signed-in person carry the anonymous key in both headers; only the
    // Authorization header changes when a bearer is given.
    request.setHeader("Authorization", "Bearer " + (bearer ? *bearer : m_anonKey).toUtf8());
    request.setHeader("Accept", "application/json");
    // No body and an empty object differ: logout sends "{}" with a content type, while the GET
    // calls send neither.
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
    const QJsonObject answer = doc.isObject() ? doc.object() : QJsonObject();
    const int status = reply.status;
    if (status >= 200 && status <= 299)
        co_return answer;
    if (status >= 500)
        throw AuthError::unavailable(AuthError::serverFailureText());
    // Everything outside 200 to 299 and below 500 counts as a refusal. performRefresh() relies on
    // this split to decide whether the session ends.
    throw AuthError::rejected(message(answer, status));
}

QString SupabaseAuthClient::message(const QJsonObject &reply, int status)
{
    const QString code = text(reply, QStringLiteral("error_code"))
                             .value_or(text(reply, QStringLiteral("error")).value_or(QString()));
    QString detail;
    // The first key that holds text wins, even when that text is empty.
    for (const QString &key : {QStringLiteral("msg"), QStringLiteral("error_description"), QStringLiteral("message")}) {
        if (const auto value = text(reply, key)) {
            detail = *value;
            break;
        }
    }
    // Code and detail are searched together in lower case, so a machine code and a written
    // sentence lead to the same answer. A status of 400 with the code "over_request_rate_limit"
    // thus still reads as too many attempts.
    const QString probe = (code + QLatin1Char(' ') + detail).toLower();
    auto has = [&](const char *needle) { return probe.contains(QLatin1String(needle)); };
    if (has("invalid_credentials") || has("invalid login credentials") || has("invalid_grant"))
        return QStringLiteral("Wrong email or password.");
    if (has("email_not_confirmed") || has("email not confirmed"))
        return QStringLiteral("Confirm your email first: open the link Tovrin sent you, then sign in.");
    if (has("user_already_exists") || has("already registered"))
        return QStringLiteral("An account with this email already exists. Sign in instead.");
    // The tests run in order, so a 429 that carries one of the codes above gets that more specific
    // text.
    if (status == 429 || has("rate_limit"))
        return QStringLiteral("Too many attempts. Wait a minute and try again.");
    if (!detail.isEmpty())
        return detail;
    return QStringLiteral("The request was not accepted (HTTP %1).").arg(status);
}

std::optional<StoredSession> SupabaseAuthClient::sessionFrom(const QJsonObject &reply, const QString &fallbackEmail,
                                                             const QString &fallbackName)
{
    const QJsonObject nested = object(reply, QStringLiteral("session"));
    // Each token is looked up at the top level of the reply first and then inside "session", so
    // both reply shapes are read by the same code.
    auto token = [&](const QString &key) {
        if (const auto top = text(reply, key))
            return *top;
        return text(nested, key).value_or(QString());
    };
    const QString access = token(QStringLiteral("access_token"));
    const QString refresh = token(QStringLiteral("refresh_token"));
    // Both are required, since an access token alone could not be renewed once it expires.
    if (access.isEmpty() || refresh.isEmpty())
        return std::nullopt;
    QJsonObject user;
    if (reply.value(QStringLiteral("user")).isObject())
        user = reply.value(QStringLiteral("user")).toObject();
    else
        user = object(nested, QStringLiteral("user"));
    return StoredSession{access, refresh, profileFrom(user, fallbackEmail, fallbackName)};
}

AccountProfile SupabaseAuthClient::profileFrom(const QJsonObject &user, const QString &fallbackEmail,
                                               const QString &fallbackName)
{
    const QJsonObject metadata = object(user, QStringLiteral("user_metadata"));
    QString name = fallbackName;
    for (const QString &key : {QStringLiteral("display_name"), QStringLiteral("full_name"), QStringLiteral("name")}) {
        // Blank names are passed over: with display_name " " and full_name "Ada" the result is
        // "Ada". The fallback remains only when all three are blank or absent.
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

std::optional<QDateTime> SupabaseAuthClient::expiryDate(const QString &accessToken)
{
    const QStringList pieces = accessToken.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // Anything but three non-empty pieces has no known expiry, and freshSession() answers that
    // with a refresh.
    if (pieces.size() != 3)
        return std::nullopt;
    QString payload = pieces.at(1);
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
    // The claim counts seconds and Qt wants milliseconds: 1700000000 becomes 1700000000000.
    return QDateTime::fromMSecsSinceEpoch(qint64(exp.toDouble() * 1000.0), QTimeZone::utc());
}

// The browser sign-in of SupabaseAuthClient (implicit grant: the callback carries the tokens).
namespace OAuthProviders {

QList<OAuthProvider> allCases()
{
    return {OAuthProvider::apple, OAuthProvider::google, OAuthProvider::microsoft};
}

QString rawValue(OAuthProvider provider)
{
    // These names are used both in the authorize address and as keys in the settings reply, where
    // Microsoft is listed as "azure". Changing one affects both uses.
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

std::optional<OAuthProvider> fromRawValue(const QString &raw)
{
    // Searches allCases(), so a new provider must be listed there to be recognised. The match is
    // exact: "Google" finds nothing.
    for (const OAuthProvider provider : allCases()) {
        if (rawValue(provider) == raw)
            return provider;
    }
    return std::nullopt;
}

} // namespace OAuthProviders

std::optional<QUrl> SupabaseAuthClient::oauthURL(OAuthProvider provider)
{
    QUrl url = NativeBackendConfiguration::join(m_baseURL, QStringLiteral("/auth/v1/authorize"));
    if (!url.isValid())
        return std::nullopt;
    // The callback address has to be escaped to travel inside a query: its "://" becomes
    // "%3A%2F%2F".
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

QCoro::Task<std::optional<QSet<OAuthProvider>>> SupabaseAuthClient::enabledProviders()
{
    QJsonObject reply;
    try {
        reply = co_await request(QStringLiteral("/auth/v1/settings"), QByteArray("GET"), QueryItems(), std::nullopt, std::nullopt);
    } catch (...) {
        // Nothing means the settings could not be learned, which differs from an empty set, where
        // they were read and no known provider is on.
        co_return std::nullopt;
    }
    const QJsonValue external = reply.value(QStringLiteral("external"));
    if (!external.isObject())
        co_return std::nullopt;
    QSet<OAuthProvider> enabled;
    for (const OAuthProvider provider : OAuthProviders::allCases()) {
        // A missing or non-boolean entry counts as off, so {"google": true, "azure": false} gives
        // Google alone.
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
    // The fragment comes second, so its value replaces one of the same name in the query. Both
    // stay encoded until they are split, otherwise an escaped "&" inside a value would cut it in
    // two.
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
            // "a=b=c" gives the key "a" with the value "b=c", and a bare "a" gives an empty value.
            const qsizetype mark = rest.indexOf(QLatin1Char('='));
            const QString key = mark < 0 ? rest : rest.left(mark);
            QString value;
            if (mark >= 0) {
                const QString raw = rest.mid(mark + 1);
                const QByteArray decoded = QByteArray::fromPercentEncoding(raw.toLatin1());
                // The round trip exposes bad bytes: "%FF" turns into a replacement character,
                // whose UTF-8 form differs from the original byte, so "%FF" itself is kept.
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
    // A port of -1 means that none was written. An address that does not match leaves
    // m_oauthPending set, so an unrelated link does not use up the sign-in that is under way.
    if (!m_oauthPending || callbackURL.scheme() != expected.scheme() || callbackURL.host() != expected.host()
        || callbackURL.path() != expected.path() || !callbackURL.userInfo().isEmpty() || callbackURL.port() != -1)
        co_return std::nullopt;
    // Cleared before the values are read and before the wait, so the same callback delivered twice
    // is taken once. After a failure, oauthURL() has to be called again.
    m_oauthPending = false;

    const QHash<QString, QString> values = oauthValues(callbackURL);
    if (!values.value(QStringLiteral("error")).isEmpty()) {
        QString text = values.contains(QStringLiteral("error_description")) ? values.value(QStringLiteral("error_description"))
                                                                            : values.value(QStringLiteral("error"));
        // Percent decoding leaves "+" alone, so the spaces of a form-encoded text are restored
        // here: "Access+denied" becomes "Access denied".
        text.replace(QLatin1Char('+'), QLatin1Char(' '));
        throw AuthError::rejected(text);
    }
    const QString access = values.value(QStringLiteral("access_token"));
    const QString refresh = values.value(QStringLiteral("refresh_token"));
    if (access.isEmpty() || refresh.isEmpty())
        throw AuthError::rejected(QStringLiteral(
            "The sign-in did not return an Tovrin session. Try again, or sign in with your email and password."));

    QPointer<SupabaseAuthClient> self(this);
    // The tokens come from the callback address, so nothing is stored until the service has
    // accepted the access token and named its user. An answer without an id leaves the current
    // session as it was.
    const QJsonObject user = co_await request(QStringLiteral("/auth/v1/user"), QByteArray("GET"), QueryItems(), std::nullopt, access);
    if (!self)
        throw AuthError::signedOut();
    const AccountProfile profile = profileFrom(user, QString(), QString());
    if (profile.id.isEmpty())
        throw AuthError::unavailable(QStringLiteral("Sign-in did not finish. Try again."));
    co_return adopt(StoredSession{access, refresh, profile});
}
