#include "platform/NetworkPath.h"

#include <QNetworkInformation>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

// The system path with a deferred start: nothing is loaded until the deferred load runs, the path
// counts as online until then, and the load then starts the watch (or does nothing once the path
// is gone).
class TestNetworkPath : public QObject
{
    Q_OBJECT
private slots:
    void loadAfterThePathIsGoneDoesNothing()
    {
        std::function<void()> pending;
        auto path = std::unique_ptr<NetworkPath>(
            NetworkPath::createSystem(nullptr, [&](std::function<void()> load) { pending = std::move(load); }));
        path->start();
        path.reset();
        pending();
        QVERIFY(!QNetworkInformation::instance()); // runs first: nothing else has loaded one
    }

    void deferredStartLoadsOnlyWhenAsked()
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
        QVERIFY(!QNetworkInformation::instance());
        QVERIFY(path->isOnline());
        QCOMPARE(changes.size(), 0);

        pending();
        // With a backend the watch reports where it starts; where none loads (no network
        // manager running) the path stays online.
        const bool watching = QNetworkInformation::instance() != nullptr;
        QCOMPARE(changes.size(), watching ? 1 : 0);
        if (watching)
            QCOMPARE(changes.first().first().toBool(), path->isOnline());
        else
            QVERIFY(path->isOnline());
    }
};

QTEST_GUILESS_MAIN(TestNetworkPath)
#include "tst_networkpath.moc"
