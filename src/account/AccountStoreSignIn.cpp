// Signing in: e-mail and password, sign-up with the age check, password reset, the browser
// sign-in with PKCE, provider sign-ins and the age confirmation.
#include "AccountStore.h"

#include "AccountWaitable.h"
#include "backend/auth/NativeAgeGate.h"
#include "backend/NativeCaptureError.h"
#include "platform/Defaults.h"

#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>

using namespace AccountJSON;

// Turns typed credentials or a browser round trip into a stored session. The password, sign-up and
// provider paths meet in applyAuthPayload, whose false result means the reply gave no session. The
// browser path runs oauthURL, openOAuthSession and applyOAuthSession in that order. It shares
// m_oauthCodeVerifier, written while the URL is built and read at the code exchange, and
// m_oauthWait, which the callback, the timeout or a cancel completes. When the age is still to be
// confirmed, providerSignIn parks the calendar values in m_pendingProviderCalendar and confirmAge
// picks them up. Busy flags go up before the first request and come down on the failure paths too,
// each time with stateChanged.
static inline QString L(const char *text) { return QString::fromUtf8(text); }

namespace {
const QString unfinishedText = QString::fromUtf8("Sign-in didn't finish. Try again.");

Defaults &defaultsFrom(Defaults *defaults)
{
    return defaults ? *defaults : Defaults::shared();
}

// Reads the date in the computer's own time zone, so a birth date compares with the current time
// as a local calendar day. Where a clock change skips midnight, Qt gives the first moment that
// exists on that day.
QDateTime startOfDay(const QDate &date)
{
    return date.startOfDay(QTimeZone::systemTimeZone());
}

// True just for the cancelled code of NativeURLError, the error cancelOAuthCallback puts into the
// wait. Other exception types fail the cast and count as real failures.
bool isCancellation(const std::exception &error)
{
    const auto *url = dynamic_cast<const NativeURLError *>(&error);
    return url && url->code() == NativeURLError::cancelled;
}
} // namespace

// ---- Password sign-in

QCoro::Task<> AccountStore::signIn()
{
    // Only the address is trimmed; the password is sent exactly as typed, since spaces can belong
    // to it.
    const QString address = m_email.trimmed();
    if (address.isEmpty() || m_password.isEmpty()) {
        showError(L("Enter your email and password."));
        co_return;
    }
    // There is no co_await between this check and the raised flag, so on the main thread no other
    // task can run in between.
    if (isAuthenticating())
        co_return;
    // The hold ends at the stored moment itself: with a gate of 12:00:10, a try at 12:00:09 is
    // refused and one at 12:00:10 goes through.
    if (m_passwordSignInRetryAt && now() < *m_passwordSignInRetryAt) {
        showError(L("Please wait a moment before trying to sign in again."));
        co_return;
    }
    m_isSigningIn = true;
    emit stateChanged();
    setMessage(L("Signing in… Please keep the app open while we connect you."));
    try {
        QJsonObject body;
        body.insert(L("email"), address);
        body.insert(L("password"), m_password);
        const QJsonObject reply = co_await requestJSON(L("/api/auth/password"), L("POST"), body, QString());
        // A reply can arrive without an error and still carry no session; throwing here sends that
        // case through the same cleanup as a failed request.
        if (!applyAuthPayload(reply, address, QString(), false))
            throw NativeAccountError::server(unfinishedText);
    } catch (const std::exception &error) {
        // Only a rate limit (429) or a server failure (500 and up) starts the ten-second hold. A
        // 401 for a wrong password does not, so the user can correct it and retry at once.
        if (const auto *account = dynamic_cast<const NativeAccountError *>(&error);
            account && account->kind() == NativeAccountError::Kind::http
            && (account->status() == 429 || account->status() >= 500)) {
            const QDateTime gate = now().addSecs(10);
            // The gate only ever moves later, so a new failure cannot shorten a hold that already
            // reaches further.
            if (!m_passwordSignInRetryAt || *m_passwordSignInRetryAt < gate)
                m_passwordSignInRetryAt = gate;
        }
        showError(TovrinNativeCaptureAPI::friendly(error));
        m_isSigningIn = false;
        emit stateChanged();
        co_return;
    }
    // Cleared only after success; the failure path above leaves the password in place for another
    // try.
    setPassword(QString());
    // Runs after applyAuthPayload because it authorizes itself with the stored access token.
    co_await recordTermsAcceptance();
    co_await refreshAccount();
    // Set after the refresh, so a status text written during it does not stay as the last word.
    setMessage(L("Signed in."));
    m_isSigningIn = false;
    emit stateChanged();
}

