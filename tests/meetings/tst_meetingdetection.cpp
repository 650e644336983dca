// The table of meeting applications, its identity and window rules, and the detector's steps.

#include "meetings/detection/MeetingDetection.h"

#include <QTest>
#include <QTimeZone>

namespace {

// Checks meeting detection from the bottom up: finding an application by bundle id or Linux
// process, judging window titles, the time span in which a calendar meeting is due, and then the
// detector itself. The detector cases feed hand-made observations with explicit times, so nothing
// waits for a real clock. A detector keeps presence, proposal and handled state between observe()
// calls, so the order and the seconds of the calls are part of each case.
const QString zoom = QStringLiteral("us.zoom.xos");
const QString teams = QStringLiteral("com.microsoft.teams2");
const QString chrome = QStringLiteral("com.google.Chrome");

// The fixed base makes runs repeatable. Observations and dueMeeting() share it, so a sample at 4
// lies four seconds into that meeting.
QDateTime at(int seconds)
{
    return QDateTime::fromSecsSinceEpoch(1'800'000'000, QTimeZone::utc()).addSecs(seconds);
}

// Calendar meeting and recording fields keep their defaults; cases that need them set them on the
// result. The windows are application ids already judged to show a meeting, not titles, so title
// rules play no part in the detector cases. With readable true, an empty window set means no
// meeting window was seen; with false it means nothing is known.
MeetingObservation sample(int seconds, QSet<QString> microphone, QSet<QString> windows = {}, bool readable = true)
{
    MeetingObservation o;
    o.now = at(seconds);
    o.microphoneApps = std::move(microphone);
    o.meetingWindowApps = std::move(windows);
    o.windowTitlesReadable = readable;
    return o;
}

CalendarMeeting dueMeeting()
{
    return {QStringLiteral("m1"), QStringLiteral("Weekly sync"), at(0), at(3600)};
}

// A proposal names its application in the candidate, a call end in app. A signal with neither
// gives an empty string, so comparing it with an id fails the test instead of reading an empty
// value.
QString appOf(const MeetingSignal &signal)
{
    if (signal.candidate)
        return signal.candidate->app.id;
    return signal.app ? signal.app->id : QString();
}

} // namespace

class TestMeetingDetection : public QObject
{
    Q_OBJECT
private slots:
    // The order is behaviour, not just layout: when two applications become ready in the same
    // observation, the earlier row is proposed, as precedenceAndOneProposal() shows.
    void tableInOrder()
    {
        QStringList ids;
        int browsers = 0;
        for (const MeetingApp &app : MeetingApps::all()) {
            ids << app.id;
            browsers += app.isBrowser ? 1 : 0;
        }
        QCOMPARE(ids, (QStringList{"us.zoom.xos", "com.microsoft.teams2", "com.microsoft.teams",
                                   "com.cisco.webexmeetingsapp", "Cisco-Systems.Spark", "com.tinyspeck.slackmacgap",
                                   "com.google.Chrome", "com.apple.Safari", "com.microsoft.edgemac",
                                   "company.thebrowser.Browser", "com.brave.Browser", "org.mozilla.firefox"}));
        QCOMPARE(browsers, 6);
        QCOMPARE(MeetingApps::all().at(2).name, QStringLiteral("Microsoft Teams (classic)"));
    }

    // An empty name means no application is found. An id matches a row when it equals the row's id
    // or continues it after a dot: "us.zoom.xos.agent" is Zoom, "us.zoom.xosx" is not.
    void identity_data()
    {
        QTest::addColumn<QString>("bundleId");
        QTest::addColumn<QString>("name");
        QTest::newRow("zoom") << "us.zoom.xos" << "Zoom";
        QTest::newRow("zoom helper") << "us.zoom.xos.agent" << "Zoom";
        QTest::newRow("no dot after the prefix") << "us.zoom.xosx" << "";
        // This id does not begin with Safari's own, so the prefix rule cannot find it and the row
        // needs it as an extra identity. The next case keeps that from widening to every WebKit
        // process.
        QTest::newRow("safari media process") << "com.apple.WebKit.GPU" << "Safari";
        QTest::newRow("other webkit process") << "com.apple.WebKit.WebContent" << "";
        QTest::newRow("teams") << "com.microsoft.teams2" << "Microsoft Teams";
        QTest::newRow("classic teams") << "com.microsoft.teams" << "Microsoft Teams (classic)";
        QTest::newRow("classic teams helper") << "com.microsoft.teams.agent" << "Microsoft Teams (classic)";
        // The classic id "com.microsoft.teams" is also a textual prefix here, but a "2" follows it
        // where a dot is required, so the answer must be the newer Teams.
        QTest::newRow("teams helper, longest wins") << "com.microsoft.teams2.agent" << "Microsoft Teams";
        QTest::newRow("chrome renderer") << "com.google.Chrome.helper.Renderer" << "Google Chrome";
        QTest::newRow("case matters") << "US.ZOOM.XOS" << "";
        QTest::newRow("empty") << "" << "";
    }
    void identity()
    {
        QFETCH(QString, bundleId);
        QFETCH(QString, name);
        const auto app = MeetingApps::appForBundleID(bundleId);
        QCOMPARE(app ? app->name : QString(), name);
    }

