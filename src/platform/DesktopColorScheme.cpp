#include "platform/DesktopColorScheme.h"

DesktopColorScheme::DesktopColorScheme(QDBusConnection bus, QString service, QObject *parent)
    : QObject(parent)
    , m_setting(std::move(bus), std::move(service), settingNamespace, settingKey)
{
    connect(&m_setting, &PortalSetting::valueChanged, this, &DesktopColorScheme::apply);
}

void DesktopColorScheme::apply()
{
    const QVariant value = m_setting.value();
    // The portal sends an unsigned 32-bit number; only 1 means dark (a text or a truth value
    // is not the setting's type and says nothing).
    bool dark = false;
    switch (value.userType()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
        dark = value.toLongLong() == 1;
        break;
    default:
        break;
    }
    if (dark != m_dark) {
        m_dark = dark;
        emit prefersDarkChanged();
    }
}
