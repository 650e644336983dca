/*
 * Decides whether the computer is online by asking NetworkManager over D-Bus, with a substitute
 * path whenever the service gives no usable answer. start() subscribes and sends an asynchronous
 * read; a good answer makes the service the source and discards the substitute, while an error or
 * the service leaving brings the substitute in. m_present records which of the two isOnline()
 * believes, and m_reads numbers the reads so that late answers are recognised. Changes pass
 * through report(), which after its first call emits only real flips.
 */
#include "platform/NetworkManagerPath.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {
const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kInterface = QStringLiteral("org.freedesktop.NetworkManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kState = QStringLiteral("State");

// NMState values that say the computer has no network.
constexpr uint kDisconnected = 20;
constexpr uint kDisconnecting = 30;
} // namespace

NetworkManagerPath::NetworkManagerPath(const QDBusConnection &bus, Fallback fallback, QObject *parent)
    : NetworkPath(parent)
    , m_bus(bus)
    , m_makeFallback(std::move(fallback))
{
}

NetworkManagerPath::~NetworkManagerPath()
{
    if (m_started && m_bus.isConnected())
        m_bus.disconnect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                         SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

bool NetworkManagerPath::onlineInState(uint state)
{
    return state != kDisconnected && state != kDisconnecting;
}

bool NetworkManagerPath::isOnline() const
{
    if (m_present)
        return m_serviceOnline;
    // Until a read has succeeded or a substitute exists, the answer is online.
    return !m_fallback || m_fallback->isOnline();
}

void NetworkManagerPath::start()
{
    if (m_started)
        return;
    m_started = true;
    if (!m_bus.isConnected()) {
        useFallback();
        return;
    }
    // Subscribed before the first read, so no change falls between the two.
    m_bus.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    m_watcher = new QDBusServiceWatcher(kService, m_bus,
                                        QDBusServiceWatcher::WatchForRegistration
                                            | QDBusServiceWatcher::WatchForUnregistration,
                                        this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] { readProperties(); });
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { serviceGone(); });
    readProperties();
}

void NetworkManagerPath::readProperties()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Get"));
    call << kInterface << kState;
    // Where nothing owns the name, the bus answers at once; no service is ever started for it.
    call.setAutoStartService(false);
    // Say read 1 is pending when the service restarts: leaving raises the counter to 2, the new
    // read takes 3, and answer 1 no longer matches, so it is dropped.
    const quint64 read = ++m_reads;
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, read](QDBusPendingCallWatcher *done) {
        done->deleteLater();
        if (read != m_reads)
            return; // a later read (or the service leaving) overtook this one
        const QDBusPendingReply<QDBusVariant> reply = *done;
        bool ok = false;
        const uint state = reply.isValid() ? reply.value().variant().toUInt(&ok) : 0;
        // ok is still false after an error reply or a value that is no number; both are handled as
        // if the service had left.
        if (!ok) {
            serviceGone();
            return;
        }
        m_serviceOnline = onlineInState(state);
        m_present = true;
        if (m_fallback) {
            // Cut off first, because deleteLater() waits for the event loop and the substitute
            // could still signal until then.
            m_fallback->disconnect(this);
            m_fallback->deleteLater();
            m_fallback = nullptr;
        }
        report();
    });
}

void NetworkManagerPath::propertiesChanged(const QString &interface, const QVariantMap &changedProperties,
                                           const QStringList &)
{
    // Changes heard before a read has succeeded are skipped; the pending read's answer sets the
    // state.
    if (interface != kInterface || !m_present)
        return;
    const auto it = changedProperties.constFind(kState);
    if (it == changedProperties.constEnd())
        return;
    bool ok = false;
    const uint state = it->toUInt(&ok);
    if (!ok)
        return;
    m_serviceOnline = onlineInState(state);
    report();
}

void NetworkManagerPath::serviceGone()
{
    ++m_reads; // an answer still on its way speaks for the service that left
    m_present = false;
    useFallback();
    report();
}

void NetworkManagerPath::useFallback()
{
    // A substitute already running is kept, so repeated failures do not stack up watchers.
    if (m_fallback || !m_makeFallback)
        return;
    m_fallback = m_makeFallback();
    if (!m_fallback)
        return;
    m_fallback->setParent(this);
    connect(m_fallback, &NetworkPath::changed, this, [this] {
        if (!m_present)
            report();
    });
    m_fallback->start();
}

void NetworkManagerPath::report()
{
    // The first call emits even if the value equals the initial one. After that, going from state
    // 20 to 30, both offline, emits nothing.
    const bool online = isOnline();
    if (m_reported && online == m_lastReported)
        return;
    m_reported = true;
    m_lastReported = online;
    emit changed(online);
}
