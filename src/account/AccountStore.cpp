#include "AccountStore.h"

#include "account/AccountLegalPage.h"
#include "AccountWaitable.h"
#include "backend/api/NativeResponseCache.h"
#include "backend/api/TovrinNativeCaptureAPIAccount.h"
#include "backend/auth/JwtPayload.h"
#include "backend/auth/NativeAgeGate.h"
#include "backend/NativeBackendConfiguration.h"
#include "backend/NativeCaptureError.h"
#include "backend/stores/DeviceListCache.h"
#include "backend/TovrinConfiguration.h"
#include "platform/BundleInfo.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/SecretPrefetch.h"
#include "platform/SecretStore.h"
#include "platform/Tasks.h"

#include <cmath>
#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <QTimeZone>
#include <QUrlQuery>

using namespace AccountJSON;

// GCC 12 cannot take QStringLiteral inside coroutines.
static inline QString L(const char *text) { return QString::fromUtf8(text); }

const QString AccountStore::accessTokenAccount = L("tovrin-native-access-token");
const QString AccountStore::refreshTokenAccount = L("tovrin-native-refresh-token");
const QString AccountStore::keychainService = L("vantoq.native");
const QString AccountStore::oauthRedirectURL = L("vantoq.native://auth/callback");

namespace {
const QString profileKey = L("vantoq.native.account.profile");
const QString preferencesKey = L("vantoq.native.account.preferences");
const QString consentKey = L("vantoq.native.aiConsentAccounts");
const QString expiredText = L("Your session expired. Sign in again.");
} // namespace

AccountStore::AccountStore(AccountStoreDependencies dependencies, QObject *parent)
    : AccountSession(parent)
    , m_deps(std::move(dependencies))
    , m_requests(m_deps.fetch, {[this] { return backendBaseURL(); }, [this] { return supabaseBaseURL(); },
                                [this] { return supabaseAnonKey(); }, [this] { return now(); }})
    , m_browser(m_deps.openURL, oauthRedirectURL)
{
    const QVariant consent = m_deps.defaults ? m_deps.defaults->value(consentKey) : Defaults::shared().value(consentKey);
    for (const QString &key : consent.toStringList())
        m_aiConsentAccounts.insert(key);
    loadLocalState();
    // Every change of the seen tips is announced as a change of state.
    connect(this, &AccountStore::stateChanged, this, &AccountSession::tipsChanged);
}

AccountStore::~AccountStore() = default;

namespace {
AccountStore *registeredStore = nullptr;
} // namespace

AccountStore &AccountStore::shared()
{
    if (registeredStore)
        return *registeredStore;
    static AccountStore *fallback = new AccountStore(AccountStoreDependencies{});
    return *fallback;
}

void AccountStore::setShared(AccountStore *store)
{
    registeredStore = store;
}

AccountStore *AccountStore::create(QQmlEngine *, QJSEngine *)
{
    AccountStore *store = &shared();
    QJSEngine::setObjectOwnership(store, QJSEngine::CppOwnership);
    return store;
}

void AccountStore::setHooks(AccountStoreHooks hooks)
{
    m_hooks = std::move(hooks);
}

// ---- Dependencies

static Defaults &defaultsOf(const AccountStoreDependencies &deps)
{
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

const BundleInfo &AccountStore::bundle() const
{
    return bundleOf(m_deps);
}

QDateTime AccountStore::now() const
{
    return (m_deps.clock ? *m_deps.clock : Clock::shared()).now();
}

QString AccountStore::nowText() const
{
    return now().toUTC().toString(Qt::ISODate);
}

// ---- Published state

void AccountStore::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    m_email = email;
    emit stateChanged();
}

void AccountStore::setPassword(const QString &password)
{
    if (m_password == password)
        return;
    m_password = password;
    emit stateChanged();
}

void AccountStore::setMessage(const QString &text)
{
    m_message = text;
    m_messageIsError = false;
    emit messageChanged();
}

void AccountStore::showError(const QString &text)
{
    setMessage(text);
    m_messageIsError = true;
    emit messageChanged();
}

bool AccountStore::registrationBlocked() const
{
    return NativeAgeGate::isBlocked(defaultsOf(m_deps), now());
}

void AccountStore::raiseAuthStateVersion()
{
    ++m_authStateVersion;
    emit authStateVersionChanged();
    emit authStateChanged();
    emit changed();
    emit stateChanged();
}

QString AccountStore::oauthSigningInProviderId() const
{
    return m_oauthSigningInProvider ? NativeCalendarProviders::rawValue(*m_oauthSigningInProvider) : QString();
}

bool AccountStore::isSignedIn()
{
    // The profile first: without one, the secret store is not asked (a D-Bus round trip).
    return !m_profile.email.isEmpty() && !storedAccessToken().isEmpty();
}

bool AccountStore::answersAtOnce()
{
    return m_profile.email.isEmpty() || m_cachedAccessToken
           || !secretsOf(m_deps).readWaits(keychainService, accessTokenAccount);
}

bool AccountStore::isAuthenticating() const
{
    return m_isSigningIn || m_isCreatingAccount || m_isOAuthSigningIn || m_isSendingPasswordReset;
}

QString AccountStore::avatarInitial() const
{
    QString name = m_profile.resolvedName();
    if (name.isEmpty())
        name = m_profile.email;
    name = name.trimmed();
    if (name.isEmpty())
        return L("A");
    return leftCharacters(name, 1).toUpper();
}

// ---- Local persistence

void AccountStore::loadLocalState()
{
    Defaults &defaults = defaultsOf(m_deps);
    const QVariant storedProfile = defaults.value(profileKey);
    if (storedProfile.isValid()) {
        if (const auto p = NativeAccountProfile::fromJson(QJsonDocument::fromJson(storedProfile.toByteArray()).object());
            p && QJsonDocument::fromJson(storedProfile.toByteArray()).isObject()) {
            m_profile = *p;
            m_email = p->email;
        }
    }
    const QVariant storedPreferences = defaults.value(preferencesKey);
    if (storedPreferences.isValid()) {
        const QJsonDocument document = QJsonDocument::fromJson(storedPreferences.toByteArray());
        if (document.isObject())
            if (const auto p = NativeAccountPreferences::fromJson(document.object()))
                m_preferences = *p;
    }
}

void AccountStore::persistProfile()
{
    defaultsOf(m_deps).setValue(profileKey, QJsonDocument(m_profile.toJson()).toJson(QJsonDocument::Compact));
}

void AccountStore::persistPreferences()
{
    defaultsOf(m_deps).setValue(preferencesKey, QJsonDocument(m_preferences.toJson()).toJson(QJsonDocument::Compact));
}

void AccountStore::writeConsentAccounts()
{
    QStringList keys(m_aiConsentAccounts.cbegin(), m_aiConsentAccounts.cend());
    keys.sort();
    defaultsOf(m_deps).setValue(consentKey, keys);
}

// ---- Secret store

bool AccountStore::prefetchStoredTokens(Defaults &defaults)
{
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
    const QVariant storedProfile = defaults.value(profileKey);
    if (!storedProfile.isValid())
        return QString();
    const auto profile = NativeAccountProfile::fromJson(QJsonDocument::fromJson(storedProfile.toByteArray()).object());
    return profile ? profile->id : QString();
}

std::optional<QString> AccountStore::keychainRead(const QString &account)
{
    const SecretLookup lookup = secretsOf(m_deps).read(keychainService, account);
    if (lookup.status == SecretLookup::Status::NotFound)
        return QString();
    if (lookup.status == SecretLookup::Status::Failed)
        return std::nullopt;
    // Bytes that are not UTF-8 read as no token.
    const QString text = QString::fromUtf8(lookup.data);
    if (text.toUtf8() != lookup.data)
        return QString();
    return text;
}

void AccountStore::keychainWrite(const QString &value, const QString &account, const QString &label)
{
    if (value.isEmpty())
        secretsOf(m_deps).remove(keychainService, account);
    else
        secretsOf(m_deps).write(keychainService, account, value.toUtf8(), label);
}

