/*
 * Holds the account's state, keeps it across starts and offers the calls that change it. Helper
 * objects for tokens, gates, sign-in, profile sync, calendars and deletion get the store and its
 * private state, and work on that one shared state. applyAuthPayload() and adoptSession() bring a
 * session in, signOut() and endCurrentSession() take it out, and a new or ended session raises
 * sessionGeneration. Profile and preferences are written to the defaults as JSON and read back in
 * the constructor. The start methods launch coroutines for QML without waiting for them.
 */
#include "AccountStore.h"

#include "account/AccountCalendarConnections.h"
#include "account/AccountDeletion.h"
#include "account/AccountGates.h"
#include "account/AccountProfileSync.h"
#include "account/AccountSignIn.h"
#include "account/AccountStorePrivate.h"
#include "account/AccountTokens.h"
#include "backend/api/TovrinNativeCaptureAPIAccount.h"
#include "backend/auth/NativeAgeGate.h"
#include "backend/NativeBackendConfiguration.h"
#include "backend/NativeCaptureError.h"
#include "backend/TovrinConfiguration.h"
#include "platform/BundleInfo.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/SecretPrefetch.h"
#include "platform/SecretStore.h"
#include "platform/Tasks.h"

#include <QJsonDocument>

using namespace AccountJSON;

// GCC 12 cannot take QStringLiteral inside coroutines.
static inline QString L(const char *text) { return QString::fromUtf8(text); }

// prefetchStoredTokens() asks the secret store for exactly these names under keychainService.
// Tokens already stored under them are not found again if a name changes.
const QString AccountStore::accessTokenAccount = L("tovrin-native-access-token");
const QString AccountStore::refreshTokenAccount = L("tovrin-native-refresh-token");
const QString AccountStore::keychainService = L("vantoq.native");
const QString AccountStore::oauthRedirectURL = L("vantoq.native://auth/callback");

namespace {
// Read by the static functions below as well, which work on the defaults before any store exists.
const QString profileKey = L("vantoq.native.account.profile");
const QString preferencesKey = L("vantoq.native.account.preferences");
const QString expiredText = L("Your session expired. Sign in again.");
} // namespace

// ---- Dependencies

static Defaults &defaultsOf(const AccountStoreDependencies &deps)
{
    // A dependency left null means the shared instance; the two functions below follow the same
    // rule. The store does not own what it is given.
    return deps.defaults ? *deps.defaults : Defaults::shared();
}

static SecretStore &secretsOf(const AccountStoreDependencies &deps)
{
    return deps.secrets ? *deps.secrets : SecretStore::shared();
}

static const BundleInfo &bundleOf(const AccountStoreDependencies &deps)
{
    return deps.bundle ? *deps.bundle : BundleInfo::shared();
}

// The lambdas look up addresses, key and time through the store at each call, so a changed
// configuration counts from the next request on. They hold this, so the requests object must not
// outlive the private state.
AccountStorePrivate::AccountStorePrivate(AccountStore &store, AccountStoreDependencies dependencies)
    : q(store)
    , deps(std::move(dependencies))
    , requests(deps.fetch, {[this] { return q.backendBaseURL(); }, [this] { return q.supabaseBaseURL(); },
                            [this] { return q.supabaseAnonKey(); }, [this] { return now(); }})
    , browser(deps.openURL, AccountStore::oauthRedirectURL)
{
}

// Defined here, where the helpers' headers are included, because a unique_ptr needs the complete
// type to delete its object.
AccountStorePrivate::~AccountStorePrivate() = default;

// The helpers are made in the body, once d exists, because each takes a reference to it. The
// stored profile is loaded before anyone can connect to the store, so loading sends no signals.
AccountStore::AccountStore(AccountStoreDependencies dependencies, QObject *parent)
    : AccountSession(parent)
    , d(std::make_unique<AccountStorePrivate>(*this, std::move(dependencies)))
{
    d->calendars = std::make_unique<AccountCalendarConnections>(*this, *d);
    d->tokens = std::make_unique<AccountTokens>(*this, *d, secretsOf(d->deps));
    d->gates = std::make_unique<AccountGates>(*this, *d);
    d->deletion = std::make_unique<AccountDeletion>(*this, *d);
    d->signIn = std::make_unique<AccountSignIn>(*this, *d);
    d->sync = std::make_unique<AccountProfileSync>(*this, *d);
    d->loadLocalState();
    // Every change of the seen tips is announced as a change of state.
    connect(this, &AccountStore::stateChanged, this, &AccountSession::tipsChanged);
}

