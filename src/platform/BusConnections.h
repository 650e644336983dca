#pragma once

// The session and system bus connections, made ahead. The first QDBusConnection::sessionBus()
// or systemBus() of a process is a blocking hop to QtDBus's thread, a socket connect, the
// authentication and the bus's Hello round trip; made on a worker thread, the main thread's
// first use finds the connection made. Call it once the application object exists: QtDBus then
// holds what the buses deliver until the application's event loop runs, as it does for
// connections the main thread makes.
namespace BusConnections {

void connectAhead();

} // namespace BusConnections
