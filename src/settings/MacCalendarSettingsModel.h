#pragma once

#include "account/AccountCalendarRow.h"
#include "account/AccountStore.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

// The calendars pane: one row per provider (Google, then Outlook) read afresh from the account
// store, and the note under them. The pane starts connects and disconnects and shows which
// provider is busy; once the user has pressed a button the note follows the store's status line.
class MacCalendarSettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AccountStore *account READ account WRITE setAccount NOTIFY accountChanged)
    // Each row: {id, title, statusText, statusIsGreen, buttonTitle, buttonIsPrimary, busy,
    // buttonEnabled, showsDisconnect, disconnectEnabled}.
    Q_PROPERTY(QVariantList rows READ rowsVariant NOTIFY changed)
    Q_PROPERTY(bool acted READ acted NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
public:
    explicit MacCalendarSettingsModel(QObject *parent = nullptr);

    AccountStore *account() const { return m_account; }
    void setAccount(AccountStore *account);
    bool acted() const { return m_acted; }

    QList<AccountCalendarRow> rows() const;
    QVariantList rowsVariant() const;
    QString note() const { return noteText(m_acted, m_account ? m_account->message() : QString()); }

    // The main button: connect (also "Reconnect") unless the provider is connected and synced.
    Q_INVOKABLE void press(const QString &providerId);
    // The extra "Disconnect" of a connection that never synced.
    Q_INVOKABLE void disconnectProvider(const QString &providerId);

    static QVariantMap rowVariant(const AccountCalendarRow &row);
    static QString noteText(bool acted, const QString &message);

signals:
    void accountChanged();
    void changed();

private:
    QPointer<AccountStore> m_account;
    QMetaObject::Connection m_stateChanges;
    QMetaObject::Connection m_messageChanges;
    bool m_acted = false;
};