    void linuxProcesses_data()
    {
        QTest::addColumn<QString>("binary");
        QTest::addColumn<QString>("flatpak");
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("id");
        QTest::newRow("zoom binary") << "zoom" << "" << "" << zoom;
        QTest::newRow("zoom flatpak") << "zoom" << "us.zoom.Zoom" << "" << zoom;
        QTest::newRow("firefox esr") << "firefox-esr" << "" << "" << "org.mozilla.firefox";
        // The window class is enough by itself when neither a binary nor a sandbox id is known.
        QTest::newRow("chrome window class") << "" << "" << "Google-chrome" << chrome;
        QTest::newRow("slack flatpak") << "" << "com.slack.Slack" << "" << "com.tinyspeck.slackmacgap";
        // A sandbox is known by its id only: its binary inside says nothing.
        QTest::newRow("unknown flatpak") << "zoom" << "org.example.Other" << "" << "";
        QTest::newRow("unknown binary") << "pavucontrol" << "" << "" << "";
        // Some rows carry a default Linux match, as rowsWithoutLinuxClientNeverMatch() checks. A
        // process without any names must not be taken for one of them.
        QTest::newRow("nothing") << "" << "" << "" << "";
    }
    void linuxProcesses()
    {
        QFETCH(QString, binary);
        QFETCH(QString, flatpak);
        QFETCH(QString, windowClass);
        QFETCH(QString, id);
        // The third member stays empty in every case, so only the binary, the sandbox id and the
        // window class are exercised.
        const auto app = MeetingApps::appForProcess({binary, flatpak, {}, windowClass});
        QCOMPARE(app ? app->id : QString(), id);
    }

    // These rows are still found by id; only their Linux match must equal a default one. This
    // checks the table's data and does no process lookup.
    void rowsWithoutLinuxClientNeverMatch()
    {
        for (const char *id : {"com.microsoft.teams2", "com.microsoft.teams", "com.cisco.webexmeetingsapp",
                                  "com.apple.Safari", "company.thebrowser.Browser"}) {
            const auto app = MeetingApps::app(QString::fromLatin1(id));
            QVERIFY(app);
            QCOMPARE(app->onLinux, MeetingAppMatch{});
        }
    }

