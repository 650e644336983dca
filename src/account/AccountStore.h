#pragma once

#include "account/AccountBrowserSignIn.h"
#include "account/AccountRecords.h"
#include "account/AccountRequests.h"
#include "backend/AccountSession.h"
#include "backend/api/AccountCalls.h"
#include "backend/api/TovrinNativeCaptureAPISupabase.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QSharedPointer>
#include <functional>
#include <memory>
#include <optional>

class BundleInfo;
class Clock;
class Defaults;
class SecretStore;
class AccountCalendarConnections;
class AccountGates;
class AccountSignIn;
class AccountProfileSync;
class AccountTokens;
class AccountDeletion;
struct AccountStorePrivate;

// What the store needs from the outside world; every member may be left empty for the
// process-wide default (BundleInfo::shared(), SecretStore::shared(), Clock::shared(),
// Defaults::shared(), the backend client's HTTP send, the desktop's browser).
struct AccountStoreDependencies
{
    const BundleInfo *bundle = nullptr;
    SecretStore *secrets = nullptr;
    Clock *clock = nullptr;
    Defaults *defaults = nullptr;
    NativeSupabasePagination::FetchPage fetch;
    std::function<bool(const QUrl &)> openURL;
};

// Services of higher areas that sign-out and deletion reach. The application installs them at
// start; each empty member does nothing (push withdrawal defaults to removing the stored push
// device token at the backend). Per-account stores are not among them: they forget their data
// when the account's changed() says it signed out.
struct AccountStoreHooks
{
    std::function<bool()> isSendingAudio;
    std::function<QCoro::Task<>(AccountGrant grant)> forgetPushDevice;
    // The application's ordered steps of ending an account, run once the tokens are gone.
    std::function<void()> endAccount;
    std::function<void()> refreshRecordingInbox;
    std::function<void(const QString &userId)> removeInboxRecordings;
    // Deletes the finished recordings of the account from the library, then reloads the list.
    std::function<void(const QString &userId)> removeLibraryRecordings;
};

// The signed-in account: tokens in the secret store, sign-in and sign-up, browser sign-in with
// PKCE, renewal, profile and preference sync, calendar connections, gates, sign-out, deletion.
// The store holds the published state; each job is a class of its own that it owns and that
// works on that state (AccountTokens, AccountSignIn, AccountProfileSync, AccountGates,
// AccountCalendarConnections, AccountDeletion). Main thread only.
//
//   const QString token = co_await account.currentAccessToken();
//   // after a 401: co_await account.refreshedAccessToken()
class AccountStore : public AccountSession
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root makes the account store; screens are handed it.")
    Q_PROPERTY(NativeAccountProfile profile READ profile NOTIFY stateChanged)
    Q_PROPERTY(NativeAccountPreferences preferences READ preferences NOTIFY stateChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY stateChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY stateChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY messageChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool isSigningIn READ isSigningIn NOTIFY stateChanged)
    Q_PROPERTY(bool isCreatingAccount READ isCreatingAccount NOTIFY stateChanged)
    Q_PROPERTY(bool isOAuthSigningIn READ isOAuthSigningIn NOTIFY stateChanged)
    Q_PROPERTY(QString oauthSigningInProvider READ oauthSigningInProviderId NOTIFY stateChanged)
    Q_PROPERTY(bool isAppleSigningIn READ isAppleSigningIn NOTIFY stateChanged)
    Q_PROPERTY(bool isSendingPasswordReset READ isSendingPasswordReset NOTIFY stateChanged)
    Q_PROPERTY(bool isSavingProfile READ isSavingProfile NOTIFY stateChanged)
    Q_PROPERTY(bool isSavingSettings READ isSavingSettings NOTIFY stateChanged)
    Q_PROPERTY(bool isDeletingAccount READ isDeletingAccount NOTIFY stateChanged)
    Q_PROPERTY(bool needsAgeConfirmation READ needsAgeConfirmation NOTIFY stateChanged)
    Q_PROPERTY(int authStateVersion READ authStateVersion NOTIFY authStateVersionChanged)
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY stateChanged)
    Q_PROPERTY(bool isAuthenticating READ isAuthenticating NOTIFY stateChanged)
    Q_PROPERTY(QString avatarInitial READ avatarInitial NOTIFY stateChanged)
    Q_PROPERTY(bool needsAIConsent READ needsAIConsent NOTIFY stateChanged)
    Q_PROPERTY(bool hasTermsUpdate READ hasTermsUpdate NOTIFY stateChanged)

