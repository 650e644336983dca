#pragma once

#include "platform/NetworkPath.h"

#include <QDBusConnection>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QDBusServiceWatcher;

// Reachability as NetworkManager tells it on `bus`: its State property and the change signal of
// its properties. While the service is not on the bus (not there at start, or gone later) the path
// follows the one `fallback` makes, and returns to the service when it comes back.
class NetworkManagerPath : public NetworkPath
{
    Q_OBJECT
public:
    using Fallback = std::function<NetworkPath *()>;
    NetworkManagerPath(const QDBusConnection &bus, Fallback fallback, QObject *parent = nullptr);
    ~NetworkManagerPath() override;
    bool isOnline() const override;
    void start() override;

    // NetworkManager's overall state (NMState) read as reachability: only "disconnected" and
    // "disconnecting" are offline; unknown, asleep and connecting say nothing and count as online.
    static bool onlineInState(uint state);

private slots:
    void propertiesChanged(const QString &interface, const QVariantMap &changedProperties,
                           const QStringList &invalidated);

private:
    void readProperties();
    void serviceGone();
    void useFallback();
    void report();

    QDBusConnection m_bus;
    Fallback m_makeFallback;
    NetworkPath *m_fallback = nullptr;
    QDBusServiceWatcher *m_watcher = nullptr;
    quint64 m_reads = 0;
    bool m_started = false;
    bool m_present = false;
    bool m_serviceOnline = true;
    bool m_reported = false;
    bool m_lastReported = true;
};
