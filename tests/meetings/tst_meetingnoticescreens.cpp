// The floating meeting notice in its three notices, driven by a monitor over fake probes and a
// fake recorder. Each state goes to <build>/screenshots/meetings-notice-<state>.png.

#include "ScreenHarness.h"
#include "meetings/detection/MeetingMonitor.h"
#include "meetings/detection/MeetingNoticePanel.h"
#include "meetings/detection/MeetingProbes.h"
#include "platform/Clock.h"
#include "platform/DesktopProbes.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

namespace {

// Every start succeeds, and the manifest id follows from the phase: "rec" while recording, none
// when idle. All recordings share that id, so a test that needs a fresh recorder assigns a new
// value.
class FakeRecorder final : public MeetingRecorder
{
public:
    Phase current = Phase::idle;
    std::optional<QString> forApp;
    QStringList titles;
    Phase phase() const override { return current; }
    std::optional<QString> startedForApp() const override { return forApp; }
    void clearStartedForApp() override { forApp.reset(); }
    std::optional<QString> manifestId() const override
    {
        return current == Phase::idle ? std::nullopt : std::optional<QString>("rec");
    }
    QCoro::Task<bool> start(QString title, AccountProfile, QString app) override
    {
        titles.append(title);
        current = Phase::recording;
        forApp = app;
        co_return true;
    }
    QCoro::Task<> stop() override
    {
        current = Phase::idle;
        co_return;
    }
};

} // namespace

// Loads the real notice view on a monitor and checks what it shows at chosen seconds, then clicks
// its buttons and checks the effect on the monitor and recorder. There is no init(): the clock
// runs on from test to test, the recorder is reset by each test after the first, and monitor()
// sets the streams and windows again. The view gets a raw pointer to a monitor local to the test,
// so each test ends with screens.reset() while that monitor still exists.
class TestMeetingNoticeScreens : public QObject
{
    Q_OBJECT

    ManualClock clock;
    FakeRecordingStreams streams;
    FakeDesktopWindows windows;
    MeetingProbes probes{streams, windows};
    FakeRecorder recorder;
    ScreenHarness screens{QStringLiteral("meetings")};

    std::unique_ptr<MeetingMonitor> monitor(AutoRecordSetting setting, const QString &windowTitle)
    {
        // No defaults, calendar or panel callback are given, so the setting is passed in by hand
        // and panelWindow() shows the panel itself.
        MeetingMonitor::Dependencies deps;
        deps.profile = [] { return std::optional<AccountProfile>(AccountProfile{"u", "u@example.com", "U"}); };
        deps.recorder = &recorder;
        deps.probes = &probes;
        deps.clock = &clock;
        auto made = std::make_unique<MeetingMonitor>(deps);
        made->setSetting(setting);
        // Set for each monitor, because endingIn() leaves the streams empty. The stream and the
        // window both carry 77 and the same google-chrome name.
        streams.streams = {{"google-chrome", "Chrome", 77, {}}};
        windows.list = {{windowTitle, 77, "chrome", {}, "google-chrome", "Google-chrome"}};
        return made;
    }

    void tick(MeetingMonitor &m, int times)
    {
        for (int i = 0; i < times; ++i) {
            clock.advance(1000);
            m.tick();
            QCoreApplication::processEvents();
        }
    }

    QString detailShown()
    {
        QQuickItem *detail = screens.find("noticeDetail");
        // A missing item gives an empty text, so the comparison fails with a readable message
        // instead of a crash.
        return detail ? detail->property("text").toString() : QString();
    }

private slots:
    void ask()
    {
        auto m = monitor(AutoRecordSetting::ask,
                         "Meet - quarterly planning with the whole product, design and engineering groups of the company");
        QVERIFY(screens.load("Tovrin.Meetings", "MeetingNoticeView", {{"monitor", QVariant::fromValue(m.get())}}));
        tick(*m, 6);
        // The application is named, not the long window title, and the width checked below stays
        // at 440.
        QCOMPARE(detailShown(), QStringLiteral("In Google Chrome"));
        QVERIFY(screens.isShown("noticeNotNow") && screens.isShown("noticeRecord"));
        QVERIFY(!screens.isShown("noticeCancel"));
        QCOMPARE(screens.root()->width(), 440.0);
        QVERIFY(screens.screenshot("notice-ask"));
        // "Record" acts at once and the notice goes.
        QVERIFY(screens.click(screens.find("noticeRecord")));
        QTRY_COMPARE(recorder.titles.size(), 1);
        QVERIFY(!m->notice());
        QVERIFY(screens.reset());
    }

