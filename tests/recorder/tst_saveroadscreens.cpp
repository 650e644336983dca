// The in-window recorder's screens shown offscreen: the purpose sheet, the recording screen while
// recording, interrupted and waiting for a sign-in, and its leave confirmation; plus the
// waveform's geometry.

#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "TempFolders.h"
#include "account/AccountStore.h"
#include "backend/NativeCaptureError.h"
#include "platform/AudioFake.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/SecretStore.h"
#include "recorder/RecordingViewModel.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

namespace {

// An item that isn't found gives "<missing name>" instead of an empty string, so a failed QCOMPARE
// tells which object name was absent and no null pointer is read.
QString textOf(ScreenHarness &screens, const QString &name)
{
    QQuickItem *item = screens.find(name);
    return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
}

} // namespace

// Each test loads one component of the Tovrin.Recorder module into its own ScreenHarness, finds
// items by object name and ends with reset(), whose false result fails the test because of
// warnings. Where a Fixture is used it is declared before the harness, so the screen goes away
// before the model it was given.
class TestSaveRoadScreens : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // The order of these members matters: inbox is initialised from temp, account and clock,
        // and the model gets pointers to inbox, audio and clock. Being last, the model is
        // destroyed first, while all of them still exist.
        TempFolders temp;
        FakeAccount account;
        ManualClock clock;
        FakeAudioBackend audio;
        NativeRecordingInbox inbox{temp.path("InboxRecordings"), &account, clock};
        std::unique_ptr<RecordingViewModel> model;

        // signInAccount: the account the sign-in sheet works on, the fake one when null.
        explicit Fixture(NativeCapturePurpose purpose = NativeCapturePurpose::Meeting,
                         AccountSession *signInAccount = nullptr)
        {
            // The fake account is signed in even when signInAccount is given, because the inbox is
            // tied to the fake one in both cases.
            account.signIn(QStringLiteral("user-1"), QStringLiteral("token-1"), QStringLiteral("a@example.com"));
            RecordingViewModel::Dependencies d;
            d.account = signInAccount ? signInAccount : &account;
            d.inbox = &inbox;
            d.backend = &audio;
            d.clock = &clock;
            // Finishes at once, so the start of a recording costs no waiting time.
            d.startDelay = []() -> QCoro::Task<> { co_return; };
            d.finalize = [](NativeAudioRecording r) -> QCoro::Task<NativeAudioRecording> { co_return r; };
            // Each attempt to save ends in this error. Its text is also what recordingScreen()
            // expects in the status line, so the two must be changed together.
            d.beginCapture = [](bool, QString, QString, QString, qint64, QString,
                                NativeCapturePurpose, NativeAudioOrigin) -> QCoro::Task<NativeCaptureResult> {
                throw NativeCaptureError::unauthorized(QStringLiteral(
                    "Your session ended. Sign in again to save this recording. Your audio is kept on this screen."));
                // Not reached, but it makes the lambda a coroutine. Without it the throw would
                // leave the call itself instead of being kept in the task and raised where that is
                // awaited.
                co_return NativeCaptureResult();
            };
            model = std::make_unique<RecordingViewModel>(purpose, d, [](const NativeCaptureResult &) {});
        }
    };

