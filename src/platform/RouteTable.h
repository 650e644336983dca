#pragma once

#include "platform/NetworkPath.h"

#include <QByteArrayView>
#include <QList>

#include <cstdint>
#include <optional>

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

// The route watch's count of default routes, fed what the routing socket reads (apart from the
// socket, so it can be checked on its own). It wants a dump of the table at start, after every
// default route the kernel adds or removes and after lost events, and answers when a dump that
// the kernel did not interrupt ends. `port` is the socket's own: dump parts carry it.
class DefaultRouteCount
{
public:
    explicit DefaultRouteCount(std::uint32_t port = 0) : m_port(port) {}
    // Whether a dump request should go out now; dumpSent() says it did.
    bool wantsDump() const { return m_wanted && !m_dumping; }
    void dumpSent(std::uint32_t seq);
    // The socket's buffer overflowed: events were dropped, what was counted no longer holds.
    void eventsLost();
    // Online or not, when `batch` ended a dump; nothing otherwise.
    std::optional<bool> read(const RouteMessages &batch);

private:
    std::uint32_t m_port;
    std::uint32_t m_dumpSeq = 0;
    bool m_wanted = true;
    bool m_dumping = false;
    bool m_interrupted = false;
    int m_defaults = 0;
};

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
    void sendDumpIfWanted();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    DefaultRouteCount m_count;
    std::uint32_t m_seq = 0;
    bool m_online = true;
    bool m_reported = false;
};