// Checks the form from the cheapest refusal to the age gate, then signs up. The result tells the
// caller whether a session exists, a confirmation mail is awaited, or nothing was created; in the
// last case the reason is normally on the status line, except when another sign-in is already
// running. The parameters are taken by value because the coroutine outlives the caller's arguments
// once it suspends.
QCoro::Task<AccountStore::AccountCreationResult> AccountStore::createAccount(QString confirmPassword,
                                                                            std::optional<QDate> birthDate)
{
    Defaults &defaults = defaultsFrom(m_deps.defaults);
    const QDateTime current = now();
    // A remembered refusal is tested before the form, so entering another birth date does not get
    // past it while the block lasts.
    if (NativeAgeGate::isBlocked(defaults, current)) {
        showError(NativeAgeGate::refusalMessage());
        co_return AccountCreationResult::notCreated;
    }
    const QString address = m_email.trimmed();
    if (address.isEmpty() || m_password.isEmpty()) {
        showError(L("Enter your email and password."));
        co_return AccountCreationResult::notCreated;
    }
    if (characterCount(m_password) < 8) {
        showError(L("Use a password with at least 8 characters."));
        co_return AccountCreationResult::notCreated;
    }
    if (m_password != confirmPassword) {
        showError(L("Passwords do not match."));
        co_return AccountCreationResult::notCreated;
    }
    if (!birthDate || !birthDate->isValid()) {
        showError(L("Enter your date of birth."));
        co_return AccountCreationResult::notCreated;
    }
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // A computed age of 12 is refused and 13 passes. A date in the future takes the same path, and
    // so does today's date, which gives age 0.
    if (startOfDay(*birthDate) > current || NativeAgeGate::age(startOfDay(*birthDate), current, zone) <= 12) {
        // The refusal is stored on this computer before any request is sent, so the address and
        // birth date of a refused person do not leave in a sign-up call.
        NativeAgeGate::rememberRefusal(defaults, current);
        setEmail(QString());
        setPassword(QString());
        showError(NativeAgeGate::refusalMessage());
        co_return AccountCreationResult::notCreated;
    }
    if (isAuthenticating())
        co_return AccountCreationResult::notCreated;
    m_isCreatingAccount = true;
    emit stateChanged();
    setMessage(L("Creating account..."));
    AccountCreationResult result = AccountCreationResult::notCreated;
    try {
        QJsonObject body;
        body.insert(L("email"), address);
        body.insert(L("password"), m_password);
        // The metadata and the age check use the same moment, captured at the top, so they cannot
        // disagree when the day changes in between.
        body.insert(L("data"), NativeAgeGate::confirmationMetadata(current));
        body.insert(L("birthDate"), NativeAgeGate::birthDateText(*birthDate));
        const QJsonObject reply = co_await requestJSON(L("/api/auth/signup"), L("POST"), body, QString());
        // Two good outcomes: a reply with a session signs in at once, while one without it must at
        // least name the new user.
        if (applyAuthPayload(reply, address, QString(), false)) {
            setPassword(QString());
            co_await refreshAccount();
            setMessage(L("Account created and signed in."));
            result = AccountCreationResult::signedIn;
        } else {
            // The user may be nested under "user" or be the reply itself, so {"user":{"id":"7"}}
            // and {"id":"7"} both count as created. A missing or blank id throws into the handler
            // below.
            const QJsonObject user = object(reply.value(L("user"))).value_or(reply);
            if (string(user.value(L("id"))).trimmed().isEmpty())
                throw NativeAccountError::server(L("Account creation could not be confirmed. Try again."));
            // Leaves the trimmed address filled in for the sign-in that follows the confirmation,
            // while the password has to be typed again.
            setEmail(address);
            setPassword(QString());
            setMessage(L("Account created. Check your email to confirm it, then sign in."));
            result = AccountCreationResult::awaitingConfirmation;
        }
    } catch (const NativeAccountError &error) {
        // A conflict (409) shows the error's own text instead of the general friendly wording, and
        // keeps the address so the user can go on to sign in with it.
        if (error.kind() == NativeAccountError::Kind::http && error.status() == 409) {
            setEmail(address);
            setPassword(QString());
            showError(error.text());
        } else {
            showError(TovrinNativeCaptureAPI::friendly(error));
        }
        result = AccountCreationResult::notCreated;
    } catch (const std::exception &error) {
        showError(TovrinNativeCaptureAPI::friendly(error));
        result = AccountCreationResult::notCreated;
    }
    m_isCreatingAccount = false;
    emit stateChanged();
    co_return result;
}

