/*
 * Ties a store to its account and compares tokens by the user they name, not by their text.
 */
#include "backend/PerAccountStore.h"

#include "backend/AccountSession.h"

void PerAccountStore::setAccount(AccountSession *account)
{
    // Must come before the assignment, while m_account still holds the previous account.
    AccountSession::forgetOnSignOut(m_account, account, this, [this] { forgetAccount(); });
    m_account = account;
}

std::optional<QString> PerAccountStore::jwtSubject(const QString &token)
{
    return AccountSession::tokenSubject(token);
}

QString PerAccountStore::storedToken() const
{
    return m_account ? m_account->storedAccessToken() : QString();
}

bool PerAccountStore::isCurrentAccount(const QString &token) const
{
    return jwtSubject(token) == jwtSubject(storedToken());
}