public:
    enum class AccountCreationResult { notCreated, signedIn, awaitingConfirmation };
    Q_ENUM(AccountCreationResult)

    struct PendingProviderCalendar
    {
        NativeCalendarProvider provider;
        QMap<QString, QString> values;
    };

    struct NativeCalendarSyncResult
    {
        NativeCalendarProvider provider = NativeCalendarProvider::google;
        qint64 meetingCount = 0;
        QString accountEmail;
        QString syncedAt;
    };

    explicit AccountStore(AccountStoreDependencies dependencies, QObject *parent = nullptr);
    ~AccountStore() override;


    void setHooks(AccountStoreHooks hooks);

    // ---- State
    NativeAccountProfile profile() const;
    QString accountId() const;
    NativeAccountPreferences preferences() const;
    NativeCloudOverview cloudOverview() const;
    bool hasTermsUpdate() const;
    QString email() const;
    void setEmail(const QString &email);
    QString password() const;
    void setPassword(const QString &password);
    QString message() const;
    bool messageIsError() const;
    bool isLoading() const;
    bool isSigningIn() const;
    bool isCreatingAccount() const;
    bool isOAuthSigningIn() const;
    std::optional<NativeCalendarProvider> oauthSigningInProvider() const;
    QString oauthSigningInProviderId() const;
    bool isAppleSigningIn() const;
    bool isSendingPasswordReset() const;
    bool isSavingProfile() const;
    bool isSavingSettings() const;
    bool isDeletingAccount() const;
    bool needsAgeConfirmation() const;
    int authStateVersion() const;
    bool didBootstrap() const;
    qint64 sessionGeneration() const;
    std::optional<PendingProviderCalendar> pendingProviderCalendar() const;

    bool isSignedIn() override;
    bool answersAtOnce() override;
    QString userId() const override;
    QString userEmail() const override;
    QString userDisplayName() const override;
    std::optional<bool> tipSeenState(const QString &tip) const override;
    void dismissTip(const QString &tip) override;
    bool isAuthenticating() const;
    QString avatarInitial() const;
    bool needsAIConsent();

    // ---- The store's jobs, each working on the store's state (AccountStorePrivate)
    // Stored tokens and their renewal.
    AccountTokens &tokens() const;
    // The HTTP calls to the backend and the identity service (with their retry holds).
    AccountRequests &requests() const;
    // Password sign-in, sign-up, reset, provider sign-in and its browser session.
    AccountSignIn &signInFlow() const;
    // Browser sign-in with PKCE; the application's URL handler passes every
    // "vantoq.native://auth/callback" URL to its finish().
    AccountBrowserSignIn &browser() const;
    // Profile, preferences and the cloud overview.
    AccountProfileSync &profileSync() const;
    // Age requirement, terms updates, AI consent, tips.
    AccountGates &gates() const;
    AccountCalendarConnections &calendars() const;
    AccountDeletion &deletion() const;

    void showError(const QString &text);
    // Empties the status line (not an error).
    void clearMessage();
    // Registrations are refused on this computer for a while after a refusal.
    bool registrationBlocked() const;
    // The store's clock.
    QDateTime currentTime() const;
    void endCurrentSession();

    // ---- Configuration
    // The bundle keys the store reads (the process's unless the dependencies name others).
    const BundleInfo &bundle() const;
    std::optional<QUrl> supabaseBaseURL() const;
    QString supabaseAnonKey() const;
    bool hasSupabaseConfig() const;
    QUrl backendBaseURL() const;

    // ---- Tokens
    // The stored access token (memory, else the secret store); no renewal.
    QString storedAccessToken() override;
    // The access token, renewed first when it expires within 90 seconds; empty when signed out.
    QCoro::Task<QString> currentAccessToken() override;
    // Forces a renewal (after an unauthorized reply); empty without a refresh token.
    QCoro::Task<QString> refreshedAccessToken() override;
    // Renews when due; throws NativeAccountError when no access token remains.
    QCoro::Task<> requireSession() override;
    // The access token after a renewal check, without failing when there is none.
    QCoro::Task<QString> sessionAccessToken();
    void adoptSession(const QString &accessToken, const QString &refreshToken, const NativeAccountProfile &profile);
    bool applyAuthPayload(const QJsonObject &payload, const QString &fallbackEmail, const QString &fallbackDisplayName,
                          bool isRefresh);

    // ---- Browser sign-in with PKCE
    std::optional<QUrl> oauthURL(const QString &provider, const QString &scopes, bool promptConsent);

    // ---- Refresh
    QCoro::Task<> refreshAccount() override;
    QCoro::Task<> bootstrapIfNeeded() override;

    // ---- Sign-out, tutor memory
    void signOut(bool endOnServer);
    QCoro::Task<NativeTutorMemory> tutorMemory();
    QCoro::Task<NativeTutorMemory> clearTutorMemory();
    QString accountExportSummary() const;


    // ---- For QML (each starts the task and returns at once)
    Q_INVOKABLE void startSignIn();
    Q_INVOKABLE void startSignOut() { signOut(true); }
    Q_INVOKABLE void startRefreshAccount();
    Q_INVOKABLE void startConnectCalendar(const QString &providerId);
    Q_INVOKABLE void startDisconnectCalendar(const QString &providerId);
    Q_INVOKABLE void startSignInWith(const QString &providerId);
    Q_INVOKABLE void startSignInWithApple();
    Q_INVOKABLE void startPasswordReset();
    Q_INVOKABLE void startDeleteAccount();
    Q_INVOKABLE void startSaveDisplayName(const QString &name);
    Q_INVOKABLE void startConfirmAge(const QDate &birthDate);
    Q_INVOKABLE void startCreateAccount(const QString &confirmPassword, const QDate &birthDate);

    // Hands the application's activation to the store (renews when due while signed in).
    void applicationWillBecomeActive();
    void keychainBecameAvailable();

    static const QString accessTokenAccount;
    static const QString refreshTokenAccount;
    static const QString keychainService;

    // Starts reading the two stored tokens on a worker thread when a profile is kept (a
    // signed-out start does not ask the secret store); the first reads take the result. True
    // when it started, which is when the start will most likely show the signed-in window.
    static bool prefetchStoredTokens(Defaults &defaults);
    // The user id of the profile kept from the last sign-in; empty when none is kept.
    static QString storedProfileUserId(Defaults &defaults);
    static const QString oauthRedirectURL;
    // The display name in a user's metadata (full_name, display_name, then name).
    static std::optional<QString> metadataDisplayName(const std::optional<QJsonObject> &metadata);

signals:
    void stateChanged();
    void messageChanged();
    void authStateVersionChanged();
    // Every sign-in, sign-out and adopted session (also a session newly found in the keychain).
    void authStateChanged();

private:
    QCoro::Task<> endSessionOnServer(QString accessToken);
    QCoro::Task<NativeTutorMemory> tutorMemoryRequest(QString method, QString signedOutText);

    const std::unique_ptr<AccountStorePrivate> d;
};