AccountStore::~AccountStore() = default;

// Each hook may be empty; the callers in this file test a hook before they use it.
void AccountStore::setHooks(AccountStoreHooks hooks)
{
    d->hooks = std::move(hooks);
}

Defaults &AccountStorePrivate::defaults() const
{
    return defaultsOf(deps);
}

const BundleInfo &AccountStore::bundle() const
{
    return bundleOf(d->deps);
}

QDateTime AccountStorePrivate::now() const
{
    return (deps.clock ? *deps.clock : Clock::shared()).now();
}

QString AccountStorePrivate::nowText() const
{
    // UTC in ISO form without fractions of a second, for example 2001-02-03T04:05:06Z.
    return now().toUTC().toString(Qt::ISODate);
}

// ---- The store's jobs

AccountTokens &AccountStore::tokens() const { return *d->tokens; }
AccountRequests &AccountStore::requests() const { return d->requests; }
AccountSignIn &AccountStore::signInFlow() const { return *d->signIn; }
AccountBrowserSignIn &AccountStore::browser() const { return d->browser; }
AccountProfileSync &AccountStore::profileSync() const { return *d->sync; }
AccountGates &AccountStore::gates() const { return *d->gates; }
AccountCalendarConnections &AccountStore::calendars() const { return *d->calendars; }
AccountDeletion &AccountStore::deletion() const { return *d->deletion; }
void AccountStore::dismissTip(const QString &tip) { d->gates->closeTip(tip); }

// ---- Published state

NativeAccountProfile AccountStore::profile() const { return d->profile; }
QString AccountStore::accountId() const { return d->profile.id; }
NativeAccountPreferences AccountStore::preferences() const { return d->preferences; }
NativeCloudOverview AccountStore::cloudOverview() const { return d->cloudOverview; }
QString AccountStore::email() const { return d->email; }
QString AccountStore::password() const { return d->password; }
QString AccountStore::message() const { return d->message; }
bool AccountStore::messageIsError() const { return d->messageIsError; }
bool AccountStore::isLoading() const { return d->isLoading; }
bool AccountStore::isSigningIn() const { return d->isSigningIn; }
bool AccountStore::isCreatingAccount() const { return d->isCreatingAccount; }
bool AccountStore::isOAuthSigningIn() const { return d->isOAuthSigningIn; }
std::optional<NativeCalendarProvider> AccountStore::oauthSigningInProvider() const { return d->oauthSigningInProvider; }
bool AccountStore::isAppleSigningIn() const { return d->isAppleSigningIn; }
bool AccountStore::isSendingPasswordReset() const { return d->isSendingPasswordReset; }
bool AccountStore::isSavingProfile() const { return d->isSavingProfile; }
bool AccountStore::isSavingSettings() const { return d->isSavingSettings; }
bool AccountStore::isDeletingAccount() const { return d->isDeletingAccount; }
int AccountStore::authStateVersion() const { return d->authStateVersion; }
bool AccountStore::didBootstrap() const { return d->didBootstrap; }
qint64 AccountStore::sessionGeneration() const { return d->sessionGeneration; }
std::optional<AccountStore::PendingProviderCalendar> AccountStore::pendingProviderCalendar() const { return d->pendingProviderCalendar; }
QString AccountStore::userId() const { return d->profile.id; }
QString AccountStore::userEmail() const { return d->profile.email; }
QString AccountStore::userDisplayName() const { return d->profile.displayName; }
QDateTime AccountStore::currentTime() const { return d->now(); }
void AccountStore::clearMessage() { d->setMessage(QString()); }

// ---- Published state

void AccountStore::setEmail(const QString &email)
{
    // Unchanged text sends no signal, which keeps a field bound in both directions from setting
    // off a loop. setPassword() does the same.
    if (d->email == email)
        return;
    d->email = email;
    emit stateChanged();
}

