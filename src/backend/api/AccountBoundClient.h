#pragma once

#include "backend/AccountSession.h"
#include "backend/api/AccountCalls.h"

#include <QPointer>
#include <QString>

// What a feature's client shares: the account it speaks for, held weakly so a copy of the
// client or a call it runs may outlive it. The client's calls take their tokens through accountCalls();
// a caller above only asks who is signed in.
class AccountBoundClient
{
public:
    explicit AccountBoundClient(AccountSession *account = nullptr) : m_account(account) {}

    AccountSession *account() const { return m_account; }
    void setAccount(AccountSession *account) { m_account = account; }
    bool isSignedIn() const { return m_account && m_account->isSignedIn(); }
    QString userId() const { return m_account ? m_account->userId() : QString(); }

protected:
    // The token side for this account; a call copies it before its first wait.
    AccountCalls accountCalls() const { return AccountCalls(m_account); }

private:
    QPointer<AccountSession> m_account;
};
