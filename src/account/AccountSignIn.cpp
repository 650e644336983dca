/*
 * Runs the sign-in flows: password, sign-up, reset link and browser providers. Each flow checks
 * its input, raises its busy flag before the first wait, calls the service through the store's
 * AccountRequests and lowers the flag at the end. Replies that carry a session go to
 * AccountStore::applyAuthPayload(), which stores tokens and profile; the gates, the profile sync
 * and the calendars then do their part. Flags, message and the typed e-mail and password live in
 * the state shared with the store, whose isAuthenticating() keeps two flows from overlapping.
 */
#include "account/AccountSignIn.h"
#include "account/AccountStorePrivate.h"

#include "backend/auth/NativeAgeGate.h"
#include "backend/NativeCaptureError.h"

#include <QTimeZone>

using namespace AccountJSON;

// GCC 12 cannot take QStringLiteral inside coroutines.
static inline QString L(const char *text) { return QString::fromUtf8(text); }

namespace {
const QString unfinishedText = QString::fromUtf8("Sign-in didn't finish. Try again.");

QDateTime startOfDay(const QDate &date)
{
    return date.startOfDay(QTimeZone::systemTimeZone());
}

} // namespace

// The checks run before anything is sent, so a refused call leaves at most a message. A failed
// attempt keeps the typed password for another try; success clears it.
QCoro::Task<> AccountSignIn::signIn()
{
    const QString address = m_d.email.trimmed();
    if (address.isEmpty() || m_d.password.isEmpty()) {
        m_store.showError(L("Enter your email and password."));
        co_return;
    }
    if (m_store.isAuthenticating())
        co_return;
    // The hold is over at the named moment itself: with a hold until 12:00:10, a try at 12:00:10
    // goes out.
    if (const auto retryAt = m_d.requests.passwordSignInRetryAt(); retryAt && m_d.now() < *retryAt) {
        m_store.showError(L("Please wait a moment before trying to sign in again."));
        co_return;
    }
    // Raised before the first co_await; a second tap during the request is then stopped by
    // isAuthenticating().
    m_d.isSigningIn = true;
    emit m_store.stateChanged();
    m_d.setMessage(L("Signing in… Please keep the app open while we connect you."));
    try {
        QJsonObject body;
        body.insert(L("email"), address);
        body.insert(L("password"), m_d.password);
        const QJsonObject reply = co_await m_d.requests.requestJSON(L("/api/auth/password"), L("POST"), body, QString());
        // False means the reply lacked an access or a refresh token; applyAuthPayload() has then
        // already ended any earlier session.
        if (!m_store.applyAuthPayload(reply, address, QString(), false))
            throw NativeAccountError::server(unfinishedText);
    } catch (const std::exception &error) {
        // Holds the next try for 10 seconds after a 429 or a server failure, the 504 of a time-out
        // included. A longer hold set from Retry-After stays, since holdPasswordSignIn() does not
        // shorten it. Other refusals, such as a 400, set no hold.
        if (const auto *account = dynamic_cast<const NativeAccountError *>(&error);
            account && account->kind() == NativeAccountError::Kind::http
            && (account->status() == 429 || account->status() >= 500)) {
            m_d.requests.holdPasswordSignIn(m_d.now().addSecs(10));
        }
        m_store.showError(TovrinNativeCaptureAPI::sentenceFor(error));
        m_d.isSigningIn = false;
        emit m_store.stateChanged();
        co_return;
    }
    m_store.setPassword(QString());
    co_await m_d.gates->recordTermsAcceptance();
    co_await m_store.refreshAccount();
    m_d.setMessage(L("Signed in."));
    m_d.isSigningIn = false;
    emit m_store.stateChanged();
}