QCoro::Task<> AccountStore::sendPasswordReset()
{
    const QString address = m_email.trimmed();
    if (address.isEmpty()) {
        showError(L("Enter your email address."));
        co_return;
    }
    if (isAuthenticating())
        co_return;
    m_isSendingPasswordReset = true;
    emit stateChanged();
    setMessage(L("Sending reset link..."));
    try {
        QJsonObject body;
        body.insert(L("email"), address);
        const QJsonObject reply = co_await requestJSON(L("/api/auth/recover"), L("POST"), body, QString());
        // The server's wording wins when it is a string. The fallback is phrased conditionally, so
        // it does not tell whether the address has an account.
        const QJsonValue text = reply.value(L("message"));
        setMessage(text.isString() ? text.toString()
                                   : L("If an account uses that email, a link to reset the password is on its way."));
    } catch (const std::exception &error) {
        showError(TovrinNativeCaptureAPI::friendly(error));
    }
    m_isSendingPasswordReset = false;
    emit stateChanged();
}

// Best effort: a failed request is swallowed, so it cannot undo or interrupt a sign-in that has
// already succeeded. Callers must have stored a session first, because the token is read without
// renewal.
QCoro::Task<> AccountStore::recordTermsAcceptance()
{
    const QString token = storedAccessToken();
    try {
        co_await requestJSON(L("/api/account/terms"), L("POST"), QJsonObject(), token);
    } catch (...) {
    }
}

// ---- Browser sign-in with PKCE

