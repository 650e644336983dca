/*
 * Drives the signed-out screens: it holds the current step, the focus, the repeated password and
 * the birth date, while e-mail, password, messages and sign-in progress stay in the account store.
 * Store signals are passed on as derivedChanged, so answers computed from both sides are read
 * again. Step changes normally run through go(), which also clears leftovers of the step being
 * left. Submitting a new account checks the form here first, then hands over to the store's
 * sign-in flow, whose result comes back through applyCreationResult().
 */
#include "account/AccountAuthFlowModel.h"
#include "account/AccountBrowserSignIn.h"
#include "account/AccountSignIn.h"

#include "account/AccountBirthDate.h"
#include "account/AccountRecords.h"
#include "account/AccountStore.h"
#include "backend/auth/NativeAgeGate.h"
#include "platform/Tasks.h"

#include <QMetaEnum>

AccountAuthFlowModel::AccountAuthFlowModel(QObject *parent) : QObject(parent) {}

AccountAuthFlowModel::AccountAuthFlowModel(AccountStore &account, QObject *parent) : QObject(parent)
{
    setAccount(&account);
}

void AccountAuthFlowModel::setAccount(AccountStore *account)
{
    if (m_account == account)
        return;
    // Drops the old store's connections, so its later changes do not refresh this form.
    if (m_account)
        disconnect(m_account, nullptr, this, nullptr);
    m_account = account;
    if (m_account) {
        connect(m_account, &AccountStore::stateChanged, this, &AccountAuthFlowModel::derivedChanged);
        connect(m_account, &AccountStore::messageChanged, this, &AccountAuthFlowModel::derivedChanged);
        // Filled with today only when no date is held, so a date entered earlier survives a change
        // of account.
        if (!m_birthDate.isValid())
            m_birthDate = m_account->currentTime().date();
    }
    emit accountChanged();
    emit formChanged();
    emit derivedChanged();
}

void AccountAuthFlowModel::setFocusField(std::optional<AccountAuthField::Value> field)
{
    if (m_focus == field)
        return;
    m_focus = field;
    emit focusFieldChanged();
}

void AccountAuthFlowModel::setConfirmPassword(const QString &text)
{
    if (m_confirmPassword == text)
        return;
    m_confirmPassword = text;
    // The mismatch check reads this text, so derivedChanged has to follow as well.
    emit formChanged();
    emit derivedChanged();
}

void AccountAuthFlowModel::setBirthDate(const QDate &date)
{
    if (m_birthDate == date)
        return;
    m_birthDate = date;
    emit formChanged();
}

void AccountAuthFlowModel::setBirthDateChosen(bool chosen)
{
    if (m_birthDateChosen == chosen)
        return;
    m_birthDateChosen = chosen;
    emit formChanged();
}

void AccountAuthFlowModel::setAppeared(bool appeared)
{
    // Set once, never cleared: the entrance plays once per flow.
    if (m_appeared || !appeared)
        return;
    m_appeared = true;
    emit appearedChanged();
}

QString AccountAuthFlowModel::statusText() const
{
    // The message is held back during authentication, so an older one does not show beside the
    // running attempt.
    if (!m_account || m_account->isAuthenticating())
        return {};
    return m_account->message();
}

bool AccountAuthFlowModel::statusIsError() const
{
    const QString text = statusText();
    return !text.isEmpty() && text == m_account->message() && m_account->messageIsError();
}

bool AccountAuthFlowModel::showsContactSupport() const
{
    // The reset form has no support link.
    return m_account && m_step != AccountAuthStep::forgot && m_account->message() == NativeAgeGate::refusalMessage();
}

bool AccountAuthFlowModel::showsCancel() const
{
    return m_account && (m_account->oauthSigningInProvider().has_value() || m_account->isAppleSigningIn());
}

QString AccountAuthFlowModel::waitingProvider() const
{
    if (!m_account)
        return {};
    if (m_account->isAppleSigningIn())
        return QStringLiteral("apple");
    return m_account->oauthSigningInProviderId();
}

// Decides when to show a mismatch without nagging during typing. With an 8-character password,
// "abc" in the repeat field is not reported yet, but a wrong text of 8 characters is. Once the
// form has been submitted (checked), any difference counts at once, an empty repeat included.
bool AccountAuthFlowModel::passwordsDiffer(const QString &confirm, const QString &password, bool checked)
{
    if (confirm == password)
        return false;
    if (checked)
        return true;
    if (confirm.isEmpty())
        return false;
    return AccountJSON::characterCount(confirm) >= AccountJSON::characterCount(password);
}

bool AccountAuthFlowModel::passwordsDiffer() const
{
    return m_account && passwordsDiffer(m_confirmPassword, m_account->password(), m_passwordChecked);
}

bool AccountAuthFlowModel::passwordTooShort() const
{
    // Silent until the first submit of the create form; after that 7 characters are too short and
    // 8 are enough.
    return m_account && m_passwordChecked && AccountJSON::characterCount(m_account->password()) < 8;
}

// Moves to a step and resets what belongs to the old one. The message test reads m_step, so it
// must come before the assignment. Going to the current step still resets the hints and focus but
// does not emit stepChanged.
void AccountAuthFlowModel::go(AccountAuthStep next)
{
    setFocusField(std::nullopt);
    // Leaving the welcome step keeps its message (a refusal, a cancelled browser sign-in) for
    // the form opened next; leaving a form clears it.
    if (m_step != AccountAuthStep::welcome && m_account)
        m_account->clearMessage();
    m_passwordChecked = false;
    const bool changed = m_step != next;
    m_step = next;
    emit formChanged();
    if (changed)
        emit stepChanged();
    emit derivedChanged();
}