void AccountStore::setPassword(const QString &password)
{
    if (d->password == password)
        return;
    d->password = password;
    emit stateChanged();
}

void AccountStorePrivate::setMessage(const QString &text)
{
    // Clears the error mark each time, so a status line that follows an error is not shown as one.
    message = text;
    messageIsError = false;
    emit q.messageChanged();
}

void AccountStore::showError(const QString &text)
{
    // The mark is set after setMessage(), which would clear it. messageChanged() therefore goes
    // out twice, and at the second signal the text and its mark belong together.
    d->setMessage(text);
    d->messageIsError = true;
    emit messageChanged();
}

bool AccountStore::registrationBlocked() const
{
    return NativeAgeGate::isBlocked(defaultsOf(d->deps), d->now());
}

// Counts up before the signals, so a directly connected listener already reads the new number.
// Callers set tokens and profile in memory first, for the same reason.
void AccountStorePrivate::raiseAuthStateVersion()
{
    ++authStateVersion;
    emit q.authStateVersionChanged();
    emit q.authStateChanged();
    emit q.changed();
    emit q.stateChanged();
}

QString AccountStore::oauthSigningInProviderId() const
{
    return d->oauthSigningInProvider ? NativeCalendarProviders::rawValue(*d->oauthSigningInProvider) : QString();
}

// Needs both an e-mail in the profile and an access token. After a sign-up that waits for
// confirmation the profile is filled but there is no token, so this is false.
bool AccountStore::isSignedIn()
{
    // The profile first: without one, the secret store is not asked (a D-Bus round trip).
    return !d->profile.email.isEmpty() && !storedAccessToken().isEmpty();
}

// Tells whether isSignedIn() can answer without waiting for the secret store: it can when the
// profile has no e-mail, since the tokens are then not read, or when the tokens can be read at
// once.
bool AccountStore::answersAtOnce()
{
    return d->profile.email.isEmpty() || d->tokens->readsAtOnce();
}

// One lock for the four flows: each checks it before it raises its own flag, so a reset mail and a
// browser sign-in cannot run side by side either.
bool AccountStore::isAuthenticating() const
{
    return d->isSigningIn || d->isCreatingAccount || d->isOAuthSigningIn || d->isSendingPasswordReset;
}

// Falls from the resolved name to the e-mail to the letter A: the name "mia" gives "M", and an
// empty profile gives "A".
QString AccountStore::avatarInitial() const
{
    QString name = d->profile.resolvedName();
    if (name.isEmpty())
        name = d->profile.email;
    name = name.trimmed();
    if (name.isEmpty())
        return L("A");
    return leftCharacters(name, 1).toUpper();
}

// ---- Local persistence

void AccountStorePrivate::loadLocalState()
{
    Defaults &defaults = defaultsOf(deps);
    const QVariant storedProfile = defaults.value(profileKey);
    if (storedProfile.isValid()) {
        // The isObject() test matters because an unreadable text also yields an empty object,
        // which must not pass for a stored profile. A profile that cannot be read leaves the
        // defaults of the members in place.
        if (const auto p = NativeAccountProfile::fromJson(QJsonDocument::fromJson(storedProfile.toByteArray()).object());
            p && QJsonDocument::fromJson(storedProfile.toByteArray()).isObject()) {
            profile = *p;
            // Fills in the address of the last account, so after an expired session just the
            // password is missing.
            email = p->email;
        }
    }
    const QVariant storedPreferences = defaults.value(preferencesKey);
    if (storedPreferences.isValid()) {
        // Unreadable preferences are passed over and the built-in ones stay.
        const QJsonDocument document = QJsonDocument::fromJson(storedPreferences.toByteArray());
        if (document.isObject())
            if (const auto p = NativeAccountPreferences::fromJson(document.object()))
                preferences = *p;
    }
}

// Replaces the whole stored profile. Code that changes the profile in memory has to call this, or
// the next start brings back the old one.
void AccountStorePrivate::persistProfile()
{
    defaultsOf(deps).setValue(profileKey, QJsonDocument(profile.toJson()).toJson(QJsonDocument::Compact));
}

