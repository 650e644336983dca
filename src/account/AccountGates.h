#pragma once

#include "account/AccountStore.h"

struct AccountStorePrivate;

#include <QCoroTask>
#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The checkpoints of the signed-in account: the age confirmation the backend asks for, the
// terms update to agree to (or hide until the next version), the AI data consent given on this
// computer, and the tips seen. Works on its store's state; main thread only.
class AccountGates
{
public:
    AccountGates(AccountStore &store, AccountStorePrivate &state);

    bool needsAgeConfirmation() const { return m_needsAgeConfirmation; }
    bool isConfirmingAge() const { return m_isConfirming; }
    std::optional<NativeTermsUpdate> termsUpdate() const { return m_termsUpdate; }
    std::optional<QStringList> seenTips() const { return m_seenTips; }
    // Sign-out forgets what the account's checkpoints said.
    void forgetTermsUpdate();
    void forgetAgeAndTips();
    // Forgets the consent of a deleted account.
    void forgetConsent(const QString &userId);

    QCoro::Task<> refreshAgeRequirement();
    // Sends the birth date the backend asked for; a refusal signs out and keeps this computer
    // from registering for a while.
    QCoro::Task<> confirmAge(QDate birthDate);
    QCoro::Task<> refreshTermsUpdate(qint64 generation);
    QCoro::Task<bool> agreeToTermsUpdate();
    // Tells the backend the current terms were accepted (at sign-in); a failure is not shown.
    QCoro::Task<> recordTermsAcceptance();
    void hideTermsUpdate();
    QString accountKey() const;
    bool needsAIConsent();
    void acceptAIConsent();
    bool tipSeen(const QString &tip) const;
    void hideTip(const QString &tip, double until);
    void closeTip(const QString &tip);

private:
    void writeConsentAccounts();
    QString tipKey(const QString &tip) const;

    AccountStore &m_store;
    AccountStorePrivate &m_d;
    std::optional<NativeTermsUpdate> m_termsUpdate;
    QString m_hiddenTermsVersion;
    bool m_needsAgeConfirmation = false;
    bool m_isConfirming = false;
    std::optional<QStringList> m_seenTips;
    QSet<QString> m_aiConsentAccounts;
};