    // One matching title in the list is enough, whatever the others say: "Docs" next to a Jitsi
    // title still counts. Which titles match depends on the application.
    void showsMeeting_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("shows");
        QTest::newRow("chrome meet") << chrome << QStringList{"Meet - abc-defg-hij"} << true;
        QTest::newRow("chrome meet en dash") << chrome << QStringList{"Meet \u2013 abc"} << true;
        QTest::newRow("chrome other") << chrome << QStringList{"Weekly review"} << false;
        // Browser titles match regardless of case, while Zoom's own windows are compared exactly:
        // "zoom meeting" fails further down.
        QTest::newRow("chrome upper zoom") << chrome << QStringList{"ZOOM"} << true;
        QTest::newRow("firefox jitsi") << "org.mozilla.firefox" << QStringList{"Docs", "Jitsi Meet | team"} << true;
        // The main window is open without a call too, so its bare title must not count as a
        // meeting.
        QTest::newRow("zoom main window") << zoom << QStringList{"Zoom"} << false;
        QTest::newRow("zoom meeting") << zoom << QStringList{"Zoom", "Zoom Meeting"} << true;
        QTest::newRow("zoom lower case") << zoom << QStringList{"zoom meeting"} << false;
        QTest::newRow("zoom webinar") << zoom << QStringList{"Zoom Webinar ID 123"} << true;
        // Title rules belong to their row: a title that confirms Zoom says nothing when Slack owns
        // the window.
        QTest::newRow("slack") << "com.tinyspeck.slackmacgap" << QStringList{"Zoom Meeting", "huddle"} << false;
        QTest::newRow("teams") << teams << QStringList{"Microsoft Teams"} << false;
        QTest::newRow("no titles") << chrome << QStringList{} << false;
    }
    void showsMeeting()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, titles);
        QFETCH(bool, shows);
        // The lookup is dereferenced unchecked, so every id in the data must be in the table.
        QCOMPARE(MeetingApps::showsMeeting(*MeetingApps::app(id), titles), shows);
    }

    // Both edges are inclusive: from 600 s before the start to 300 s after the end, which is 3600
    // + 300 = 3900.
    void isDue_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("due");
        // The meeting runs from 0 to 3600.
        QTest::newRow("601 s before") << -601 << false;
        QTest::newRow("600 s before") << -600 << true;
        QTest::newRow("running") << 1800 << true;
        QTest::newRow("300 s after the end") << 3900 << true;
        QTest::newRow("301 s after the end") << 3901 << false;
    }
    void isDue()
    {
        QFETCH(int, offset);
        QFETCH(bool, due);
        QCOMPARE(dueMeeting().isDue(at(offset)), due);
    }

    // Raw values are matched with case, so "Ask" gives no setting rather than a default. The order
    // of allCases() is checked as well.
    void settingRawValues()
    {
        QCOMPARE(AutoRecordSettings::fromRawValue("calendarMeetings"), AutoRecordSetting::calendarMeetings);
        QCOMPARE(AutoRecordSettings::fromRawValue("Ask"), std::nullopt);
        QStringList raw;
        for (AutoRecordSetting s : AutoRecordSettings::allCases())
            raw << AutoRecordSettings::rawValue(s);
        QCOMPARE(raw, (QStringList{"ask", "calendarMeetings", "always"}));
    }

    // Zoom holds the microphone from 0 s: proposed at 4 s (at least 3 s), how it starts by setting.
    void proposesAfterThreeSeconds_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<bool>("calendar");
        QTest::addColumn<bool>("startsByItself");
        QTest::newRow("ask") << int(AutoRecordSetting::ask) << true << false;
        QTest::newRow("always") << int(AutoRecordSetting::always) << false << true;
        QTest::newRow("calendar, none due") << int(AutoRecordSetting::calendarMeetings) << false << false;
        QTest::newRow("calendar, one due") << int(AutoRecordSetting::calendarMeetings) << true << true;
    }
    void proposesAfterThreeSeconds()
    {
        QFETCH(int, setting);
        QFETCH(bool, calendar);
        QFETCH(bool, startsByItself);
        MeetingDetector detector(AutoRecordSetting(setting), {});
        // Each step repeats the same microphone state with a later time, so elapsed presence is
        // the only thing that changes between the calls.
        const auto step = [&](int s) {
            MeetingObservation o = sample(s, {zoom});
            if (calendar)
                o.calendarMeeting = dueMeeting();
            return detector.observe(o);
        };
        QCOMPARE(step(0), MeetingSignal::none());
        QCOMPARE(step(2), MeetingSignal::none());
        const MeetingSignal signal = step(4);
        QCOMPARE(signal.kind, MeetingSignal::Kind::propose);
        QCOMPARE(signal.candidate->app.id, zoom);
        // The setting changes only how the recording starts; the proposal itself comes in all four
        // cases. Zoom needs no window or calendar meeting to start by itself under always.
        QCOMPARE(signal.candidate->startsAutomatically, startsByItself);
        // The title comes from the due calendar meeting whatever the setting, and stays empty
        // without one.
        QCOMPARE(signal.candidate->title, calendar ? QStringLiteral("Weekly sync") : QString());
        // Exactly 3 s is enough.
        MeetingDetector exact(AutoRecordSetting::ask, {});
        exact.observe(sample(0, {zoom}));
        QCOMPARE(exact.observe(sample(3, {zoom})).kind, MeetingSignal::Kind::propose);
    }

    // Presence must be unbroken. The gap at 2 discards the time since 0, so the count restarts at
    // 4: two seconds at 6 are too few, four at 8 are enough. Without the restart the proposal
    // would already come at 4.
    void brokenPresenceRestartsTheCount()
    {
        MeetingDetector detector(AutoRecordSetting::ask, {});
        QCOMPARE(detector.observe(sample(0, {zoom})), MeetingSignal::none());
        QCOMPARE(detector.observe(sample(2, {})), MeetingSignal::none());
        QCOMPARE(detector.observe(sample(4, {zoom})), MeetingSignal::none());
        QCOMPARE(detector.observe(sample(6, {zoom})), MeetingSignal::none());
        QCOMPARE(detector.observe(sample(8, {zoom})).kind, MeetingSignal::Kind::propose);
    }

    void browsers()
    {
        // Titles readable, no meeting window, no calendar: never proposed.
        MeetingDetector readable(AutoRecordSetting::always, {});
        for (int s = 0; s <= 10; s += 2)
            QCOMPARE(readable.observe(sample(s, {chrome})), MeetingSignal::none());
        // A Meet window confirms it (and with always it starts by itself).
        MeetingSignal confirmed = readable.observe(sample(12, {chrome}, {chrome}));
        // The proposal comes in the same observation as the window, because the microphone time
        // since 0 counts even while the browser is unconfirmed.
        QCOMPARE(appOf(confirmed), chrome);
        QVERIFY(confirmed.candidate->startsAutomatically);

        // Titles not readable (Wayland): proposed, unconfirmed, so always does not start it.
        MeetingDetector unreadable(AutoRecordSetting::always, {});
        unreadable.observe(sample(0, {chrome}, {}, false));
        unreadable.observe(sample(2, {chrome}, {}, false));
        const MeetingSignal proposed = unreadable.observe(sample(4, {chrome}, {}, false));
        QCOMPARE(appOf(proposed), chrome);
        QVERIFY(!proposed.candidate->startsAutomatically);

        // A due calendar meeting confirms a browser.
        MeetingDetector withCalendar(AutoRecordSetting::always, {});
        MeetingObservation o = sample(0, {chrome});
        o.calendarMeeting = dueMeeting();
        withCalendar.observe(o);
        // Only the time moves; the same microphone state and calendar meeting are observed again.
        o.now = at(4);
        const MeetingSignal due = withCalendar.observe(o);
        QCOMPARE(appOf(due), chrome);
        QVERIFY(due.candidate->startsAutomatically);
    }

    // Chrome is confirmed by its window here, so Zoom wins by table position and not because
    // Chrome is held back. Chrome is still ready at 6, but the standing proposal blocks a second
    // one.
    void precedenceAndOneProposal()
    {
        MeetingDetector detector(AutoRecordSetting::ask, {});
        detector.observe(sample(0, {chrome, zoom}, {chrome}));
        // Both ready: Zoom first in table order, and only one proposal.
        QCOMPARE(appOf(detector.observe(sample(4, {chrome, zoom}, {chrome}))), zoom);
        QCOMPARE(detector.observe(sample(6, {chrome, zoom}, {chrome})), MeetingSignal::none());
    }

    // The six seconds run from the last presence at 4, not from the first miss at 6: at 8 only
    // four have passed, at 10 all six. The withdrawal clears the proposal, and the return at 12
    // needs a full new count, so 14 is too early and 16 is enough.
    void withdrawAfterSixSecondsThenProposeAgain()
    {
        MeetingDetector detector(AutoRecordSetting::ask, {});
        detector.observe(sample(0, {zoom}));
        QCOMPARE(detector.observe(sample(4, {zoom})).kind, MeetingSignal::Kind::propose);
        QCOMPARE(detector.observe(sample(6, {})), MeetingSignal::none());
        QCOMPARE(detector.observe(sample(8, {})), MeetingSignal::none());
        QCOMPARE(detector.observe(sample(10, {})), MeetingSignal::withdraw());
        QCOMPARE(detector.proposed(), std::nullopt);
        detector.observe(sample(12, {zoom}));
        QCOMPARE(detector.observe(sample(14, {zoom})), MeetingSignal::none());
        QCOMPARE(detector.observe(sample(16, {zoom})).kind, MeetingSignal::Kind::propose);
    }

    void dismissedStaysHandledUntilGoneTwentySeconds()
    {
        MeetingDetector detector(AutoRecordSetting::ask, {});
        detector.observe(sample(0, {zoom}));
        detector.observe(sample(4, {zoom}));
        // Resolving the proposal marks Zoom as handled, which keeps it quiet although it stays on
        // the microphone far beyond three seconds.
        detector.proposalResolved();
        for (int s = 6; s <= 30; s += 2)
            QCOMPARE(detector.observe(sample(s, {zoom})), MeetingSignal::none());
        // Gone at 32 (last seen 30): still handled at 48, released at 50.
        QCOMPARE(detector.observe(sample(48, {})), MeetingSignal::none());
        QVERIFY(detector.isHandled(zoom));
        detector.observe(sample(50, {}));
        QVERIFY(!detector.isHandled(zoom));
        detector.observe(sample(52, {zoom}));
        QCOMPARE(detector.observe(sample(54, {zoom})), MeetingSignal::none());
        QCOMPARE(detector.observe(sample(56, {zoom})).kind, MeetingSignal::Kind::propose);
    }

    // Teams passes the three seconds while a recording runs, so it becomes handled without a
    // signal. That mark has to outlast the recording: with always, the same call would otherwise
    // be proposed and started again as soon as the recording stops.
    void recordingRuns()
    {
        MeetingDetector detector(AutoRecordSetting::always, {});
        MeetingObservation o = sample(0, {teams});
        o.isRecording = true;
        detector.observe(o);
        o.now = at(4);
        QCOMPARE(detector.observe(o), MeetingSignal::none());
        QVERIFY(detector.isHandled(teams));
        // After the recording it is not proposed while it stays present.
        for (int s = 6; s <= 12; s += 2)
            QCOMPARE(detector.observe(sample(s, {teams})), MeetingSignal::none());
    }

    // For Zoom, a meeting window counts as presence even without the microphone. The loop
    // therefore moves the last presence to 40, so 58 is 18 s later and still quiet, while 60
    // reaches the 20 s.
    void callEndsTwentySecondsAfterLastPresence()
    {
        MeetingDetector detector(AutoRecordSetting::ask, {zoom}); // ignored still counts for its recording
        const auto step = [&](int s, QSet<QString> mic, QSet<QString> windows) {
            MeetingObservation o = sample(s, std::move(mic), std::move(windows));
            o.isRecording = true;
            o.recordingForApp = zoom;
            return detector.observe(o);
        };
        QCOMPARE(step(0, {zoom}, {}), MeetingSignal::none());
        // The microphone goes, the "Zoom Meeting" window stays: the call is still on.
        for (int s = 2; s <= 40; s += 2)
            QCOMPARE(step(s, {}, {zoom}), MeetingSignal::none());
        QCOMPARE(step(58, {}, {}), MeetingSignal::none());
        const MeetingSignal ended = step(60, {}, {});
        QCOMPARE(ended.kind, MeetingSignal::Kind::callEnded);
        QCOMPARE(ended.app->id, zoom);
    }

    // Chrome's meeting window is reported in every step, yet only the microphone counts for a
    // browser. The last presence stays at 0, and the call ends at 20; for Zoom the same window
    // would have kept it going.
    void browserWindowDoesNotKeepACallAlive()
    {
        MeetingDetector detector(AutoRecordSetting::ask, {});
        const auto step = [&](int s, QSet<QString> mic) {
            MeetingObservation o = sample(s, std::move(mic), {chrome});
            o.isRecording = true;
            o.recordingForApp = chrome;
            return detector.observe(o);
        };
        // This call only records the presence from which the 20 s are counted.
        step(0, {chrome});
        QCOMPARE(step(18, {}), MeetingSignal::none());
        QCOMPARE(step(20, {}).kind, MeetingSignal::Kind::callEnded);
    }

    void callEndBeatsWithdrawal()
    {
        MeetingDetector detector(AutoRecordSetting::ask, {});
        detector.observe(sample(0, {zoom}));
        QCOMPARE(appOf(detector.observe(sample(4, {zoom}))), zoom);
        // The proposal's Zoom and a recording for Slack both went away long enough.
        MeetingObservation o = sample(40, {});
        o.isRecording = true;
        o.recordingForApp = QStringLiteral("com.tinyspeck.slackmacgap");
        // One observation yields one signal, and the call end goes first. Slack was never
        // observed, so there is no presence to wait out. Zoom was last seen at 4 and is overdue as
        // well, but its withdrawal is only postponed: it follows at 42, once no recording is
        // reported.
        QCOMPARE(detector.observe(o).kind, MeetingSignal::Kind::callEnded);
        o.recordingForApp.reset();
        o.isRecording = false;
        o.now = at(42);
        QCOMPARE(detector.observe(o), MeetingSignal::withdraw());
        // A recording for an id outside the table ends quietly.
        o.recordingForApp = QStringLiteral("org.example.unknown");
        o.now = at(80);
        QCOMPARE(detector.observe(o), MeetingSignal::none());
    }

    // Ignoring suppresses the proposal but not the tracking of presence. When the list is emptied
    // on the running detector, the next observation proposes Zoom at once, since it has been
    // present from 0 to 12.
    void ignoredNeverProposed()
    {
        MeetingDetector detector(AutoRecordSetting::always, {zoom});
        for (int s = 0; s <= 10; s += 2)
            QCOMPARE(detector.observe(sample(s, {zoom})), MeetingSignal::none());
        detector.ignoredApps = {};
        QCOMPARE(appOf(detector.observe(sample(12, {zoom}))), zoom);
    }
};

QTEST_GUILESS_MAIN(TestMeetingDetection)
#include "tst_meetingdetection.moc"
