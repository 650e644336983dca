#pragma once

#include <QObject>
#include <QQmlEngine>

#include "account/AccountPageViewModel.h"
class AccountStore;
class SettingsServices;

// The account pane's rules. What it shows and changes goes through the account store (by way
// of the account page's model, which it shares); sign-out is the settings' services' own (only
// while the recorder is idle). The deletion status line turns on once a deletion has been
// confirmed here and then shows whatever the store's message says.
class MacAccountSettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings' services make the account pane's model.")
    Q_PROPERTY(AccountPageViewModel *page READ page CONSTANT)
    Q_PROPERTY(QString contentLanguage READ contentLanguage NOTIFY changed)
    Q_PROPERTY(bool triedDelete READ triedDelete NOTIFY changed)
    // The status line under the account's actions; empty while it is off.
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
public:
    explicit MacAccountSettingsModel(SettingsServices &services, QObject *parent = nullptr);

    AccountPageViewModel *page() const { return m_page; }
    QString contentLanguage() const;
    bool triedDelete() const { return m_triedDelete; }
    QString statusLine() const;

    Q_INVOKABLE void setContentLanguage(const QString &code);
    // The delete alert's "Delete": the status line turns on, then the store deletes.
    Q_INVOKABLE void confirmDelete();

signals:
    void changed();

private:
    AccountStore &account() const;

    SettingsServices &m_services;
    AccountPageViewModel *m_page;
    bool m_triedDelete = false;
};
