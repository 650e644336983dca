// Closing the last window: quit without a tray, stay with one, stay and say so while recording;
// the notice's actions; a recording that ends with nothing shown quits; the tray probe asks the
// status notifier watcher on the session bus.
#include "FakeAccount.h"
#include "app/LastWindowClose.h"
#include "app/MenuBarMenu.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/DesktopNotifications.h"
#include "services/MacNotifications.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

struct Fixture
{
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};
    ManualClock clock;
    FakeDesktopNotifications center;
    FakeAccount account;
    std::unique_ptr<MacNotifications> notices;
    bool tray = false;
    bool recording = false;
    bool window = false;
    int quits = 0;
    std::unique_ptr<LastWindowClose> close;

    Fixture()
    {
        account.signIn(QStringLiteral("user-a"), QStringLiteral("token-a"));
        notices = std::make_unique<MacNotifications>(
            MacNotifications::Environment{&center, &clock, &defaults, &account, [] { return false; }, {}});
        QCoro::waitFor(notices->refresh());
        close = std::make_unique<LastWindowClose>(LastWindowClose::Dependencies{
            .trayShown = [this] { return tray; },
            .recording = [this] { return recording; },
            .windowShown = [this] { return window; },
            .quit = [this] { ++quits; },
            .notices = notices.get()});
    }
};

// A stand-in for the panel's status notifier watcher.
class Watcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered MEMBER hostRegistered)
public:
    std::atomic<bool> hostRegistered = false;
};

} // namespace

class TestLastWindowClose : public QObject
{
    Q_OBJECT
private slots:
    void closing_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<LastWindowClose::Outcome>("outcome");
        QTest::newRow("no tray host") << false << false << LastWindowClose::Outcome::Quit;
        QTest::newRow("tray host") << true << false << LastWindowClose::Outcome::KeptByTray;
        QTest::newRow("recording, no tray host") << false << true << LastWindowClose::Outcome::KeptByRecording;
        QTest::newRow("recording, tray host") << true << true << LastWindowClose::Outcome::KeptByRecording;
    }
    void closing()
    {
        QFETCH(bool, tray);
        QFETCH(bool, recording);
        QFETCH(LastWindowClose::Outcome, outcome);
        Fixture f;
        f.tray = tray;
        f.recording = recording;
        QCOMPARE(f.close->windowClosed(), outcome);
        QCOMPARE(f.quits, outcome == LastWindowClose::Outcome::Quit ? 1 : 0);
        QTRY_COMPARE(f.center.shown.size(), recording ? 1 : 0);
        if (recording) {
            const DesktopNotifications::Request notice = f.center.shown.first();
            QCOMPARE(notice.title, QStringLiteral("Tovrin is still recording"));
            QCOMPARE(notice.actions, (QStringList{"OPEN", "Open", "STOP", "Stop"}));
        }
    }

    // "Stop" asks the recorder to stop, "Open" shows the window; the recording's end then quits
    // unless the window came back.
    void afterTheNotice()
    {
        Fixture f;
        f.recording = true;
        f.close->windowClosed();
        QTRY_COMPARE(f.center.shown.size(), 1);
        const DesktopNotifications::Request notice = f.center.shown.first();
        QSignalSpy stop(f.notices.get(), &MacNotifications::stopRecordingRequested);
        QSignalSpy open(f.notices.get(), &MacNotifications::showMainWindowRequested);
        f.center.click(notice, QStringLiteral("STOP"));
        QCOMPARE(stop.size(), 1);
        QCOMPARE(open.size(), 0);
        f.center.click(notice, QStringLiteral("OPEN"));
        QCOMPARE(open.size(), 1);

        f.recording = false;
        f.close->recordingEnded();
        QCOMPARE(f.quits, 1);
        QCOMPARE(f.center.withdrawn, QStringList{LastWindowClose::noticeIdentifier});
        // Once only: a later recording's end with the window open quits nothing.
        f.close->recordingEnded();
        QCOMPARE(f.quits, 1);

        f.recording = true;
        f.close->windowClosed();
        f.window = true;
        f.recording = false;
        f.close->recordingEnded();
        QCOMPARE(f.quits, 1);
    }

    // A recording's end with the window never closed quits nothing.
    void recordingEndsWithTheWindowOpen()
    {
        Fixture f;
        f.close->recordingEnded();
        QCOMPARE(f.quits, 0);
    }

    // The probe the composition asks: the watcher's answer when one runs on the session bus.
    void trayProbeAsksTheWatcher()
    {
        MenuBarMenu tray({});
        QVERIFY(!tray.isAvailable()); // no watcher, no X11 tray offscreen

        QThread thread;
        Watcher watcher;
        watcher.moveToThread(&thread);
        thread.start();
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("watcher"));
        QVERIFY(bus.isConnected());
        QVERIFY(bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                   QDBusConnection::ExportAllProperties));
        QVERIFY(bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
        QVERIFY(!tray.isAvailable());
        watcher.hostRegistered = true;
        QVERIFY(tray.isAvailable());

        bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
        thread.quit();
        thread.wait();
    }
};

QTEST_MAIN(TestLastWindowClose)
#include "tst_lastwindowclose.moc"
