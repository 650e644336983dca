/*
 * Turns typed text into a birth date and sends it for confirmation through the account's gates,
 * while mirroring the store's progress and messages for QML. The date and its chosen flag live
 * here; whether a confirmation is running is always asked of the gates. Typed text has to settle
 * into a date before confirming sends anything.
 */
#include "account/AccountAgeGateViewModel.h"
#include "account/AccountGates.h"

#include "account/AccountBirthDate.h"
#include "account/AccountStore.h"
#include "platform/Tasks.h"

AccountAgeGateViewModel::AccountAgeGateViewModel(QObject *parent) : QObject(parent) {}

AccountAgeGateViewModel::AccountAgeGateViewModel(AccountStore &account, QObject *parent) : QObject(parent)
{
    setAccount(&account);
}

void AccountAgeGateViewModel::setAccount(AccountStore *account)
{
    if (m_account == account)
        return;
    // Without this, the previous account would go on triggering changed() here after the switch.
    if (m_account)
        disconnect(m_account, nullptr, this, nullptr);
    m_account = account;
    if (m_account) {
        connect(m_account, &AccountStore::stateChanged, this, &AccountAgeGateViewModel::changed);
        connect(m_account, &AccountStore::messageChanged, this, &AccountAgeGateViewModel::changed);
        // Today's date is only a starting value. The chosen flag is left alone, so confirm() does
        // not take this date for an answer.
        m_birthDate = m_account->currentTime().date();
    }
    emit accountChanged();
    emit changed();
}

bool AccountAgeGateViewModel::confirming() const
{
    return m_account && m_account->gates().isConfirmingAge();
}

QString AccountAgeGateViewModel::statusText() const
{
    return m_account && !m_account->gates().isConfirmingAge() ? m_account->message() : QString();
}

bool AccountAgeGateViewModel::statusIsError() const
{
    // The text is non-empty only when an account is set, so the check on the left also guards the
    // pointer on the right.
    return !statusText().isEmpty() && m_account->messageIsError();
}

void AccountAgeGateViewModel::settleBirthDate(const QString &text)
{
    if (!m_account)
        return;
    const auto settled = AccountBirthDate::settle(AccountBirthDate::digits(text), m_account->currentTime(),
                                                  QTimeZone::systemTimeZone());
    if (settled.chosen)
        m_birthDate = settled.date;
    // Repeated unfinished input stays silent: changed() fires when a date settles or when a chosen
    // date stops being valid. In the latter case m_birthDate keeps its old value, and only the
    // flag blocks confirm().
    if (m_birthDateChosen != settled.chosen || settled.chosen) {
        m_birthDateChosen = settled.chosen;
        emit changed();
    }
}

void AccountAgeGateViewModel::confirm()
{
    // A second press during a running confirmation stops here, so only one request is sent at a
    // time.
    if (!m_account || m_account->gates().isConfirmingAge())
        return;
    if (!m_birthDateChosen) {
        m_account->showError(QStringLiteral("Enter your date of birth."));
        return;
    }
    Tasks::launch(m_account->gates().confirmAge(m_birthDate), this);
}

void AccountAgeGateViewModel::signOut()
{
    if (!m_account || m_account->gates().isConfirmingAge())
        return;
    m_account->signOut(true);
}
