#include "platform/NetworkPath.h"

#include "platform/NetworkManagerPath.h"
#include "platform/RouteTable.h"

#include <QPointer>

namespace {

// NetworkManager on the system bus where it runs, else the kernel's routing table. Both are read
// directly: Qt's network-information plugins would map GLib and GIO for the process's whole life.
class SystemNetworkPath : public NetworkPath
{
public:
    SystemNetworkPath(QObject *parent, Defer defer)
        : NetworkPath(parent), m_defer(std::move(defer))
    {
    }

    bool isOnline() const override { return !m_watch || m_watch->isOnline(); }

    void start() override
    {
        if (m_defer) {
            m_defer([self = QPointer<SystemNetworkPath>(this)] {
                if (self)
                    self->watch();
            });
            return;
        }
        watch();
    }

private:
    void watch()
    {
        if (m_watch)
            return;
        m_watch = new NetworkManagerPath(QDBusConnection::systemBus(), [] { return new RouteTablePath; }, this);
        connect(m_watch, &NetworkPath::changed, this, &NetworkPath::changed);
        m_watch->start();
    }

    Defer m_defer;
    NetworkPath *m_watch = nullptr;
};

} // namespace

NetworkPath *NetworkPath::createSystem(QObject *parent, Defer defer)
{
    return new SystemNetworkPath(parent, std::move(defer));
}