private slots:
    void purposeSheet_data()
    {
        // The columns are QString although the rows stream plain literals: QTest converts those,
        // and QFETCH needs the declared type.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("heading");
        QTest::newRow("record") << "record" << "What are you recording?";
        QTest::newRow("upload") << "upload" << "What are you uploading?";
    }
    void purposeSheet()
    {
        QFETCH(QString, action);
        QFETCH(QString, heading);
        ScreenHarness screens(QStringLiteral("recorder"));
        QVERIFY(screens.load(QStringLiteral("Tovrin.Recorder"), QStringLiteral("CapturePurposeSheet"),
                             {{QStringLiteral("action"), action}}, {480, 520}));
        QCOMPARE(textOf(screens, QStringLiteral("capturePurposeHeading")), heading);
        // The string form of SIGNAL is needed because these signals are declared in QML and have
        // no C++ member to point to.
        QSignalSpy chose(screens.rootObject(), SIGNAL(choose(QString)));
        QSignalSpy cancelled(screens.rootObject(), SIGNAL(cancel()));
        QVERIFY(screens.click(screens.find(QStringLiteral("capture-purpose-lecture"))));
        QVERIFY(screens.click(screens.find(QStringLiteral("capture-purpose-meeting"))));
        QCOMPARE(chose.size(), 2);
        QCOMPARE(chose.at(0).at(0).toString(), QStringLiteral("lecture"));
        QCOMPARE(chose.at(1).at(0).toString(), QStringLiteral("meeting"));
        QVERIFY(screens.click(screens.find(QStringLiteral("capturePurposeCancel"))));
        QCOMPARE(cancelled.size(), 1);
        // Cancelling must not count as a choice, so the total stays at the two clicks above.
        QCOMPARE(chose.size(), 2);
        QVERIFY(screens.screenshot(QStringLiteral("purpose-sheet-") + action));
        QVERIFY2(screens.reset(), "warnings while showing the sheet (listed above)");
    }

    // One recording is taken through all its states in a row, so each step relies on the state the
    // one before left: a failure early on makes the later checks meaningless.
    void recordingScreen()
    {
        Fixture f(NativeCapturePurpose::Lecture);
        ScreenHarness screens(QStringLiteral("recorder"));
        QVERIFY(screens.load(QStringLiteral("Tovrin.Recorder"), QStringLiteral("RecordingView"),
                             {{QStringLiteral("model"), QVariant::fromValue(f.model.get())}}, {430, 900}));
        // The test calls no start itself; it waits for the recorder to report recording, and then
        // for the fake stream, whose pointer the loop below uses unchecked.
        QTRY_VERIFY(f.model->audio()->isRecording());
        QTRY_VERIFY(f.audio.running(AudioTarget::DefaultSource));
        // 2400 samples at 24000 per second are 0.1 s, which holds 44 whole cycles of 440 Hz. The
        // same block can therefore be repeated without a jump at the joins; 30 of them make 3 s of
        // sound.
        QVector<float> tone(2400);
        for (int i = 0; i < tone.size(); ++i)
            tone[i] = 0.3f * float(std::sin(2 * M_PI * 440 * i / 24000.0));
        for (int block = 0; block < 30; ++block) {
            f.audio.running(AudioTarget::DefaultSource)->push(tone, 1, 24000, 0);
            f.model->audio()->tick();
        }
        QCOMPARE(textOf(screens, QStringLiteral("recordingTitle")), QStringLiteral("Recording lecture"));
        QCOMPARE(textOf(screens, QStringLiteral("savingStatusText")), QStringLiteral("Saving automatically"));
        QVERIFY(!screens.isShown(QStringLiteral("pendingRecordingActions")));
        QVERIFY(!screens.isShown(QStringLiteral("interferenceBanner")));
        QVERIFY(screens.screenshot(QStringLiteral("recording-screen")));

        // Pause swaps the symbol and the spoken name only.
        QVERIFY(screens.click(screens.find(QStringLiteral("recordingPause"))));
        QVERIFY(f.model->audio()->isPaused());
        QCOMPARE(screens.find(QStringLiteral("recordingPauseIcon"))->property("name").toString(),
                 QStringLiteral("play.fill"));
        // The same button resumes, which leaves the recorder running for the interruption that
        // follows.
        QVERIFY(screens.click(screens.find(QStringLiteral("recordingPause"))));
        QVERIFY(!f.model->audio()->isPaused());

        // Interrupted: the banner replaces the status line; its Resume toggles the recorder.
        f.model->audio()->beginInterruption();
        QTRY_VERIFY(screens.isShown(QStringLiteral("interferenceBanner")));
        QVERIFY(!screens.isShown(QStringLiteral("savingStatus")));
        QVERIFY(screens.screenshot(QStringLiteral("recording-interrupted")));
        QVERIFY(screens.click(screens.find(QStringLiteral("interferenceResume"))));
        QTRY_VERIFY(!screens.isShown(QStringLiteral("interferenceBanner")));

        // Back while recording: the leave confirmation with its four choices.
        QVERIFY(screens.click(screens.find(QStringLiteral("recordingBack"))));
        QTRY_VERIFY(screens.isShown(QStringLiteral("recordingConfirmTitle")));
        QCOMPARE(textOf(screens, QStringLiteral("recordingConfirmTitle")), QStringLiteral("Stop recording?"));
        // The choice is passed as the message, so a failure names the one that is missing.
        for (const char *choice : {"save", "keep", "delete", "stay"})
            QVERIFY2(screens.find(QStringLiteral("recordingChoice-") + QLatin1String(choice)), choice);
        QVERIFY(screens.screenshot(QStringLiteral("recording-leave")));
        QVERIFY(screens.click(screens.find(QStringLiteral("recordingChoice-stay"))));
        QTRY_VERIFY(!screens.isShown(QStringLiteral("recordingConfirmTitle")));
        QVERIFY(f.model->leavePromptText().isEmpty());
        QVERIFY(f.model->audio()->isRecording());

        // The account was lost since the start: the save fails and offers the sign-in.
        f.account.signOut();
        // The spy has to exist before the click, since the save may end during it.
        QSignalSpy ended(f.model->saveRoad(), &RecordingSaveRoad::saveEnded);
        QVERIFY(screens.click(screens.find(QStringLiteral("recordingStop"))));
        // wait() returns true only for a signal that comes after it is called. If the save has
        // already ended, it would time out, so the count is looked at first.
        QVERIFY(ended.size() > 0 || ended.wait());
        QTRY_VERIFY(screens.isShown(QStringLiteral("pendingRecordingActions")));
        QCOMPARE(textOf(screens, QStringLiteral("pendingRecordingAction")), QStringLiteral("Sign in to save lecture"));
        QCOMPARE(textOf(screens, QStringLiteral("savingStatusText")),
                 QStringLiteral("Your session ended. Sign in again to save this recording. Your audio is kept on "
                                "this screen."));
        QVERIFY(screens.screenshot(QStringLiteral("recording-pending-sign-in")));

        // The same Back button leads to another question now: the recording has stopped but its
        // save failed.
        QVERIFY(screens.click(screens.find(QStringLiteral("recordingBack"))));
        QTRY_VERIFY(screens.isShown(QStringLiteral("recordingConfirmTitle")));
        QCOMPARE(textOf(screens, QStringLiteral("recordingConfirmTitle")), QStringLiteral("This recording isn't saved"));
        QVERIFY(screens.screenshot(QStringLiteral("recording-leave-unsaved")));
        QSignalSpy dismissed(f.model.get(), &RecordingViewModel::dismiss);
        QVERIFY(screens.click(screens.find(QStringLiteral("recordingChoice-keep"))));
        // Compared without waiting: the keep choice must dismiss the screen during the click, and
        // once only.
        QCOMPARE(dismissed.size(), 1);
        // Kept as finished and no longer held: listed again for its account once signed in.
        QVERIFY(!f.inbox.hasRecordingInUse());
        // The same user id as in the Fixture, so that the kept recording belongs to the account
        // signed in. A count of 1 after the refresh shows it was neither lost nor listed twice.
        f.account.signIn(QStringLiteral("user-1"), QStringLiteral("token-1"), QStringLiteral("a@example.com"));
        f.inbox.refresh();
        QCOMPARE(f.inbox.unsaved().size(), 1);
        QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)");
    }

    // The sign-in sheet shows the account screen over the account the screen was made with.
    void signInSheetWorksOnTheScreensAccount()
    {
        // Declared in order of dependence: the store points to defaults and secrets, and the model
        // in the Fixture points to the store, so each outlives its user.
        TempFolders temp;
        Defaults defaults(temp.path(QStringLiteral("defaults.ini")));
        MemorySecretStore secrets;
        AccountStoreDependencies deps;
        deps.defaults = &defaults;
        deps.secrets = &secrets;
        AccountStore store(deps);
        Fixture f(NativeCapturePurpose::Meeting, &store);
        ScreenHarness screens(QStringLiteral("recorder"));
        QVERIFY(screens.load(QStringLiteral("Tovrin.Recorder"), QStringLiteral("RecordingView"),
                             {{QStringLiteral("model"), QVariant::fromValue(f.model.get())}}, {430, 900}));
        // Opens the sheet directly through the model, with no failed save needed first.
        f.model->setShowSignIn(true);
        QTRY_VERIFY(screens.isShown(QStringLiteral("accountAuthFlow")));
        // The named item only holds the flow; the object shown is in its "item" property, and the
        // account is reached through that object's model.
        QObject *flow = screens.find(QStringLiteral("accountAuthFlow"))->property("item").value<QObject *>();
        QVERIFY(flow);
        QObject *flowModel = flow->property("model").value<QObject *>();
        QVERIFY(flowModel);
        // Compares pointers, so a screen that used the Fixture's fake account or made a store of
        // its own would fail here.
        QCOMPARE(flowModel->property("account").value<QObject *>(), &store);
        QVERIFY2(screens.reset(), "warnings while showing the sheet (listed above)");
    }

    // The gap between bars is 3.6. 27 bars have 26 gaps: (300 - 93.6) / 27 is about 7.64 each. 54
    // bars in 100 would need 190.8 for gaps alone, so the width stops at 2.1 and the row grows to
    // 304.2. No bars give 0.
    void waveformGeometry_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("barWidth");
        QTest::newRow("none") << 0 << 300.0 << 0.0;
        QTest::newRow("one bar: the width less one gap") << 1 << 300.0 << 296.4;
        QTest::newRow("too narrow: 2.1 each, wider than the view") << 54 << 100.0 << 2.1;
        QTest::newRow("27 bars") << 27 << 300.0 << (300.0 - 3.6 * 26) / 27;
    }
    void waveformGeometry()
    {
        QFETCH(int, count);
        QFETCH(qreal, width);
        QFETCH(qreal, barWidth);
        QVariantList levels;
        // Levels alternate between -1.0 and 0.5, so a level below zero must also load without a
        // warning.
        for (int i = 0; i < count; ++i)
            levels.append(i % 2 ? 0.5 : -1.0);
        ScreenHarness screens(QStringLiteral("recorder"));
        QVERIFY(screens.load(QStringLiteral("Tovrin.Recorder"), QStringLiteral("LiveWaveformView"),
                             {{QStringLiteral("levels"), levels}}, {int(width), 100}));
        // A tolerance is used because widths such as 296.4 have no exact binary form.
        QVERIFY(qAbs(screens.rootObject()->property("barWidth").toReal() - barWidth) < 1e-6);
        if (count > 1)
            QVERIFY(screens.rootObject()->property("rowWidth").toReal() > 0);
        QVERIFY2(screens.reset(), "warnings while showing the waveform (listed above)");
    }
};

QTEST_MAIN(TestSaveRoadScreens)
#include "tst_saveroadscreens.moc"
