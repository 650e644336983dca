/*
 * Makes the page model without a bundle, so it reads the store's.
 */
#include "account/AccountPages.h"

#include "account/AccountPageViewModel.h"

AccountPageViewModel *AccountPages::page(AccountStore *account, QObject *owner) const
{
    if (!account)
        return nullptr;
    return new AccountPageViewModel(account, nullptr, owner);
}
