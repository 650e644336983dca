#include "DesktopNotifications.h"

#include "platform/AppId.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");

QCoro::Task<QDBusMessage> callAsync(QDBusMessage message)
{
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(message, 5000));
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_return watcher.reply();
}
} // namespace

DBusDesktopNotifications::DBusDesktopNotifications(QObject *parent)
    : DesktopNotifications(parent)
{
    auto bus = QDBusConnection::sessionBus();
    bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                SLOT(onActionInvoked(uint, QString)));
    bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

QCoro::Task<bool> DBusDesktopNotifications::available()
{
    const auto reply = co_await callAsync(
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("GetServerInformation")));
    co_return reply.type() == QDBusMessage::ReplyMessage;
}

QCoro::Task<QString> DBusDesktopNotifications::show(Request request)
{
    QStringList actions{QString::fromLatin1(DefaultAction), QString()};
    actions << request.actions;
    if (request.category == QLatin1String("MEETING_SOON"))
        actions << QStringLiteral("RECORD") << QStringLiteral("Record");
    QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral(TOVRIN_APP_ID)}};
    if (request.sound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    if (!request.category.isEmpty())
        hints.insert(QStringLiteral("category"), request.category);

    auto message = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    message << QStringLiteral("Tovrin") << m_byIdentifier.value(request.identifier, 0u) << QStringLiteral(TOVRIN_APP_ID)
            << request.title << request.body << actions << hints << qint32(-1);
    const auto reply = co_await callAsync(message);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return reply.errorMessage().isEmpty() ? QStringLiteral("The notification service did not answer.")
                                                 : reply.errorMessage();
    const uint id = reply.arguments().constFirst().toUInt();
    m_shown.insert(id, request);
    m_byIdentifier.insert(request.identifier, id);
    co_return QString();
}

void DBusDesktopNotifications::closeAll()
{
    for (auto it = m_shown.constBegin(); it != m_shown.constEnd(); ++it) {
        auto message = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("CloseNotification"));
        message << it.key();
        QDBusConnection::sessionBus().asyncCall(message);
    }
    m_shown.clear();
    m_byIdentifier.clear();
}

void DBusDesktopNotifications::withdraw(const QString &identifier)
{
    const auto it = m_byIdentifier.constFind(identifier);
    if (it == m_byIdentifier.constEnd())
        return;
    const uint id = it.value();
    auto message = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("CloseNotification"));
    message << id;
    QDBusConnection::sessionBus().asyncCall(message);
    m_byIdentifier.erase(it);
    m_shown.remove(id);
}

void DBusDesktopNotifications::onActionInvoked(uint id, const QString &action)
{
    // Only our own notices: the service broadcasts every application's clicks.
    const auto it = m_shown.constFind(id);
    if (it == m_shown.constEnd())
        return;
    emit responded({action, it.value()});
}

void DBusDesktopNotifications::onClosed(uint id, uint)
{
    const auto it = m_shown.constFind(id);
    if (it == m_shown.constEnd())
        return;
    if (m_byIdentifier.value(it->identifier) == id)
        m_byIdentifier.remove(it->identifier);
    m_shown.erase(it);
}
