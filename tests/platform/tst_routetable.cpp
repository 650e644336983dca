#include "platform/RouteTable.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <linux/netlink.h>
#include <net/if.h>
#include <sched.h>
#include <unistd.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace {

// Builders for the kernel's messages, laid out as the kernel lays them out.
QByteArray attribute(unsigned short type, const QByteArray &payload, int claimedLength = -1)
{
    rtattr head{};
    head.rta_type = type;
    head.rta_len = claimedLength >= 0 ? claimedLength : RTA_LENGTH(payload.size());
    QByteArray out(reinterpret_cast<const char *>(&head), sizeof(head));
    out += payload;
    out.append(RTA_ALIGN(out.size()) - out.size(), '\0');
    return out;
}

QByteArray u32(quint32 value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof(value));
}

QByteArray message(unsigned short type, const QByteArray &body, unsigned short flags = 0, quint32 seq = 7,
                   quint32 port = 42, int claimedLength = -1)
{
    nlmsghdr head{};
    head.nlmsg_type = type;
    head.nlmsg_flags = flags;
    head.nlmsg_seq = seq;
    head.nlmsg_pid = port;
    head.nlmsg_len = claimedLength >= 0 ? claimedLength : NLMSG_LENGTH(body.size());
    QByteArray out(reinterpret_cast<const char *>(&head), sizeof(head));
    out += body;
    out.append(NLMSG_ALIGN(out.size()) - out.size(), '\0');
    return out;
}

// A route message's body; each field set from its default (an IPv4 default unicast route of the
// main table) by name.
struct Route
{
    unsigned char family_ = AF_INET;
    unsigned char dstLength_ = 0;
    unsigned char table_ = RT_TABLE_MAIN;
    unsigned char type_ = RTN_UNICAST;
    unsigned flags_ = 0;
    QByteArray attributes_;

    Route &family(unsigned char v) { family_ = v; return *this; }
    Route &dstLength(unsigned char v) { dstLength_ = v; return *this; }
    Route &table(unsigned char v) { table_ = v; return *this; }
    Route &type(unsigned char v) { type_ = v; return *this; }
    Route &flags(unsigned v) { flags_ = v; return *this; }
    Route &attributes(const QByteArray &v) { attributes_ = v; return *this; }

    QByteArray bytes() const
    {
        rtmsg head{};
        head.rtm_family = family_;
        head.rtm_dst_len = dstLength_;
        head.rtm_table = table_;
        head.rtm_type = type_;
        head.rtm_flags = flags_;
        return QByteArray(reinterpret_cast<const char *>(&head), sizeof(head)) + attributes_;
    }
};

QByteArray gateway()
{
    return attribute(RTA_GATEWAY, QByteArray("\xc0\x00\x02\x01", 4)) + attribute(RTA_OIF, u32(2));
}

QString describe(const RouteMessages &parsed)
{
    QStringList out;
    for (const RouteMessage &m : parsed.messages) {
        QString kind;
        switch (m.kind) {
        case RouteMessage::Kind::DefaultAdded: kind = QStringLiteral("added"); break;
        case RouteMessage::Kind::DefaultRemoved: kind = QStringLiteral("removed"); break;
        case RouteMessage::Kind::DumpDone: kind = QStringLiteral("done"); break;
        case RouteMessage::Kind::Failed: kind = QStringLiteral("failed"); break;
        }
        out << QStringLiteral("%1:%2:%3%4").arg(kind).arg(m.seq).arg(m.port).arg(m.interrupted ? "!" : "");
    }
    if (parsed.malformed)
        out << QStringLiteral("malformed");
    return out.join(' ');
}

// Whether /proc lists a usable default route (IPv4 main table or IPv6).
bool procHasDefaultRoute()
{
    QFile v4(QStringLiteral("/proc/net/route"));
    if (v4.open(QIODevice::ReadOnly)) {
        v4.readLine();
        while (!v4.atEnd()) {
            const QList<QByteArray> f = v4.readLine().simplified().split(' ');
            // Destination and mask all zero, flags with RTF_UP.
            if (f.size() > 7 && f[1] == "00000000" && f[7] == "00000000" && (f[3].toUInt(nullptr, 16) & 0x1))
                return true;
        }
    }
    QFile v6(QStringLiteral("/proc/net/ipv6_route"));
    if (v6.open(QIODevice::ReadOnly)) {
        while (!v6.atEnd()) {
            const QList<QByteArray> f = v6.readLine().simplified().split(' ');
            // ::/0, up and not a reject (the kernel's "unreachable" entry on lo).
            if (f.size() > 9 && f[0] == QByteArray(32, '0') && f[1] == "00") {
                const uint flags = f[8].toUInt(nullptr, 16);
                if ((flags & 0x1) && !(flags & 0x200))
                    return true;
            }
        }
    }
    return false;
}

