#pragma once

#include "account/AccountStore.h"

struct AccountStorePrivate;

#include <QCoroTask>
#include <QDate>
#include <QMap>
#include <QString>
#include <QUrl>
#include <optional>

// Signing in: e-mail and password, sign-up with the age check, the password reset, and the
// provider sign-ins through the browser (the PKCE code exchanged for a session, the profile
// read, the age gate, and the provider's calendar synced after a Google or Outlook sign-in).
// Works on its store's state; main thread only.
class AccountSignIn
{
public:
    using AccountCreationResult = AccountStore::AccountCreationResult;

    explicit AccountSignIn(AccountStore &store, AccountStorePrivate &state) : m_store(store), m_d(state) {}

    QCoro::Task<> signIn();
    QCoro::Task<AccountCreationResult> createAccount(QString confirmPassword, std::optional<QDate> birthDate);
    QCoro::Task<> sendPasswordReset();

    // Opens the browser sign-in and exchanges its code: the callback's values with the session's.
    QCoro::Task<QMap<QString, QString>> openOAuthSession(QUrl url);
    void applyOAuthSession(const QMap<QString, QString> &values, const QString &fallbackEmail,
                           const QString &fallbackDisplayName);
    // A provider's sign-in; none is Apple's.
    QCoro::Task<> providerSignIn(std::optional<NativeCalendarProvider> provider);

private:
    AccountStore &m_store;
    AccountStorePrivate &m_d;
};
