#pragma once

#include "account/AccountStore.h"
#include "services/MacNotificationInbox.h"
#include "services/MacNotifications.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

// The notifications pane: this computer's switches and permission, the kinds of local alerts,
// the server's per-kind preferences and the account's e-mail preference. The services hold every
// value; the pane binds to them and starts their reads and writes.
class MacNotificationSettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings' services make the notifications pane's model.")
    Q_PROPERTY(AccountStore *account READ account WRITE setAccount NOTIFY accountChanged)
    // The server's notification inbox; the application's unless one is handed in.
    Q_PROPERTY(MacNotificationInbox *inbox READ inbox WRITE setInbox NOTIFY prefsChanged)
    // This computer's switches and permission; the pane binds to them there.
    Q_PROPERTY(MacNotifications *notifications READ notifications CONSTANT)
    Q_PROPERTY(QString permissionStatus READ permissionStatus NOTIFY permissionChanged)
    // The permission was never asked: the button asks ("Allow…") instead of opening the settings.
    Q_PROPERTY(bool permissionUndecided READ permissionUndecided NOTIFY permissionChanged)
    // The server's preferences were read at least once; their switches stay disabled until then.
    Q_PROPERTY(bool prefsLoaded READ prefsLoaded NOTIFY prefsChanged)
    Q_PROPERTY(QString prefsMessage READ prefsMessage NOTIFY prefsChanged)
    // Each row: {title, kind, channel, on}.
    Q_PROPERTY(QVariantList inboxRows READ inboxRows NOTIFY prefsChanged)
    Q_PROPERTY(bool emailOn READ emailOn NOTIFY accountStateChanged)
    Q_PROPERTY(bool savingEmail READ savingEmail NOTIFY accountStateChanged)
    Q_PROPERTY(QString emailCaption READ emailCaption NOTIFY accountStateChanged)
public:
    struct InboxRow
    {
        QString title;
        QString kind;
        QString channel;
    };
    static const QList<InboxRow> &inboxRowTable();
    static QString statusLine(MacNotifications::Authorization authorization);
    static QString emailCaptionText(bool saving, bool changedEmail, const QString &message);

    MacNotificationSettingsModel(MacNotifications &notifications, MacNotificationInbox &inbox,
                                 QObject *parent = nullptr);

    AccountStore *account() const { return m_account; }
    void setAccount(AccountStore *account);
    MacNotificationInbox *inbox() const { return m_inbox; }
    void setInbox(MacNotificationInbox *inbox);

    MacNotifications *notifications() const { return &m_notifications; }
    QString permissionStatus() const { return statusLine(m_notifications.authorization()); }
    bool permissionUndecided() const;

    bool prefsLoaded() const { return m_inbox && m_inbox->prefs().has_value(); }
    QString prefsMessage() const { return m_inbox ? m_inbox->prefsMessage() : QString(); }
    QVariantList inboxRows() const;

    bool emailOn() const { return m_account && m_account->preferences().notifications; }
    bool savingEmail() const { return m_account && m_account->isSavingSettings(); }
    QString emailCaption() const;

    // The pane was shown: this computer's permission, then the server's preferences.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void requestPermission();
    Q_INVOKABLE void setInboxPref(const QString &kind, const QString &channel, bool on);
    Q_INVOKABLE void setEmail(bool on);

signals:
    void accountChanged();
    void permissionChanged();
    void prefsChanged();
    void accountStateChanged();

private:
    QCoro::Task<> refreshThenLoad();

    MacNotifications &m_notifications;
    QPointer<MacNotificationInbox> m_inbox;
    QList<QMetaObject::Connection> m_inboxChanges;
    QPointer<AccountStore> m_account;
    QMetaObject::Connection m_stateChanges;
    QMetaObject::Connection m_messageChanges;
    bool m_changedEmail = false;
};