    void startingIn()
    {
        // The test before left this recorder recording, and no meeting is proposed during a
        // recording. Assigning in place keeps the address that monitors are given.
        recorder = {};
        auto m = monitor(AutoRecordSetting::always, "Meet - abc-defg-hij");
        QVERIFY(screens.load("Tovrin.Meetings", "MeetingNoticeView", {{"monitor", QVariant::fromValue(m.get())}}));
        tick(*m, 6);
        // The notice appears at the sixth tick with 5 s to go, so two more leave 3.
        tick(*m, 2);
        QCOMPARE(detailShown(), QStringLiteral("Recording in 3s"));
        QVERIFY(screens.isShown("noticeCancel"));
        QVERIFY(!screens.isShown("noticeRecord"));
        QVERIFY(screens.screenshot("notice-starting"));
        QVERIFY(screens.click(screens.find("noticeCancel")));
        QTRY_VERIFY(!m->notice());
        // Twice the 3 s that were left, so a countdown that survived Cancel would have started a
        // recording.
        tick(*m, 6);
        QVERIFY(recorder.titles.isEmpty());
        QVERIFY(screens.reset());
    }

    void endingIn()
    {
        recorder = {};
        auto m = monitor(AutoRecordSetting::always, "Meet - abc-defg-hij");
        QVERIFY(screens.load("Tovrin.Meetings", "MeetingNoticeView", {{"monitor", QVariant::fromValue(m.get())}}));
        // Six ticks to the notice and five for its countdown, so the recording starts on the last
        // one.
        tick(*m, 11);
        QCOMPARE(recorder.forApp, std::optional<QString>("com.google.Chrome"));
        streams.streams.clear();
        // Chrome was last seen by the step at tick 10, so the call ends at tick 30. This stops at
        // tick 31 with 9 s left, and one more tick leaves the 8 checked below.
        tick(*m, 20);
        QCOMPARE(screens.find("noticeTitle")->property("text").toString(), QStringLiteral("Call ended"));
        tick(*m, 1);
        QCOMPARE(detailShown(), QStringLiteral("Saving in 8s"));
        QVERIFY(screens.isShown("noticeKeepRecording"));
        QVERIFY(screens.screenshot("notice-ending"));
        QVERIFY(screens.click(screens.find("noticeKeepRecording")));
        QTRY_VERIFY(!m->notice());
        // Longer than the 8 s that were left, so a countdown still running would have stopped the
        // recorder.
        tick(*m, 12);
        QCOMPARE(recorder.current, MeetingRecorder::Phase::recording);
        QVERIFY(screens.reset());
    }

    // The floating window: frameless, on top, never focused; placed in the top-right corner only
    // when it was hidden, so a notice that changes never moves it.
    void panelWindow()
    {
        recorder = {};
        auto m = monitor(AutoRecordSetting::ask, "Meet - abc-defg-hij");
        QVERIFY(screens.load("Tovrin.Meetings", "MeetingNoticeView", {{"monitor", QVariant::fromValue(m.get())}}));
        MeetingNoticePanel panel(screens.engine(), m.get());
        // No tick has run, so there is no notice: show() alone decides whether the window is
        // visible.
        panel.show(true);
        QQuickWindow *window = panel.window();
        QVERIFY(window && window->isVisible());
        const Qt::WindowFlags flags = window->flags();
        QVERIFY(flags.testFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                | Qt::WindowDoesNotAcceptFocus));
        QCOMPARE(window->width(), 440);
        QCOMPARE(window->color(), QColor(Qt::transparent));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // 16 pixels from the right edge and 12 from the top of the usable area. For an area 1920
        // wide at the origin this is x = 1920 - 440 - 16 = 1464, y = 12.
        const QPoint corner(area.x() + area.width() - 440 - 16, area.y() + 12);
        QCOMPARE(window->position(), corner);
        // Moves the window away from the corner, so that a second placement would be noticed.
        window->setPosition(corner - QPoint(100, 0));
        panel.show(true);
        QCOMPARE(window->position(), corner - QPoint(100, 0));
        panel.show(false);
        QVERIFY(!window->isVisible());
        // Shown again after being hidden, it goes back to the corner and forgets where it was
        // moved.
        panel.show(true);
        QCOMPARE(window->position(), corner);
        QVERIFY(screens.reset());
    }
};

// Needs a GUI application, unlike the monitor's own tests, because real windows are opened and the
// screen is measured.
QTEST_MAIN(TestMeetingNoticeScreens)
#include "tst_meetingnoticescreens.moc"
