#include "platform/NetworkManagerPath.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kPath = QStringLiteral("/org/freedesktop/NetworkManager");

// NMState values.
constexpr uint kDisconnected = 20;
constexpr uint kConnecting = 40;
constexpr uint kConnectedSite = 60;
constexpr uint kConnectedGlobal = 70;

} // namespace

// A stand-in for NetworkManager on the test's session bus, on a connection of its own: its State
// property and the properties' change signal, as the daemon publishes them.
class FakeNetworkManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager")
    Q_PROPERTY(uint State READ state)
    Q_PROPERTY(uint Connectivity READ connectivity)
public:
    FakeNetworkManager(const QString &connectionName, uint state)
        : m_name(connectionName), m_state(state)
    {
        m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_name));
    }
    ~FakeNetworkManager() override { leave(); }

    bool appear()
    {
        return m_bus->registerObject(kPath, this, QDBusConnection::ExportAllProperties) && m_bus->registerService(kService);
    }
    // The daemon ends: its connection closes, the name goes with it.
    void leave()
    {
        if (!m_bus)
            return;
        m_bus.reset();
        QDBusConnection::disconnectFromBus(m_name);
    }

    uint state() const { return m_state; }
    uint connectivity() const { return m_state == kConnectedGlobal ? 4 : 1; }

    void setState(uint state, const QString &interface = QStringLiteral("org.freedesktop.NetworkManager"))
    {
        if (interface == QLatin1String("org.freedesktop.NetworkManager"))
            m_state = state;
        QDBusMessage signal =
            QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
        signal << interface << QVariantMap{{QStringLiteral("State"), state}, {QStringLiteral("Connectivity"), connectivity()}}
               << QStringList();
        QVERIFY(m_bus->send(signal));
    }

private:
    QString m_name;
    std::unique_ptr<QDBusConnection> m_bus;
    uint m_state;
};

class TestNetworkManagerPath : public QObject
{
    Q_OBJECT

    // The fallback the path makes while NetworkManager is away: a path the test sets, offline.
    NetworkManagerPath::Fallback fallback(QPointer<FakeNetworkPath> *made, int *count)
    {
        return [made, count] {
            ++*count;
            auto *path = new FakeNetworkPath;
            path->setOnline(false);
            *made = path;
            return path;
        };
    }

    static bool nameOwned()
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(kService);
    }

    // Returns once all the peer sent before now has been handled here: the reply to a ping comes
    // after the peer's earlier signals, on the same connection.
    static void roundTrip()
    {
        QDBusMessage ping = QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Peer"),
                                                           QStringLiteral("Ping"));
        QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(ping));
        QSignalSpy done(&watcher, &QDBusPendingCallWatcher::finished);
        QTRY_COMPARE(done.size(), 1);
        QVERIFY(!watcher.isError());
    }

    static QList<bool> values(const QSignalSpy &spy)
    {
        QList<bool> out;
        for (const QList<QVariant> &args : spy)
            out << args.first().toBool();
        return out;
    }

private slots:
    void init()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs the session bus of scripts/with-test-services");
        QTRY_VERIFY(!nameOwned());
    }

    void followsTheServiceState()
    {
        FakeNetworkManager manager(QStringLiteral("nm-state"), kConnectedGlobal);
        QVERIFY(manager.appear());
        QPointer<FakeNetworkPath> made;
        int fallbacks = 0;
        NetworkManagerPath path(QDBusConnection::sessionBus(), fallback(&made, &fallbacks));
        QSignalSpy changes(&path, &NetworkPath::changed);
        path.start();
        QTRY_COMPARE(values(changes), QList<bool>{true});

        manager.setState(kDisconnected);
        QTRY_COMPARE(values(changes), (QList<bool>{true, false}));
        QVERIFY(!path.isOnline());
        // Connecting says nothing yet: counted as online, as an unknown state is.
        manager.setState(kConnecting);
        QTRY_COMPARE(values(changes), (QList<bool>{true, false, true}));
        // Another interface's State is not the manager's; a same value is no change.
        manager.setState(kDisconnected, QStringLiteral("org.freedesktop.NetworkManager.Device"));
        manager.setState(kConnectedSite);
        manager.setState(kDisconnected);
        roundTrip();
        QCOMPARE(values(changes), (QList<bool>{true, false, true, false}));
        QCOMPARE(fallbacks, 0);
    }

    void followsTheFallbackWhileTheServiceIsGone()
    {
        auto manager = std::make_unique<FakeNetworkManager>(QStringLiteral("nm-gone"), kConnectedGlobal);
        QVERIFY(manager->appear());
        QPointer<FakeNetworkPath> made;
        int fallbacks = 0;
        NetworkManagerPath path(QDBusConnection::sessionBus(), fallback(&made, &fallbacks));
        QSignalSpy changes(&path, &NetworkPath::changed);
        path.start();
        QTRY_COMPARE(values(changes), QList<bool>{true});

        // The daemon ends: the routing table's answer (here: offline) stands in for it.
        manager.reset();
        QTRY_COMPARE(values(changes), (QList<bool>{true, false}));
        QCOMPARE(fallbacks, 1);
        QVERIFY(made && made->started());
        made->setOnline(true);
        QCOMPARE(values(changes), (QList<bool>{true, false, true}));
        made->setOnline(false);
        QCOMPARE(values(changes), (QList<bool>{true, false, true, false}));

        // It comes back: its state counts again and the fallback is let go.
        FakeNetworkManager back(QStringLiteral("nm-back"), kConnectedGlobal);
        QVERIFY(back.appear());
        QTRY_COMPARE(values(changes), (QList<bool>{true, false, true, false, true}));
        QTRY_VERIFY(!made);
        back.setState(kDisconnected);
        QTRY_COMPARE(values(changes), (QList<bool>{true, false, true, false, true, false}));
        QCOMPARE(fallbacks, 1);
    }

    void usesTheFallbackWhereTheServiceIsNotThere()
    {
        QPointer<FakeNetworkPath> made;
        int fallbacks = 0;
        NetworkManagerPath path(QDBusConnection::sessionBus(), fallback(&made, &fallbacks));
        QSignalSpy changes(&path, &NetworkPath::changed);
        path.start();
        QTRY_VERIFY(made && made->started());
        QTRY_COMPARE(values(changes), QList<bool>{false});

        FakeNetworkManager manager(QStringLiteral("nm-late"), kConnectedSite);
        QVERIFY(manager.appear());
        QTRY_COMPARE(values(changes), (QList<bool>{false, true}));
        QTRY_VERIFY(!made);

        // No bus at all (as where no system bus runs): straight to the fallback.
        QPointer<FakeNetworkPath> offBus;
        int offBusFallbacks = 0;
        NetworkManagerPath noBus(QDBusConnection(QStringLiteral("no-such-bus")), fallback(&offBus, &offBusFallbacks));
        QSignalSpy noBusChanges(&noBus, &NetworkPath::changed);
        noBus.start();
        QVERIFY(offBus && offBus->started());
        QVERIFY(!noBus.isOnline());
        offBus->setOnline(true);
        QCOMPARE(values(noBusChanges), QList<bool>{true});
    }
};

QTEST_GUILESS_MAIN(TestNetworkManagerPath)
#include "tst_networkmanagerpath.moc"
