// One running Tovrin per user: a second launch hands its URLs to the running process and exits
// with status 0. Runs the real binary, each test in its own home and runtime folders.
#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

QProcessEnvironment isolated(const QString &root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString dir = root + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        env.insert(QString::fromLatin1(name), dir);
    }
    const QString runtime = root + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    // Nothing to talk to: the application starts without a backend.
    env.insert(QStringLiteral("TovrinBackendURL"), QStringLiteral("http://127.0.0.1:9"));
    return env;
}

const QString binary = QStringLiteral(TOVRIN_BINARY_DIR "/bin/tovrin");

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    // A later launch with URLs gives them, and its activation token, to the running instance
    // (here: this test process listening where Tovrin looks) and exits 0.
    void secondLaunchForwardsURLs()
    {
        QTemporaryDir root;
        QProcessEnvironment env = isolated(root.path());
        env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("compositor-token-42"));
        SingleInstance running(env.value("XDG_RUNTIME_DIR") + QStringLiteral("/tovrin.instance"));
        QVERIFY(running.listen());
        QSignalSpy activated(&running, &SingleInstance::activated);

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(binary, {"tovrin://open?session=abc&tab=Transcript", "vantoq.native://auth/callback?code=x"});
        QTRY_COMPARE_WITH_TIMEOUT(activated.count(), 1, hangGuardMs);
        // waitForFinished() answers false for a process that has already ended.
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, hangGuardMs);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        const auto urls = activated.first().first().value<QList<QUrl>>();
        QCOMPARE(urls, (QList<QUrl>{QUrl("tovrin://open?session=abc&tab=Transcript"),
                                    QUrl("vantoq.native://auth/callback?code=x")}));
        QCOMPARE(activated.first().at(1).toString(), QStringLiteral("compositor-token-42"));

        // An earlier version's hand-over, the list alone, still opens its links.
        QLocalSocket earlier;
        earlier.connectToServer(running.socketPath());
        QVERIFY(earlier.waitForConnected(hangGuardMs));
        earlier.write("[\"tovrin://open?session=old\"]\n");
        // The server answers on this thread's event loop.
        QTRY_VERIFY_WITH_TIMEOUT(earlier.canReadLine(), hangGuardMs);
        QCOMPARE(earlier.readAll(), QByteArray("ok\n"));
        QTRY_COMPARE_WITH_TIMEOUT(activated.count(), 2, hangGuardMs);
        QCOMPARE(activated.at(1).first().value<QList<QUrl>>(), QList<QUrl>{QUrl("tovrin://open?session=old")});
        QCOMPARE(activated.at(1).at(1).toString(), QString());
    }

    // The instance is claimed once: a second claim fails while the first holds it, and a socket
    // left behind is replaced by the holder.
    void claimIsExclusive()
    {
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("tovrin.instance"));
        QFile leftover(path);
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        auto first = std::make_unique<SingleInstance>(path);
        SingleInstance second(path);
        QVERIFY(first->acquire());
        QVERIFY(!second.acquire());
        QVERIFY(first->listen());
        QLocalSocket probe; // the holder listens where the leftover was
        probe.connectToServer(path);
        QVERIFY(probe.waitForConnected(hangGuardMs));
        first.reset();
        QVERIFY(second.acquire());
    }

    // Two real processes: the first stays, later launches (with and without URLs) exit 0 at
    // once; when the first has ended, a new launch becomes the running instance despite the
    // socket it left.
    void twoRealProcesses()
    {
        QTemporaryDir root;
        QProcessEnvironment env = isolated(root.path());
        // Without a session bus every keychain read waits in a nested event loop: the running
        // instance must survive a hand-over answered that way.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        const QString socket = env.value("XDG_RUNTIME_DIR") + QStringLiteral("/tovrin.instance");

        QProcess first;
        first.setProcessEnvironment(env);
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start(binary, {});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), hangGuardMs);

        const QList<QStringList> launches = {
            {QStringLiteral("tovrin://open?session=abc&tab=Transcript")},
            {},
            {QStringLiteral("vantoq.native://auth/callback?code=x"), QStringLiteral("tovrin://l?project=p1")},
        };
        for (const QStringList &arguments : launches) {
            QProcess second;
            second.setProcessEnvironment(env);
            second.start(binary, arguments);
            QVERIFY(second.waitForFinished(30000));
            QCOMPARE(second.exitStatus(), QProcess::NormalExit);
            QCOMPARE(second.exitCode(), 0);
            // The running instance shows its window and takes the links without falling over.
            QTest::qWait(1000);
            QCOMPARE(first.state(), QProcess::Running);
        }

        // SIGTERM takes the quit road; idle, it quits at once.
        first.terminate();
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);

        // A stale socket file: nobody answers, so the next launch takes over.
        QFile stale(socket);
        if (!stale.exists()) {
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.close();
        }
        QProcess third;
        third.setProcessEnvironment(env);
        third.start(binary, {});
        QVERIFY(third.waitForStarted());
        QTest::qWait(3000);
        QCOMPARE(third.state(), QProcess::Running);
        third.terminate();
        QVERIFY(third.waitForFinished(30000));
    }

    // Launches at the same moment leave exactly one running instance; the others exit 0.
    void simultaneousLaunchesLeaveOne()
    {
        QTemporaryDir root;
        const QProcessEnvironment env = isolated(root.path());
        std::vector<std::unique_ptr<QProcess>> launches;
        for (int i = 0; i < 3; ++i) {
            launches.push_back(std::make_unique<QProcess>());
            launches.back()->setProcessEnvironment(env);
            launches.back()->start(binary, {});
        }
        const auto running = [&launches] {
            return std::count_if(launches.begin(), launches.end(),
                                 [](const auto &p) { return p->state() != QProcess::NotRunning; });
        };
        QTRY_COMPARE_WITH_TIMEOUT(running(), 1, hangGuardMs);
        QTest::qWait(1000);
        QCOMPARE(running(), 1);
        for (const auto &p : launches) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                QVERIFY(p->waitForFinished(30000));
            }
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
