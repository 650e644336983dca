// The meeting monitor with fake probes, a fake recorder and hand-driven ticks.

#include "FakeAccount.h"
#include "FakeServer.h"
#include "backend/api/HTTPTransport.h"
#include "backend/meetings/MeetingsClient.h"
#include "meetings/detection/MeetingMonitor.h"
#include "meetings/detection/MeetingProbes.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/DesktopProbes.h"
#include "platform/TovrinError.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The id that zoomStream() resolves to. The recorder is started with it, and the ignored list
// stores it.
const QString zoomId = QStringLiteral("us.zoom.xos");

// Records no sound. Its state is public, so a test can read what the monitor did and also change
// the state behind the monitor's back. start() and stop() change the phase, application and
// manifest together.
class FakeRecorder final : public MeetingRecorder
{
public:
    struct Start
    {
        QString title;
        QString ownerId;
        QString forApp;
    };
    Phase current = Phase::idle;
    std::optional<QString> forApp;
    std::optional<QString> manifest;
    bool startSucceeds = true;
    // Gets an entry for each call of start(), failed ones included, so an empty list proves that
    // no start was even tried.
    QList<Start> starts;
    int stops = 0;

    Phase phase() const override { return current; }
    std::optional<QString> startedForApp() const override { return forApp; }
    void clearStartedForApp() override { forApp.reset(); }
    std::optional<QString> manifestId() const override { return manifest; }
    QCoro::Task<bool> start(QString title, AccountProfile owner, QString app) override
    {
        starts.append({title, owner.id, app});
        // A failed start leaves the phase, application and manifest as they were; only the attempt
        // is noted.
        if (!startSucceeds)
            co_return false;
        current = Phase::recording;
        forApp = app;
        // The entry is already appended, so the first recording is rec-1 and a later one gets a
        // different id.
        manifest = QStringLiteral("rec-%1").arg(starts.size());
        co_return true;
    }
    QCoro::Task<> stop() override
    {
        ++stops;
        current = Phase::idle;
        forApp.reset();
        manifest.reset();
        co_return;
    }
    // The user starts or stops a recording by hand.
    void userStarts()
    {
        // forApp stays empty, unlike after start(). That is how the monitor can tell a manual
        // recording from one it began for an application.
        current = Phase::recording;
        manifest = QStringLiteral("manual");
    }
};

RecordingStreamInfo zoomStream()
{
    return {QStringLiteral("zoom"), QStringLiteral("ZOOM VoiceEngine"), 4242, {}};
}

} // namespace

// Drives a MeetingMonitor one simulated second at a time and checks its notice, its calls to the
// recorder and its calendar loads. The fixture owns the clock, settings, probes and recorder, and
// makeMonitor() hands out pointers to them, so each monitor is a local that ends before the next
// init(). A test changes the streams, profile or recorder between ticks and the next detection
// step picks that up. Detection runs on even ticks while countdowns move on every tick, so the
// tick counts in these tests depend on how many ticks came before.
class TestMeetingMonitor : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<FakeRecordingStreams> streams;
    std::unique_ptr<FakeDesktopWindows> windows;
    std::unique_ptr<MeetingProbes> probes;
    std::unique_ptr<FakeRecorder> recorder;
    std::optional<AccountProfile> profile;
    // Points to a client local to one test, or is null when there is no calendar.
    MeetingsClient *calendar = nullptr;
    FakeAccount account; // whose calendar is read
    // Logs each showPanel call in order, so repeated or missing calls show up as well as the last
    // state.
    QList<bool> panelShows;

    std::unique_ptr<MeetingMonitor> makeMonitor()
    {
        MeetingMonitor::Dependencies deps;
        // The profile and calendar are passed as functions, not values: a test can sign out or
        // switch account and the same monitor sees it on its next tick.
        deps.profile = [this] { return profile; };
        deps.recorder = recorder.get();
        deps.calendar = [this] { return calendar; };
        deps.probes = probes.get();
        deps.defaults = defaults.get();
        deps.clock = clock.get();
        deps.showPanel = [this](bool shown) { panelShows.append(shown); };
        return std::make_unique<MeetingMonitor>(deps);
    }

    // One timer firing, one second later.
    void tick(MeetingMonitor &monitor, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            // The clock moves before the tick, so with a fresh clock tick n runs at second n.
            clock->advance(1000);
            monitor.tick();
            QCoreApplication::processEvents(); // the recorder tasks run on
        }
    }

    QString detail(const MeetingMonitor &monitor) { return MeetingMonitor::detailText(monitor.notice()); }

    // Zoom holds the microphone until proposed (three detection steps).
    void proposeZoom(MeetingMonitor &monitor)
    {
        streams->streams = {zoomStream()};
        // Needs an even number of ticks before it. The notice then appears on the last of the six,
        // and a countdown still shows its full 5 seconds.
        tick(monitor, 6);
        QVERIFY(monitor.notice().has_value());
    }

