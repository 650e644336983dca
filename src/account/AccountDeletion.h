#pragma once

#include "account/AccountStore.h"

struct AccountStorePrivate;

#include <QCoroTask>
#include <QString>

// Deleting the account: the backend deletes it, then this computer signs out and forgets every
// trace of it (its recordings through the application's hooks, its stored keys, caches and
// consent). Works on its store's state; main thread only.
class AccountDeletion
{
public:
    explicit AccountDeletion(AccountStore &store, AccountStorePrivate &state) : m_store(store), m_d(state) {}

    QCoro::Task<> deleteAccount();
    void removeLocalData(const QString &userId);

private:
    AccountStore &m_store;
    AccountStorePrivate &m_d;
};
