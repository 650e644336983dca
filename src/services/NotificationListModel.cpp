/*
 * Turns an inbox's notifications into list rows: setting an inbox loads its items at once, and
 * each later change signal hands the full list to the keyed base model again.
 */
#include "services/NotificationListModel.h"

NotificationListModel::NotificationListModel(QObject *parent)
    : KeyedListModel<NativeNotification>([](const NativeNotification &n) { return n.id; },
                                         {{"notification", [](const NativeNotification &n) { return QVariant(rowValue(n)); }}},
                                         parent)
{
}

void NotificationListModel::setInbox(MacNotificationInbox *inbox)
{
    if (m_inbox == inbox)
        return;
    // Dropped first, or the former inbox's signal would keep triggering reloads after the switch.
    disconnect(m_following);
    m_inbox = inbox;
    if (inbox)
        m_following = connect(inbox, &MacNotificationInbox::itemsChanged, this, [this] { setRecords(m_inbox->items()); });
    setRecords(inbox ? inbox->items() : QList<NativeNotification>());
    emit inboxChanged();
}

QVariantMap NotificationListModel::rowValue(const NativeNotification &item)
{
    // A notification without a creation time gets an invalid QVariant, which QML sees as
    // undefined.
    return QVariantMap{
        {QStringLiteral("id"), item.id},
        {QStringLiteral("kind"), item.kind},
        {QStringLiteral("title"), item.title},
        {QStringLiteral("body"), item.body},
        {QStringLiteral("link"), item.link},
        {QStringLiteral("unread"), item.isUnread()},
        {QStringLiteral("createdAt"), item.createdAt ? QVariant(*item.createdAt) : QVariant()},
    };
}
