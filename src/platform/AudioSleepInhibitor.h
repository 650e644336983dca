#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

// Keeps the system from going to sleep when idle while audio is being recorded, and reports
// when the system wakes from sleep. Talks to systemd-logind (org.freedesktop.login1) on the
// system bus; without logind both do nothing.
class AudioSleepInhibitor : public QObject
{
    Q_OBJECT
public:
    explicit AudioSleepInhibitor(QObject *parent = nullptr);
    // Over another bus (tests run a stand-in logind on a private bus).
    AudioSleepInhibitor(const QDBusConnection &bus, QObject *parent = nullptr);
    ~AudioSleepInhibitor() override;

    // Takes an idle inhibitor lock with the given reason; false when logind refused or is absent.
    bool acquire(const QString &why);
    // Gives the lock back (closing the descriptor ends it).
    void release();
    bool isHeld() const { return m_lock.isValid(); }

signals:
    // The system has just come back from sleep.
    void woke();
    // The system is about to sleep.
    void sleeping();

private slots:
    void onPrepareForSleep(bool start);

private:
    void watchSleep();
    QDBusConnection m_bus;
    QDBusUnixFileDescriptor m_lock;
    bool m_watching = false;
};
