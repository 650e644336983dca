/*
 * Checks how MacNotifications decides whether a notice goes out and what a click on one leads to.
 * Most cases build a Fixture, change one switch or condition, post through it, then compare the
 * returned result with the list kept by the fake center. Time comes from a ManualClock, so minutes
 * are stepped over and not slept through. One case wires in the recorder and the save queue, and
 * the last sends real D-Bus messages to a FakeNotificationService. That last case needs a session
 * bus on which the notification service's name is still free.
 */
#include "FakeAccount.h"
#include "app/AppServices.h"
#include "services/MacNotifications.h"
#include "app/MainWindow.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/AppId.h"
#include "platform/AudioFake.h"
#include "platform/AudioSleepInhibitor.h"
#include "platform/NetworkPath.h"
#include "recorder/RecorderController.h"
#include "recorder/RecordingLibrary.h"
#include "uploads/AppModel.h"
#include "uploads/CaptureUploader.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/DesktopNotifications.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Stands in for the desktop's notification service on the test session bus.
class FakeNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One Notify request as received, without the expiry timeout. Notify fills it by position, so
    // the fields must stay in the order of its arguments.
    struct Call
    {
        QString appName;
        uint replaces;
        QString appIcon, summary, body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Call> calls;
    // Ids the client asked to close, in order of arrival. They are only recorded; no closing
    // signal goes back to the client.
    QList<uint> closed;

public slots:
    // Qt derives the D-Bus signature from these parameter types, so changing a type, or dropping
    // the unnamed timeout, would stop a client's standard call from matching this slot.
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int)
    {
        calls.append({appName, replacesId, appIcon, summary, body, actions, hints});
        // The call is already appended here, so the first new notice gets 101 and the second 102.
        // A replacement keeps the id it was given, yet still adds to the count.
        return replacesId ? replacesId : uint(100 + calls.size());
    }
    void CloseNotification(uint id) { closed.append(id); }
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("actions")}; }
    // Qt D-Bus sends the return value and the non-const reference parameters as one reply of four
    // strings: name, vendor, version, spec.
    QString GetServerInformation(QString &vendor, QString &version, QString &spec)
    {
        vendor = QStringLiteral("test");
        version = QStringLiteral("1");
        spec = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }
};

class TestNotifications : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Members are destroyed in reverse order. The notifications, declared last, go first,
        // while the center, clock, defaults and account they point to still exist; the directory
        // goes last, after the store whose file lies in it.
        QTemporaryDir dir;
        std::unique_ptr<Defaults> defaults;
        ManualClock clock;
        FakeDesktopNotifications center;
        FakeAccount account;
        // Read through a callback at the moment of asking, so a test can flip it after make().
        bool active = false;
        bool settingsProgram = false; // whether a notification settings program starts
        // Counts only the attempts in which a program started; a failed attempt leaves it
        // unchanged.
        int settingsOpened = 0;
        std::unique_ptr<MacNotifications> notifications;

        // Signs in from the start, so that being signed out is a condition a test has to bring
        // about itself.
        Fixture()
        {
            defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("defaults.ini")));
            account.signIn(QStringLiteral("user-a"), QStringLiteral("token-a"));
        }
        // Each call builds a new instance over the same store, clock, center and account and
        // destroys the previous one. A reference from an earlier call is dangling afterwards and
        // must not be used again.
        MacNotifications &make()
        {
            MacNotifications::Environment env{&center, &clock, defaults.get(), &account,
                                              [this] { return active; }, [this] {
                                                  settingsOpened += settingsProgram ? 1 : 0;
                                                  return settingsProgram;
                                              }};
            notifications = std::make_unique<MacNotifications>(std::move(env));
            return *notifications;
        }
        // Needs make() to have run, since the pointer is null before that. It spins the event loop
        // until the coroutine ends and returns its result. Title and body are fixed, so only
        // category and identifier tell posts apart.
        bool post(MacNotifications::Category category, const QString &id)
        {
            return QCoro::waitFor(notifications->post(category, QStringLiteral("Title"), QStringLiteral("Body"), id));
        }
    };

