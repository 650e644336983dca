#pragma once

#include "platform/NetworkPath.h"

#include <QByteArrayView>
#include <QList>

#include <cstdint>

class QSocketNotifier;

// What one datagram from the kernel's routing socket says about default routes. Only what the
// route watch needs is kept: default unicast routes of IPv4 and IPv6 coming or going, and the end
// (or failure) of a dump. Everything else (other routes, other families, other messages) is
// skipped.
struct RouteMessage
{
    enum class Kind { DefaultAdded, DefaultRemoved, DumpDone, Failed };
    Kind kind;
    std::uint32_t seq = 0;
    std::uint32_t port = 0;
    // The kernel changed the table while the dump ran: its parts do not add up.
    bool interrupted = false;
};

struct RouteMessages
{
    QList<RouteMessage> messages;
    // A message broke its bounds; it and what followed it were not read.
    bool malformed = false;
};

RouteMessages parseRouteMessages(QByteArrayView datagram);

// Reachability from the kernel's routing table: online while a default route exists. It reads the
// table once at start, then on every default route the kernel adds or removes. Until the first
// read (or where no routing socket opens) it counts as online.
class RouteTablePath : public NetworkPath
{
    Q_OBJECT
public:
    explicit RouteTablePath(QObject *parent = nullptr);
    ~RouteTablePath() override;
    bool isOnline() const override { return m_online; }
    void start() override;

private:
    void readAll();
    void handle(const RouteMessages &batch);
    void requestDump();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    std::uint32_t m_port = 0;
    std::uint32_t m_seq = 0;
    std::uint32_t m_dumpSeq = 0;
    bool m_dumping = false;
    bool m_dumpAgain = false;
    bool m_dumpInterrupted = false;
    int m_dumpDefaults = 0;
    bool m_online = true;
    bool m_reported = false;
};