static QString base64URL(const QByteArray &bytes)
{
    // The URL alphabet without padding needs no escaping in a query. 32 bytes become 43
    // characters, the shortest verifier PKCE allows.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString AccountStore::codeChallenge(const QString &verifier)
{
    // The hash covers the verifier's text, not the random bytes behind it, because the server
    // hashes the text it receives at the exchange.
    return base64URL(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

// Replaces the stored verifier on each call. Only the most recently built URL can therefore be
// exchanged for a session; building another one while a browser sign-in is open breaks the open
// one.
QString AccountStore::oauthCodeChallenge()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // Takes the operating system's random source, as the verifier must not be predictable. It
    // fills the whole array, which is why the bytes may start uninitialized.
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    m_oauthCodeVerifier = base64URL(bytes);
    return codeChallenge(m_oauthCodeVerifier);
}

// Builds the authorize address, or returns nothing without a usable base URL. It is more than a
// getter: through oauthCodeChallenge it also renews the verifier that openOAuthSession sends
// later.
std::optional<QUrl> AccountStore::oauthURL(const QString &provider, const QString &scopes, bool promptConsent)
{
    const auto base = supabaseBaseURL();
    if (!base)
        return std::nullopt;
    // The leading slash makes the path absolute, so it replaces any path in the base: a base
    // ending in /x still gives /auth/v1/authorize.
    QUrl url = base->resolved(QUrl(L("/auth/v1/authorize")));
    if (!url.isValid())
        url = *base;
    QUrlQuery query;
    auto add = [&query](const QString &name, const QString &value) {
        // QUrlQuery expects delimiters inside a value to be encoded already. "a b&c" goes in as
        // "a%20b%26c"; left raw, the & would start a new parameter.
        query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(L("provider"), provider);
    add(L("redirect_to"), oauthRedirectURL);
    add(L("code_challenge"), oauthCodeChallenge());
    add(L("code_challenge_method"), L("s256"));
    if (!scopes.isEmpty())
        add(L("scopes"), scopes);
    if (promptConsent)
        add(L("prompt"), L("consent"));
    // Google hands out a refresh token only when offline access is requested.
    if (provider == L("google"))
        add(L("access_type"), L("offline"));
    url.setQuery(query);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// Collects the parameters of both the query and the fragment, since a provider reply may use
// either. The fragment is read second and wins on a duplicate name: "?code=1#code=2" gives code 2.
QMap<QString, QString> AccountStore::oauthValues(const QUrl &url)
{
    QMap<QString, QString> values;
    auto collect = [&values](const QString &text) {
        if (text.isEmpty())
            return;
        const QUrlQuery query(text);
        // Percent codes are decoded here, but a plus sign stays a plus; openOAuthSession turns it
        // into a space for the error description.
        for (const auto &item : query.queryItems(QUrl::FullyDecoded))
            values.insert(item.first, item.second);
    };
    collect(url.query(QUrl::FullyEncoded));
    collect(url.fragment(QUrl::FullyEncoded));
    return values;
}

bool AccountStore::isWaitingForOAuthCallback() const
{
    return m_oauthWait && !m_oauthWait->done();
}

void AccountStore::finishOAuthCallback(const QUrl &url)
{
    // Only the callback of a sign-in this application started, on the expected address.
    if (!isWaitingForOAuthCallback())
        return;
    if (url.scheme() != L("vantoq.native") || url.host() != L("auth") || url.path() != L("/callback"))
        return;
    // The member is emptied before the wait completes, so whatever the completion sets off already
    // sees no pending callback, and a second delivery of the same URL is ignored.
    const auto wait = m_oauthWait;
    m_oauthWait.reset();
    wait->succeed(url);
}

// Ends the pending wait as a cancellation and does nothing when none is pending. The timeout comes
// through here as well, so providerSignIn reports an expired wait as "canceled".
void AccountStore::cancelOAuthCallback()
{
    if (!isWaitingForOAuthCallback())
        return;
    const auto wait = m_oauthWait;
    m_oauthWait.reset();
    wait->fail(std::make_exception_ptr(NativeURLError(NativeURLError::cancelled)));
}

// Opens the browser, suspends until the wait completes, then exchanges the returned code for
// tokens. The result holds the callback's parameters overlaid with the simple fields of the token
// reply. Failures of the browser, the wait, the provider and the exchange all leave as exceptions.
QCoro::Task<QMap<QString, QString>> AccountStore::openOAuthSession(QUrl url)
{
    // The local pointer keeps the wait alive after finishOAuthCallback or cancelOAuthCallback has
    // let go of the member.
    const auto wait = QSharedPointer<AccountWaitable>::create();
    // Published before the browser opens, because finishOAuthCallback drops URLs that arrive while
    // nothing is waiting.
    m_oauthWait = wait;
    const bool opened = m_deps.openURL ? m_deps.openURL(url) : QDesktopServices::openUrl(url);
    if (!opened) {
        if (m_oauthWait == wait)
            m_oauthWait.reset();
        wait->fail(std::make_exception_ptr(NativeAccountError::server(L("Could not open your browser."))));
    } else if (!wait->done()) {
        // The timer belongs to the wait, so it goes away with it and never fires late.
        auto *timer = new QTimer(wait.data());
        timer->setSingleShot(true);
        QPointer<AccountStore> self(this);
        // Captures the raw pointer, since a shared one held by the wait's own child timer would
        // keep the wait alive forever. The comparison limits the timer to its own wait, and the
        // QPointer covers a store that is already destroyed.
        QObject::connect(timer, &QTimer::timeout, wait.data(), [self, raw = wait.data()] {
            if (self && self->m_oauthWait.data() == raw)
                self->cancelOAuthCallback();
        });
        timer->start(m_oauthTimeoutMs);
    }
    // Awaiting a signal that has already fired would suspend for good, so a wait that is already
    // done skips straight to its outcome.
    if (!wait->done())
        co_await qCoro(wait.data(), &AccountWaitable::finished);
    if (wait->error())
        std::rethrow_exception(wait->error());

    QMap<QString, QString> values = oauthValues(wait->url());
    if (values.isEmpty())
        throw NativeAccountError::server(unfinishedText);
    // A provider's refusal comes back as an ordinary callback with an "error" value. The readable
    // description is preferred over the short error code.
    if (!values.value(L("error")).isEmpty()) {
        if (values.contains(L("error_description")))
            throw NativeAccountError::server(values.value(L("error_description")).replace(QLatin1Char('+'), QLatin1Char(' ')));
        throw NativeAccountError::server(values.value(L("error")));
    }
    const QString code = values.value(L("code"));
    if (code.isEmpty())
        throw NativeAccountError::server(unfinishedText);
    QJsonObject body;
    body.insert(L("auth_code"), code);
    // This must still be the verifier whose challenge went into the opened URL; the identity
    // service compares the two.
    body.insert(L("code_verifier"), m_oauthCodeVerifier);
    const QJsonValue reply = co_await requestSupabaseValue(L("/auth/v1/token?grant_type=pkce"), L("POST"),
                                                           QJsonValue(body), QString());
    if (!reply.isObject())
        throw NativeAccountError::invalidResponse();
    const QJsonObject object = reply.toObject();
    // Only strings, numbers and booleans fit the text map, so an expires_in of 3600 is kept as
    // text while nested objects are dropped. A field with the same name as a callback parameter
    // replaces it.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString() || it.value().isDouble() || it.value().isBool())
            values.insert(it.key(), string(it.value()));
    }
    co_return values;
}

// ---- Provider sign-in

void AccountStore::applyOAuthSession(const QMap<QString, QString> &values, const QString &fallbackEmail,
                                     const QString &fallbackDisplayName)
{
    const QString access = values.value(L("access_token"));
    const QString refresh = values.value(L("refresh_token"));
    // Both tokens are required; an access token alone could not be renewed later.
    if (access.isEmpty() || refresh.isEmpty())
        throw NativeAccountError::server(unfinishedText);
    QJsonObject payload;
    payload.insert(L("access_token"), access);
    payload.insert(L("refresh_token"), refresh);
    payload.insert(L("token_type"), values.value(L("token_type"), L("bearer")));
    payload.insert(L("expires_in"), values.value(L("expires_in")));
    if (!applyAuthPayload(payload, fallbackEmail, fallbackDisplayName, false))
        throw NativeAccountError::server(unfinishedText);
}

QCoro::Task<> AccountStore::signInWith(NativeCalendarProvider provider)
{
    co_await providerSignIn(provider);
}

QCoro::Task<> AccountStore::signInWithApple()
{
    co_await providerSignIn(std::nullopt);
}

// The shared provider flow, where an empty provider means Apple, which has no calendar to connect.
// It stores the session, loads the user, settles the age requirement, and only then records the
// terms and syncs the calendar.
QCoro::Task<> AccountStore::providerSignIn(std::optional<NativeCalendarProvider> provider)
{
    const bool apple = !provider.has_value();
    const QString name = apple ? L("Apple") : NativeCalendarProviders::shortName(*provider);
    // Apple's texts are plain status lines; Google's and Outlook's failures are errors.
    auto fail = [this, apple](const QString &text) {
        if (apple)
            setMessage(text);
        else
            showError(text);
    };
    // Lowers the general flag and the one matching this provider together, with a single
    // stateChanged. Each exit after the flags are raised has to call it, or the screens stay busy.
    auto clearFlags = [this, apple] {
        m_isOAuthSigningIn = false;
        if (apple)
            m_isAppleSigningIn = false;
        else
            m_oauthSigningInProvider.reset();
        emit stateChanged();
    };
    if (isAuthenticating())
        co_return;
    if (!hasSupabaseConfig()) {
        fail(name + L(" sign-in isn't available right now."));
        co_return;
    }
    const auto url = apple ? oauthURL(L("apple"), QString(), false)
                           : oauthURL(NativeCalendarProviders::oauthProvider(*provider),
                                      NativeCalendarProviders::scopes(*provider), true);
    if (!url) {
        fail(name + L(" sign-in URL could not be created."));
        co_return;
    }
    m_isOAuthSigningIn = true;
    if (apple)
        m_isAppleSigningIn = true;
    else
        m_oauthSigningInProvider = provider;
    emit stateChanged();
    setMessage(L("Opening ") + name + L(" sign-in..."));

    QMap<QString, QString> values;
    try {
        values = co_await openOAuthSession(*url);
        applyOAuthSession(values, QString(), QString());
        // The session was applied with empty fallbacks and the nested user is not in the map, so
        // the profile is fetched with the token just stored.
        const QJsonValue user = co_await requestSupabaseValue(L("/auth/v1/user"), L("GET"), std::nullopt,
                                                              storedAccessToken());
        if (!user.isObject())
            throw NativeAccountError::invalidResponse();
        applyProfilePayload(profilePayload(user.toObject()));
    } catch (const std::exception &error) {
        if (isCancellation(error))
            setMessage(name + L(" sign-in canceled."));
        else
            fail(TovrinNativeCaptureAPI::friendly(error));
        clearFlags();
        co_return;
    }
    co_await refreshAgeRequirement();
    // The user is already signed in here, but terms and calendar wait. The values are kept because
    // the calendar sync needs them after confirmAge succeeds, and the code behind them has been
    // spent.
    if (m_needsAgeConfirmation) {
        if (!apple)
            m_pendingProviderCalendar = PendingProviderCalendar{*provider, values};
        setMessage(QString());
        clearFlags();
        co_return;
    }
    co_await recordTermsAcceptance();
    std::optional<NativeCalendarSyncResult> result;
    if (!apple) {
        // A failed calendar sync does not fail the sign-in: result stays empty and the closing
        // text becomes, for example, "Signed in with Google."
        try {
            result = co_await syncCalendarAfterOAuth(*provider, values);
        } catch (...) {
        }
    }
    co_await refreshAccount();
    setMessage(result ? calendarSuccessMessage(*result) : L("Signed in with ") + name + L("."));
    clearFlags();
}

// ---- Age confirmation

QCoro::Task<> AccountStore::confirmAge(QDate birthDate)
{
    if (!isSignedIn() || m_isConfirmingAge)
        co_return;
    m_isConfirmingAge = true;
    emit stateChanged();
    try {
        QJsonObject body;
        body.insert(L("birthDate"), NativeAgeGate::birthDateText(birthDate));
        co_await requestJSON(L("/api/account/age"), L("POST"), body, storedAccessToken());
    } catch (const std::exception &error) {
        const auto *account = dynamic_cast<const NativeAccountError *>(&error);
        // Only 403 counts as the age refusal. It is remembered on this computer, so createAccount
        // then refuses too while the block lasts.
        if (account && account->kind() == NativeAccountError::Kind::http && account->status() == 403) {
            NativeAgeGate::rememberRefusal(defaultsFrom(m_deps.defaults), now());
            signOut(true);
            showError(NativeAgeGate::refusalMessage());
        } else {
            showError(TovrinNativeCaptureAPI::friendly(error));
        }
        m_isConfirmingAge = false;
        emit stateChanged();
        co_return;
    }
    m_needsAgeConfirmation = false;
    emit stateChanged();
    if (m_pendingProviderCalendar) {
        // Copied and cleared before the await, so the parked values are used once even if the sync
        // fails or other code runs meanwhile.
        const PendingProviderCalendar pending = *m_pendingProviderCalendar;
        m_pendingProviderCalendar.reset();
        try {
            co_await syncCalendarAfterOAuth(pending.provider, pending.values);
        } catch (...) {
        }
    }
    co_await refreshAccount();
    m_isConfirmingAge = false;
    emit stateChanged();
}
