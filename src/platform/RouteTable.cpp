#include "platform/RouteTable.h"

#include <QSocketNotifier>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace {

// The datagram comes from the socket as bytes with no promise of alignment for a crafted one:
// every header is copied out before it is read.
template<typename T>
bool readAt(QByteArrayView data, qsizetype offset, T *out)
{
    if (offset < 0 || offset > data.size() || data.size() - offset < qsizetype(sizeof(T)))
        return false;
    std::memcpy(out, data.data() + offset, sizeof(T));
    return true;
}

constexpr qsizetype align(qsizetype n)
{
    return (n + NLMSG_ALIGNTO - 1) & ~qsizetype(NLMSG_ALIGNTO - 1);
}

// The route's table: RTA_TABLE when present (tables above 255 have only that), else the header's.
// False when an attribute breaks its bounds.
bool routeTable(QByteArrayView attributes, const rtmsg &route, std::uint32_t *table)
{
    *table = route.rtm_table;
    qsizetype at = 0;
    while (attributes.size() - at >= qsizetype(sizeof(rtattr))) {
        rtattr attribute;
        readAt(attributes, at, &attribute);
        if (attribute.rta_len < sizeof(rtattr) || attribute.rta_len > attributes.size() - at)
            return false;
        if (attribute.rta_type == RTA_TABLE) {
            if (attribute.rta_len != RTA_LENGTH(sizeof(std::uint32_t)))
                return false;
            readAt(attributes, at + qsizetype(RTA_LENGTH(0)), table);
        }
        at += align(attribute.rta_len);
    }
    return true;
}

} // namespace

RouteMessages parseRouteMessages(QByteArrayView datagram)
{
    RouteMessages out;
    qsizetype at = 0;
    while (at < datagram.size()) {
        nlmsghdr header;
        if (!readAt(datagram, at, &header) || header.nlmsg_len < sizeof(nlmsghdr)
            || header.nlmsg_len > std::uint64_t(datagram.size() - at)) {
            out.malformed = true;
            break;
        }
        const QByteArrayView body = datagram.sliced(at + qsizetype(NLMSG_HDRLEN),
                                                    qsizetype(header.nlmsg_len) - qsizetype(NLMSG_HDRLEN));
        RouteMessage message{RouteMessage::Kind::Failed, header.nlmsg_seq, header.nlmsg_pid,
                             (header.nlmsg_flags & NLM_F_DUMP_INTR) != 0};
        bool keep = false;
        switch (header.nlmsg_type) {
        case NLMSG_DONE: {
            // Newer kernels end a dump with its result; a negative one means it failed.
            int error = 0;
            readAt(body, 0, &error);
            message.kind = error < 0 ? RouteMessage::Kind::Failed : RouteMessage::Kind::DumpDone;
            keep = true;
            break;
        }
        case NLMSG_ERROR: {
            nlmsgerr error;
            if (!readAt(body, 0, &error)) {
                out.malformed = true;
                return out;
            }
            keep = error.error != 0; // zero is an acknowledgement
            break;
        }
        case RTM_NEWROUTE:
        case RTM_DELROUTE: {
            rtmsg route;
            if (!readAt(body, 0, &route)) {
                out.malformed = true;
                return out;
            }
            if (route.rtm_family != AF_INET && route.rtm_family != AF_INET6)
                break;
            std::uint32_t table = 0;
            const qsizetype attributesAt = qsizetype(NLMSG_ALIGN(sizeof(rtmsg)));
            const QByteArrayView attributes = body.size() > attributesAt ? body.sliced(attributesAt) : QByteArrayView();
            if (!routeTable(attributes, route, &table)) {
                out.malformed = true;
                return out;
            }
            // A default route: no destination bits, one that carries traffic, not a cached clone,
            // and not in the table of the computer's own addresses.
            if (route.rtm_dst_len != 0 || route.rtm_type != RTN_UNICAST || (route.rtm_flags & RTM_F_CLONED)
                || table == RT_TABLE_LOCAL)
                break;
            message.kind = header.nlmsg_type == RTM_NEWROUTE ? RouteMessage::Kind::DefaultAdded
                                                             : RouteMessage::Kind::DefaultRemoved;
            keep = true;
            break;
        }
        default:
            break;
        }
        if (keep)
            out.messages.append(message);
        at += align(header.nlmsg_len);
    }
    return out;
}