QString AccountStore::keychainLabel(const QString &account, const QString &email)
{
    // What a keyring manager shows for the item; the lookup attributes stay as they were.
    const QString what = account == refreshTokenAccount ? L("Tovrin refresh token") : L("Tovrin access token");
    return email.isEmpty() ? what : what + L(" (") + email + u')';
}

QString AccountStore::storedToken(std::optional<QString> &cache, const QString &account)
{
    if (cache)
        return *cache;
    const auto read = keychainRead(account);
    if (!read)
        return {};
    cache = *read;
    return *read;
}

QString AccountStore::storedAccessToken()
{
    return storedToken(m_cachedAccessToken, accessTokenAccount);
}

QString AccountStore::storedRefreshToken()
{
    return storedToken(m_cachedRefreshToken, refreshTokenAccount);
}

void AccountStore::setTokens(const QString &access, const QString &refresh, const QString &email)
{
    m_cachedAccessToken = access;
    keychainWrite(access, accessTokenAccount, keychainLabel(accessTokenAccount, email));
    m_cachedRefreshToken = refresh;
    keychainWrite(refresh, refreshTokenAccount, keychainLabel(refreshTokenAccount, email));
}

void AccountStore::endCurrentSession()
{
    ++m_sessionGeneration;
    m_refreshRun.reset();
    setTokens(QString(), QString());
    emit stateChanged();
}

void AccountStore::keychainBecameAvailable()
{
    const bool wasSignedIn = isSignedIn();
    if (!m_cachedAccessToken) {
        if (const auto read = keychainRead(accessTokenAccount))
            m_cachedAccessToken = *read;
    }
    if (!m_cachedRefreshToken) {
        if (const auto read = keychainRead(refreshTokenAccount))
            m_cachedRefreshToken = *read;
    }
    if (!wasSignedIn && isSignedIn()) {
        m_didBootstrap = false;
        raiseAuthStateVersion();
        if (m_hooks.refreshRecordingInbox)
            m_hooks.refreshRecordingInbox();
    }
}

void AccountStore::applicationWillBecomeActive()
{
    if (!isSignedIn())
        return;
    Tasks::launch(refreshStoredSessionIfNeeded(false), this, {}, [](const QString &) {});
}

// ---- Configuration

std::optional<QUrl> AccountStore::supabaseBaseURL() const
{
    const BundleInfo &bundle = bundleOf(m_deps);
    const QString key = bundle.contains(L("TovrinSupabaseURL")) ? L("TovrinSupabaseURL")
                                                                              : L("SUPABASE_URL");
    if (!bundle.contains(key))
        return std::nullopt;
    QString text = bundle.value(key).trimmed();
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
    const BundleInfo &bundle = bundleOf(m_deps);
    if (bundle.contains(L("TovrinSupabaseAnonKey")))
        return bundle.value(L("TovrinSupabaseAnonKey")).trimmed();
    return bundle.value(L("SUPABASE_ANON_KEY")).trimmed();
}

bool AccountStore::hasSupabaseConfig() const
{
    return supabaseBaseURL().has_value() && !supabaseAnonKey().isEmpty();
}

QUrl AccountStore::backendBaseURL() const
{
    if (!m_deps.bundle)
        return NativeBackendConfiguration::baseURL();
    const QString text = m_deps.bundle->value(L("TovrinBackendURL"), L("TOVRIN_BACKEND_URL")).trimmed();
    return TovrinConfiguration::webURL(text).value_or(TovrinConfiguration::placeholderURL());
}

// ---- Tokens

std::optional<QDateTime> AccountStore::jwtExpiryDate(const QString &token)
{
    const auto claims = jwtPayload(token);
    if (!claims)
        return std::nullopt;
    const QJsonValue exp = claims->value(L("exp"));
    double seconds = 0;
    if (exp.isDouble()) {
        seconds = exp.toDouble();
    } else if (exp.isString()) {
        bool ok = false;
        const QString text = exp.toString();
        if (text != text.trimmed())
            return std::nullopt;
        seconds = text.toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(seconds))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0), QTimeZone::utc());
}

bool AccountStore::accessTokenNeedsRefresh()
{
    if (!hasSupabaseConfig())
        return false;
    const auto expiry = jwtExpiryDate(storedAccessToken());
    if (!expiry)
        return true;
    return now().msecsTo(*expiry) < 90'000;
}

QCoro::Task<> AccountStore::refreshStoredSessionIfNeeded(bool force)
{
    if (m_refreshRun) {
        const QSharedPointer<AccountWaitable> run = m_refreshRun;
        if (!run->done())
            co_await qCoro(run.data(), &AccountWaitable::finished);
        if (run->error())
            std::rethrow_exception(run->error());
        co_return;
    }
    if (storedRefreshToken().isEmpty())
        co_return;
    if (!force && !accessTokenNeedsRefresh())
        co_return;
    const qint64 generation = m_sessionGeneration;
    const QString spent = storedRefreshToken();
    const auto run = QSharedPointer<AccountWaitable>::create();
    m_refreshRun = run;
    // The renewal is a task of its own: a caller that goes away does not cancel it.
    Tasks::launch(runTokenRefresh(run, spent, generation));
    if (!run->done())
        co_await qCoro(run.data(), &AccountWaitable::finished);
    if (m_refreshRun == run)
        m_refreshRun.reset();
    if (run->error())
        std::rethrow_exception(run->error());
}

QCoro::Task<> AccountStore::runTokenRefresh(QSharedPointer<AccountWaitable> run, QString spent, qint64 generation)
{
    QPointer<AccountStore> self(this);
    try {
        co_await performTokenRefresh(spent, generation);
        run->succeed();
    } catch (...) {
        run->fail(std::current_exception());
    }
}

QCoro::Task<> AccountStore::performTokenRefresh(QString spent, qint64 generation)
{
    QJsonObject reply;
    try {
        reply = co_await refreshSessionPayload(spent);
    } catch (const NativeAccountError &error) {
        const bool refused = error.kind() == NativeAccountError::Kind::http
            && (error.status() == 400 || error.status() == 401);
        if (!refused)
            throw;
        if (m_sessionGeneration != generation || storedRefreshToken() != spent)
            co_return;
        expireSession();
        throw NativeAccountError::server(expiredText);
    }
    if (m_sessionGeneration != generation || storedRefreshToken() != spent)
        co_return;
    if (!applyAuthPayload(reply, m_profile.email, m_profile.displayName, true)) {
        expireSession();
        throw NativeAccountError::server(expiredText);
    }
}

QCoro::Task<QJsonObject> AccountStore::refreshSessionPayload(QString refreshToken)
{
    if (hasSupabaseConfig()) {
        QJsonObject body;
        body.insert(L("refresh_token"), refreshToken);
        const QJsonValue value = co_await requestSupabaseValue(L("/auth/v1/token?grant_type=refresh_token"),
                                                               L("POST"), QJsonValue(body), QString());
        if (!value.isObject())
            throw NativeAccountError::invalidResponse();
        co_return value.toObject();
    }
    QJsonObject body;
    body.insert(L("refreshToken"), refreshToken);
    co_return co_await requestJSON(L("/api/auth/refresh"), L("POST"), body, QString());
}

void AccountStore::expireSession()
{
    const QString mail = m_profile.email;
    signOut(false);
    setEmail(mail);
    setMessage(expiredText);
}

QCoro::Task<QString> AccountStore::currentAccessToken()
{
    if (storedAccessToken().isEmpty() && storedRefreshToken().isEmpty())
        co_return QString();
    co_await refreshStoredSessionIfNeeded(false);
    co_return storedAccessToken();
}

QCoro::Task<QString> AccountStore::refreshedAccessToken()
{
    if (storedRefreshToken().isEmpty())
        co_return QString();
    co_await refreshStoredSessionIfNeeded(true);
    co_return storedAccessToken();
}