private slots:
    void switchesReadFromDefaults()
    {
        Fixture f;
        f.defaults->setValue(QStringLiteral("macNotifications.sound"), QStringLiteral("loud"));
        f.defaults->setValue(QStringLiteral("macNotifications.saves"), false);
        // The new store is constructed before the assignment destroys the old one, so the values
        // have to be in the file by now and cannot wait for the old store's destructor.
        f.defaults->sync();
        // Read back through a fresh store, as after a restart.
        f.defaults = std::make_unique<Defaults>(f.dir.filePath(QStringLiteral("defaults.ini")));
        auto &n = f.make();
        QVERIFY(n.enabled());
        QVERIFY(n.recordingAlerts());
        QVERIFY(!n.saveAlerts());
        QVERIFY(n.sound()); // not a Boolean: reads as on

        n.setRecordingAlerts(false);
        QCOMPARE(f.defaults->value(QStringLiteral("macNotifications.recording")).toBool(), false);
        // A second instance has only the store to go by, so this shows that the switch was saved
        // and not just kept in the object.
        QCOMPARE(f.make().recordingAlerts(), false);
    }

    // Each row alters one condition from the fully open state. "all open" has an empty change that
    // matches no branch in gates(), so nothing is altered.
    void gates_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("posted");
        QTest::newRow("all open") << "" << true;
        QTest::newRow("master off") << "enabled" << false;
        QTest::newRow("service missing") << "service" << false;
        QTest::newRow("category off") << "category" << false;
        QTest::newRow("other category off") << "otherCategory" << true;
        QTest::newRow("signed out") << "signedOut" << false;
        QTest::newRow("in front") << "active" << false;
    }
    void gates()
    {
        QFETCH(QString, change);
        QFETCH(bool, posted);
        Fixture f;
        auto &n = f.make();
        if (change == "enabled")
            n.setEnabled(false);
        else if (change == "service")
            f.center.serviceUp = false;
        else if (change == "category")
            n.setRecordingAlerts(false);
        else if (change == "otherCategory")
            n.setSaveAlerts(false);
        else if (change == "signedOut")
            f.account.signOut();
        else if (change == "active")
            f.active = true;

        // The post is in the recording category, so "category" turns off the recording switch and
        // "otherCategory" the save switch, which must not matter here.
        QCOMPARE(f.post(MacNotifications::Category::Recording, QStringLiteral("tovrin.recording.attention.1")), posted);
        QCOMPARE(f.center.shown.size(), posted ? 1 : 0);
        // permitted() speaks only of the desktop: it turns false when the service is missing, but
        // stays true when the master switch is off or nobody is signed in.
        QCOMPARE(n.permitted(), change != "service");
        // Being held back is not an error, so no message is left; a refusal by the desktop does
        // leave one, as the next test shows.
        QVERIFY(n.message().isEmpty());
    }

    void repeatsHeldBackForFiveMinutes()
    {
        Fixture f;
        auto &n = f.make();
        const QString id = QStringLiteral("tovrin.saved.r1");
        QVERIFY(f.post(MacNotifications::Category::Save, id));
        f.clock.advance(299'000);
        QVERIFY(!f.post(MacNotifications::Category::Save, id));
        QVERIFY(f.post(MacNotifications::Category::Save, QStringLiteral("tovrin.saved.r2"))); // per identifier
        // This brings the clock to 300 s after the first post. The held attempt at 299 s did not
        // restart the window; had it counted, the next post would come only 1 s later and be held
        // too.
        f.clock.advance(1'000);
        QVERIFY(f.post(MacNotifications::Category::Save, id)); // exactly 300 s
        QCOMPARE(f.center.shown.size(), 3);

        // In front: nothing recorded, so the window does not start.
        const QString other = QStringLiteral("vantoq.native.recording-limit");
        f.active = true;
        QVERIFY(!f.post(MacNotifications::Category::Recording, other));
        f.active = false;
        QVERIFY(f.post(MacNotifications::Category::Recording, other));

        // A refusal leaves no entry: the retry goes out at once.
        const QString refused = QStringLiteral("vantoq.native.recording-paused");
        f.center.refusal = QStringLiteral("Too many notices");
        QVERIFY(!f.post(MacNotifications::Category::Recording, refused));
        QCOMPARE(n.message(), QStringLiteral("Could not send notification: Too many notices"));
        // The clock does not move between the refusal and the retry, so a recorded attempt would
        // hold the retry back.
        f.center.refusal.clear();
        QVERIFY(f.post(MacNotifications::Category::Recording, refused));

        // Sound follows its switch.
        QVERIFY(f.center.shown.last().sound);
        n.setSound(false);
        // A fresh identifier is needed: r1 and r2 were both shown less than five minutes ago and
        // would be held back.
        QVERIFY(f.post(MacNotifications::Category::Save, QStringLiteral("tovrin.saved.r3")));
        QVERIFY(!f.center.shown.last().sound);
    }

    void turningOffClosesShownNotices()
    {
        Fixture f;
        auto &n = f.make();
        QVERIFY(f.post(MacNotifications::Category::Save, QStringLiteral("tovrin.saved.r1")));
        QSignalSpy switched(&n, &MacNotifications::enabledSwitched);
        // The effects are checked straight after the call, without running the event loop: one
        // request to close everything, one signal, and the stored value.
        n.setEnabled(false);
        QCOMPARE(f.center.closeAllCount, 1);
        QCOMPARE(switched.size(), 1);
        QCOMPARE(f.defaults->value(QStringLiteral("macNotifications.enabled")).toBool(), false);
    }

    void clicksRoute()
    {
        Fixture f;
        auto &n = f.make();
        QSignalSpy record(&n, &MacNotifications::recordRequested);
        QSignalSpy open(&n, &MacNotifications::openLinkRequested);
        QSignalSpy window(&n, &MacNotifications::showMainWindowRequested);
        QSignalSpy read(&n, &MacNotifications::markReadRequested);

        // Built by hand because Fixture::post() cannot pass a category name or user data. The
        // values are positional: identifier, title, body, sound, category, user data.
        DesktopNotifications::Request pushed{QStringLiteral("n1"), QStringLiteral("Meeting soon"),
                                             QStringLiteral("Weekly sync"), false, QStringLiteral("MEETING_SOON"),
                                             {{QStringLiteral("notificationId"), QStringLiteral("n-7")}}};
        f.center.click(pushed);
        QCOMPARE(window.size(), 1); // no link: only the main window
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().first().toString(), QStringLiteral("n-7"));

        f.center.click(pushed, QStringLiteral("RECORD"));
        QCOMPARE(record.size(), 1);
        QCOMPARE(record.first().first().toString(), QStringLiteral("Weekly sync")); // the body, not the title

        pushed.userInfo.insert(QStringLiteral("link"), QStringLiteral("tovrin://session/s1"));
        f.center.click(pushed);
        QCOMPARE(open.size(), 1);
        QCOMPARE(open.first().at(0).toString(), QStringLiteral("tovrin://session/s1"));
        // Still 1 from the first click, so neither the record action nor the link asked for the
        // main window as well.
        QCOMPARE(window.size(), 1);
    }

    // The desktop's notification settings open when a settings program is there; otherwise the
    // sentence tells where to go.
    void notificationSettings()
    {
        Fixture f;
        auto &n = f.make();
        n.openSystemSettings();
        QCOMPARE(n.message(), QStringLiteral("Open Notification settings → Tovrin to manage access."));
        f.settingsProgram = true;
        // A new instance, because the first still holds its sentence and the final check wants an
        // empty message.
        auto &opened = f.make();
        opened.openSystemSettings();
        QCOMPARE(f.settingsOpened, 1);
        QVERIFY(opened.message().isEmpty());
    }

    // The application's wiring: the save queue posts in the save category, the recorder in the
    // recording category (each switch holds back only its own), and a click on one of our own
    // notices, which carries nothing to open, brings the main window forward.
    void applicationNoticesReachTheService()
    {
        Fixture f;
        auto &n = f.make();
        QTemporaryDir root;
        // The model side has its own clock and store. The five-minute window runs on the fixture's
        // clock, which stays still here, so every post below needs an identifier of its own.
        ManualClock clock;
        Defaults defaults(root.filePath(QStringLiteral("model.ini")));
        RecordingLibrary library(root.filePath(QStringLiteral("Recordings")));
        NativeSessionStore sessions(clock, defaults, root.filePath(QStringLiteral("ListCache")));
        CaptureUploader uploader(QUrl(QStringLiteral("http://127.0.0.1:9")));
        FakeNetworkPath network;
        FakeAudioBackend audio;
        // No connection of this name was opened, so the inhibitor gets a bus handle that is not
        // connected.
        AudioSleepInhibitor sleep(QDBusConnection(QStringLiteral("none")));
        RecorderController recorder({.library = &library, .audio = &audio, .clock = &clock, .sleep = &sleep, .timer = false});
        // Receives plain pointers, so everything named here is declared earlier and outlives the
        // model.
        AppModel model({.library = &library, .uploader = &uploader, .sessions = &sessions, .network = &network,
                        .recorder = &recorder, .clock = &clock});
        AppServices::connectApplication(model, n, nullptr);
        QVERIFY(recorder.postNotification);
        QVERIFY(!model.isSendingAudio());

        const auto save = AppServices::saveNoticePoster(n);
        QVERIFY(QCoro::waitFor(save(QStringLiteral("Recording saved"), QStringLiteral("Planning"),
                                    QStringLiteral("tovrin.saved.r1"))));
        recorder.postNotification(QStringLiteral("Recording needs attention"), QStringLiteral("Microphone stopped"),
                                  QStringLiteral("tovrin.recording.attention.1"));
        // The recorder's hook is called without awaiting a result, so its notice is polled for;
        // the save notice was awaited above.
        QTRY_COMPARE(f.center.shown.size(), 2);

        n.setSaveAlerts(false);
        QVERIFY(!QCoro::waitFor(save(QStringLiteral("Recording saved"), QStringLiteral("Planning"),
                                     QStringLiteral("tovrin.saved.r2"))));
        recorder.postNotification(QStringLiteral("Recording needs attention"), QStringLiteral("Back to normal"),
                                  QStringLiteral("tovrin.recording.attention.2"));
        QTRY_COMPARE(f.center.shown.size(), 3);
        QCOMPARE(f.center.shown.last().identifier, QStringLiteral("tovrin.recording.attention.2"));
        n.setRecordingAlerts(false);
        recorder.postNotification(QStringLiteral("Recording needs attention"), QStringLiteral("Again"),
                                  QStringLiteral("tovrin.recording.attention.3"));
        // A notice that must not appear cannot be polled for, so a fixed wait gives a wrong one
        // time to show up.
        QTest::qWait(100);
        QCOMPARE(f.center.shown.size(), 3);

        int windowsOpened = 0;
        const auto previousOpen = MainWindow::open;
        MainWindow::open = [&windowsOpened] { ++windowsOpened; };
        f.center.click(f.center.shown.first());
        // Put back before the comparison, because a failing QCOMPARE returns at once and would
        // leave the shared hook holding a reference to a dead local counter.
        MainWindow::open = previousOpen;
        QCOMPARE(windowsOpened, 1);
    }

    // The real D-Bus client against a service registered on the test session bus.
    void dbusServiceRecordsAndClicks()
    {
        // A connection under its own name, separate from the shared session connection, so it can
        // be dropped at the end without closing that one.
        auto bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake"));
        QVERIFY2(bus.isConnected(), "no session bus; run under scripts/with-test-services");
        FakeNotificationService service;
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                   QDBusConnection::ExportAllSlots));
        // The object is registered before the name, so a caller that sees the name always finds
        // something to answer it.
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
        // Runs on every exit, including the early return of a failed check. It is declared after
        // the service and so runs before the service is destroyed. Unregistering the name a second
        // time, after the test has done so itself, merely returns false.
        auto cleanup = qScopeGuard([&] {
            bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
            bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
            QDBusConnection::disconnectFromBus(QStringLiteral("fake"));
        });

        QTemporaryDir dir;
        Defaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
        ManualClock clock;
        DBusDesktopNotifications center;
        FakeAccount account;
        account.signIn(QStringLiteral("user-a"), QStringLiteral("token-a"));
        MacNotifications n({&center, &clock, &defaults, &account, [] { return false; }});

        QVERIFY(QCoro::waitFor(n.post(MacNotifications::Category::Save, QStringLiteral("Saved"),
                                      QStringLiteral("Lecture 3"), QStringLiteral("tovrin.saved.r1"))));
        QCOMPARE(n.authorization(), MacNotifications::Authorization::Authorized);
        QCOMPARE(service.calls.size(), 1);
        QCOMPARE(service.calls[0].summary, QStringLiteral("Saved"));
        QCOMPARE(service.calls[0].body, QStringLiteral("Lecture 3"));
        // A person reads the name; the desktop matches the notice to the entry by the id.
        QCOMPARE(service.calls[0].appName, QStringLiteral("Tovrin"));
        QCOMPARE(service.calls[0].appIcon, QStringLiteral(TOVRIN_APP_ID));
        QCOMPARE(service.calls[0].hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral(TOVRIN_APP_ID));
        // The sound switch is on by default, so a posted notice names a sound. The meeting request
        // below has sound off and must carry suppress-sound instead.
        QCOMPARE(service.calls[0].hints.value(QStringLiteral("sound-name")).toString(),
                 QStringLiteral("message-new-instant"));
        QVERIFY(!service.calls[0].actions.contains(QStringLiteral("RECORD")));

        // A meeting notice offers "Record"; its action arrives as a recording request.
        DesktopNotifications::Request meeting{QStringLiteral("meeting.1"), QStringLiteral("Starting soon"),
                                              QStringLiteral("Design review"), false, QStringLiteral("MEETING_SOON"),
                                              {}};
        // Goes straight to the center, past the switches and the repeat window. An empty string
        // means the notice was accepted.
        QCOMPARE(QCoro::waitFor(center.show(meeting)), QString());
        QCOMPARE(service.calls.size(), 2);
        QVERIFY(service.calls[1].actions.contains(QStringLiteral("RECORD")));
        QCOMPARE(service.calls[1].hints.value(QStringLiteral("suppress-sound")).toBool(), true);
        // Follows the fake's numbering: the saved notice was call 1 and got 101, this one was call
        // 2 and got 102.
        const uint meetingId = 100 + 2;

        QSignalSpy record(&n, &MacNotifications::recordRequested);
        auto emitAction = [&](uint id, const QString &action) {
            auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                     QStringLiteral("org.freedesktop.Notifications"),
                                                     QStringLiteral("ActionInvoked"));
            signal << id << action;
            // Inside a lambda a failed QVERIFY leaves only the lambda; the test is marked as
            // failed but runs on.
            QVERIFY(bus.send(signal));
        };
        emitAction(999, QStringLiteral("RECORD")); // another application's notice: ignored
        // D-Bus keeps the order of messages from one sender. Once this signal has been counted,
        // the one for 999 has been handled too, so a count of exactly 1 shows that it added
        // nothing.
        emitAction(meetingId, QStringLiteral("RECORD"));
        QTRY_COMPARE(record.size(), 1);
        QCOMPARE(record.first().first().toString(), QStringLiteral("Design review"));

        // Reposting an identifier replaces the notice on screen.
        QCOMPARE(QCoro::waitFor(center.show(meeting)), QString());
        QCOMPARE(service.calls.last().replaces, meetingId);

        n.setEnabled(false);
        // Three Notify calls were made but only two notices exist, 101 and 102, since the repost
        // kept its id. The close requests arrive through the event loop, hence the polling.
        QTRY_COMPARE(service.closed.size(), 2);

        // With the service gone the desktop no longer permits notices.
        bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        // Switched on again so that the missing service is what stops the post, not the master
        // switch.
        n.setEnabled(true);
        QVERIFY(!QCoro::waitFor(n.post(MacNotifications::Category::Save, QStringLiteral("Saved"),
                                       QStringLiteral("Lecture 4"), QStringLiteral("tovrin.saved.r2"))));
        QCOMPARE(n.authorization(), MacNotifications::Authorization::Denied);
    }
};

// The Q_OBJECT classes are defined in this source file, so moc's output has to be included after
// them; without it their meta-object code would be missing at link time.
QTEST_MAIN(TestNotifications)
#include "tst_notifications.moc"
