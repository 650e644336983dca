#include "AccountStore.h"

#include "account/AccountCalendarConnections.h"
#include "account/AccountDeletion.h"
#include "account/AccountGates.h"
#include "account/AccountProfileSync.h"
#include "account/AccountSignIn.h"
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

const QString AccountStore::accessTokenAccount = L("tovrin-native-access-token");
const QString AccountStore::refreshTokenAccount = L("tovrin-native-refresh-token");
const QString AccountStore::keychainService = L("vantoq.native");
const QString AccountStore::oauthRedirectURL = L("vantoq.native://auth/callback");

namespace {
const QString profileKey = L("vantoq.native.account.profile");
const QString preferencesKey = L("vantoq.native.account.preferences");
const QString expiredText = L("Your session expired. Sign in again.");
} // namespace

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

AccountStore::AccountStore(AccountStoreDependencies dependencies, QObject *parent)
    : AccountSession(parent)
    , m_deps(std::move(dependencies))
    , m_requests(m_deps.fetch, {[this] { return backendBaseURL(); }, [this] { return supabaseBaseURL(); },
                                [this] { return supabaseAnonKey(); }, [this] { return now(); }})
    , m_browser(m_deps.openURL, oauthRedirectURL)
{
    m_calendars = std::make_unique<AccountCalendarConnections>(*this);
    m_tokens = std::make_unique<AccountTokens>(*this, secretsOf(m_deps));
    m_gates = std::make_unique<AccountGates>(*this);
    m_deletion = std::make_unique<AccountDeletion>(*this);
    m_signIn = std::make_unique<AccountSignIn>(*this);
    m_sync = std::make_unique<AccountProfileSync>(*this);
    loadLocalState();
    // Every change of the seen tips is announced as a change of state.
    connect(this, &AccountStore::stateChanged, this, &AccountSession::tipsChanged);
}

AccountStore::~AccountStore() = default;

void AccountStore::setHooks(AccountStoreHooks hooks)
{
    m_hooks = std::move(hooks);
}