RouteTablePath::RouteTablePath(QObject *parent)
    : NetworkPath(parent)
{
}

RouteTablePath::~RouteTablePath()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void DefaultRouteCount::dumpSent(std::uint32_t seq)
{
    m_dumpSeq = seq;
    m_dumping = true;
    m_wanted = false;
    m_interrupted = false;
    m_defaults = 0;
}

void DefaultRouteCount::eventsLost()
{
    m_dumping = false;
    m_wanted = true;
}

std::optional<bool> DefaultRouteCount::read(const RouteMessages &batch)
{
    std::optional<bool> online;
    for (const RouteMessage &message : batch.messages) {
        const bool ours = m_dumping && message.port == m_port && message.seq == m_dumpSeq;
        if (!ours) {
            // A change to the table (or the rest of a dump given up): count again.
            if (message.kind == RouteMessage::Kind::DefaultAdded || message.kind == RouteMessage::Kind::DefaultRemoved)
                m_wanted = true;
            continue;
        }
        m_interrupted = m_interrupted || message.interrupted;
        switch (message.kind) {
        case RouteMessage::Kind::DefaultAdded:
            ++m_defaults;
            break;
        case RouteMessage::Kind::DefaultRemoved:
            break;
        case RouteMessage::Kind::Failed:
            m_dumping = false; // keep what is known; the next route event asks again
            break;
        case RouteMessage::Kind::DumpDone:
            m_dumping = false;
            if (m_interrupted)
                m_wanted = true;
            else
                online = m_defaults > 0;
            break;
        }
    }
    return online;
}

void RouteTablePath::start()
{
    if (m_fd >= 0)
        return;
    m_fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (m_fd < 0)
        return; // no routing socket here: stay online, as nothing tells otherwise
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    socklen_t length = sizeof(local);
    if (::bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof(local)) != 0
        || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&local), &length) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_count = DefaultRouteCount(local.nl_pid);
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &RouteTablePath::readAll);
    sendDumpIfWanted();
}

void RouteTablePath::sendDumpIfWanted()
{
    if (!m_count.wantsDump())
        return;
    struct
    {
        nlmsghdr header;
        rtmsg route;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
    request.header.nlmsg_type = RTM_GETROUTE;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = ++m_seq;
    request.route.rtm_family = AF_UNSPEC;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(m_fd, &request, request.header.nlmsg_len, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof(kernel))
        >= 0)
        m_count.dumpSent(m_seq);
    // Otherwise the next route event asks again.
}

void RouteTablePath::readAll()
{
    // A dump's parts come one page-sized datagram at a time; this holds the largest the kernel sends.
    static std::array<char, 65536> buffer;
    for (;;) {
        sockaddr_nl sender{};
        socklen_t senderLength = sizeof(sender);
        const ssize_t n = ::recvfrom(m_fd, buffer.data(), buffer.size(), MSG_TRUNC,
                                     reinterpret_cast<sockaddr *>(&sender), &senderLength);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == ENOBUFS) {
                m_count.eventsLost();
                continue;
            }
            break; // EAGAIN: all read
        }
        // Only the kernel speaks for the routing table.
        if (senderLength < sizeof(sender) || sender.nl_family != AF_NETLINK || sender.nl_pid != 0)
            continue;
        const std::optional<bool> online =
            m_count.read(parseRouteMessages(QByteArrayView(buffer.data(), qMin<qsizetype>(n, buffer.size()))));
        if (online) {
            const bool news = !m_reported || *online != m_online;
            m_online = *online;
            m_reported = true;
            if (news)
                emit changed(m_online);
        }
    }
    sendDumpIfWanted();
}
