/*
 * Joins three sources for one pane: the local notification service, the server inbox and the
 * account. Their change signals are forwarded as the model's own, and the getters read the sources
 * afresh each time, so the only value kept here is whether the e-mail switch was used. appear()
 * refreshes the permission and then loads the server preferences; the setters pass changes on to
 * the owning service after checking that it can take them.
 */
#include "settings/MacNotificationSettingsModel.h"
#include "account/AccountProfileSync.h"

#include "platform/Tasks.h"

#include <QGuiApplication>

const QList<MacNotificationSettingsModel::InboxRow> &MacNotificationSettingsModel::inboxRowTable()
{
    // Kind and channel together identify a preference: "collaboration" appears twice, once for
    // push and once for email. The rows are shown in this order.
    static const QList<InboxRow> rows = {
        {QStringLiteral("Shares, asks and tasks"), QStringLiteral("collaboration"), QStringLiteral("push")},
        {QStringLiteral("Notes ready or failed"), QStringLiteral("recordings"), QStringLiteral("push")},
        {QStringLiteral("Meeting starting soon"), QStringLiteral("calendar"), QStringLiteral("push")},
        {QStringLiteral("Email for asks and replies"), QStringLiteral("collaboration"), QStringLiteral("email")},
    };
    return rows;
}

QString MacNotificationSettingsModel::statusLine(MacNotifications::Authorization authorization)
{
    switch (authorization) {
    case MacNotifications::Authorization::Denied: return QStringLiteral("Disabled in Notification settings");
    case MacNotifications::Authorization::Authorized: return QStringLiteral("Allowed");
    case MacNotifications::Authorization::NotDetermined: break;
    }
    return QStringLiteral("Permission needed");
}

QString MacNotificationSettingsModel::emailCaptionText(bool saving, bool changedEmail, const QString &message)
{
    // Saving wins over everything else. After that the account's message is shown once the user
    // has moved the switch, even if it is empty; until then the fixed text stands, so messages
    // from other account work stay out of this caption.
    if (saving)
        return QStringLiteral("Saving…");
    if (changedEmail)
        return message;
    return QStringLiteral("Synced with your Tovrin account.");
}

MacNotificationSettingsModel::MacNotificationSettingsModel(MacNotifications &notifications,
                                                           MacNotificationInbox &inbox, QObject *parent)
    : QObject(parent), m_notifications(notifications)
{
    // Goes through the setter so that the first inbox gets the same signal connections as a later
    // one.
    setInbox(&inbox);
    // The service is held by reference and must outlive this model.
    connect(&m_notifications, &MacNotifications::authorizationChanged, this,
            &MacNotificationSettingsModel::permissionChanged);
    // A permission changed in the desktop's settings shows on return.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // Leaving the application also fires this signal; only the return to the front asks
            // for the permission again.
            if (state == Qt::ApplicationActive)
                Tasks::launch(m_notifications.refresh(), &m_notifications);
        });
}

void MacNotificationSettingsModel::setAccount(AccountStore *account)
{
    if (m_account == account)
        return;
    // The old account is cut off first, or its later changes would still refresh the pane.
    QObject::disconnect(m_stateChanges);
    QObject::disconnect(m_messageChanges);
    m_account = account;
    if (account) {
        m_stateChanges = connect(account, &AccountStore::stateChanged, this,
                                 &MacNotificationSettingsModel::accountStateChanged);
        m_messageChanges = connect(account, &AccountStore::messageChanged, this,
                                   &MacNotificationSettingsModel::accountStateChanged);
    }
    emit accountChanged();
    // The e-mail values have no signal tied to accountChanged, so they need this one to be read
    // again for the new account.
    emit accountStateChanged();
}

void MacNotificationSettingsModel::setInbox(MacNotificationInbox *inbox)
{
    if (m_inbox == inbox)
        return;
    // Connections are dropped one by one from the list, which leaves any others to the same inbox
    // in place.
    for (const auto &connection : std::as_const(m_inboxChanges))
        QObject::disconnect(connection);
    m_inboxChanges.clear();
    m_inbox = inbox;
    if (inbox) {
        m_inboxChanges << connect(inbox, &MacNotificationInbox::prefsChanged, this,
                                  &MacNotificationSettingsModel::prefsChanged);
        m_inboxChanges << connect(inbox, &MacNotificationInbox::prefsMessageChanged, this,
                                  &MacNotificationSettingsModel::prefsChanged);
    }
    emit prefsChanged();
}

bool MacNotificationSettingsModel::permissionUndecided() const
{
    return m_notifications.authorization() == MacNotifications::Authorization::NotDetermined;
}

QVariantList MacNotificationSettingsModel::inboxRows() const
{
    QVariantList out;
    // Rebuilt on every read, with the switch state taken from the inbox; with no inbox every row
    // reads as on.
    for (const InboxRow &row : inboxRowTable())
        out << QVariantMap{{QStringLiteral("title"), row.title},
                           {QStringLiteral("kind"), row.kind},
                           {QStringLiteral("channel"), row.channel},
                           {QStringLiteral("on"), m_inbox ? m_inbox->pref(row.kind, row.channel) : true}};
    return out;
}

QString MacNotificationSettingsModel::emailCaption() const
{
    return emailCaptionText(savingEmail(), m_changedEmail, m_account ? m_account->message() : QString());
}

QCoro::Task<> MacNotificationSettingsModel::refreshThenLoad()
{
    // Tied to the pane: when it goes away the preferences are not read.
    Tasks::Guard guard(this);
    co_await guard(m_notifications.refresh());
    // The inbox is looked up only after the wait, as it may have been replaced or destroyed
    // meanwhile.
    if (QPointer<MacNotificationInbox> inbox = m_inbox)
        co_await inbox->loadPrefs();
}

void MacNotificationSettingsModel::appear()
{
    Tasks::launch(refreshThenLoad(), this);
}

void MacNotificationSettingsModel::requestPermission()
{
    // One request at a time, and none while notifications are switched off here.
    if (m_notifications.busy() || !m_notifications.enabled())
        return;
    Tasks::launch(m_notifications.requestPermission(), &m_notifications);
}

void MacNotificationSettingsModel::setInboxPref(const QString &kind, const QString &channel, bool on)
{
    // This check also proves that m_inbox is not null, which the call below relies on.
    if (!prefsLoaded())
        return;
    m_inbox->startSetPref(kind, channel, on);
}

void MacNotificationSettingsModel::setEmail(bool on)
{
    // A change made while another save is running is dropped, not queued.
    if (!m_account || m_account->isSavingSettings())
        return;
    // Set before the call, so a signal sent from within it already finds the caption on the
    // account's message. It stays set for the life of the model.
    m_changedEmail = true;
    m_account->profileSync().setPreference(NativeAccountPreference::notifications, on);
    // Makes the caption and switch be read again even if the account has sent no signal yet.
    emit accountStateChanged();
}