// Asks the kernel for one change to this network namespace's links or routes; 0 or -errno.
int ask(unsigned short type, unsigned short flags, const QByteArray &body)
{
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return -errno;
    const QByteArray request = message(type, body, NLM_F_REQUEST | NLM_F_ACK | flags, 1, 0);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    int result = -EIO;
    if (::sendto(fd, request.constData(), request.size(), 0, reinterpret_cast<sockaddr *>(&kernel), sizeof(kernel)) >= 0) {
        char reply[4096];
        const ssize_t n = ::recv(fd, reply, sizeof(reply), 0);
        nlmsghdr head;
        nlmsgerr error;
        if (n >= ssize_t(NLMSG_LENGTH(sizeof(nlmsgerr)))) {
            std::memcpy(&head, reply, sizeof(head));
            std::memcpy(&error, reply + NLMSG_HDRLEN, sizeof(error));
            if (head.nlmsg_type == NLMSG_ERROR)
                result = error.error;
        }
    }
    ::close(fd);
    return result;
}

// A default IPv4 route through the loopback link (index 1).
QByteArray loopbackDefault()
{
    rtmsg head{};
    head.rtm_family = AF_INET;
    head.rtm_table = RT_TABLE_MAIN;
    head.rtm_protocol = RTPROT_BOOT;
    head.rtm_scope = RT_SCOPE_LINK;
    head.rtm_type = RTN_UNICAST;
    return QByteArray(reinterpret_cast<const char *>(&head), sizeof(head)) + attribute(RTA_OIF, u32(1));
}

} // namespace

