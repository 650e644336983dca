#pragma once

#include "account/AccountStore.h"

struct AccountStorePrivate;

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QSharedPointer>
#include <QString>
#include <optional>

class AccountWaitable;
class SecretStore;

// The session's two tokens: kept in the secret store (read once, then from memory) and renewed
// before the access token expires, one renewal at a time that callers share; a refused renewal
// ends the session. Works on its store's state; main thread only.
class AccountTokens
{
public:
    AccountTokens(AccountStore &store, AccountStorePrivate &state, SecretStore &secrets);
    ~AccountTokens();

    QString storedAccessToken();
    QString storedRefreshToken();
    // email names the items for people ("Tovrin access token (ada@example.com)").
    void setTokens(const QString &access, const QString &refresh, const QString &email = QString());
    // Whether the access token is known without waiting on the secret store.
    bool readsAtOnce();
    // Reads the tokens not read yet (the secret store came back).
    void readMissing();

    static std::optional<QDateTime> jwtExpiryDate(const QString &token);
    bool accessTokenNeedsRefresh();
    // Renews when due (or always when forced); waits on a renewal already running.
    QCoro::Task<> renewIfNeeded(bool force);
    // A running renewal is no longer this session's.
    void forgetRenewal() { m_renewal.reset(); }

private:
    std::optional<QString> keychainRead(const QString &account);
    void keychainWrite(const QString &value, const QString &account, const QString &label = QString());
    static QString keychainLabel(const QString &account, const QString &email);
    QString storedToken(std::optional<QString> &cache, const QString &account);
    QCoro::Task<> runTokenRefresh(QSharedPointer<AccountWaitable> run, QString spent, qint64 generation);
    QCoro::Task<> performTokenRefresh(QString spent, qint64 generation);
    QCoro::Task<QJsonObject> refreshSessionPayload(QString refreshToken);

    AccountStore &m_store;
    AccountStorePrivate &m_d;
    SecretStore &m_secrets;
    std::optional<QString> m_access;
    std::optional<QString> m_refresh;
    QSharedPointer<AccountWaitable> m_renewal;
};
