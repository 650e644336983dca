#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>

// One value of the desktop portal's org.freedesktop.portal.Settings: read at start (ReadOne, or
// Read on a portal before version 2) and followed while running through SettingChanged. The one
// place the application reads the desktop's settings; each reader of a setting builds on it.
class PortalSetting : public QObject
{
    Q_OBJECT

public:
    static inline const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

    PortalSetting(QDBusConnection bus, QString service, QString nameSpace, QString key, QObject *parent = nullptr);

    // The value unwrapped; invalid until the portal has answered, or when it does not know it.
    QVariant value() const { return m_value; }

signals:
    void valueChanged();

private slots:
    void settingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    void read(const QString &method);
    void apply(const QVariant &value);

    QDBusConnection m_bus;
    QString m_service;
    QString m_namespace;
    QString m_key;
    QVariant m_value;
    bool m_heardChange = false;
};