class TestRouteTable : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QString>("expected");

        const QByteArray v4Default = Route().attributes(gateway()).bytes();
        QTest::newRow("IPv4 default added") << message(RTM_NEWROUTE, v4Default) << "added:7:42";
        QTest::newRow("IPv4 default removed") << message(RTM_DELROUTE, v4Default, 0, 0, 0) << "removed:0:0";
        QTest::newRow("IPv6 default") << message(RTM_NEWROUTE, Route().family(AF_INET6).bytes()) << "added:7:42";
        QTest::newRow("dump part, interrupted")
            << message(RTM_NEWROUTE, v4Default, NLM_F_MULTI | NLM_F_DUMP_INTR) << "added:7:42!";
        QTest::newRow("several in one datagram")
            << message(RTM_NEWROUTE, v4Default, NLM_F_MULTI, 3, 9)
                   + message(RTM_NEWROUTE, Route().dstLength(24).bytes(), NLM_F_MULTI, 3, 9)
                   + message(RTM_NEWROUTE, Route().family(AF_INET6).attributes(gateway()).bytes(), NLM_F_MULTI, 3, 9)
                   + message(NLMSG_DONE, u32(0), NLM_F_MULTI, 3, 9)
            << "added:3:9 added:3:9 done:3:9";

        // Not default routes, or not ones that carry traffic out.
        QTest::newRow("a subnet") << message(RTM_NEWROUTE, Route().dstLength(24).bytes()) << "";
        QTest::newRow("local table") << message(RTM_NEWROUTE, Route().table(RT_TABLE_LOCAL).bytes()) << "";
        QTest::newRow("local table by attribute")
            << message(RTM_NEWROUTE, Route().table(RT_TABLE_COMPAT).attributes(attribute(RTA_TABLE, u32(RT_TABLE_LOCAL))).bytes())
            << "";
        QTest::newRow("a high table by attribute")
            << message(RTM_NEWROUTE, Route().table(RT_TABLE_COMPAT).attributes(gateway() + attribute(RTA_TABLE, u32(51820))).bytes())
            << "added:7:42";
        QTest::newRow("unreachable default") << message(RTM_NEWROUTE, Route().type(RTN_UNREACHABLE).bytes()) << "";
        QTest::newRow("cached clone") << message(RTM_NEWROUTE, Route().flags(RTM_F_CLONED).bytes()) << "";
        QTest::newRow("multicast routing family") << message(RTM_NEWROUTE, Route().family(RTNL_FAMILY_IPMR).bytes()) << "";
        QTest::newRow("bridge family") << message(RTM_NEWROUTE, Route().family(AF_BRIDGE).bytes()) << "";
        QTest::newRow("a link message") << message(RTM_NEWLINK, QByteArray(16, '\0')) << "";
        QTest::newRow("empty") << QByteArray() << "";

        // Ends and errors.
        QTest::newRow("dump done, old kernel (no result)") << message(NLMSG_DONE, {}) << "done:7:42";
        QTest::newRow("dump failed") << message(NLMSG_DONE, u32(quint32(-EINTR))) << "failed:7:42";
        nlmsgerr ack{};
        QTest::newRow("acknowledgement")
            << message(NLMSG_ERROR, QByteArray(reinterpret_cast<const char *>(&ack), sizeof(ack))) << "";
        nlmsgerr refused{};
        refused.error = -EPERM;
        QTest::newRow("error")
            << message(NLMSG_ERROR, QByteArray(reinterpret_cast<const char *>(&refused), sizeof(refused)))
            << "failed:7:42";

        // Broken bounds: nothing past the break is read, nothing before it is lost.
        QTest::newRow("header cut short") << message(RTM_NEWROUTE, v4Default).left(10) << "malformed";
        QTest::newRow("length past the datagram") << message(RTM_NEWROUTE, v4Default).chopped(4) << "malformed";
        QTest::newRow("length below a header")
            << message(RTM_NEWROUTE, v4Default, 0, 7, 42, 8) << "malformed";
        QTest::newRow("route body cut short")
            << message(RTM_NEWROUTE, Route().bytes().left(6)) << "malformed";
        QTest::newRow("error body cut short") << message(NLMSG_ERROR, u32(0)) << "malformed";
        QTest::newRow("attribute length below its header")
            << message(RTM_NEWROUTE, Route().attributes(attribute(RTA_OIF, u32(2), 2)).bytes()) << "malformed";
        QTest::newRow("attribute past its message")
            << message(RTM_NEWROUTE, Route().attributes(attribute(RTA_OIF, u32(2), 64)).bytes()) << "malformed";
        QTest::newRow("table attribute of the wrong size")
            << message(RTM_NEWROUTE, Route().attributes(attribute(RTA_TABLE, QByteArray(2, '\0'))).bytes()) << "malformed";
        QTest::newRow("good, then cut short")
            << message(RTM_NEWROUTE, v4Default) + message(RTM_DELROUTE, v4Default).left(20) << "added:7:42 malformed";
        QTest::newRow("odd-sized datagram after a good message")
            << message(RTM_NEWROUTE, v4Default) + QByteArray(3, '\xff') << "added:7:42 malformed";
    }

    void parse()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QString, expected);
        QCOMPARE(describe(parseRouteMessages(datagram)), expected);
        // Read again from an unaligned copy: nothing may depend on the buffer's alignment.
        QByteArray shifted = QByteArray(1, '\0') + datagram;
        QCOMPARE(describe(parseRouteMessages(QByteArrayView(shifted).sliced(1))), expected);
    }

    // The count the watch keeps from what it reads. Its socket's port is 9; the kernel's own
    // events come with port 0 (or another process's port, for a change that process asked for).
    void countFollowsDumpsAndEvents()
    {
        using K = RouteMessage::Kind;
        const auto batch = [](std::initializer_list<RouteMessage> messages) {
            return RouteMessages{QList<RouteMessage>(messages), false};
        };
        DefaultRouteCount count(9);
        QVERIFY(count.wantsDump()); // the table is read at start

        // A dump in two datagrams, with one default route: answered at its end only.
        count.dumpSent(1);
        QVERIFY(!count.wantsDump());
        QCOMPARE(count.read(batch({{K::DefaultAdded, 1, 9}})), std::nullopt);
        QCOMPARE(count.read(batch({{K::DumpDone, 1, 9}})), std::optional<bool>(true));

        // The default route goes: read again, now none.
        QCOMPARE(count.read(batch({{K::DefaultRemoved, 0, 0}})), std::nullopt);
        QVERIFY(count.wantsDump());
        count.dumpSent(2);
        QCOMPARE(count.read(batch({{K::DumpDone, 2, 9}})), std::optional<bool>(false));
        QVERIFY(!count.wantsDump());

        // A change during a dump: that dump answers, and another follows.
        count.read(batch({{K::DefaultAdded, 5, 4242}})); // added by another process (its seq, its port)
        count.dumpSent(3);
        QVERIFY(!count.wantsDump()); // one dump at a time
        QCOMPARE(count.read(batch({{K::DefaultAdded, 3, 9}, {K::DefaultRemoved, 0, 0}, {K::DumpDone, 3, 9}})),
                 std::optional<bool>(true));
        QVERIFY(count.wantsDump());

        // Parts of another port's or an older dump do not count.
        count.dumpSent(4);
        QCOMPARE(count.read(batch({{K::DefaultAdded, 4, 10}, {K::DefaultAdded, 3, 9}, {K::DumpDone, 4, 9}})),
                 std::optional<bool>(false));

        // An interrupted dump gives no answer and is asked again.
        count.dumpSent(5);
        QCOMPARE(count.read(batch({{K::DefaultAdded, 5, 9, true}, {K::DumpDone, 5, 9}})), std::nullopt);
        QVERIFY(count.wantsDump());

        // A failed dump gives none and, with nothing changed, is not asked again at once.
        count.dumpSent(6);
        QCOMPARE(count.read(batch({{K::Failed, 6, 9}})), std::nullopt);
        QVERIFY(!count.wantsDump());

        // Lost events, even mid-dump: that dump is given up and the table read again.
        count.dumpSent(7);
        count.read(batch({{K::DefaultAdded, 7, 9}}));
        count.eventsLost();
        QVERIFY(count.wantsDump());
        count.dumpSent(8);
        QCOMPARE(count.read(batch({{K::DumpDone, 7, 9}, {K::DefaultAdded, 8, 9}, {K::DumpDone, 8, 9}})),
                 std::optional<bool>(true));
    }

    // The real routing socket of this computer: the first read reports, and agrees with /proc.
    void realSocketReportsTheTable()
    {
        RouteTablePath path;
        QSignalSpy changes(&path, &NetworkPath::changed);
        QVERIFY(path.isOnline());
        path.start();
        QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 1, 10000);
        QCOMPARE(changes.first().first().toBool(), path.isOnline());
        QCOMPARE(path.isOnline(), procHasDefaultRoute());
        path.start(); // a second start opens nothing more
    }

    // The kernel's own events, in a network namespace of this thread's own (so last: the thread
    // stays there): no default route, one added, then removed.
    void realEventsInANamespaceOfItsOwn()
    {
        if (::unshare(CLONE_NEWNET) != 0)
            QSKIP("no network namespace of its own here (needs CAP_SYS_ADMIN)");
        ifinfomsg up{};
        up.ifi_family = AF_UNSPEC;
        up.ifi_index = 1;
        up.ifi_flags = IFF_UP;
        up.ifi_change = IFF_UP;
        QCOMPARE(ask(RTM_NEWLINK, 0, QByteArray(reinterpret_cast<const char *>(&up), sizeof(up))), 0);

        RouteTablePath path;
        QSignalSpy changes(&path, &NetworkPath::changed);
        path.start();
        QTRY_COMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).first().toBool(), false);

        QCOMPARE(ask(RTM_NEWROUTE, NLM_F_CREATE | NLM_F_EXCL, loopbackDefault()), 0);
        QTRY_COMPARE(changes.size(), 2);
        QCOMPARE(changes.at(1).first().toBool(), true);
        QVERIFY(path.isOnline());

        QCOMPARE(ask(RTM_DELROUTE, 0, loopbackDefault()), 0);
        QTRY_COMPARE(changes.size(), 3);
        QCOMPARE(changes.at(2).first().toBool(), false);
        QVERIFY(!path.isOnline());
    }
};

QTEST_GUILESS_MAIN(TestRouteTable)
#include "tst_routetable.moc"
