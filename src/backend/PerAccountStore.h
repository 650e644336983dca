#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class AccountSession;

// A store of the signed-in account's data, kept per account on this computer: it is told its
// account once, forgets every account's data when nobody is signed in any more, and tells a
// token of the account it holds from another one. Main thread only.
class PerAccountStore : public QObject
{
    Q_OBJECT
public:
    // The signed-in account whose data this is; without one the store acts as signed out.
    void setAccount(AccountSession *account);
    AccountSession *account() const { return m_account; }
    // Counts the times the store was emptied: work begun under an older count is dropped.
    quint64 accountEpoch() const { return m_accountEpoch; }
    // The user a token was issued to; none for a token that names no user.
    static std::optional<QString> jwtSubject(const QString &token);

    // Empties the store and removes the saved data of every account of this computer.
    virtual void forgetAccount() = 0;

protected:
    using QObject::QObject;

    // The token the account holds now; empty without one.
    QString storedToken() const;
    // Whether `token` names the user of the token the account holds now.
    bool isCurrentAccount(const QString &token) const;
    // Called by the store's clear(): what was under way for the data dropped is now stale.
    void beginAccountEpoch() { ++m_accountEpoch; }

private:
    QPointer<AccountSession> m_account;
    quint64 m_accountEpoch = 0;
};
