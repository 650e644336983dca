/*
 * Backs the account settings pane by reading from and forwarding to the account store owned
 * elsewhere, and relays the store's state and message signals as one changed signal.
 */
#include "settings/MacAccountSettingsModel.h"
#include "account/AccountProfileSync.h"

#include "account/AccountPageViewModel.h"
#include "account/AccountStore.h"
#include "settings/SettingsServices.h"

MacAccountSettingsModel::MacAccountSettingsModel(SettingsServices &services, QObject *parent)
    : QObject(parent), m_services(services), m_page(new AccountPageViewModel(services.accountStore(), nullptr, this))
{
    connect(&account(), &AccountStore::stateChanged, this, &MacAccountSettingsModel::changed);
    connect(&account(), &AccountStore::messageChanged, this, &MacAccountSettingsModel::changed);
}

AccountStore &MacAccountSettingsModel::account() const
{
    // Dereferenced unchecked, so the services must supply a store and outlive this model.
    return *m_services.accountStore();
}

QString MacAccountSettingsModel::contentLanguage() const
{
    return account().preferences().contentLanguage;
}

QString MacAccountSettingsModel::statusLine() const
{
    return m_triedDelete ? account().message() : QString();
}

void MacAccountSettingsModel::setContentLanguage(const QString &code)
{
    account().profileSync().setContentLanguage(code);
}

void MacAccountSettingsModel::confirmDelete()
{
    // Set and announced before the deletion starts, so messages it produces are already visible.
    // Nothing here resets the flag.
    m_triedDelete = true;
    emit changed();
    m_page->deleteAccount();
}
