#pragma once

#include "account/AccountCalendarConnections.h"
#include "account/AccountDeletion.h"
#include "account/AccountGates.h"
#include "account/AccountProfileSync.h"
#include "account/AccountSignIn.h"
#include "account/AccountStore.h"
#include "account/AccountTokens.h"

#include <memory>

// The account store's state and the helpers its jobs share. The store owns one; each job
// (tokens, sign-in, profile sync, gates, calendars, deletion) is handed it, and reaches the
// store itself only through its public members (q).
struct AccountStorePrivate
{
    AccountStorePrivate(AccountStore &store, AccountStoreDependencies dependencies);
    ~AccountStorePrivate();

    Defaults &defaults() const;
    QDateTime now() const;
    QString nowText() const;
    void setMessage(const QString &text);
    void raiseAuthStateVersion();
    void loadLocalState();
    void persistProfile();
    void persistPreferences();
    // Signed out because the session can no longer be renewed; the address stays filled in.
    void expireSession();
    QCoro::Task<QString> currentBackendAuthorizationToken();

    AccountStore &q;
    AccountStoreDependencies deps;
    AccountStoreHooks hooks;
    AccountRequests requests;
    AccountBrowserSignIn browser;
    std::unique_ptr<AccountCalendarConnections> calendars;
    std::unique_ptr<AccountGates> gates;
    std::unique_ptr<AccountSignIn> signIn;
    std::unique_ptr<AccountProfileSync> sync;
    std::unique_ptr<AccountTokens> tokens;
    std::unique_ptr<AccountDeletion> deletion;

    NativeAccountProfile profile;
    NativeAccountPreferences preferences;
    NativeCloudOverview cloudOverview;
    QString email;
    QString password;
    QString message;
    bool messageIsError = false;
    bool isLoading = false;
    bool isSigningIn = false;
    bool isCreatingAccount = false;
    bool isOAuthSigningIn = false;
    std::optional<NativeCalendarProvider> oauthSigningInProvider;
    bool isAppleSigningIn = false;
    bool isSendingPasswordReset = false;
    bool isSavingProfile = false;
    bool isSavingSettings = false;
    bool isDeletingAccount = false;
    int authStateVersion = 0;

    bool didBootstrap = false;
    std::optional<AccountStore::PendingProviderCalendar> pendingProviderCalendar;
    qint64 sessionGeneration = 0;
};
