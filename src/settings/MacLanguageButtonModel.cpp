/*
 * Keeps a menu's open state and the language it shows in step with an account. setAccount points
 * the two language functions at the account and routes its stateChanged into
 * languageMayHaveChanged, which compares with m_lastCurrent so that currentChanged goes out only
 * for a real difference. A pick stores the code, checks the language again and starts the
 * single-shot timer that ends in setOpen(false).
 */
#include "settings/MacLanguageButtonModel.h"
#include "account/AccountProfileSync.h"

#include "account/AccountStore.h"
#include "design/TovrinClick.h"

MacLanguageButtonModel::MacLanguageButtonModel(QObject *parent) : MacLanguageButtonModel(Dependencies{}, parent) {}

MacLanguageButtonModel::MacLanguageButtonModel(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    m_close.setSingleShot(true);
    m_close.setInterval(closeDelayMs);
    connect(&m_close, &QTimer::timeout, this, [this] { setOpen(false); });
    m_lastCurrent = current();
}

void MacLanguageButtonModel::setAccount(AccountStore *account)
{
    if (m_account == account)
        return;
    disconnect(m_accountChanges);
    m_account = account;
    // These replace the functions given at construction. They look at m_account when called, so a
    // destroyed account reads as an empty code.
    m_deps.currentLanguage = [this] { return m_account ? m_account->preferences().contentLanguage : QString(); };
    m_deps.setContentLanguage = [this](const QString &code) {
        if (m_account)
            m_account->profileSync().setContentLanguage(code);
    };
    if (account)
        m_accountChanges = connect(account, &AccountStore::stateChanged, this, &MacLanguageButtonModel::languageMayHaveChanged);
    emit accountChanged();
    languageMayHaveChanged();
}

QString MacLanguageButtonModel::current() const
{
    return m_deps.currentLanguage ? m_deps.currentLanguage() : QString();
}

void MacLanguageButtonModel::languageMayHaveChanged()
{
    const QString now = current();
    if (now == m_lastCurrent)
        return;
    m_lastCurrent = now;
    emit currentChanged();
}

void MacLanguageButtonModel::setOpen(bool open)
{
    if (!open)
        m_close.stop();
    if (m_isOpen == open)
        return;
    m_isOpen = open;
    emit isOpenChanged();
}

void MacLanguageButtonModel::click()
{
    if (m_deps.click)
        m_deps.click();
    else
        TovrinClick::play();
}

void MacLanguageButtonModel::tap()
{
    click();
    setOpen(!m_isOpen);
}

void MacLanguageButtonModel::pick(const QString &code)
{
    click();
    if (m_deps.setContentLanguage)
        m_deps.setContentLanguage(code);
    // Covers injected functions, which bring no signal of their own; if the account has already
    // reported the change, the comparison makes this call do nothing.
    languageMayHaveChanged();
    m_close.start();
}
