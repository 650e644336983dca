// When the in-window recorder asks for its notices: at the length limit (with and without the
// owner's own save), on an interruption and its resume, and on every stop.
#include "FakeAccount.h"
#include "TempFolders.h"
#include "platform/AudioFake.h"
#include "platform/Clock.h"
#include "recorder/AudioLevelMonitor.h"
#include "recorder/NativeRecordingInbox.h"
#include "recorder/RecordingNotices.h"

#include <QCoroTask>
#include <QTest>

namespace {

// Keeps the name of each request in the order it came. The limit test lets the owner's callback
// add to the same list, so the order between notices and the callback is checked too.
class RecordedNotices : public RecordingNotices
{
    Q_OBJECT
public:
    void recordingPaused() override { calls << "paused"; }
    void recordingAtLimit() override { calls << "atLimit"; }
    void recordingStoppedAtLimit() override { calls << "stoppedAtLimit"; }
    void clear() override { calls << "clear"; }
    QStringList calls;
};

// The monitor is given pointers to the members above it, so it has to stay last: members are built
// in the order declared and destroyed in reverse.
struct Fixture
{
    TempFolders temp;
    FakeAccount account;
    ManualClock clock;
    FakeAudioBackend audio;
    NativeRecordingInbox inbox{temp.path("InboxRecordings"), &account, clock};
    RecordedNotices notices;
    AudioLevelMonitor monitor{NativeRecordingInbox::Kind::recording, {&inbox, &audio, &clock, &notices}};

    Fixture() { account.signIn(QStringLiteral("user-1"), QStringLiteral("token-1"), QStringLiteral("a@example.com")); }
    // Waits for the asynchronous start to end, then drops whatever it asked of the notices, so the
    // tests count from a running recording.
    bool start()
    {
        QCoro::waitFor(monitor.start());
        notices.calls.clear();
        return monitor.isRecording();
    }
};

} // namespace

class TestRecorderNotices : public QObject
{
    Q_OBJECT
private slots:
    void limit_data()
    {
        QTest::addColumn<bool>("ownerSaves");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("message");
        // With no owner callback the recording waits for the user to stop it; with one, the
        // stopped notice comes first and the callback after it.
        QTest::newRow("the user must stop") << false << QStringList{"atLimit"}
                                            << "Recording limit reached (1 h 45 min). Tap Stop to save.";
        QTest::newRow("the owner saves") << true << QStringList{"stoppedAtLimit", "owner"}
                                         << "Recording stopped at the 1 hr 45 min limit. Tovrin saves it automatically.";
    }
    void limit()
    {
        QFETCH(bool, ownerSaves);
        QFETCH(QStringList, calls);
        QFETCH(QString, message);
        Fixture f;
        if (ownerSaves)
            f.monitor.onLimitReached = [&f] { f.notices.calls << "owner"; };
        QVERIFY(f.start());
        // 1 h 45 min is 6300 s. At 6299 s nothing may happen yet, and the further second lands
        // exactly on the limit, which already counts as reached. The clock moves only by hand, and
        // each tick makes the monitor look at it.
        f.clock.advance(6299'000);
        f.monitor.tick();
        QVERIFY(f.notices.calls.isEmpty());
        f.clock.advance(1'000);
        f.monitor.tick();
        QCOMPARE(f.notices.calls, calls);
        QCOMPARE(f.monitor.message(), message);
        // Once only.
        f.clock.advance(1'000);
        f.monitor.tick();
        QCOMPARE(f.notices.calls, calls);
        // The stop withdraws the paused notice.
        QVERIFY(f.monitor.stopAndReturnRecording());
        QCOMPARE(f.notices.calls.last(), QStringLiteral("clear"));
    }

    // An interruption holds the clock and asks for the interference notice; Resume ends it and
    // withdraws the notice. A second interruption while one holds changes nothing.
    void interruptionAndResume()
    {
        Fixture f;
        QVERIFY(f.start());
        f.clock.advance(10'000);
        f.monitor.beginInterruption();
        f.monitor.beginInterruption();
        QCOMPARE(f.notices.calls, QStringList{"paused"});
        QVERIFY(f.monitor.isInterrupted());
        QCOMPARE(f.monitor.message(),
                 QStringLiteral("Another app started playing sound. Stop it, then tap Resume to continue recording."));
        f.clock.advance(30'000); // not counted
        // During an interruption this call resumes, and it leaves no ordinary pause behind.
        f.monitor.togglePause();
        QVERIFY(!f.monitor.isInterrupted());
        QVERIFY(!f.monitor.isPaused());
        QCOMPARE(f.monitor.message(), QStringLiteral("Recording audio."));
        QCOMPARE(f.notices.calls, (QStringList{"paused", "clear"}));
        f.clock.advance(5'000);
        const auto recording = f.monitor.stopAndReturnRecording();
        QVERIFY(recording);
        // 10 s before the interruption and 5 s after the resume; the 30 s between are left out.
        QCOMPARE(recording->duration, 15.0);
    }

    void discardWithdraws()
    {
        Fixture f;
        QVERIFY(f.start());
        f.monitor.beginInterruption();
        // No recording is returned on this path, so the notice must be withdrawn here as well, and
        // just once.
        f.monitor.discard();
        QCOMPARE(f.notices.calls, (QStringList{"paused", "clear"}));
    }
};

QTEST_GUILESS_MAIN(TestRecorderNotices)
#include "tst_recordernotices.moc"