QCoro::Task<> AccountStore::requireSession()
{
    co_await refreshStoredSessionIfNeeded(false);
    if (storedAccessToken().isEmpty())
        throw NativeAccountError::server(L("Sign in to sync your workspace."));
}

QCoro::Task<QString> AccountStore::sessionAccessToken()
{
    co_await refreshStoredSessionIfNeeded(false);
    co_return storedAccessToken();
}

QCoro::Task<QString> AccountStore::currentBackendAuthorizationToken()
{
    co_await refreshStoredSessionIfNeeded(false);
    const QString token = storedAccessToken();
    if (token.isEmpty())
        throw NativeAccountError::server(L("Sign in again before syncing calendar."));
    co_return token;
}

void AccountStore::adoptSession(const QString &accessToken, const QString &refreshToken,
                                const NativeAccountProfile &profile)
{
    if (isSignedIn() || refreshToken.isEmpty() || profile.email.isEmpty())
        return;
    ++m_sessionGeneration;
    setTokens(accessToken, refreshToken, profile.email);
    m_profile = profile;
    persistProfile();
    m_didBootstrap = false;
    raiseAuthStateVersion();
}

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

bool AccountStore::applyAuthPayload(const QJsonObject &payload, const QString &fallbackEmail,
                                    const QString &fallbackDisplayName, bool isRefresh)
{
    const auto session = object(payload.value(L("session")));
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

    auto userEmail = [&] {
        const QString mail = user ? string(user->value(L("email"))) : QString();
        return mail.isEmpty() ? fallbackEmail : mail;
    };
    const auto metadata = user ? object(user->value(L("user_metadata"))) : std::nullopt;

    if (!access.isEmpty() && !refresh.isEmpty()) {
        if (!isRefresh) {
            ++m_sessionGeneration;
            m_refreshRun.reset();
        }
        setTokens(access, refresh, userEmail().isEmpty() ? m_profile.email : userEmail());
        if (user)
            m_profile.id = string(user->value(L("id")), m_profile.id);
        m_profile.email = userEmail();
        if (const auto name = metadataDisplayName(metadata))
            m_profile.displayName = *name;
        else if (!fallbackDisplayName.isEmpty())
            m_profile.displayName = fallbackDisplayName;
        if (!isRefresh)
            raiseAuthStateVersion();
        persistProfile();
        emit stateChanged();
        return true;
    }
    if (isRefresh)
        return false;
    endCurrentSession();
    if (user) {
        m_profile.id = string(user->value(L("id")), m_profile.id);
        m_profile.email = userEmail();
        m_profile.displayName = metadataDisplayName(metadata).value_or(fallbackDisplayName);
        persistProfile();
        emit stateChanged();
    }
    return false;
}

// ---- QML entry points

void AccountStore::startSignIn() { Tasks::launch(signIn(), this); }
void AccountStore::startRefreshAccount() { Tasks::launch(refreshAccount(), this); }
void AccountStore::startPasswordReset() { Tasks::launch(sendPasswordReset(), this); }
void AccountStore::startDeleteAccount() { Tasks::launch(deleteAccount(), this); }
void AccountStore::startSaveDisplayName(const QString &name) { Tasks::launch(saveDisplayName(name), this); }
void AccountStore::startConfirmAge(const QDate &birthDate) { Tasks::launch(confirmAge(birthDate), this); }
void AccountStore::startSignInWithApple() { Tasks::launch(signInWithApple(), this); }

void AccountStore::startCreateAccount(const QString &confirmPassword, const QDate &birthDate)
{
    auto task = [](AccountStore *store, QString confirm, std::optional<QDate> date) -> QCoro::Task<> {
        co_await store->createAccount(confirm, date);
    };
    Tasks::launch(task(this, confirmPassword, birthDate.isValid() ? std::optional<QDate>(birthDate) : std::nullopt), this);
}

void AccountStore::startConnectCalendar(const QString &providerId)
{
    if (const auto provider = NativeCalendarProviders::fromRaw(providerId))
        Tasks::launch(connectCalendar(*provider), this);
}

void AccountStore::startDisconnectCalendar(const QString &providerId)
{
    if (const auto provider = NativeCalendarProviders::fromRaw(providerId))
        Tasks::launch(disconnectCalendar(*provider), this);
}

void AccountStore::startSignInWith(const QString &providerId)
{
    if (const auto provider = NativeCalendarProviders::fromRaw(providerId))
        Tasks::launch(signInWith(*provider), this);
}

// Keeping the account in step with the services: the account refresh, profile and preference
// writes, and the age, terms, consent and tip checkpoints.

namespace {
const QString preferencesOwnerKey = QString::fromUtf8("vantoq.native.account.preferencesOwner");

Defaults &defaultsFrom(Defaults *defaults)
{
    return defaults ? *defaults : Defaults::shared();
}

std::optional<QJsonArray> arrayOfObjects(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array)
        if (!element.isObject())
            return std::nullopt;
    return array;
}
} // namespace

// ---- Account refresh

QCoro::Task<> AccountStore::refreshAccount()
{
    if (!isSignedIn())
        co_return;
    const qint64 generation = m_sessionGeneration;
    m_isLoading = true;
    emit stateChanged();
    setMessage(L("Refreshing account..."));
    QStringList failed;
    auto stale = [this, generation] { return m_sessionGeneration != generation; };

    try {
        co_await refreshStoredSessionIfNeeded(false);
    } catch (...) {
        failed << L("session");
    }
    if (stale())
        co_return;

    std::optional<QJsonObject> payload;
    try {
        payload = co_await loadProfilePayload();
    } catch (...) {
        failed << L("profile");
    }
    if (stale())
        co_return;
    if (payload)
        applyProfilePayload(*payload);

    co_await refreshAgeRequirement();
    if (stale())
        co_return;
    if (!m_needsAgeConfirmation) {
        co_await refreshTermsUpdate(generation);
        if (stale())
            co_return;
    }

    payload.reset();
    try {
        payload = co_await loadSettingsPayload();
    } catch (...) {
        failed << L("settings");
    }
    if (stale())
        co_return;
    if (payload)
        applySettingsPayload(*payload);

    payload.reset();
    try {
        payload = co_await loadCloudPayload();
    } catch (...) {
        failed << L("cloud data");
    }
    if (stale())
        co_return;
    if (payload)
        applyCloudPayload(*payload);

    setMessage(failed.isEmpty() ? L("Account synced.")
                                : L("Signed in. Could not refresh ") + failed.join(L(", ")) + L("."));
    m_isLoading = false;
    emit stateChanged();
}

QCoro::Task<> AccountStore::bootstrapIfNeeded()
{
    if (m_didBootstrap)
        co_return;
    m_didBootstrap = true;
    if (!isSignedIn())
        co_return;
    try {
        co_await refreshStoredSessionIfNeeded(false);
    } catch (...) {
    }
    co_await refreshAccount();
}

QCoro::Task<QJsonObject> AccountStore::loadProfilePayload()
{
    if (hasSupabaseConfig()) {
        const QJsonValue user = co_await requestSupabaseValue(L("/auth/v1/user"), L("GET"), std::nullopt,
                                                              storedAccessToken());
        if (!user.isObject())
            throw NativeAccountError::invalidResponse();
        co_return profilePayload(user.toObject());
    }
    co_return co_await requestJSON(L("/api/user-profile"), L("GET"), std::nullopt, storedAccessToken());
}

QJsonObject AccountStore::profilePayload(const QJsonObject &user)
{
    QJsonObject profile;
    profile.insert(L("id"), string(user.value(L("id"))));
    profile.insert(L("email"), string(user.value(L("email"))).toLower());
    profile.insert(L("displayName"), metadataDisplayName(object(user.value(L("user_metadata")))).value_or(QString()));
    profile.insert(L("accountType"), L("Personal account"));
    QJsonObject payload;
    payload.insert(L("profile"), profile);
    return payload;
}