private slots:
    // Qt Test calls this before each test. Everything is rebuilt, so settings, clock and recorded
    // calls never carry over; askThenRecordOrNotNow() also calls it halfway.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        defaults = std::make_unique<Defaults>(dir->filePath("defaults.ini"));
        clock = std::make_unique<ManualClock>();
        streams = std::make_unique<FakeRecordingStreams>();
        windows = std::make_unique<FakeDesktopWindows>();
        // Built after the streams and windows, because it works on these very objects: a test that
        // later changes the streams changes what the probes report.
        probes = std::make_unique<MeetingProbes>(*streams, *windows);
        recorder = std::make_unique<FakeRecorder>();
        profile = AccountProfile{"user-1", "one@example.com", "One"};
        // The previous test's client was a local and is gone by now.
        calendar = nullptr;
        account.onCurrent = []() -> QCoro::Task<QString> { co_return QStringLiteral("token"); };
        panelShows.clear();
    }

    void settingsInDefaults()
    {
        defaults->setValue("meetingAutoRecord", "Always"); // wrong case: ask
        defaults->setValue("meetingIgnoredApps", QStringList{"com.google.Chrome"});
        auto monitor = makeMonitor();
        QCOMPARE(monitor->setting(), AutoRecordSetting::ask);
        QCOMPARE(monitor->ignoredApps(), QSet<QString>{"com.google.Chrome"});
        monitor->setSetting(AutoRecordSetting::calendarMeetings);
        monitor->setIgnoredApps({zoomId, "org.mozilla.firefox"});
        QCOMPARE(defaults->value("meetingAutoRecord").toString(), QStringLiteral("calendarMeetings"));
        // A set has no order, so the stored list has a fixed one: org.mozilla.firefox comes before
        // us.zoom.xos although it was given second.
        QCOMPARE(defaults->value("meetingIgnoredApps").toStringList(), (QStringList{"org.mozilla.firefox", zoomId}));
        QCOMPARE(monitor->detector().setting, AutoRecordSetting::calendarMeetings);
        // A second monitor over the same defaults shows that both settings were stored and not
        // just held by the first.
        auto again = makeMonitor();
        QCOMPARE(again->setting(), AutoRecordSetting::calendarMeetings);
        QCOMPARE(again->ignoredApps(), (QSet<QString>{zoomId, "org.mozilla.firefox"}));
        // An ignored application is not proposed.
        streams->streams = {zoomStream()};
        // Ten ticks are well past the six after which Zoom would be proposed.
        tick(*again, 10);
        QVERIFY(!again->notice());
    }

    // Only this test calls start(); the others call tick() themselves. A second start() must not
    // add a timer, as two would make every countdown run twice as fast.
    void oneTimer()
    {
        auto monitor = makeMonitor();
        monitor->start();
        monitor->start();
        QCOMPARE(monitor->findChildren<QTimer *>().size(), 1);
        QCOMPARE(monitor->findChildren<QTimer *>().first()->interval(), 1000);
    }

    void detectionOnEvenTicks()
    {
        auto monitor = makeMonitor();
        streams->streams = {zoomStream()};
        // Steps at ticks 2, 4 and 6 see 0, 2 and 4 seconds of presence.
        tick(*monitor, 5);
        // The step at tick 4 saw just 2 seconds of presence, and tick 5 is odd, so it runs no
        // detection.
        QVERIFY(!monitor->notice());
        tick(*monitor);
        QCOMPARE(MeetingMonitor::titleText(monitor->notice()), QStringLiteral("Meeting detected"));
        QCOMPARE(detail(*monitor), QStringLiteral("In Zoom"));
        // One entry after six ticks: the panel is told when the notice appears, not on each tick.
        QCOMPARE(panelShows, QList<bool>{true});
    }

    void countdownStartsTheRecording()
    {
        defaults->setValue("meetingAutoRecord", "always");
        auto monitor = makeMonitor();
        proposeZoom(*monitor);
        QCOMPARE(detail(*monitor), QStringLiteral("Recording in 5s"));
        // The notice came at second 6, so second 10 leaves 1 s and second 11 starts the recording.
        tick(*monitor, 4);
        QCOMPARE(detail(*monitor), QStringLiteral("Recording in 1s"));
        QVERIFY(recorder->starts.isEmpty());
        tick(*monitor);
        QVERIFY(!monitor->notice());
        QCOMPARE(panelShows.last(), false);
        QCOMPARE(recorder->starts.size(), 1);
        // Without a calendar there is no meeting to name the recording after.
        QCOMPARE(recorder->starts[0].title, QString());
        QCOMPARE(recorder->starts[0].ownerId, QStringLiteral("user-1"));
        QCOMPARE(recorder->starts[0].forApp, zoomId);
    }

    void askThenRecordOrNotNow()
    {
        auto monitor = makeMonitor();
        proposeZoom(*monitor);
        QCOMPARE(monitor->noticeKind(), MeetingMonitor::NoticeKind::Ask);
        monitor->recordNotice();
        QCoreApplication::processEvents();
        QVERIFY(!monitor->notice());
        QCOMPARE(recorder->starts.size(), 1);
        QCOMPARE(recorder->forApp, zoomId);

        // "Not now": not proposed again while it stays.
        init();
        // init() has replaced the fakes the first monitor points to, so only this one may be
        // ticked from here on.
        auto other = makeMonitor();
        proposeZoom(*other);
        other->dismissNotice();
        // Zoom still holds the microphone through these ten detection steps. A dismissal that
        // lasted only until the next step would bring the notice back.
        tick(*other, 20);
        QVERIFY(!other->notice());
        QVERIFY(recorder->starts.isEmpty());
    }

    void failedStartCallsForAttention()
    {
        recorder->startSucceeds = false;
        auto monitor = makeMonitor();
        int attention = 0;
        monitor->onNeedsAttention = [&] { ++attention; };
        proposeZoom(*monitor);
        monitor->recordNotice();
        QCoreApplication::processEvents();
        // Exactly one call: the failure is reported once, when start() returns false.
        QCOMPARE(attention, 1);
    }

    void callEndedThenOneStop()
    {
        auto monitor = makeMonitor();
        proposeZoom(*monitor);
        monitor->recordNotice();
        QCoreApplication::processEvents();
        QCOMPARE(recorder->current, MeetingRecorder::Phase::recording);
        streams->streams.clear();
        // Last present at the step just before the click; the call is over 20 s later.
        tick(*monitor, 18);
        QVERIFY(!monitor->notice());
        // Zoom was last seen at second 6. The ticks above reach second 24, 18 s later; these reach
        // the step at second 26, which makes 20 s.
        tick(*monitor, 2);
        QCOMPARE(MeetingMonitor::titleText(monitor->notice()), QStringLiteral("Call ended"));
        QCOMPARE(detail(*monitor), QStringLiteral("Saving in 10s"));
        // The application is cleared as soon as the end is reported, before anything is saved, so
        // the same recording can't report its end twice.
        QCOMPARE(recorder->forApp, std::nullopt);
        tick(*monitor, 9);
        QCOMPARE(detail(*monitor), QStringLiteral("Saving in 1s"));
        QCOMPARE(recorder->stops, 0);
        tick(*monitor);
        QVERIFY(!monitor->notice());
        QCOMPARE(recorder->stops, 1);
        // Long after the countdown ran out, stop() has still been called just once.
        tick(*monitor, 30);
        QCOMPARE(recorder->stops, 1);
    }

    void keepRecording()
    {
        auto monitor = makeMonitor();
        proposeZoom(*monitor);
        monitor->recordNotice();
        QCoreApplication::processEvents();
        streams->streams.clear();
        tick(*monitor, 20);
        QCOMPARE(monitor->noticeKind(), MeetingMonitor::NoticeKind::EndingIn);
        monitor->dismissNotice();
        // The same application comes and goes again: no second "Call ended" for this recording.
        streams->streams = {zoomStream()};
        // Ten seconds are enough for a new proposal, but none may come while a recording runs.
        tick(*monitor, 10);
        streams->streams.clear();
        // Twice the 20 s of absence that ended the call the first time.
        tick(*monitor, 40);
        QVERIFY(!monitor->notice());
        QCOMPARE(recorder->stops, 0);
        QCOMPARE(recorder->current, MeetingRecorder::Phase::recording);
    }

    void stoppedByHandDuringSaving()
    {
        auto monitor = makeMonitor();
        proposeZoom(*monitor);
        monitor->recordNotice();
        QCoreApplication::processEvents();
        streams->streams.clear();
        // "Call ended" comes at the 20th of these ticks with 10 s to go, so four ticks later 6 s
        // are left.
        tick(*monitor, 24);
        QCOMPARE(detail(*monitor), QStringLiteral("Saving in 6s"));
        // Sets the fields directly instead of calling stop(), so that the stop count shows only
        // what the monitor does.
        recorder->current = MeetingRecorder::Phase::idle;
        recorder->manifest.reset();
        tick(*monitor);
        QVERIFY(!monitor->notice());
        // Past the 6 s that were left: the dropped countdown must not stop a recorder that is
        // already idle.
        tick(*monitor, 12);
        QCOMPARE(recorder->stops, 0);
    }

    void recordingStartedElsewhere()
    {
        auto monitor = makeMonitor();
        proposeZoom(*monitor);
        recorder->userStarts();
        // Two ticks make sure that one detection step sees the running recording and withdraws the
        // proposal.
        tick(*monitor, 2);
        QVERIFY(!monitor->notice());
        QVERIFY(!monitor->detector().proposed());
        // Its end is never reported: it was not started for an application.
        streams->streams.clear();
        tick(*monitor, 60);
        QVERIFY(!monitor->notice());
        QCOMPARE(recorder->stops, 0);
    }

    void signOutDismissesTheCountdown()
    {
        defaults->setValue("meetingAutoRecord", "always");
        auto monitor = makeMonitor();
        proposeZoom(*monitor);
        tick(*monitor, 1);
        QCOMPARE(detail(*monitor), QStringLiteral("Recording in 4s"));
        profile.reset();
        // Reaches the next even tick, where the missing profile is noticed, before the countdown
        // would end at second 11.
        tick(*monitor, 2);
        QVERIFY(!monitor->notice());
        // Runs past that second to show that the countdown is gone and not just hidden.
        tick(*monitor, 10);
        QVERIFY(recorder->starts.isEmpty());
    }

    void calendarMeetingStartsAndNamesTheRecording()
    {
        FakeServer server;
        QNetworkAccessManager network;
        URLSessionTransport transport(&network);
        MeetingsClient client(server.url("/"), "anon", transport, &account);
        calendar = &client;
        // Two minutes ahead. The recording starts at second 13, so a meeting that is about to
        // begin must count as well as one under way.
        const QDateTime start = clock->now().addSecs(120);
        server.on("GET", "/rest/v1/tovrin_meetings")
            .handle([&](const RecordedRequest &request) {
                // The title depends on the account in the query, which shows whose meetings were
                // asked for.
                const bool one = request.queryItem("user_id") == QLatin1String("eq.user-1");
                return FakeReply::json(QJsonArray{QJsonObject{
                    {"id", "m"}, {"title", one ? "Design review" : "Other account's meeting"},
                    {"starts_at", start.toString(Qt::ISODate)}}});
            });
        defaults->setValue("meetingAutoRecord", "calendarMeetings");
        auto monitor = makeMonitor();
        QSignalSpy loaded(monitor.get(), &MeetingMonitor::calendarLoaded);
        // The first detection step, at tick 2, begins the load. The reply comes through the event
        // loop, so the test waits for the signal.
        tick(*monitor, 2);
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(monitor->calendarMeetings().size(), 1);
        QCOMPARE(server.lastRequest().header("Authorization"), QByteArray("Bearer token"));
        proposeZoom(*monitor);
        QCOMPARE(detail(*monitor), QStringLiteral("Recording in 5s"));
        tick(*monitor, 5);
        QCOMPARE(recorder->starts.value(0).title, QStringLiteral("Design review"));

        // Not loaded again within 600 s; loaded after more than 600 s.
        // The first load began at the step of second 2; this step comes exactly 600 s later.
        const int hits = server.requests().size();
        clock->advance(588'000);
        // Second 13 plus 588 is 601, and this tick makes it 602: exactly 600 s after the load at
        // second 2, which is not yet more than 600.
        tick(*monitor, 1);
        QCOMPARE(server.requests().size(), hits);
        // The next step is at second 604, 602 s after the first load.
        tick(*monitor, 2);
        QTRY_COMPARE(server.requests().size(), hits + 1);
        QTRY_COMPARE(loaded.size(), 2);

        // Another account: the old list is gone at once and the new one loads.
        profile = AccountProfile{"user-2", "two@example.com", "Two"};
        tick(*monitor, 2);
        // The reply for the new account may already have arrived during these ticks. The list is
        // then not empty, but a third load has finished.
        QVERIFY(monitor->calendarMeetings().isEmpty() || loaded.size() > 2);
        QTRY_COMPARE(loaded.size(), 3);
        QCOMPARE(monitor->calendarMeetings().value(0).title, QStringLiteral("Other account's meeting"));
    }

    void signOutEmptiesTheCalendarAndDropsALateReply()
    {
        FakeServer server;
        QNetworkAccessManager network;
        URLSessionTransport transport(&network);
        MeetingsClient client(server.url("/"), "anon", transport, &account);
        calendar = &client;
        // Holds back the second reply until the test opens it, so the account can end while that
        // request is under way.
        auto gate = std::make_shared<ReplyGate>();
        const QJsonArray rows{QJsonObject{{"id", "m"}, {"title", "Late"}, {"starts_at", clock->now().toString(Qt::ISODate)}}};
        server.on("GET", "/rest/v1/tovrin_meetings")
            .reply(FakeReply::json(rows))
            .reply(FakeReply::json(rows).heldBy(gate));
        auto monitor = makeMonitor();
        QSignalSpy loaded(monitor.get(), &MeetingMonitor::calendarLoaded);
        tick(*monitor, 2);
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(monitor->calendarMeetings().size(), 1);

        profile.reset();
        tick(*monitor, 2);
        QVERIFY(monitor->calendarMeetings().isEmpty());
        // Signing out also resets the load time to the far past. Otherwise signing in again within
        // 600 s would show an empty calendar until the wait was over.
        QVERIFY(monitor->calendarLoadedAt() < clock->now().addYears(-100));

        // Signed in again: a load starts at once; the account ends while it waits.
        profile = AccountProfile{"user-1", "one@example.com", "One"};
        tick(*monitor, 2);
        QTRY_COMPARE(server.requests().size(), 2);
        profile.reset();
        tick(*monitor, 2);
        gate->open();
        // The late load still finishes and emits its signal, but its rows are dropped because the
        // account they were for is gone.
        QTRY_COMPARE(loaded.size(), 2);
        QVERIFY(monitor->calendarMeetings().isEmpty());
    }

    void calendarFailureKeepsTheListAndWaits()
    {
        FakeServer server;
        QNetworkAccessManager network;
        URLSessionTransport transport(&network);
        MeetingsClient client(server.url("/"), "anon", transport, &account);
        calendar = &client;
        // The co_return is never reached, but it makes the lambda a coroutine, so the error comes
        // out when the task is awaited and not from the call itself.
        account.onCurrent = []() -> QCoro::Task<QString> { throw TovrinError("Not signed in."); co_return QString(); };
        auto monitor = makeMonitor();
        QSignalSpy loaded(monitor.get(), &MeetingMonitor::calendarLoaded);
        tick(*monitor, 2);
        // The signal means that a load has ended, not that it succeeded.
        QTRY_COMPARE(loaded.size(), 1);
        // Ten more steps without another attempt: a failed load waits too, instead of trying again
        // at each step.
        tick(*monitor, 20);
        QCOMPARE(loaded.size(), 1);
        // The token is fetched first, so without one no request is sent.
        QCOMPARE(server.requests().size(), 0);
    }
};

// Runs without a GUI application: no window is opened here, and the panel is seen only through
// showPanel.
QTEST_GUILESS_MAIN(TestMeetingMonitor)
#include "tst_meetingmonitor.moc"
