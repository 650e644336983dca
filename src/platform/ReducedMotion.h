#pragma once

#include "platform/PortalSetting.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

// Whether the desktop asks for less motion: the desktop portal's setting
// org.gnome.desktop.interface enable-animations, read at start and followed while running.
// Animations off means reduce motion; with no portal (or no answer) nothing is reduced.
class ReducedMotion : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)

public:
    static inline const QString portalService = PortalSetting::portalService;
    static inline const QString portalPath = PortalSetting::portalPath;
    static inline const QString settingsInterface = PortalSetting::settingsInterface;
    static inline const QString settingNamespace = QStringLiteral("org.gnome.desktop.interface");
    static inline const QString settingKey = QStringLiteral("enable-animations");

    explicit ReducedMotion(QDBusConnection bus = QDBusConnection::sessionBus(), QString service = portalService,
                           QObject *parent = nullptr);

    bool reduceMotion() const { return m_reduce; }

signals:
    void reduceMotionChanged();

private:
    void apply();

    PortalSetting m_setting;
    bool m_reduce = false;
};