void AccountStore::applyProfilePayload(const QJsonObject &payload)
{
    const auto profile = object(payload.value(L("profile")));
    if (!profile)
        return;
    m_profile.id = string(profile->value(L("id")), m_profile.id);
    m_profile.email = string(profile->value(L("email")), m_profile.email);
    m_profile.displayName = string(profile->value(L("displayName")), m_profile.displayName);
    m_profile.accountType = string(profile->value(L("accountType")), L("Personal account"));
    m_email = m_profile.email;
    persistProfile();
    emit stateChanged();
}

QCoro::Task<QJsonObject> AccountStore::loadSettingsPayload()
{
    if (hasSupabaseConfig()) {
        const auto row = co_await directSettingsRow();
        co_return settingsPayload(row);
    }
    co_return co_await requestJSON(L("/api/user-settings"), L("GET"), std::nullopt, storedAccessToken());
}

QCoro::Task<std::optional<QJsonObject>> AccountStore::directSettingsRow()
{
    if (m_profile.id.isEmpty())
        throw NativeAccountError::server(L("Your session expired. Sign in again."));
    // The id goes into the filter as one encoded value.
    const QString path = L("/rest/v1/tovrin_user_settings?user_id=eq.")
        + QString::fromLatin1(QUrl::toPercentEncoding(m_profile.id))
        + L("&select=active_workspace_id,current_session_id,data,updated_at");
    const QJsonValue reply = co_await requestSupabaseValue(path, L("GET"), std::nullopt, storedAccessToken());
    const auto rows = arrayOfObjects(reply);
    if (!rows)
        throw NativeAccountError::invalidResponse();
    if (rows->isEmpty())
        co_return std::nullopt;
    co_return rows->first().toObject();
}

QJsonObject AccountStore::settingsPayload(const std::optional<QJsonObject> &row)
{
    const QJsonObject data = row ? object(row->value(L("data"))).value_or(QJsonObject()) : QJsonObject();
    const auto currentSession = object(data.value(L("currentSession")));
    QString workspace = row ? string(row->value(L("active_workspace_id"))) : QString();
    if (workspace.isEmpty())
        workspace = string(data.value(L("activeWorkspaceId")));
    QString session = row ? string(row->value(L("current_session_id"))) : QString();
    if (session.isEmpty() && currentSession)
        session = string(currentSession->value(L("id")));
    QJsonObject settings;
    settings.insert(L("activeWorkspaceId"), workspace);
    settings.insert(L("currentSessionId"), session);
    settings.insert(L("preferences"), object(data.value(L("preferences"))).value_or(NativeAccountPreferences().dictionary()));
    settings.insert(L("updatedAt"), row ? string(row->value(L("updated_at"))) : QString());
    QJsonObject payload;
    payload.insert(L("settings"), settings);
    return payload;
}

void AccountStore::applySettingsPayload(const QJsonObject &payload)
{
    std::optional<QJsonObject> values;
    if (const auto settings = object(payload.value(L("settings"))))
        values = object(settings->value(L("preferences")));
    if (!values)
        values = object(payload.value(L("preferences")));
    if (!values)
        return;
    static const char *const keys[] = {"meetingAi", "chatClearing", "projectMemory", "mobileSync", "notifications",
                                       "meetingNotifications", "taskDeadlineNotifications", "projectTaskNotifications"};
    for (int i = 0; i < 8; ++i)
        m_preferences.flag(NativeAccountPreference(i)) = boolean(values->value(QLatin1String(keys[i])), true);
    m_preferences.notificationDefaultsMigrated = true;
    const QString mode = string(values->value(L("appearanceMode")), L("system"));
    m_preferences.appearanceMode = (mode == L("system") || mode == L("light") || mode == L("dark")) ? mode : L("system");
    m_preferences.contentLanguage = NativeContentLanguage::normalized(string(values->value(L("contentLanguage"))));
    m_preferences.calendarConnections = NativeCalendarConnection::fromDictionary(object(values->value(L("calendarConnections"))));
    persistPreferences();
    defaultsFrom(m_deps.defaults).setValue(preferencesOwnerKey, m_profile.id);
    emit stateChanged();
}

QCoro::Task<QJsonObject> AccountStore::loadCloudPayload()
{
    try {
        co_return co_await requestJSON(L("/api/cloud-rows"), L("GET"), std::nullopt, storedAccessToken());
    } catch (...) {
        if (!hasSupabaseConfig())
            throw;
    }
    // The backend's error is dropped: the direct table reads decide. They are read one after
    // another; the first failure in table order fails the whole read either way.
    QJsonObject rowsByTable;
    for (const char *table : {"tovrin_sessions", "tovrin_projects", "tovrin_tasks", "tovrin_meetings"})
        rowsByTable.insert(QLatin1String(table), co_await directRows(QLatin1String(table)));
    QJsonObject payload;
    payload.insert(L("rowsByTable"), rowsByTable);
    payload.insert(L("loadedAt"), nowText());
    co_return payload;
}

QCoro::Task<QJsonArray> AccountStore::directRows(QString table)
{
    if (m_profile.id.isEmpty())
        co_return QJsonArray();
    QList<QPair<QString, QString>> headers;
    headers.append({L("Range"), L("0-999")});
    const QJsonValue reply = co_await requestSupabaseValue(L("/rest/v1/") + table + L("?select=id"), L("GET"),
                                                           std::nullopt, storedAccessToken(), headers);
    const auto rows = arrayOfObjects(reply);
    if (!rows)
        throw NativeAccountError::invalidResponse();
    co_return *rows;
}

void AccountStore::applyCloudPayload(const QJsonObject &payload)
{
    const QJsonObject rows = object(payload.value(L("rowsByTable"))).value_or(QJsonObject());
    auto count = [&rows](const char *table) -> qint64 {
        const QJsonValue value = rows.value(QLatin1String(table));
        return value.isArray() ? value.toArray().size() : 0;
    };
    NativeCloudOverview overview;
    overview.sessions = count("tovrin_sessions");
    overview.projects = count("tovrin_projects");
    overview.tasks = count("tovrin_tasks");
    overview.meetings = count("tovrin_meetings");
    if (overview.sessions == 0 && overview.projects == 0 && overview.tasks == 0 && overview.meetings == 0) {
        if (const auto snapshot = object(payload.value(L("snapshot"))))
            if (const auto data = object(snapshot->value(L("data")))) {
                overview.sessions = jsonArrayCount(data->value(L("meeting-tovrin-sessions")));
                overview.projects = jsonArrayCount(data->value(L("meeting-tovrin-projects")));
                overview.tasks = jsonArrayCount(data->value(L("meeting-tovrin-tasks")));
                overview.meetings = jsonArrayCount(data->value(L("meeting-tovrin-scheduled-meetings")));
            }
    }
    overview.loadedAt = string(payload.value(L("loadedAt")));
    m_cloudOverview = overview;
    emit stateChanged();
}

// ---- Profile and preference writes

