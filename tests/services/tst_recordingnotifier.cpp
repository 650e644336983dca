// The recorder's notices: the interference notice after its wait, cancelled by a resume or a
// newer pause; the limit notices; the withdrawal; nothing while Tovrin is in front.
#include "FakeAccount.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/DesktopNotifications.h"
#include "services/MacNotifications.h"
#include "services/NativeRecordingNotifier.h"

#include <QCoroSignal>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The notifier's waits, ended by the test.
class Waits : public QObject
{
    Q_OBJECT
public:
    QList<qint64> asked;
    void endAll() { emit ended(); }
signals:
    void ended();
};

struct Fixture
{
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};
    ManualClock clock;
    FakeDesktopNotifications center;
    FakeAccount account;
    bool active = false;
    Waits waits;
    std::unique_ptr<MacNotifications> notices;
    std::unique_ptr<NativeRecordingNotifier> notifier;

    Fixture()
    {
        account.signIn(QStringLiteral("user-a"), QStringLiteral("token-a"));
        notices = std::make_unique<MacNotifications>(
            MacNotifications::Environment{&center, &clock, &defaults, &account, [this] { return active; }, {}});
        QCoro::waitFor(notices->refresh());
        notifier = std::make_unique<NativeRecordingNotifier>(NativeRecordingNotifier::Environment{
            notices.get(), [this] { return active; }, [this](qint64 ms) -> QCoro::Task<> {
                waits.asked << ms;
                co_await qCoro(&waits, &Waits::ended);
            }});
    }
    QStringList shownTitles() const
    {
        QStringList out;
        for (const auto &r : center.shown)
            out << r.identifier + ": " + r.title;
        return out;
    }
    // Lets every posted notice reach the desktop service.
    void settle() { QCoreApplication::processEvents(); }
};

const QString paused = QStringLiteral("vantoq.native.recording-paused: Audio paused because of interference");

} // namespace

class TestRecordingNotifier : public QObject
{
    Q_OBJECT
private slots:
    void interferenceAfterItsWait()
    {
        Fixture f;
        f.notifier->recordingPaused();
        QCOMPARE(f.waits.asked, QList<qint64>{2000});
        f.settle();
        QVERIFY(f.center.shown.isEmpty());
        f.waits.endAll();
        QTRY_COMPARE(f.shownTitles(), QStringList{paused});
        QCOMPARE(f.center.shown.first().body,
                 QStringLiteral("Another app is playing sound. Open Tovrin and tap Resume to keep recording."));
        // Resuming withdraws it.
        f.notifier->clear();
        QCOMPARE(f.center.withdrawn, QStringList{"vantoq.native.recording-paused"});
        QVERIFY(f.center.shown.isEmpty());
    }

    // A resume within the wait posts nothing; two pauses in a row post one notice.
    void cancelledWaits()
    {
        Fixture f;
        f.notifier->recordingPaused();
        f.notifier->clear();
        f.waits.endAll();
        f.settle();
        QVERIFY(f.center.shown.isEmpty());

        f.notifier->recordingPaused();
        f.notifier->recordingPaused();
        QVERIFY(f.notifier->hasPendingPost());
        f.waits.endAll();
        QTRY_COMPARE(f.shownTitles(), QStringList{paused});
        QVERIFY(!f.notifier->hasPendingPost());
        f.settle();
        QCOMPARE(f.center.shown.size(), 1);
    }

    void nothingWhileInFront()
    {
        Fixture f;
        f.active = true;
        f.notifier->recordingPaused();
        f.waits.endAll();
        f.notifier->recordingAtLimit();
        f.settle();
        QVERIFY(f.center.shown.isEmpty());
    }

    // The limit notice that asks for Stop shares the paused notice's identifier (so the service
    // drops it within 300 seconds of the interference notice); the saved-by-itself notice has
    // its own, and a clear leaves it.
    void limitNotices()
    {
        Fixture f;
        f.notifier->recordingAtLimit();
        QVERIFY(f.waits.asked.isEmpty()); // no wait
        QTRY_COMPARE(f.shownTitles(),
                     QStringList{"vantoq.native.recording-paused: Recording stopped at 1 h 45 min"});
        QCOMPARE(f.center.shown.first().body, QStringLiteral("Open Tovrin and tap Stop to save it."));

        f.notifier->recordingStoppedAtLimit();
        QTRY_COMPARE(f.center.shown.size(), 2);
        QCOMPARE(f.center.shown.last().title, QStringLiteral("Recording stopped at 1 hr 45 min"));
        QCOMPARE(f.center.shown.last().body, QStringLiteral("Tovrin saves it automatically."));
        f.notifier->clear();
        QCOMPARE(f.shownTitles(),
                 QStringList{"vantoq.native.recording-limit: Recording stopped at 1 hr 45 min"});

        // Within 300 seconds of a delivered paused notice the ask-to-stop notice is dropped.
        Fixture g;
        g.notifier->recordingPaused();
        g.waits.endAll();
        QTRY_COMPARE(g.center.shown.size(), 1);
        g.clock.advance(299'000);
        g.notifier->recordingAtLimit();
        g.settle();
        QCOMPARE(g.center.shown.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRecordingNotifier)
#include "tst_recordingnotifier.moc"
