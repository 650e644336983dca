#include "platform/NetworkPath.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Whether a library whose file name contains `part` is mapped into this process.
bool mapped(const QByteArray &part)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(part);
}

} // namespace

// The system path with a deferred start: nothing starts until the deferred load runs, the path
// counts as online until then, and the load then starts the watch (or does nothing once the path
// is gone).
class TestNetworkPath : public QObject
{
    Q_OBJECT
private slots:
    void deferredStartWatchesOnlyWhenAsked()
    {
        std::function<void()> pending;
        int deferrals = 0;
        auto path = std::unique_ptr<NetworkPath>(NetworkPath::createSystem(nullptr, [&](std::function<void()> load) {
            ++deferrals;
            pending = std::move(load);
        }));
        QSignalSpy changes(path.get(), &NetworkPath::changed);
        path->start();
        QCOMPARE(deferrals, 1);
        QVERIFY(pending);
        QVERIFY(path->isOnline());
        QCOMPARE(changes.size(), 0);

        // Whichever source this computer has (NetworkManager or the routing table), the watch
        // reports where it starts.
        pending();
        QTRY_VERIFY_WITH_TIMEOUT(changes.size() >= 1, 10000);
        QCOMPARE(changes.last().first().toBool(), path->isOnline());
        // And it reads them without GLib: Qt's network-information plugins are not loaded.
        QVERIFY(!mapped("networkinformation"));
        QVERIFY(!mapped("libgio-2.0"));

        // A path gone before its deferred start: the load must not reach it.
        auto gone = std::unique_ptr<NetworkPath>(
            NetworkPath::createSystem(nullptr, [&](std::function<void()> load) { pending = std::move(load); }));
        gone->start();
        gone.reset();
        pending();
    }
};

QTEST_GUILESS_MAIN(TestNetworkPath)
#include "tst_networkpath.moc"
