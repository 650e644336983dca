#pragma once

#include "account/AccountStore.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QTimer>
#include <functional>


// The globe button that sets the account's content language: a tap clicks and opens or closes
// the menu; a choice clicks, stores the language on the account (saved to the server in the
// background) and closes the menu 0.12 seconds later.
class MacLanguageButtonModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The account whose language is shown and set (the screen hands in the application's).
    Q_PROPERTY(AccountStore *account READ account WRITE setAccount NOTIFY accountChanged)
    Q_PROPERTY(bool isOpen READ isOpen WRITE setOpen NOTIFY isOpenChanged)
    // The account's language code; empty for the language of the recording.
    Q_PROPERTY(QString current READ current NOTIFY currentChanged)
public:
    struct Dependencies
    {
        // The account's content language as stored now.
        std::function<QString()> currentLanguage;
        // Stores a language on the account; the account normalises it.
        std::function<void(const QString &)> setContentLanguage;
        // The click of every tap and choice; the application's click when empty.
        std::function<void()> click;
    };

    static constexpr int closeDelayMs = 120;

    // For QML: set `account`.
    explicit MacLanguageButtonModel(QObject *parent = nullptr);
    explicit MacLanguageButtonModel(Dependencies dependencies, QObject *parent = nullptr);

    AccountStore *account() const { return m_account; }
    void setAccount(AccountStore *account);
    bool isOpen() const { return m_isOpen; }
    // The popup closed by itself (a click outside, Escape).
    void setOpen(bool open);
    QString current() const;

    Q_INVOKABLE void tap();
    Q_INVOKABLE void pick(const QString &code);

    // The account's language changed.
    void languageMayHaveChanged();

signals:
    void accountChanged();
    void isOpenChanged();
    void currentChanged();

private:
    void click();

    Dependencies m_deps;
    QPointer<AccountStore> m_account;
    QMetaObject::Connection m_accountChanges;
    bool m_isOpen = false;
    QString m_lastCurrent;
    QTimer m_close;
};