QString AccountAuthFlowModel::stepName() const
{
    // The name is the enumerator's own key, the same spelling goTo() accepts, so renaming a case
    // changes what QML has to pass.
    return QString::fromLatin1(QMetaEnum::fromType<AccountAuthStep>().valueToKey(static_cast<int>(m_step)));
}

void AccountAuthFlowModel::goTo(const QString &stepName)
{
    bool ok = false;
    // The match is exact, including case. An unknown name leaves ok false and the step unchanged.
    const int value = QMetaEnum::fromType<AccountAuthStep>().keyToValue(stepName.toLatin1().constData(), &ok);
    if (ok)
        go(static_cast<AccountAuthStep>(value));
}

// From welcome there is no earlier step, so the owner is asked to close. The reset form returns to
// sign-in, not to welcome.
void AccountAuthFlowModel::back()
{
    switch (m_step) {
    case AccountAuthStep::welcome:
        emit closeRequested();
        break;
    case AccountAuthStep::signIn:
    case AccountAuthStep::create:
        go(AccountAuthStep::welcome);
        break;
    case AccountAuthStep::forgot:
        go(AccountAuthStep::signIn);
        break;
    }
}

void AccountAuthFlowModel::startProviderSignIn(const QString &provider)
{
    if (!m_account)
        return;
    // Checked before any provider starts, so a blocked registration shows the refusal without
    // opening a sign-in.
    if (m_account->registrationBlocked()) {
        m_account->showError(NativeAgeGate::refusalMessage());
        return;
    }
    if (provider == QLatin1String("apple"))
        m_account->startSignInWithApple();
    else if (provider == QLatin1String("google") || provider == QLatin1String("outlook"))
        m_account->startSignInWith(provider);
}

void AccountAuthFlowModel::cancelProviderSignIn()
{
    if (m_account)
        m_account->browser().cancel();
}

// Signing in goes straight to the store. Creating an account turns the field hints on, checks the
// passwords here and only then launches the asynchronous creation.
void AccountAuthFlowModel::submit(bool creating)
{
    if (!m_account)
        return;
    setFocusField(std::nullopt);
    if (!creating) {
        m_account->startSignIn();
        return;
    }
    // Set before the checks so that a failed attempt already shows its hints; from here on
    // passwordsDiffer() and passwordTooShort() report without waiting for more typing.
    m_passwordChecked = true;
    emit formChanged();
    emit derivedChanged();
    const QString address = AccountJSON::trimmed(m_account->email());
    // With an empty or blank address this early return is skipped even if the passwords are wrong,
    // and createAccount() gets to answer instead.
    if (!address.isEmpty()
        && (AccountJSON::characterCount(m_account->password()) < 8 || m_confirmPassword != m_account->password())) {
        // The hints beside the fields say what is wrong.
        m_account->clearMessage();
        return;
    }
    // m_birthDate starts as today, so it is passed on only when the user really chose it;
    // otherwise the flow receives no date.
    const std::optional<QDate> date = m_birthDateChosen ? std::optional<QDate>(m_birthDate) : std::nullopt;
    // The result arrives later, when this model may be gone. The QPointer is then null and the
    // result is dropped.
    QPointer<AccountAuthFlowModel> self(this);
    Tasks::launch<AccountStore::AccountCreationResult>(
        m_account->signInFlow().createAccount(m_confirmPassword, date), this,
        [self](AccountStore::AccountCreationResult result) {
            if (self)
                self->applyCreationResult(static_cast<int>(result));
        });
}

void AccountAuthFlowModel::applyCreationResult(int value)
{
    // Results other than the two handled below leave the form as it is, so the user can correct it
    // and submit again.
    const auto result = static_cast<AccountStore::AccountCreationResult>(value);
    if (result == AccountStore::AccountCreationResult::awaitingConfirmation) {
        // Set directly, not through go(): the store's confirmation message stays.
        m_confirmPassword.clear();
        m_passwordChecked = false;
        const bool changed = m_step != AccountAuthStep::signIn;
        m_step = AccountAuthStep::signIn;
        emit formChanged();
        if (changed)
            emit stepChanged();
        emit derivedChanged();
        return;
    }
    if (m_account && m_account->message() == NativeAgeGate::refusalMessage()) {
        // The store emptied e-mail and password: the form starts over under the refusal.
        m_confirmPassword.clear();
        m_passwordChecked = false;
        // The date must be chosen again, although m_birthDate itself keeps its value.
        m_birthDateChosen = false;
        emit formChanged();
        emit derivedChanged();
    }
}

void AccountAuthFlowModel::sendPasswordReset()
{
    if (!m_account)
        return;
    setFocusField(std::nullopt);
    m_account->startPasswordReset();
}

void AccountAuthFlowModel::settleBirthDate(const QString &text)
{
    if (!m_account)
        return;
    const auto settled = AccountBirthDate::settle(AccountBirthDate::digits(text), m_account->currentTime(),
                                                  QTimeZone::systemTimeZone());
    // Text that does not settle leaves the last date in place and only clears the flag, which is
    // what submit() looks at.
    if (settled.chosen)
        setBirthDate(settled.date);
    setBirthDateChosen(settled.chosen);
}
