#include "AudioSleepInhibitor.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QDebug>

namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

AudioSleepInhibitor::AudioSleepInhibitor(QObject *parent)
    : AudioSleepInhibitor(QDBusConnection::systemBus(), parent)
{
}

AudioSleepInhibitor::AudioSleepInhibitor(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
}

AudioSleepInhibitor::~AudioSleepInhibitor()
{
    release();
}

void AudioSleepInhibitor::watchSleep()
{
    if (m_watching || !m_bus.isConnected())
        return;
    m_watching = m_bus.connect(kService, kPath, kInterface, QStringLiteral("PrepareForSleep"), this,
                               SLOT(onPrepareForSleep(bool)));
}

bool AudioSleepInhibitor::acquire(const QString &why)
{
    watchSleep();
    if (m_lock.isValid())
        return true;
    if (!m_bus.isConnected())
        return false;
    QDBusInterface manager(kService, kPath, kInterface, m_bus);
    manager.setTimeout(3000);
    // "idle" keeps the machine awake while the user is away; a sleep the user asks for still
    // happens, and the captures are restarted when it wakes.
    const QDBusReply<QDBusUnixFileDescriptor> reply =
        manager.call(QStringLiteral("Inhibit"), QStringLiteral("idle"), QStringLiteral("Tovrin"), why,
                     QStringLiteral("block"));
    if (!reply.isValid()) {
        qInfo().noquote() << "Idle sleep could not be held off:" << reply.error().message();
        return false;
    }
    m_lock = reply.value();
    return m_lock.isValid();
}

void AudioSleepInhibitor::release()
{
    // Dropping the last copy of the descriptor closes it, which ends the inhibitor.
    m_lock = QDBusUnixFileDescriptor();
}

void AudioSleepInhibitor::onPrepareForSleep(bool start)
{
    if (start)
        emit sleeping();
    else
        emit woke();
}
