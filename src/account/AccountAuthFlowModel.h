#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>

#include "account/AccountAuthField.h"
#include "account/AccountStore.h"

#include <optional>

// The rules of the signed-out flow: which step shows, how the steps move, what the status line
// says, the provider sign-ins and their cancel, and the sign-up form's own check and what each
// sign-up result changes. Every account operation is the store's; this holds view state only.
class AccountAuthFlowModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AccountStore *account READ account WRITE setAccount NOTIFY accountChanged)
    Q_PROPERTY(AccountAuthStep step READ step NOTIFY stepChanged)
    // The step by name ("welcome", "signIn", "create", "forgot"), as QML reads it.
    Q_PROPERTY(QString stepName READ stepName NOTIFY stepChanged)
    // The focused field as QML holds it: an AccountAuthField case, or undefined for none.
    Q_PROPERTY(QVariant focusField READ focusFieldVariant WRITE setFocusFieldVariant NOTIFY focusFieldChanged)
    Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY formChanged)
    Q_PROPERTY(QDate birthDate READ birthDate WRITE setBirthDate NOTIFY formChanged)
    Q_PROPERTY(bool birthDateChosen READ birthDateChosen WRITE setBirthDateChosen NOTIFY formChanged)
    Q_PROPERTY(bool passwordChecked READ passwordChecked NOTIFY formChanged)
    Q_PROPERTY(bool appeared READ appeared WRITE setAppeared NOTIFY appearedChanged)
    // Derived from the store and the form.
    Q_PROPERTY(QString statusText READ statusText NOTIFY derivedChanged)
    Q_PROPERTY(bool statusIsError READ statusIsError NOTIFY derivedChanged)
    Q_PROPERTY(bool showsContactSupport READ showsContactSupport NOTIFY derivedChanged)
    Q_PROPERTY(bool showsCancel READ showsCancel NOTIFY derivedChanged)
    Q_PROPERTY(bool passwordsDiffer READ passwordsDiffer NOTIFY derivedChanged)
    Q_PROPERTY(bool passwordTooShort READ passwordTooShort NOTIFY derivedChanged)
    Q_PROPERTY(QString waitingProvider READ waitingProvider NOTIFY derivedChanged)
public:
    enum class AccountAuthStep { welcome, signIn, create, forgot };
    Q_ENUM(AccountAuthStep)

    // The QML constructor: the screen sets `account`.
    explicit AccountAuthFlowModel(QObject *parent = nullptr);
    explicit AccountAuthFlowModel(AccountStore &account, QObject *parent = nullptr);

    AccountStore *account() const { return m_account; }
    void setAccount(AccountStore *account);

    AccountAuthStep step() const { return m_step; }
    QString stepName() const;
    std::optional<AccountAuthField::Value> focusField() const { return m_focus; }
    void setFocusField(std::optional<AccountAuthField::Value> field);
    QVariant focusFieldVariant() const { return AccountAuthField::toVariant(m_focus); }
    void setFocusFieldVariant(const QVariant &field) { setFocusField(AccountAuthField::fromVariant(field)); }
    QString confirmPassword() const { return m_confirmPassword; }
    void setConfirmPassword(const QString &text);
    QDate birthDate() const { return m_birthDate; }
    void setBirthDate(const QDate &date);
    bool birthDateChosen() const { return m_birthDateChosen; }
    void setBirthDateChosen(bool chosen);
    bool passwordChecked() const { return m_passwordChecked; }
    bool appeared() const { return m_appeared; }
    void setAppeared(bool appeared);

    // Empty while any account operation runs, else the store's message.
    QString statusText() const;
    bool statusIsError() const;
    bool showsContactSupport() const;
    // A browser sign-in waits for its callback.
    bool showsCancel() const;
    // Whether the sign-up form shows "Passwords do not match".
    bool passwordsDiffer() const;
    // Whether "At least 8 characters" is an error.
    bool passwordTooShort() const;
    // "apple", "google" or "outlook" while that browser sign-in waits, else empty.
    QString waitingProvider() const;

    static bool passwordsDiffer(const QString &confirm, const QString &password, bool checked);

    // The one step change on the user's request.
    Q_INVOKABLE void go(AccountAuthStep next);
    // go() by the step's name; an unknown name changes nothing.
    Q_INVOKABLE void goTo(const QString &stepName);
    // The top bar's button: the welcome step closes, the reset form leads back to sign-in.
    Q_INVOKABLE void back();
    // provider: "apple", "google" or "outlook".
    Q_INVOKABLE void startProviderSignIn(const QString &provider);
    Q_INVOKABLE void cancelProviderSignIn();
    Q_INVOKABLE void submit(bool creating);
    Q_INVOKABLE void sendPasswordReset();
    // The birth-date field's text once it needs no rewrite: a valid date is taken, anything
    // else only clears the choice (the last valid date stays).
    Q_INVOKABLE void settleBirthDate(const QString &text);

signals:
    void accountChanged();
    void stepChanged();
    void focusFieldChanged();
    void formChanged();
    void appearedChanged();
    void derivedChanged();
    void closeRequested();

private:
    void applyCreationResult(int result);

    QPointer<AccountStore> m_account;
    AccountAuthStep m_step = AccountAuthStep::welcome;
    std::optional<AccountAuthField::Value> m_focus;
    QString m_confirmPassword;
    QDate m_birthDate;
    bool m_birthDateChosen = false;
    bool m_passwordChecked = false;
    bool m_appeared = false;
};
