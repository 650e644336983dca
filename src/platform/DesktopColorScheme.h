#pragma once

#include "platform/PortalSetting.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

// Whether the desktop prefers a dark appearance: the desktop portal's setting
// org.freedesktop.appearance color-scheme, read at start and followed while running.
// 1 is "prefer dark"; anything else (no preference, prefer light, no portal) is light.
class DesktopColorScheme : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool prefersDark READ prefersDark NOTIFY prefersDarkChanged)

public:
    static inline const QString settingNamespace = QStringLiteral("org.freedesktop.appearance");
    static inline const QString settingKey = QStringLiteral("color-scheme");

    explicit DesktopColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(),
                                QString service = PortalSetting::portalService, QObject *parent = nullptr);

    bool prefersDark() const { return m_dark; }

signals:
    void prefersDarkChanged();

private:
    void apply();

    PortalSetting m_setting;
    bool m_dark = false;
};
