/*
 * Turns the portal setting into a yes or no, and signals only when that answer changes.
 */
#include "platform/ReducedMotion.h"

ReducedMotion::ReducedMotion(QDBusConnection bus, QString service, QObject *parent)
    : QObject(parent)
    , m_setting(std::move(bus), std::move(service), settingNamespace, settingKey)
{
    connect(&m_setting, &PortalSetting::valueChanged, this, &ReducedMotion::apply);
}

void ReducedMotion::apply()
{
    // Any other type, even an integer 0, counts as no wish for less motion.
    const QVariant value = m_setting.value();
    // Only a clear "animations off" reduces motion.
    const bool reduce = value.userType() == QMetaType::Bool && !value.toBool();
    if (reduce != m_reduce) {
        m_reduce = reduce;
        emit reduceMotionChanged();
    }
}