Defaults &AccountStore::defaults() const
{
    return defaultsOf(m_deps);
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
    return m_profile.email.isEmpty() || m_tokens->readsAtOnce();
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

QString AccountStore::storedAccessToken()
{
    return m_tokens->storedAccessToken();
}

QString AccountStore::storedRefreshToken()
{
    return m_tokens->storedRefreshToken();
}

void AccountStore::endCurrentSession()
{
    ++m_sessionGeneration;
    m_tokens->forgetRenewal();
    m_tokens->setTokens(QString(), QString());
    emit stateChanged();
}

void AccountStore::keychainBecameAvailable()
{
    const bool wasSignedIn = isSignedIn();
    m_tokens->readMissing();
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
    return AccountTokens::jwtExpiryDate(token);
}

bool AccountStore::accessTokenNeedsRefresh()
{
    return m_tokens->accessTokenNeedsRefresh();
}

QCoro::Task<> AccountStore::refreshStoredSessionIfNeeded(bool force)
{
    return m_tokens->renewIfNeeded(force);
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
    m_tokens->setTokens(accessToken, refreshToken, profile.email);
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
            m_tokens->forgetRenewal();
        }
        m_tokens->setTokens(access, refresh, userEmail().isEmpty() ? m_profile.email : userEmail());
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

// ---- Profile, preferences and cloud overview

QCoro::Task<> AccountStore::refreshAccount() { return m_sync->refreshAccount(); }
QCoro::Task<> AccountStore::bootstrapIfNeeded() { return m_sync->bootstrapIfNeeded(); }
void AccountStore::applyProfilePayload(const QJsonObject &payload) { m_sync->applyProfilePayload(payload); }
void AccountStore::applySettingsPayload(const QJsonObject &payload) { m_sync->applySettingsPayload(payload); }
void AccountStore::applyCloudPayload(const QJsonObject &payload) { m_sync->applyCloudPayload(payload); }
QJsonObject AccountStore::profilePayload(const QJsonObject &user) { return AccountProfileSync::profilePayload(user); }

QJsonObject AccountStore::settingsPayload(const std::optional<QJsonObject> &row)
{
    return AccountProfileSync::settingsPayload(row);
}

QCoro::Task<> AccountStore::saveDisplayName(QString name) { return m_sync->saveDisplayName(std::move(name)); }
void AccountStore::setPreference(NativeAccountPreference preference, bool enabled) { m_sync->setPreference(preference, enabled); }
void AccountStore::setContentLanguage(const QString &code) { m_sync->setContentLanguage(code); }
QCoro::Task<> AccountStore::saveSettings() { return m_sync->saveSettings(); }

// ---- Age requirement, terms, consent, tips

std::optional<NativeTermsUpdate> AccountStore::termsUpdate() const
{
    return m_gates->termsUpdate();
}

bool AccountStore::hasTermsUpdate() const
{
    return m_gates->termsUpdate().has_value();
}

bool AccountStore::needsAgeConfirmation() const
{
    return m_gates->needsAgeConfirmation();
}

std::optional<QStringList> AccountStore::seenTips() const
{
    return m_gates->seenTips();
}

std::optional<bool> AccountStore::tipSeenState(const QString &tip) const
{
    return m_gates->seenTips() ? std::optional<bool>(tipSeen(tip)) : std::nullopt;
}

QCoro::Task<> AccountStore::refreshAgeRequirement() { return m_gates->refreshAgeRequirement(); }
QCoro::Task<> AccountStore::refreshTermsUpdate(qint64 generation) { return m_gates->refreshTermsUpdate(generation); }
QCoro::Task<bool> AccountStore::agreeToTermsUpdate() { return m_gates->agreeToTermsUpdate(); }
void AccountStore::hideTermsUpdate() { m_gates->hideTermsUpdate(); }
QString AccountStore::accountKey() const { return m_gates->accountKey(); }
bool AccountStore::needsAIConsent() { return m_gates->needsAIConsent(); }
void AccountStore::acceptAIConsent() { m_gates->acceptAIConsent(); }
bool AccountStore::tipSeen(const QString &tip) const { return m_gates->tipSeen(tip); }
void AccountStore::hideTip(const QString &tip, double until) { m_gates->hideTip(tip, until); }
void AccountStore::closeTip(const QString &tip) { m_gates->closeTip(tip); }

// ---- Calendar connections

NativeCalendarConnection AccountStore::calendarConnection(NativeCalendarProvider provider) const
{
    return m_calendars->calendarConnection(provider);
}

QString AccountStore::calendarBusyProvider() const
{
    return m_calendars->busyProvider();
}

QCoro::Task<> AccountStore::connectCalendar(NativeCalendarProvider provider)
{
    return m_calendars->connectCalendar(provider);
}

QCoro::Task<> AccountStore::disconnectCalendar(NativeCalendarProvider provider)
{
    return m_calendars->disconnectCalendar(provider);
}

QCoro::Task<AccountStore::NativeCalendarSyncResult> AccountStore::syncCalendarAfterOAuth(NativeCalendarProvider provider,
                                                                                   QMap<QString, QString> values)
{
    return m_calendars->syncCalendarAfterOAuth(provider, std::move(values));
}

QString AccountStore::calendarSuccessMessage(const NativeCalendarSyncResult &result)
{
    return AccountCalendarConnections::calendarSuccessMessage(result);
}

// ---- Signing in

QCoro::Task<> AccountStore::signIn() { return m_signIn->signIn(); }

QCoro::Task<AccountStore::AccountCreationResult> AccountStore::createAccount(QString confirmPassword,
                                                                            std::optional<QDate> birthDate)
{
    return m_signIn->createAccount(std::move(confirmPassword), birthDate);
}

QCoro::Task<> AccountStore::sendPasswordReset() { return m_signIn->sendPasswordReset(); }
QCoro::Task<> AccountStore::recordTermsAcceptance() { return m_gates->recordTermsAcceptance(); }
QCoro::Task<> AccountStore::confirmAge(QDate birthDate) { return m_gates->confirmAge(birthDate); }
bool AccountStore::isConfirmingAge() const { return m_gates->isConfirmingAge(); }
QCoro::Task<> AccountStore::signInWith(NativeCalendarProvider provider) { return m_signIn->providerSignIn(provider); }
QCoro::Task<> AccountStore::signInWithApple() { return m_signIn->providerSignIn(std::nullopt); }

void AccountStore::applyOAuthSession(const QMap<QString, QString> &values, const QString &fallbackEmail,
                                     const QString &fallbackDisplayName)
{
    m_signIn->applyOAuthSession(values, fallbackEmail, fallbackDisplayName);
}

QCoro::Task<QMap<QString, QString>> AccountStore::openOAuthSession(QUrl url)
{
    return m_signIn->openOAuthSession(std::move(url));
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

// Ending an account here: sign-out, deletion with every local trace, tutor memory and the
// account summary.

namespace {

// Without a push service on this platform the stored device token is normally absent; when one
// is stored, the backend is asked to forget it for the account.
QCoro::Task<> forgetStoredPushDevice(Defaults *defaults, QString accessToken)
{
    const QString device = (defaults ? *defaults : Defaults::shared()).value(QString::fromUtf8("tovrin.push.deviceToken")).toString();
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
    m_gates->forgetTermsUpdate();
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

    m_gates->forgetAgeAndTips();
    m_profile = NativeAccountProfile();
    m_preferences = NativeAccountPreferences();
    m_cloudOverview = NativeCloudOverview();
    m_email.clear();
    m_password.clear();
    m_isLoading = false;
    raiseAuthStateVersion();

    persistProfile();
    persistPreferences();
    defaults().remove(L("vantoq.native.account.preferencesOwner"));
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
    return m_deletion->deleteAccount();
}

void AccountStore::removeLocalData(const QString &userId)
{
    m_deletion->removeLocalData(userId);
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
