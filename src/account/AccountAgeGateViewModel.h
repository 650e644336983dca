#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include "account/AccountStore.h"

// The age gate's rules: the typed date, Continue (which sends nothing without a valid date),
// sign-out, and the status line; both buttons ignore presses while a confirmation runs.
class AccountAgeGateViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AccountStore *account READ account WRITE setAccount NOTIFY accountChanged)
    Q_PROPERTY(bool birthDateChosen READ birthDateChosen NOTIFY changed)
    Q_PROPERTY(bool confirming READ confirming NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool statusIsError READ statusIsError NOTIFY changed)
public:
    // The QML constructor: the screen sets `account`.
    explicit AccountAgeGateViewModel(QObject *parent = nullptr);
    explicit AccountAgeGateViewModel(AccountStore &account, QObject *parent = nullptr);

    AccountStore *account() const { return m_account; }
    void setAccount(AccountStore *account);

    QDate birthDate() const { return m_birthDate; }
    bool birthDateChosen() const { return m_birthDateChosen; }
    bool confirming() const;
    // Hidden while a confirmation runs.
    QString statusText() const;
    bool statusIsError() const;

    Q_INVOKABLE void settleBirthDate(const QString &text);
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void signOut();

signals:
    void accountChanged();
    void changed();

private:
    QPointer<AccountStore> m_account;
    QDate m_birthDate;
    bool m_birthDateChosen = false;
};
