#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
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
    static inline const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
    static inline const QString settingNamespace = QStringLiteral("org.gnome.desktop.interface");
    static inline const QString settingKey = QStringLiteral("enable-animations");

    explicit ReducedMotion(QDBusConnection bus = QDBusConnection::sessionBus(), QString service = portalService,
                           QObject *parent = nullptr);

    bool reduceMotion() const { return m_reduce; }

signals:
    void reduceMotionChanged();

private slots:
    void settingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    void read(const QString &method);
    void apply(const QVariant &value);

    QDBusConnection m_bus;
    QString m_service;
    bool m_reduce = false;
    bool m_heardChange = false;
};