void AccountStorePrivate::persistPreferences()
{
    defaultsOf(deps).setValue(preferencesKey, QJsonDocument(preferences.toJson()).toJson(QJsonDocument::Compact));
}

// ---- Secret store

bool AccountStore::prefetchStoredTokens(Defaults &defaults)
{
    // Uses the same first condition as isSignedIn(): without an e-mail in the stored profile the
    // tokens will not be asked for, so nothing is fetched and the answer is false.
    const QVariant storedProfile = defaults.value(profileKey);
    if (!storedProfile.isValid())
        return false;
    const auto profile = NativeAccountProfile::fromJson(QJsonDocument::fromJson(storedProfile.toByteArray()).object());
    if (!profile || profile->email.isEmpty())
        return false;
    SecretPrefetch::start(keychainService, {accessTokenAccount, refreshTokenAccount});
    return true;
}

QString AccountStore::storedProfileUserId(Defaults &defaults)
{
    // Empty when no profile is stored, when it cannot be read, and when it has no id; the caller
    // cannot tell these apart.
    const QVariant storedProfile = defaults.value(profileKey);
    if (!storedProfile.isValid())
        return QString();
    const auto profile = NativeAccountProfile::fromJson(QJsonDocument::fromJson(storedProfile.toByteArray()).object());
    return profile ? profile->id : QString();
}

QString AccountStore::storedAccessToken()
{
    return d->tokens->storedAccessToken();
}

// Drops the tokens but leaves profile, preferences and messages alone; signOut() and
// applyAuthPayload() deal with those themselves. The generation goes up first, so work that noted
// the old number can see that its session is over.
void AccountStore::endCurrentSession()
{
    ++d->sessionGeneration;
    d->tokens->forgetRenewal();
    d->tokens->setTokens(QString(), QString());
    emit stateChanged();
}

void AccountStore::keychainBecameAvailable()
{
    // Taken before the missing tokens are read, as the comparison below needs the state from
    // before. A start with a locked secret store looks signed out until this call.
    const bool wasSignedIn = isSignedIn();
    d->tokens->readMissing();
    if (!wasSignedIn && isSignedIn()) {
        // Cleared before the signals, so a listener that reads didBootstrap() finds the account
        // not loaded yet.
        d->didBootstrap = false;
        d->raiseAuthStateVersion();
        if (d->hooks.refreshRecordingInbox)
            d->hooks.refreshRecordingInbox();
    }
}

void AccountStore::applicationWillBecomeActive()
{
    if (!isSignedIn())
        return;
    // The last argument takes a text and drops it: nobody asked for this renewal, so a failure
    // shows no message.
    Tasks::launch(d->tokens->renewIfNeeded(false), this, {}, [](const QString &) {});
}

// ---- Configuration

