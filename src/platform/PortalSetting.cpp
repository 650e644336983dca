#include "platform/PortalSetting.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

// Values come wrapped once by ReadOne and twice by the older Read.
QVariant unwrap(QVariant value)
{
    for (int depth = 0; depth < 3 && value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentType() == QDBusArgument::VariantType) {
            QDBusVariant inner;
            argument >> inner;
            return unwrap(inner.variant());
        }
    }
    return value;
}

} // namespace

PortalSetting::PortalSetting(QDBusConnection bus, QString service, QString nameSpace, QString key, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_service(std::move(service))
    , m_namespace(std::move(nameSpace))
    , m_key(std::move(key))
{
    if (!m_bus.isConnected())
        return;
    // QtDBus finds the slot's argument types by name, and Qt registers a type's name only when
    // something first asks for it: in the application nothing has asked for QDBusVariant yet,
    // and without the name the connection is refused without a word (no match is added).
    qRegisterMetaType<QDBusVariant>();
    m_bus.connect(m_service, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(settingChanged(QString, QString, QDBusVariant)));
    read(QStringLiteral("ReadOne"));
}

void PortalSetting::read(const QString &method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, portalPath, settingsInterface, method);
    call << m_namespace << m_key;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, method] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (reply.isError()) {
            // Portals before version 2 know only Read.
            if (method == QLatin1String("ReadOne") && reply.error().type() == QDBusError::UnknownMethod)
                read(QStringLiteral("Read"));
            return;
        }
        if (!m_heardChange) // a change heard meanwhile is newer than this answer
            apply(reply.argumentAt<0>().variant());
    });
}

void PortalSetting::settingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    if (nameSpace != m_namespace || key != m_key)
        return;
    m_heardChange = true;
    apply(value.variant());
}

void PortalSetting::apply(const QVariant &raw)
{
    const QVariant value = unwrap(raw);
    if (value == m_value && value.userType() == m_value.userType())
        return;
    m_value = value;
    emit valueChanged();
}