// A remembered age refusal is answered first, then the typed fields are checked, then the age.
// Nothing is sent until every check has passed.
QCoro::Task<AccountStore::AccountCreationResult> AccountSignIn::createAccount(QString confirmPassword,
                                                                            std::optional<QDate> birthDate)
{
    Defaults &defaults = m_d.defaults();
    const QDateTime current = m_d.now();
    if (NativeAgeGate::isBlocked(defaults, current)) {
        m_store.showError(NativeAgeGate::refusalMessage());
        co_return AccountCreationResult::notCreated;
    }
    const QString address = m_d.email.trimmed();
    if (address.isEmpty() || m_d.password.isEmpty()) {
        m_store.showError(L("Enter your email and password."));
        co_return AccountCreationResult::notCreated;
    }
    if (characterCount(m_d.password) < 8) {
        m_store.showError(L("Use a password with at least 8 characters."));
        co_return AccountCreationResult::notCreated;
    }
    if (m_d.password != confirmPassword) {
        m_store.showError(L("Passwords do not match."));
        co_return AccountCreationResult::notCreated;
    }
    if (!birthDate || !birthDate->isValid()) {
        m_store.showError(L("Enter your date of birth."));
        co_return AccountCreationResult::notCreated;
    }
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // A birth date in the future is refused like an age of 12 or less; 13 is the first age that
    // passes. Someone whose 13th birthday is today gets through, someone whose 13th birthday is
    // tomorrow does not.
    if (startOfDay(*birthDate) > current || NativeAgeGate::age(startOfDay(*birthDate), current, zone) <= 12) {
        // Written to the same defaults that isBlocked() consults at the top, so another try with a
        // different date can be refused there.
        NativeAgeGate::rememberRefusal(defaults, current);
        m_store.setEmail(QString());
        m_store.setPassword(QString());
        m_store.showError(NativeAgeGate::refusalMessage());
        co_return AccountCreationResult::notCreated;
    }
    if (m_store.isAuthenticating())
        co_return AccountCreationResult::notCreated;
    m_d.isCreatingAccount = true;
    emit m_store.stateChanged();
    m_d.setMessage(L("Creating account..."));
    AccountCreationResult result = AccountCreationResult::notCreated;
    try {
        QJsonObject body;
        body.insert(L("email"), address);
        body.insert(L("password"), m_d.password);
        body.insert(L("data"), NativeAgeGate::confirmationMetadata(current));
        body.insert(L("birthDate"), NativeAgeGate::birthDateText(*birthDate));
        const QJsonObject reply = co_await m_d.requests.requestJSON(L("/api/auth/signup"), L("POST"), body, QString());
        if (m_store.applyAuthPayload(reply, address, QString(), false)) {
            m_store.setPassword(QString());
            co_await m_store.refreshAccount();
            m_d.setMessage(L("Account created and signed in."));
            result = AccountCreationResult::signedIn;
        } else {
            // The user may stand under "user" or be the reply itself. An id is taken as proof that
            // the account exists; without one nobody is told to look for a mail.
            const QJsonObject user = object(reply.value(L("user"))).value_or(reply);
            if (string(user.value(L("id"))).trimmed().isEmpty())
                throw NativeAccountError::server(L("Account creation could not be confirmed. Try again."));
            m_store.setEmail(address);
            m_store.setPassword(QString());
            m_d.setMessage(L("Account created. Check your email to confirm it, then sign in."));
            result = AccountCreationResult::awaitingConfirmation;
        }
    } catch (const NativeAccountError &error) {
        // On a conflict the address stays filled in for a sign-in, the password is dropped and the
        // error's own text is shown.
        if (error.kind() == NativeAccountError::Kind::http && error.status() == 409) {
            m_store.setEmail(address);
            m_store.setPassword(QString());
            m_store.showError(error.text());
        } else {
            m_store.showError(TovrinNativeCaptureAPI::sentenceFor(error));
        }
        result = AccountCreationResult::notCreated;
    } catch (const std::exception &error) {
        m_store.showError(TovrinNativeCaptureAPI::sentenceFor(error));
        result = AccountCreationResult::notCreated;
    }
    m_d.isCreatingAccount = false;
    emit m_store.stateChanged();
    co_return result;
}

QCoro::Task<> AccountSignIn::sendPasswordReset()
{
    const QString address = m_d.email.trimmed();
    if (address.isEmpty()) {
        m_store.showError(L("Enter your email address."));
        co_return;
    }
    if (m_store.isAuthenticating())
        co_return;
    m_d.isSendingPasswordReset = true;
    emit m_store.stateChanged();
    m_d.setMessage(L("Sending reset link..."));
    try {
        QJsonObject body;
        body.insert(L("email"), address);
        const QJsonObject reply = co_await m_d.requests.requestJSON(L("/api/auth/recover"), L("POST"), body, QString());
        const QJsonValue text = reply.value(L("message"));
        // The fallback text does not say whether the address has an account.
        m_d.setMessage(text.isString() ? text.toString()
                                   : L("If an account uses that email, a link to reset the password is on its way."));
    } catch (const std::exception &error) {
        m_store.showError(TovrinNativeCaptureAPI::sentenceFor(error));
    }
    m_d.isSendingPasswordReset = false;
    emit m_store.stateChanged();
}

QCoro::Task<QMap<QString, QString>> AccountSignIn::openOAuthSession(QUrl url)
{
    // The callback's values come first and the session's fields are laid over them, so one map
    // holds both and the session wins on equal names. Failures are thrown to the caller, which
    // owns the busy flags.
    QMap<QString, QString> values = co_await m_d.browser.waitForCode(std::move(url));
    const QString code = values.value(L("code"));
    QJsonObject body;
    body.insert(L("auth_code"), code);
    // The verifier comes from the same browser object that built the sign-in address; a PKCE
    // exchange fails when it does not match the challenge sent there.
    body.insert(L("code_verifier"), m_d.browser.codeVerifier());
    const QJsonValue reply = co_await m_d.requests.requestSupabaseValue(L("/auth/v1/token?grant_type=pkce"), L("POST"),
                                                           QJsonValue(body), QString());
    if (!reply.isObject())
        throw NativeAccountError::invalidResponse();
    const QJsonObject object = reply.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Objects, arrays and nulls are skipped, as the map holds text; a number such as
        // expires_in goes in as text.
        if (it.value().isString() || it.value().isDouble() || it.value().isBool())
            values.insert(it.key(), string(it.value()));
    }
    co_return values;
}