QCoro::Task<> AccountStore::saveDisplayName(QString name)
{
    if (!isSignedIn()) {
        setMessage(L("Sign in before saving your name."));
        co_return;
    }
    static const QRegularExpression spaces(L("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    const QString cleaned = name.replace(spaces, L(" ")).trimmed();
    if (cleaned.isEmpty()) {
        setMessage(L("Name is required."));
        co_return;
    }
    m_isSavingProfile = true;
    emit stateChanged();
    try {
        const QJsonObject reply = co_await saveProfilePayload(leftCharacters(cleaned, 80));
        applyProfilePayload(reply);
        setMessage(L("Profile name saved."));
    } catch (const std::exception &error) {
        setMessage(TovrinNativeCaptureAPI::friendly(error));
    }
    m_isSavingProfile = false;
    emit stateChanged();
}

QCoro::Task<QJsonObject> AccountStore::saveProfilePayload(QString displayName)
{
    if (hasSupabaseConfig()) {
        QJsonObject data;
        data.insert(L("name"), displayName);
        data.insert(L("full_name"), displayName);
        data.insert(L("display_name"), displayName);
        QJsonObject body;
        body.insert(L("data"), data);
        const QJsonValue user = co_await requestSupabaseValue(L("/auth/v1/user"), L("PUT"), QJsonValue(body),
                                                              storedAccessToken());
        if (!user.isObject())
            throw NativeAccountError::invalidResponse();
        co_return profilePayload(user.toObject());
    }
    QJsonObject body;
    body.insert(L("displayName"), displayName);
    co_return co_await requestJSON(L("/api/user-profile"), L("PATCH"), body, storedAccessToken());
}

void AccountStore::setPreference(NativeAccountPreference preference, bool enabled)
{
    m_preferences.flag(preference) = enabled;
    switch (preference) {
    case NativeAccountPreference::meetingAi:
        if (!enabled)
            m_preferences.chatClearing = false;
        break;
    case NativeAccountPreference::notifications:
        if (!enabled) {
            m_preferences.meetingNotifications = false;
            m_preferences.taskDeadlineNotifications = false;
            m_preferences.projectTaskNotifications = false;
        }
        break;
    case NativeAccountPreference::meetingNotifications:
    case NativeAccountPreference::taskDeadlineNotifications:
    case NativeAccountPreference::projectTaskNotifications:
        m_preferences.notifications = m_preferences.meetingNotifications || m_preferences.taskDeadlineNotifications
            || m_preferences.projectTaskNotifications;
        break;
    default:
        break;
    }
    persistPreferences();
    emit stateChanged();
    Tasks::launch(saveSettings(), this);
}

void AccountStore::setContentLanguage(const QString &code)
{
    m_preferences.contentLanguage = NativeContentLanguage::normalized(code);
    persistPreferences();
    emit stateChanged();
    Tasks::launch(saveSettings(), this);
}

QCoro::Task<> AccountStore::saveSettings()
{
    persistPreferences();
    if (!isSignedIn())
        co_return;
    // One save in flight: a change made meanwhile is sent next, with the latest local state.
    if (m_settingsSaveRunning) {
        m_settingsSaveAgain = true;
        co_return;
    }
    m_settingsSaveRunning = true;
    m_isSavingSettings = true;
    emit stateChanged();
    do {
        m_settingsSaveAgain = false;
        const qint64 generation = m_sessionGeneration;
        try {
            const QJsonObject reply = co_await saveSettingsPayload();
            // Only the newest save's reply is applied.
            if (m_sessionGeneration == generation && !m_settingsSaveAgain) {
                applySettingsPayload(reply);
                setMessage(L("Settings saved."));
            }
        } catch (const std::exception &error) {
            if (!m_settingsSaveAgain)
                setMessage(TovrinNativeCaptureAPI::friendly(error));
        }
        if (m_sessionGeneration != generation || !isSignedIn())
            m_settingsSaveAgain = false;
    } while (m_settingsSaveAgain);
    m_settingsSaveRunning = false;
    m_isSavingSettings = false;
    emit stateChanged();
}

QCoro::Task<QJsonObject> AccountStore::saveSettingsPayload()
{
    if (hasSupabaseConfig())
        co_return settingsPayload(co_await upsertDirectSettings());
    QJsonObject body;
    body.insert(L("preferences"), m_preferences.dictionary());
    co_return co_await requestJSON(L("/api/user-settings"), L("PATCH"), body, storedAccessToken());
}

QCoro::Task<QJsonObject> AccountStore::saveSettingsPayloadOnce()
{
    co_return co_await saveSettingsPayload();
}

void AccountStore::editSettingsData(QJsonObject &data)
{
    const QJsonObject local = m_preferences.dictionary();
    const QJsonObject remote = object(data.value(L("preferences"))).value_or(QJsonObject());
    const QVariant owner = defaultsFrom(m_deps.defaults).value(preferencesOwnerKey);
    const bool ownedHere = owner.isValid() && owner.toString() == m_profile.id;
    QJsonObject base = (!remote.isEmpty() && !ownedHere) ? remote : local;
    const std::optional<QJsonObject> remoteConnections =
        remote.isEmpty() ? std::nullopt : object(remote.value(L("calendarConnections")));
    const auto merged = NativeCalendarConnection::merged(remoteConnections, object(local.value(L("calendarConnections"))));
    base.insert(L("calendarConnections"), NativeCalendarConnection::dictionary(merged));
    data.insert(L("preferences"), base);
}

QCoro::Task<QJsonObject> AccountStore::upsertDirectSettings()
{
    if (m_profile.id.isEmpty())
        throw NativeAccountError::server(L("Your session expired. Sign in again."));
    const auto stored = co_await directSettingsRow();
    QJsonObject data = stored ? object(stored->value(L("data"))).value_or(QJsonObject()) : QJsonObject();
    editSettingsData(data);
    QString workspace = stored ? string(stored->value(L("active_workspace_id"))) : QString();
    if (workspace.isEmpty())
        workspace = string(data.value(L("activeWorkspaceId")));
    QString session = stored ? string(stored->value(L("current_session_id"))) : QString();
    if (session.isEmpty())
        if (const auto current = object(data.value(L("currentSession"))))
            session = string(current->value(L("id")));
    QJsonObject row;
    row.insert(L("user_id"), m_profile.id);
    row.insert(L("active_workspace_id"), workspace);
    row.insert(L("current_session_id"), session);
    row.insert(L("data"), data);
    row.insert(L("updated_at"), nowText());
    QList<QPair<QString, QString>> headers;
    headers.append({L("Prefer"), L("resolution=merge-duplicates,return=representation")});
    QJsonArray rowsToSend;
    rowsToSend.append(row);
    const QJsonValue reply = co_await requestSupabaseValue(L("/rest/v1/tovrin_user_settings?on_conflict=user_id"),
                                                           L("POST"), QJsonValue(rowsToSend), storedAccessToken(),
                                                           headers);
    const auto rows = arrayOfObjects(reply);
    if (!rows)
        throw NativeAccountError::invalidResponse();
    co_return rows->isEmpty() ? row : rows->first().toObject();
}

// ---- Age requirement, terms, consent, tips

QCoro::Task<> AccountStore::refreshAgeRequirement()
{
    const qint64 generation = m_sessionGeneration;
    QJsonObject reply;
    try {
        reply = co_await requestJSON(L("/api/user-profile"), L("GET"), std::nullopt, storedAccessToken());
    } catch (...) {
        co_return;
    }
    if (m_sessionGeneration != generation)
        co_return;
    const QJsonValue required = reply.value(L("ageConfirmationRequired"));
    m_needsAgeConfirmation = required.isBool() && required.toBool();
    QStringList tips;
    const QJsonValue seen = reply.value(L("seenTips"));
    bool allText = seen.isArray();
    for (const QJsonValue &tip : seen.toArray()) {
        if (!tip.isString()) {
            allText = false;
            break;
        }
        tips << tip.toString();
    }
    m_seenTips = allText ? tips : QStringList();
    emit stateChanged();
}

QCoro::Task<> AccountStore::refreshTermsUpdate(qint64 generation)
{
    QJsonObject reply;
    try {
        reply = co_await requestJSON(L("/api/account/terms"), L("GET"), std::nullopt, storedAccessToken());
    } catch (...) {
        co_return;
    }
    if (m_sessionGeneration != generation)
        co_return;
    const QString version = reply.value(L("termsVersion")).toString();
    const bool needs = reply.value(L("needsAcceptance")).toBool(false);
    if (needs && !version.isEmpty() && version != m_termsUpdateHiddenVersion) {
        NativeTermsUpdate update;
        update.version = version;
        const QString title = reply.value(L("title")).toString();
        update.title = title.isEmpty() ? L("We updated our Terms") : title;
        update.note = reply.value(L("note")).toString();
        const QJsonValue url = reply.value(L("url"));
        const QUrl parsed(url.toString(), QUrl::StrictMode);
        if (url.isString() && parsed.isValid() && !url.toString().isEmpty())
            update.url = parsed;
        else
            update.url = AccountLegalPage::publicURL(AccountLegalPage::terms, bundle());
        m_termsUpdate = update;
    } else {
        m_termsUpdate.reset();
    }
    emit stateChanged();
}

QCoro::Task<bool> AccountStore::agreeToTermsUpdate()
{
    try {
        co_await requestJSON(L("/api/account/terms"), L("POST"), QJsonObject(), storedAccessToken());
    } catch (...) {
        co_return false;
    }
    m_termsUpdate.reset();
    emit stateChanged();
    co_return true;
}

void AccountStore::hideTermsUpdate()
{
    if (m_termsUpdate)
        m_termsUpdateHiddenVersion = m_termsUpdate->version;
    m_termsUpdate.reset();
    emit stateChanged();
}

QString AccountStore::accountKey() const
{
    return m_profile.id.isEmpty() ? m_profile.email.toLower() : m_profile.id;
}

bool AccountStore::needsAIConsent()
{
    if (!isSignedIn() || m_needsAgeConfirmation)
        return false;
    return !m_aiConsentAccounts.contains(accountKey());
}

void AccountStore::acceptAIConsent()
{
    const QString key = accountKey();
    if (key.isEmpty())
        return;
    m_aiConsentAccounts.insert(key);
    writeConsentAccounts();
    emit stateChanged();
}

QString AccountStore::tipKey(const QString &tip) const
{
    return L("tovrin.tipHidden.") + tip + L(".") + m_profile.id;
}

bool AccountStore::tipSeen(const QString &tip) const
{
    if (m_seenTips && m_seenTips->contains(tip))
        return true;
    const double until = defaultsFrom(m_deps.defaults).value(tipKey(tip), 0.0).toDouble();
    if (until < 0)
        return true;
    return until > double(now().toMSecsSinceEpoch()) / 1000.0;
}

void AccountStore::hideTip(const QString &tip, double until)
{
    defaultsFrom(m_deps.defaults).setValue(tipKey(tip), until);
    if (!m_seenTips || !m_seenTips->contains(tip)) {
        QStringList tips = m_seenTips.value_or(QStringList());
        tips << tip;
        m_seenTips = tips;
    }
    emit stateChanged();
}

void AccountStore::closeTip(const QString &tip)
{
    hideTip(tip, double(now().toMSecsSinceEpoch()) / 1000.0 + 259200);
    const QString token = storedAccessToken();
    auto task = [](QPointer<AccountStore> self, QString tip, QString token) -> QCoro::Task<> {
        QJsonObject body;
        body.insert(QString::fromUtf8("tip"), tip);
        QJsonObject reply;
        try {
            reply = co_await self->requestJSON(QString::fromUtf8("/api/account/tip-seen"), QString::fromUtf8("POST"),
                                               body, token);
        } catch (...) {
            co_return;
        }
        if (self && reply.contains(QString::fromUtf8("hiddenUntil")) && reply.value(QString::fromUtf8("hiddenUntil")).isNull())
            self->hideTip(tip, -1);
    };
    Tasks::launch(task(this, tip, token), this);
}

// The account's calendar connections: connecting a provider through its sign-in, saving and
// deleting the provider's tokens, syncing, and disconnecting.

namespace {

bool isCancellation(const std::exception &error)
{
    const auto *url = dynamic_cast<const NativeURLError *>(&error);
    return url && url->code() == NativeURLError::cancelled;
}

} // namespace

// ---- Calendar connections

NativeCalendarConnection AccountStore::calendarConnection(NativeCalendarProvider provider) const
{
    const QString raw = NativeCalendarProviders::rawValue(provider);
    return NativeCalendarConnection::normalized(m_preferences.calendarConnections).value(raw, NativeCalendarConnection::fresh(raw));
}

QCoro::Task<> AccountStore::saveAndApplySettings()
{
    const qint64 generation = m_sessionGeneration;
    const QJsonObject reply = co_await saveSettingsPayload();
    if (m_sessionGeneration == generation)
        applySettingsPayload(reply);
}

QCoro::Task<> AccountStore::connectCalendar(NativeCalendarProvider provider)
{
    if (!m_calendarBusyProvider.isEmpty() || isAuthenticating())
        co_return;
    const QString name = NativeCalendarProviders::calendarName(provider);
    if (!isSignedIn()) {
        setMessage(L("Sign in before connecting a calendar."));
        co_return;
    }
    if (!hasSupabaseConfig()) {
        setMessage(L("Calendar connections aren't available right now."));
        co_return;
    }
    const auto url = oauthURL(NativeCalendarProviders::oauthProvider(provider), NativeCalendarProviders::scopes(provider), true);
    if (!url) {
        setMessage(name + L(" connection URL could not be created."));
        co_return;
    }
    m_calendarBusyProvider = NativeCalendarProviders::rawValue(provider);
    m_isOAuthSigningIn = true;
    emit stateChanged();
    setMessage(L("Opening ") + name + L(" connection..."));
    std::optional<NativeCalendarSyncResult> result;
    std::exception_ptr failure;
    bool cancelled = false;
    try {
        const auto values = co_await openOAuthSession(*url);
        result = co_await syncCalendarAfterOAuth(provider, values);
    } catch (const std::exception &error) {
        cancelled = isCancellation(error);
        failure = std::current_exception();
    }
    if (result) {
        co_await refreshAccount();
        setMessage(calendarSuccessMessage(*result));
    } else if (cancelled) {
        setMessage(name + L(" connection canceled."));
    } else {
        markCalendarDisconnected(provider, true);
        try {
            co_await saveAndApplySettings();
        } catch (...) {
        }
        setMessage(TovrinNativeCaptureAPI::friendly(failure));
    }
    m_isOAuthSigningIn = false;
    m_calendarBusyProvider.clear();
    emit stateChanged();
}

QCoro::Task<AccountStore::NativeCalendarSyncResult> AccountStore::syncCalendarAfterOAuth(NativeCalendarProvider provider,
                                                                                   QMap<QString, QString> values)
{
    if (calendarProviderToken(values).isEmpty())
        throw NativeAccountError::server(missingCalendarProviderTokenMessage(provider, values));
    const QString sourceEmail = co_await saveCalendarProviderToken(provider, values);
    NativeCalendarSyncResult result = co_await syncCalendar(provider);
    if (!sourceEmail.isEmpty())
        result.accountEmail = sourceEmail;
    markCalendarConnected(provider, result);
    co_await saveAndApplySettings();
    co_return result;
}

QString AccountStore::calendarSuccessMessage(const NativeCalendarSyncResult &result)
{
    const QString name = result.accountEmail.isEmpty() ? NativeCalendarProviders::calendarName(result.provider)
                                                       : result.accountEmail;
    if (result.meetingCount < 1)
        return L("No upcoming meetings in ") + name + L(".");
    return L("Synced %1 meeting%2 from ").arg(result.meetingCount).arg(result.meetingCount == 1 ? QString() : L("s"))
        + name + L(".");
}

QString AccountStore::calendarProviderToken(const QMap<QString, QString> &values)
{
    if (values.contains(L("provider_token")))
        return values.value(L("provider_token")).trimmed();
    return values.value(L("providerToken")).trimmed();
}

QString AccountStore::calendarProviderRefreshToken(const QMap<QString, QString> &values)
{
    if (values.contains(L("provider_refresh_token")))
        return values.value(L("provider_refresh_token")).trimmed();
    return values.value(L("providerRefreshToken")).trimmed();
}

QString AccountStore::missingCalendarProviderTokenMessage(NativeCalendarProvider provider,
                                                          const QMap<QString, QString> &values)
{
    const QString name = NativeCalendarProviders::calendarName(provider);
    if (!values.value(L("code")).isEmpty())
        return name + L(" did not share calendar access. Reconnect and approve calendar access.");
    if (!values.value(L("access_token")).isEmpty())
        return name + L(" sign-in finished without calendar access. Reconnect and approve calendar access.");
    return name + L(" did not return a calendar access token. Reconnect and approve calendar access.");
}

QCoro::Task<QString> AccountStore::saveCalendarProviderToken(NativeCalendarProvider provider, QMap<QString, QString> values)
{
    const QString token = calendarProviderToken(values);
    if (token.isEmpty())
        throw NativeAccountError::server(missingCalendarProviderTokenMessage(provider, values));
    const QString authorization = co_await currentBackendAuthorizationToken();
    QJsonObject body;
    body.insert(L("provider"), NativeCalendarProviders::rawValue(provider));
    body.insert(L("providerToken"), token);
    body.insert(L("providerRefreshToken"), calendarProviderRefreshToken(values));
    body.insert(L("scopes"), NativeCalendarProviders::scopes(provider));
    body.insert(L("sourceEmail"), m_profile.email);
    if (!values.value(L("expires_in")).isEmpty())
        body.insert(L("expiresIn"), values.value(L("expires_in")));
    const QJsonObject reply = co_await requestJSON(L("/api/calendar/provider-token"), L("POST"), body, authorization);
    co_return string(reply.value(L("sourceEmail"))).trimmed().toLower();
}

QCoro::Task<> AccountStore::deleteCalendarProviderToken(NativeCalendarProvider provider)
{
    const QString authorization = co_await currentBackendAuthorizationToken();
    co_await requestJSON(L("/api/calendar/provider-token?provider=") + NativeCalendarProviders::rawValue(provider),
                         L("DELETE"), std::nullopt, authorization);
}

QCoro::Task<AccountStore::NativeCalendarSyncResult> AccountStore::syncCalendar(NativeCalendarProvider provider)
{
    const QString authorization = co_await currentBackendAuthorizationToken();
    const QJsonObject reply = co_await requestJSON(NativeCalendarProviders::syncPath(provider), L("POST"), QJsonObject(),
                                                   authorization);
    const QJsonArray meetings = reply.value(L("meetings")).toArray();
    QString mail = string(reply.value(L("sourceEmail")));
    if (mail.isEmpty() && !meetings.isEmpty() && meetings.first().isObject())
        mail = string(meetings.first().toObject().value(L("sourceEmail")));
    if (mail.isEmpty())
        mail = m_profile.email;
    NativeCalendarSyncResult result;
    result.provider = provider;
    result.meetingCount = meetings.size();
    result.accountEmail = mail.trimmed().toLower();
    result.syncedAt = string(reply.value(L("syncedAt")));
    if (result.syncedAt.isEmpty())
        result.syncedAt = nowText();
    co_return result;
}

void AccountStore::markCalendarConnected(NativeCalendarProvider provider, const NativeCalendarSyncResult &result)
{
    const QString syncedAt = result.syncedAt.isEmpty() ? nowText() : result.syncedAt;
    const NativeCalendarConnection current = calendarConnection(provider);
    NativeCalendarConnection c;
    c.provider = NativeCalendarProviders::rawValue(provider);
    c.connected = true;
    c.connectedAt = current.connectedAt.isEmpty() ? syncedAt : current.connectedAt;
    const QString mail = result.accountEmail.trimmed().toLower();
    c.accountEmail = mail.isEmpty() ? m_profile.email : mail;
    c.syncMeetings = true;
    c.syncDeadlines = true;
    c.authMethod = L("oauth");
    c.lastSyncedAt = syncedAt;
    m_preferences.calendarConnections.insert(c.provider, c);
    persistPreferences();
    emit stateChanged();
}

void AccountStore::markCalendarDisconnected(NativeCalendarProvider provider, bool clearAccount)
{
    NativeCalendarConnection c = calendarConnection(provider);
    c.provider = NativeCalendarProviders::rawValue(provider);
    c.connected = false;
    c.disconnectedAt = nowText();
    if (clearAccount) {
        c.accountEmail.clear();
        c.authMethod.clear();
    }
    m_preferences.calendarConnections.insert(c.provider, c);
    persistPreferences();
    emit stateChanged();
}

QCoro::Task<> AccountStore::disconnectCalendar(NativeCalendarProvider provider)
{
    if (!m_calendarBusyProvider.isEmpty())
        co_return;
    m_calendarBusyProvider = NativeCalendarProviders::rawValue(provider);
    emit stateChanged();
    std::exception_ptr failure;
    try {
        co_await deleteCalendarProviderToken(provider);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        markCalendarDisconnected(provider, true);
        try {
            co_await saveAndApplySettings();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    setMessage(failure ? TovrinNativeCaptureAPI::friendly(failure)
                       : NativeCalendarProviders::calendarName(provider) + L(" disconnected."));
    m_calendarBusyProvider.clear();
    emit stateChanged();
}

// Signing in: e-mail and password, sign-up with the age check, password reset, the browser
// sign-in with PKCE, provider sign-ins and the age confirmation.

namespace {
const QString unfinishedText = QString::fromUtf8("Sign-in didn't finish. Try again.");

QDateTime startOfDay(const QDate &date)
{
    return date.startOfDay(QTimeZone::systemTimeZone());
}

} // namespace

// ---- Password sign-in

QCoro::Task<> AccountStore::signIn()
{
    const QString address = m_email.trimmed();
    if (address.isEmpty() || m_password.isEmpty()) {
        showError(L("Enter your email and password."));
        co_return;
    }
    if (isAuthenticating())
        co_return;
    if (const auto retryAt = m_requests.passwordSignInRetryAt(); retryAt && now() < *retryAt) {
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
        if (!applyAuthPayload(reply, address, QString(), false))
            throw NativeAccountError::server(unfinishedText);
    } catch (const std::exception &error) {
        if (const auto *account = dynamic_cast<const NativeAccountError *>(&error);
            account && account->kind() == NativeAccountError::Kind::http
            && (account->status() == 429 || account->status() >= 500)) {
            m_requests.holdPasswordSignIn(now().addSecs(10));
        }
        showError(TovrinNativeCaptureAPI::friendly(error));
        m_isSigningIn = false;
        emit stateChanged();
        co_return;
    }
    setPassword(QString());
    co_await recordTermsAcceptance();
    co_await refreshAccount();
    setMessage(L("Signed in."));
    m_isSigningIn = false;
    emit stateChanged();
}

QCoro::Task<AccountStore::AccountCreationResult> AccountStore::createAccount(QString confirmPassword,
                                                                            std::optional<QDate> birthDate)
{
    Defaults &defaults = defaultsFrom(m_deps.defaults);
    const QDateTime current = now();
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
    if (startOfDay(*birthDate) > current || NativeAgeGate::age(startOfDay(*birthDate), current, zone) <= 12) {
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
        body.insert(L("data"), NativeAgeGate::confirmationMetadata(current));
        body.insert(L("birthDate"), NativeAgeGate::birthDateText(*birthDate));
        const QJsonObject reply = co_await requestJSON(L("/api/auth/signup"), L("POST"), body, QString());
        if (applyAuthPayload(reply, address, QString(), false)) {
            setPassword(QString());
            co_await refreshAccount();
            setMessage(L("Account created and signed in."));
            result = AccountCreationResult::signedIn;
        } else {
            const QJsonObject user = object(reply.value(L("user"))).value_or(reply);
            if (string(user.value(L("id"))).trimmed().isEmpty())
                throw NativeAccountError::server(L("Account creation could not be confirmed. Try again."));
            setEmail(address);
            setPassword(QString());
            setMessage(L("Account created. Check your email to confirm it, then sign in."));
            result = AccountCreationResult::awaitingConfirmation;
        }
    } catch (const NativeAccountError &error) {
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
        const QJsonValue text = reply.value(L("message"));
        setMessage(text.isString() ? text.toString()
                                   : L("If an account uses that email, a link to reset the password is on its way."));
    } catch (const std::exception &error) {
        showError(TovrinNativeCaptureAPI::friendly(error));
    }
    m_isSendingPasswordReset = false;
    emit stateChanged();
}

QCoro::Task<> AccountStore::recordTermsAcceptance()
{
    const QString token = storedAccessToken();
    try {
        co_await requestJSON(L("/api/account/terms"), L("POST"), QJsonObject(), token);
    } catch (...) {
    }
}

// ---- Browser sign-in with PKCE

QString AccountStore::codeChallenge(const QString &verifier)
{
    return AccountBrowserSignIn::codeChallenge(verifier);
}

QString AccountStore::oauthCodeChallenge()
{
    return m_browser.newCodeChallenge();
}

std::optional<QUrl> AccountStore::oauthURL(const QString &provider, const QString &scopes, bool promptConsent)
{
    const auto base = supabaseBaseURL();
    if (!base)
        return std::nullopt;
    return m_browser.authorizeURL(*base, provider, scopes, promptConsent);
}

QMap<QString, QString> AccountStore::oauthValues(const QUrl &url)
{
    return AccountBrowserSignIn::values(url);
}

bool AccountStore::isWaitingForOAuthCallback() const
{
    return m_browser.isWaiting();
}

void AccountStore::finishOAuthCallback(const QUrl &url)
{
    m_browser.finish(url);
}

void AccountStore::cancelOAuthCallback()
{
    m_browser.cancel();
}

QCoro::Task<QMap<QString, QString>> AccountStore::openOAuthSession(QUrl url)
{
    QMap<QString, QString> values = co_await m_browser.waitForCode(std::move(url));
    const QString code = values.value(L("code"));
    QJsonObject body;
    body.insert(L("auth_code"), code);
    body.insert(L("code_verifier"), m_browser.codeVerifier());
    const QJsonValue reply = co_await requestSupabaseValue(L("/auth/v1/token?grant_type=pkce"), L("POST"),
                                                           QJsonValue(body), QString());
    if (!reply.isObject())
        throw NativeAccountError::invalidResponse();
    const QJsonObject object = reply.toObject();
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

// Ending an account here: sign-out, deletion with every local trace, tutor memory and the
// account summary.

namespace {

// Without a push service on this platform the stored device token is normally absent; when one
// is stored, the backend is asked to forget it for the account.
QCoro::Task<> forgetStoredPushDevice(Defaults *defaults, QString accessToken)
{
    const QString device = defaultsFrom(defaults).value(QString::fromUtf8("tovrin.push.deviceToken")).toString();
    if (device.isEmpty() || accessToken.isEmpty())
        co_return;
    try {
        co_await TovrinNativeCaptureAPI::removePushDevice(device, accessToken);
    } catch (...) {
    }
}
} // namespace

void AccountStore::signOut(bool endOnServer)
{
    m_termsUpdate.reset();
    m_termsUpdateHiddenVersion.clear();
    const QString token = storedAccessToken();
    const bool endRemote = endOnServer && !(m_hooks.isSendingAudio && m_hooks.isSendingAudio());

    auto serverSide = [](QPointer<AccountStore> self, std::function<QCoro::Task<>(AccountGrant)> forget,
                         Defaults *defaults, QString token, bool endRemote) -> QCoro::Task<> {
        if (!token.isEmpty()) {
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
    Tasks::launch(serverSide(this, m_hooks.forgetPushDevice, m_deps.defaults, token, endRemote));

    m_pendingProviderCalendar.reset();
    endCurrentSession();
    if (m_hooks.endAccount)
        m_hooks.endAccount();

    m_needsAgeConfirmation = false;
    m_seenTips.reset();
    m_profile = NativeAccountProfile();
    m_preferences = NativeAccountPreferences();
    m_cloudOverview = NativeCloudOverview();
    m_email.clear();
    m_password.clear();
    m_isLoading = false;
    raiseAuthStateVersion();

    persistProfile();
    persistPreferences();
    defaultsFrom(m_deps.defaults).remove(L("vantoq.native.account.preferencesOwner"));
    if (m_hooks.refreshRecordingInbox)
        m_hooks.refreshRecordingInbox();
    setMessage(L("Signed out on this device."));
    emit stateChanged();
}

QCoro::Task<> AccountStore::endSessionOnServer(QString accessToken)
{
    if (accessToken.isEmpty() || !hasSupabaseConfig())
        co_return;
    try {
        co_await requestSupabaseValue(L("/auth/v1/logout?scope=local"), L("POST"), std::nullopt, accessToken);
    } catch (...) {
    }
}

QCoro::Task<> AccountStore::deleteAccount()
{
    if (!isSignedIn()) {
        setMessage(L("Sign in before deleting an account."));
        co_return;
    }
    m_isDeletingAccount = true;
    emit stateChanged();
    setMessage(L("Deleting account..."));
    const QString userId = m_profile.id;
    try {
        co_await refreshStoredSessionIfNeeded(false);
    } catch (...) {
    }
    const QString token = storedAccessToken();
    try {
        co_await requestJSON(L("/api/account"), L("DELETE"), std::nullopt, token);
    } catch (const std::exception &error) {
        setMessage(TovrinNativeCaptureAPI::friendly(error));
        m_isDeletingAccount = false;
        emit stateChanged();
        co_return;
    }
    signOut(true);
    removeLocalData(userId);
    setMessage(L("Account deleted."));
    m_isDeletingAccount = false;
    emit stateChanged();
}

void AccountStore::removeLocalData(const QString &userId)
{
    if (m_hooks.removeInboxRecordings && !userId.isEmpty())
        m_hooks.removeInboxRecordings(userId);
    if (m_hooks.removeLibraryRecordings)
        m_hooks.removeLibraryRecordings(userId);

    Defaults &defaults = defaultsFrom(m_deps.defaults);
    static const char *const prefixes[] = {"vantoq.native.sessions.", "vantoq.native.projects.",
                                           "tovrin.sharedSessionChat.", "tovrin.native.recent."};
    for (const QString &key : defaults.keys()) {
        bool remove = false;
        for (const char *prefix : prefixes)
            remove = remove || key.startsWith(QLatin1String(prefix));
        if (!userId.isEmpty() && key.contains(userId))
            remove = true;
        if (remove)
            defaults.remove(key);
    }
    DeviceListCache::shared().removeAll();
    m_aiConsentAccounts.remove(userId);
    writeConsentAccounts();
    NativeResponseCache::removeAll();
}

QCoro::Task<NativeTutorMemory> AccountStore::tutorMemory()
{
    co_return co_await tutorMemoryRequest(L("GET"), L("Sign in to see what the tutor remembers."));
}

QCoro::Task<NativeTutorMemory> AccountStore::clearTutorMemory()
{
    co_return co_await tutorMemoryRequest(L("DELETE"), L("Sign in to clear what the tutor remembers."));
}

QCoro::Task<NativeTutorMemory> AccountStore::tutorMemoryRequest(QString method, QString signedOutText)
{
    if (!isSignedIn())
        throw NativeAccountError::server(signedOutText);
    co_await refreshStoredSessionIfNeeded(false);
    const QJsonObject reply = co_await requestJSON(L("/api/tutor/profile"), method, std::nullopt, storedAccessToken());
    co_return NativeTutorMemory(object(reply.value(L("profile"))));
}

QString AccountStore::accountExportSummary() const
{
    return QStringList{L("Name: ") + m_profile.resolvedName(),
                       L("Email: ") + m_profile.email,
                       L("Sessions: ") + QString::number(m_cloudOverview.sessions),
                       L("Projects: ") + QString::number(m_cloudOverview.projects),
                       L("Tasks: ") + QString::number(m_cloudOverview.tasks),
                       L("Meetings: ") + QString::number(m_cloudOverview.meetings)}
        .join(QLatin1Char('\n'));
}
