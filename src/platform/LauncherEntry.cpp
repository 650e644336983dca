/*
 * Tells docks and panels the icon's badge count with a D-Bus signal; one process-wide sender keeps
 * no state, so each signal carries the complete badge.
 */
#include "LauncherEntry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

LauncherEntry &LauncherEntry::shared()
{
    static DBusLauncherEntry entry;
    return entry;
}

void DBusLauncherEntry::setCount(qint64 count)
{
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(ObjectPath), QString::fromLatin1(Interface),
                                                     QStringLiteral("Update"));
    // A count of -3 goes out as 0 with the badge hidden; 5 goes out as 5, visible.
    const QVariantMap properties{
        {QStringLiteral("count"), QVariant::fromValue<qint64>(qMax<qint64>(count, 0))},
        {QStringLiteral("count-visible"), count >= 1},
    };
    signal << QString::fromLatin1(AppUri) << properties;
    // Without a session bus there is simply no badge.
    QDBusConnection::sessionBus().send(signal);
}
