#include "account/AccountNameEditViewModel.h"
#include "account/AccountProfileSync.h"

#include "account/AccountRecords.h"
#include "account/AccountStore.h"
#include "platform/Tasks.h"

#include <QPointer>
#include <QRegularExpression>

AccountNameEditViewModel::AccountNameEditViewModel(AccountStore *account, QObject *parent)
    : QObject(parent), m_account(account)
{
    connect(&this->account(), &AccountStore::stateChanged, this, &AccountNameEditViewModel::changed);
}

AccountStore &AccountNameEditViewModel::account() const
{
    Q_ASSERT(m_account);
    return *m_account;
}

QString AccountNameEditViewModel::cleanName(const QString &text)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return QString(text).replace(spaces, QStringLiteral(" ")).trimmed();
}

void AccountNameEditViewModel::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit changed();
}

bool AccountNameEditViewModel::isSaving() const
{
    return account().isSavingProfile();
}

bool AccountNameEditViewModel::canSave() const
{
    const QString cleaned = trimmed();
    return !isSaving() && !cleaned.isEmpty() && cleaned != account().profile().resolvedName();
}

void AccountNameEditViewModel::appear()
{
    setName(account().profile().resolvedName());
}

void AccountNameEditViewModel::save()
{
    if (!canSave())
        return;
    // The page closes once the store holds exactly the cleaned text. The store keeps at most
    // the first 80 characters, so a longer name is saved cut and the page stays open with the
    // typed text (Save is enabled again, since it still differs). A refusal leaves it open too.
    const QString cleaned = trimmed();
    AccountStore *store = &account();
    QPointer<AccountNameEditViewModel> self(this);
    Tasks::launch(store->profileSync().saveDisplayName(cleaned), this, [self, store, cleaned] {
        if (self && store->profile().resolvedName() == cleaned)
            emit self->closeRequested();
    });
}
