#include "platform/BusConnections.h"

#include <QDBusConnection>

namespace BusConnections {

void connectAhead()
{
    QDBusConnection::sessionBus();
    QDBusConnection::systemBus();
}

} // namespace BusConnections