std::optional<QUrl> AccountStore::supabaseBaseURL() const
{
    // The first key wins by being present, even when its value is empty; the second is then not
    // tried and the result is empty.
    const BundleInfo &bundle = bundleOf(d->deps);
    const QString key = bundle.contains(L("TovrinSupabaseURL")) ? L("TovrinSupabaseURL")
                                                                              : L("SUPABASE_URL");
    if (!bundle.contains(key))
        return std::nullopt;
    QString text = bundle.value(key).trimmed();
    // The slashes are cut after this removal because it can leave one behind: "host/rest/v1/"
    // becomes "host/" and then "host". requestSupabaseValue() adds the full service path itself.
    text.remove(L("/rest/v1"));
    while (text.startsWith(QLatin1Char('/')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    if (text.isEmpty())
        return std::nullopt;
    // Tokens and the key travel on every call: the same usability rule as every service address.
    return TovrinConfiguration::webURL(text);
}

QString AccountStore::supabaseAnonKey() const
{
    const BundleInfo &bundle = bundleOf(d->deps);
    // Chosen by presence, like the address: an empty value under the first key gives an empty key
    // and hides the second.
    if (bundle.contains(L("TovrinSupabaseAnonKey")))
        return bundle.value(L("TovrinSupabaseAnonKey")).trimmed();
    return bundle.value(L("SUPABASE_ANON_KEY")).trimmed();
}

bool AccountStore::hasSupabaseConfig() const
{
    // Both parts are needed, since a request to the service sends the key in its headers.
    // providerSignIn() and endSessionOnServer() ask this first.
    return supabaseBaseURL().has_value() && !supabaseAnonKey().isEmpty();
}

QUrl AccountStore::backendBaseURL() const
{
    // A store with a bundle of its own reads the address from there, and an unusable text gives
    // the placeholder address instead of an empty one.
    if (!d->deps.bundle)
        return NativeBackendConfiguration::baseURL();
    const QString text = d->deps.bundle->value(L("TovrinBackendURL"), L("TOVRIN_BACKEND_URL")).trimmed();
    return TovrinConfiguration::webURL(text).value_or(TovrinConfiguration::placeholderURL());
}

// ---- Tokens

void AccountStorePrivate::expireSession()
{
    // Copied first because signOut() empties the profile and the e-mail field; putting it back
    // saves typing it again. The false skips the logout call to the server. The message comes
    // last, as signOut() leaves its own text behind.
    const QString mail = profile.email;
    q.signOut(false);
    q.setEmail(mail);
    setMessage(expiredText);
}

QCoro::Task<QString> AccountStore::currentAccessToken()
{
    // Gives up at once just when both tokens are missing. With a refresh token alone the renewal
    // may still bring an access token, so it is tried.
    if (storedAccessToken().isEmpty() && d->tokens->storedRefreshToken().isEmpty())
        co_return QString();
    co_await d->tokens->renewIfNeeded(false);
    co_return storedAccessToken();
}

QCoro::Task<QString> AccountStore::refreshedAccessToken()
{
    if (d->tokens->storedRefreshToken().isEmpty())
        co_return QString();
    // Passes true where the other callers here pass false, and without a refresh token does not
    // try at all. The token is read again after the wait because a renewal can replace it.
    co_await d->tokens->renewIfNeeded(true);
    co_return storedAccessToken();
}

QCoro::Task<> AccountStore::requireSession()
{
    // The check follows the renewal, so a session that has just a refresh token gets its chance
    // before the error.
    co_await d->tokens->renewIfNeeded(false);
    if (storedAccessToken().isEmpty())
        throw NativeAccountError::server(L("Sign in to sync your workspace."));
}

// Like requireSession() but without the error: the caller has to deal with an empty token.
QCoro::Task<QString> AccountStore::sessionAccessToken()
{
    co_await d->tokens->renewIfNeeded(false);
    co_return storedAccessToken();
}

QCoro::Task<QString> AccountStorePrivate::currentBackendAuthorizationToken()
{
    // For callers that put the token straight into a backend call: they get a token or an
    // exception, not an empty text.
    co_await q.tokens().renewIfNeeded(false);
    const QString token = q.storedAccessToken();
    if (token.isEmpty())
        throw NativeAccountError::server(L("Sign in again before syncing calendar."));
    co_return token;
}

// Takes over a session obtained elsewhere, and does nothing when an account is signed in or the
// refresh token or e-mail is missing. The access token may be empty; isSignedIn() then stays false
// until a renewal brings one.
void AccountStore::adoptSession(const QString &accessToken, const QString &refreshToken,
                                const NativeAccountProfile &profile)
{
    if (isSignedIn() || refreshToken.isEmpty() || profile.email.isEmpty())
        return;
    ++d->sessionGeneration;
    d->tokens->setTokens(accessToken, refreshToken, profile.email);
    d->profile = profile;
    d->persistProfile();
    // Reset before the signals go out, so listeners see an account that still has to be loaded.
    d->didBootstrap = false;
    d->raiseAuthStateVersion();
}

// The first filled entry counts: with an empty "full_name" and "name" set to "Mia" the result is
// "Mia". No value means that no name was given, which lets callers keep the one they have.
std::optional<QString> AccountStore::metadataDisplayName(const std::optional<QJsonObject> &metadata)
{
    if (!metadata)
        return std::nullopt;
    for (const char *key : {"full_name", "display_name", "name"}) {
        const QString value = string(metadata->value(QLatin1String(key)));
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

// Takes in a reply from sign-in, sign-up or renewal and returns true just when it held both
// tokens. Without them a renewal changes nothing, while any other reply ends the current session
// and keeps the user it names. Callers read false as "not signed in", not as an error by itself.
bool AccountStore::applyAuthPayload(const QJsonObject &payload, const QString &fallbackEmail,
                                    const QString &fallbackDisplayName, bool isRefresh)
{
    const auto session = object(payload.value(L("session")));
    // Tokens may stand at the top of the reply or inside "session"; the top wins when it is
    // filled. The user is looked up in the same order.
    auto token = [&](const char *key) {
        QString value = string(payload.value(QLatin1String(key)));
        if (value.isEmpty() && session)
            value = string(session->value(QLatin1String(key)));
        return value;
    };
    const QString access = token("access_token");
    const QString refresh = token("refresh_token");
    std::optional<QJsonObject> user = object(payload.value(L("user")));
    if (!user && session)
        user = object(session->value(L("user")));

    // The address the service reports wins over the typed one, which serves when the reply has no
    // user or no e-mail.
    auto userEmail = [&] {
        const QString mail = user ? string(user->value(L("email"))) : QString();
        return mail.isEmpty() ? fallbackEmail : mail;
    };
    const auto metadata = user ? object(user->value(L("user_metadata"))) : std::nullopt;

    if (!access.isEmpty() && !refresh.isEmpty()) {
        // A renewal continues the same session, so the generation stays and work in progress is
        // still valid. A sign-in starts a new one, even for the same account.
        if (!isRefresh) {
            ++d->sessionGeneration;
            d->tokens->forgetRenewal();
        }
        d->tokens->setTokens(access, refresh, userEmail().isEmpty() ? d->profile.email : userEmail());
        // A user without an id keeps the id held so far.
        if (user)
            d->profile.id = string(user->value(L("id")), d->profile.id);
        d->profile.email = userEmail();
        // With neither a name in the metadata nor a fallback, the present name stays.
        if (const auto name = metadataDisplayName(metadata))
            d->profile.displayName = *name;
        else if (!fallbackDisplayName.isEmpty())
            d->profile.displayName = fallbackDisplayName;
        // Raised once tokens and profile are in place, since listeners may read them at once. A
        // renewal is not announced as a new sign-in.
        if (!isRefresh)
            d->raiseAuthStateVersion();
        d->persistProfile();
        emit stateChanged();
        return true;
    }
    // Leaves the present session as it is; what follows a failed renewal is the caller's choice.
    if (isRefresh)
        return false;
    endCurrentSession();
    if (user) {
        // The case of a sign-up that waits for its confirmation mail: the profile is stored
        // without tokens. Unlike above, a missing name is replaced by the fallback, so the name of
        // an earlier account does not remain.
        d->profile.id = string(user->value(L("id")), d->profile.id);
        d->profile.email = userEmail();
        d->profile.displayName = metadataDisplayName(metadata).value_or(fallbackDisplayName);
        d->persistProfile();
        emit stateChanged();
    }
    return false;
}

// ---- QML entry points

void AccountStore::startSignIn() { Tasks::launch(d->signIn->signIn(), this); }
void AccountStore::startRefreshAccount() { Tasks::launch(refreshAccount(), this); }
void AccountStore::startPasswordReset() { Tasks::launch(d->signIn->sendPasswordReset(), this); }
void AccountStore::startDeleteAccount() { Tasks::launch(d->deletion->deleteAccount(), this); }
void AccountStore::startSaveDisplayName(const QString &name) { Tasks::launch(d->sync->saveDisplayName(name), this); }
void AccountStore::startConfirmAge(const QDate &birthDate) { Tasks::launch(d->gates->confirmAge(birthDate), this); }
// No provider stands for Apple in providerSignIn().
void AccountStore::startSignInWithApple() { Tasks::launch(d->signIn->providerSignIn(std::nullopt), this); }

void AccountStore::startCreateAccount(const QString &confirmPassword, const QDate &birthDate)
{
    // Drops the result so that a plain task can be launched. The lambda captures nothing and takes
    // copies as parameters: parameters live in the coroutine's frame, while captures would be gone
    // with the lambda after the first wait.
    auto task = [](AccountStore *store, QString confirm, std::optional<QDate> date) -> QCoro::Task<> {
        co_await store->signInFlow().createAccount(confirm, date);
    };
    // An invalid date from QML becomes no date, which createAccount() answers with "Enter your
    // date of birth."
    Tasks::launch(task(this, confirmPassword, birthDate.isValid() ? std::optional<QDate>(birthDate) : std::nullopt), this);
}

void AccountStore::startConnectCalendar(const QString &providerId)
{
    // An id that names no provider is ignored without a message; the two methods below do the
    // same.
    if (const auto provider = NativeCalendarProviders::fromRaw(providerId))
        Tasks::launch(d->calendars->connectCalendar(*provider), this);
}

void AccountStore::startDisconnectCalendar(const QString &providerId)
{
    if (const auto provider = NativeCalendarProviders::fromRaw(providerId))
        Tasks::launch(d->calendars->disconnectCalendar(*provider), this);
}

void AccountStore::startSignInWith(const QString &providerId)
{
    if (const auto provider = NativeCalendarProviders::fromRaw(providerId))
        Tasks::launch(d->signIn->providerSignIn(*provider), this);
}

// ---- Profile, preferences and cloud overview

QCoro::Task<> AccountStore::refreshAccount() { return d->sync->refreshAccount(); }
QCoro::Task<> AccountStore::bootstrapIfNeeded() { return d->sync->bootstrapIfNeeded(); }

// ---- Age requirement, terms, consent, tips

bool AccountStore::hasTermsUpdate() const
{
    return d->gates->termsUpdate().has_value();
}

bool AccountStore::needsAgeConfirmation() const
{
    return d->gates->needsAgeConfirmation();
}

std::optional<bool> AccountStore::tipSeenState(const QString &tip) const
{
    // No value means the seen tips are not known yet, which a caller must not take for "not seen".
    return d->gates->seenTips() ? std::optional<bool>(d->gates->tipSeen(tip)) : std::nullopt;
}

bool AccountStore::needsAIConsent() { return d->gates->needsAIConsent(); }

// ---- Browser sign-in with PKCE

std::optional<QUrl> AccountStore::oauthURL(const QString &provider, const QString &scopes, bool promptConsent)
{
    // The address is built by the browser object that later hands out the matching code verifier,
    // so both steps have to use the same one. Without a usable service address there is no result.
    const auto base = supabaseBaseURL();
    if (!base)
        return std::nullopt;
    return d->browser.authorizeURL(*base, provider, scopes, promptConsent);
}

// Ending an account here: sign-out, deletion with every local trace, tutor memory and the
// account summary.

namespace {

// Without a push service on this platform the stored device token is normally absent; when one
// is stored, the backend is asked to forget it for the account.
QCoro::Task<> forgetStoredPushDevice(Defaults *defaults, QString accessToken)
{
    // The defaults are read before the first wait. Without a device or an access token there is
    // nothing to ask the backend for.
    const QString device = (defaults ? *defaults : Defaults::shared()).value(QString::fromUtf8("tovrin.push.deviceToken")).toString();
    if (device.isEmpty() || accessToken.isEmpty())
        co_return;
    // A failure is dropped because signing out must not depend on it.
    try {
        co_await TovrinNativeCaptureAPI::removePushDevice(device, accessToken);
    } catch (...) {
    }
}
} // namespace

// Ends the session here at once and leaves the calls to the servers to a task of their own, so
// signing out also works offline. The state in memory is emptied before the signals, and the
// stored copies are overwritten after them.
void AccountStore::signOut(bool endOnServer)
{
    d->gates->forgetTermsUpdate();
    // Read before endCurrentSession() empties it; the server calls still need it.
    const QString token = storedAccessToken();
    // While audio is being sent the session on the server is left open, even when the caller asked
    // to end it.
    const bool endRemote = endOnServer && !(d->hooks.isSendingAudio && d->hooks.isSendingAudio());

    // Runs on after signOut() has returned, so it works on copies: token and hook come in as
    // parameters, and the QPointer turns null if the store is deleted meanwhile. Nothing here may
    // read the store's token, which is empty by then.
    auto serverSide = [](QPointer<AccountStore> self, std::function<QCoro::Task<>(AccountGrant)> forget,
                         Defaults *defaults, QString token, bool endRemote) -> QCoro::Task<> {
        if (!token.isEmpty()) {
            // Forgetting the device comes before the logout because it uses the same token. Its
            // errors are dropped so that the logout still follows.
            try {
                if (forget) {
                    const AccountGrant grant = AccountCalls::grantOf(token);
                    co_await forget(grant);
                } else {
                    co_await forgetStoredPushDevice(defaults, token);
                }
            } catch (...) {
            }
        }
        if (endRemote && self)
            co_await self->endSessionOnServer(token);
    };
    Tasks::launch(serverSide(this, d->hooks.forgetPushDevice, d->deps.defaults, token, endRemote));

    d->pendingProviderCalendar.reset();
    // Comes before the endAccount hook, so the hook finds no tokens but still the old profile.
    endCurrentSession();
    if (d->hooks.endAccount)
        d->hooks.endAccount();

    d->gates->forgetAgeAndTips();
    d->profile = NativeAccountProfile();
    d->preferences = NativeAccountPreferences();
    d->cloudOverview = NativeCloudOverview();
    d->email.clear();
    d->password.clear();
    d->isLoading = false;
    d->raiseAuthStateVersion();

    // Stores the emptied profile, so at the next start prefetchStoredTokens() finds no e-mail and
    // leaves the secret store alone.
    d->persistProfile();
    d->persistPreferences();
    // Removed with the preferences it belongs to, so the next account does not start with the mark
    // of this one.
    d->defaults().remove(L("vantoq.native.account.preferencesOwner"));
    if (d->hooks.refreshRecordingInbox)
        d->hooks.refreshRecordingInbox();
    d->setMessage(L("Signed out on this device."));
    emit stateChanged();
}

QCoro::Task<> AccountStore::endSessionOnServer(QString accessToken)
{
    // The token is passed in because the store has already dropped its own. The local scope ends
    // this one session and leaves the account's other devices signed in; a failure is ignored, as
    // the device is signed out either way.
    if (accessToken.isEmpty() || !hasSupabaseConfig())
        co_return;
    try {
        co_await d->requests.requestSupabaseValue(L("/auth/v1/logout?scope=local"), L("POST"), std::nullopt, accessToken);
    } catch (...) {
    }
}

QCoro::Task<NativeTutorMemory> AccountStore::tutorMemory()
{
    co_return co_await tutorMemoryRequest(L("GET"), L("Sign in to see what the tutor remembers."));
}

QCoro::Task<NativeTutorMemory> AccountStore::clearTutorMemory()
{
    co_return co_await tutorMemoryRequest(L("DELETE"), L("Sign in to clear what the tutor remembers."));
}

// Reads or clears by method alone, and both answer with the memory as the service now reports it.
// The signed-out text differs per caller, so it is passed in.
QCoro::Task<NativeTutorMemory> AccountStore::tutorMemoryRequest(QString method, QString signedOutText)
{
    if (!isSignedIn())
        throw NativeAccountError::server(signedOutText);
    co_await d->tokens->renewIfNeeded(false);
    // The token is read after the renewal, which can have replaced it. A reply without a "profile"
    // object hands no value to NativeTutorMemory.
    const QJsonObject reply = co_await d->requests.requestJSON(L("/api/tutor/profile"), method, std::nullopt, storedAccessToken());
    co_return NativeTutorMemory(object(reply.value(L("profile"))));
}

QString AccountStore::accountExportSummary() const
{
    // Six lines without a line break at the end. The counts come from the overview held in memory;
    // nothing is fetched for them.
    return QStringList{L("Name: ") + d->profile.resolvedName(),
                       L("Email: ") + d->profile.email,
                       L("Sessions: ") + QString::number(d->cloudOverview.sessions),
                       L("Projects: ") + QString::number(d->cloudOverview.projects),
                       L("Tasks: ") + QString::number(d->cloudOverview.tasks),
                       L("Meetings: ") + QString::number(d->cloudOverview.meetings)}
        .join(QLatin1Char('\n'));
}