// ---- Provider sign-in

void AccountSignIn::applyOAuthSession(const QMap<QString, QString> &values, const QString &fallbackEmail,
                                     const QString &fallbackDisplayName)
{
    // Checked before the store is touched: applyAuthPayload() ends the current session when a
    // token is missing, so an incomplete browser sign-in would otherwise sign out an account in
    // use.
    const QString access = values.value(L("access_token"));
    const QString refresh = values.value(L("refresh_token"));
    if (access.isEmpty() || refresh.isEmpty())
        throw NativeAccountError::server(unfinishedText);
    // The payload has no user, so the profile's e-mail becomes the fallback. providerSignIn()
    // passes an empty one and asks the service for the user right after.
    QJsonObject payload;
    payload.insert(L("access_token"), access);
    payload.insert(L("refresh_token"), refresh);
    payload.insert(L("token_type"), values.value(L("token_type"), L("bearer")));
    payload.insert(L("expires_in"), values.value(L("expires_in")));
    if (!m_store.applyAuthPayload(payload, fallbackEmail, fallbackDisplayName, false))
        throw NativeAccountError::server(unfinishedText);
}

QCoro::Task<> AccountSignIn::providerSignIn(std::optional<NativeCalendarProvider> provider)
{
    const bool apple = !provider.has_value();
    const QString name = apple ? L("Apple") : NativeCalendarProviders::shortName(*provider);
    // Apple's texts are plain status lines; Google's and Outlook's failures are errors.
    auto fail = [this, apple](const QString &text) {
        if (apple)
            m_d.setMessage(text);
        else
            m_store.showError(text);
    };
    // Each exit after the flags are raised has to come through here, or isAuthenticating() stays
    // true and blocks further sign-ins.
    auto clearFlags = [this, apple] {
        m_d.isOAuthSigningIn = false;
        if (apple)
            m_d.isAppleSigningIn = false;
        else
            m_d.oauthSigningInProvider.reset();
        emit m_store.stateChanged();
    };
    if (m_store.isAuthenticating())
        co_return;
    if (!m_store.hasSupabaseConfig()) {
        fail(name + L(" sign-in isn't available right now."));
        co_return;
    }
    const auto url = apple ? m_store.oauthURL(L("apple"), QString(), false)
                           : m_store.oauthURL(NativeCalendarProviders::oauthProvider(*provider),
                                      NativeCalendarProviders::scopes(*provider), true);
    if (!url) {
        fail(name + L(" sign-in URL could not be created."));
        co_return;
    }
    m_d.isOAuthSigningIn = true;
    if (apple)
        m_d.isAppleSigningIn = true;
    else
        m_d.oauthSigningInProvider = provider;
    emit m_store.stateChanged();
    m_d.setMessage(L("Opening ") + name + L(" sign-in..."));

    QMap<QString, QString> values;
    try {
        values = co_await openOAuthSession(*url);
        applyOAuthSession(values, QString(), QString());
        const QJsonValue user = co_await m_d.requests.requestSupabaseValue(L("/auth/v1/user"), L("GET"), std::nullopt,
                                                              m_store.storedAccessToken());
        if (!user.isObject())
            throw NativeAccountError::invalidResponse();
        m_d.sync->applyProfilePayload(AccountProfileSync::profilePayload(user.toObject()));
    } catch (const std::exception &error) {
        // A canceled sign-in is no failure: Google and Outlook get the plain status line here too.
        if (AccountBrowserSignIn::isCancellation(error))
            m_d.setMessage(name + L(" sign-in canceled."));
        else
            fail(TovrinNativeCaptureAPI::sentenceFor(error));
        clearFlags();
        co_return;
    }
    co_await m_d.gates->refreshAgeRequirement();
    // The session is stored by now but the age is still to be confirmed, so terms, calendar sync
    // and refresh are left out. The Google or Outlook values are kept in the state, because the
    // local map ends with this coroutine.
    if (m_store.needsAgeConfirmation()) {
        if (!apple)
            m_d.pendingProviderCalendar = AccountStore::PendingProviderCalendar{*provider, values};
        m_d.setMessage(QString());
        clearFlags();
        co_return;
    }
    co_await m_d.gates->recordTermsAcceptance();
    std::optional<AccountStore::NativeCalendarSyncResult> result;
    if (!apple) {
        // A calendar that cannot be synced does not undo the sign-in; the result stays empty and
        // the plain text is shown.
        try {
            result = co_await m_d.calendars->syncCalendarAfterOAuth(*provider, values);
        } catch (...) {
        }
    }
    co_await m_store.refreshAccount();
    // The + binds tighter than ?:, so the name and the full stop belong to the second text alone.
    // Apple has no result and gets "Signed in with Apple."
    m_d.setMessage(result ? AccountCalendarConnections::calendarSuccessMessage(*result) : L("Signed in with ") + name + L("."));
    clearFlags();
}
