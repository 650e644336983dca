#pragma once

#include "services/MacNotificationInbox.h"
#include "backend/models/NativeNotification.h"
#include "platform/KeyedListModel.h"

#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The rows of the notification inbox, keyed by notification id; follows the inbox's items, so a
// read mark changes one row and a new notification inserts one. Role: notification, a map
// {id, kind, title, body, link, unread, createdAt}.
class NotificationListModel : public KeyedListModel<NativeNotification>
{
    Q_OBJECT
    QML_ELEMENT
    // Said again here so the QML tools, which do not see the template base, know it.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(MacNotificationInbox *inbox READ inbox WRITE setInbox NOTIFY inboxChanged)
public:
    explicit NotificationListModel(QObject *parent = nullptr);

    MacNotificationInbox *inbox() const { return m_inbox; }
    void setInbox(MacNotificationInbox *inbox);

    static QVariantMap rowValue(const NativeNotification &item);

signals:
    void inboxChanged();

private:
    QPointer<MacNotificationInbox> m_inbox;
    QMetaObject::Connection m_following;
};
