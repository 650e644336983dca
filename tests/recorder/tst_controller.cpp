// The recorder controller over an in-memory sound server and a clock that moves only when told.

#include "platform/AudioFake.h"
#include "platform/AudioSleepInhibitor.h"
#include "platform/Clock.h"
#include "recorder/CaptureError.h"
#include "recorder/CapturePipeline.h"
#include "recorder/RecorderController.h"
#include "recorder/RecordingLibrary.h"

#include <QCoroTask>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const RecorderController::Owner kOwner{QStringLiteral("user-1"), QStringLiteral("one@example.com")};

struct Progress
{
    qint64 frames;
    bool stopped;
};

} // namespace

Q_DECLARE_METATYPE(AudioEvent)

class TestController : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<RecordingLibrary> m_library;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<FakeAudioBackend> m_audio;
    std::unique_ptr<AudioSleepInhibitor> m_sleep;
    std::unique_ptr<RecorderController> m_controller;
    QList<RecordingManifest> m_finished;
    QList<Progress> m_progress;
    QStringList m_posted;

    RecorderController &controller() { return *m_controller; }

    bool start(bool systemAudio = false, std::optional<RecorderController::Owner> owner = kOwner,
               RecordingMode mode = RecordingMode::onlineMeeting)
    {
        return QCoro::waitFor(controller().start(mode, systemAudio, QStringLiteral("  Weekly sync \n"), owner,
                                                 QStringLiteral("org.example.Meet")));
    }

    void stop() { QCoro::waitFor(controller().stop()); }

    double now() const { return double(m_clock->monotonicMs()) / 1000.0; }

    FakeAudioCapture *mic() const { return m_audio->running(AudioTarget::DefaultSource); }
    FakeAudioCapture *monitor() const { return m_audio->running(AudioTarget::DefaultSinkMonitor); }

    // Pushes `seconds` of a constant value to a capture at the current host time.
    static void feed(FakeAudioCapture *capture, double seconds, double at, float value = 0.25f, int rate = 48000)
    {
        QVERIFY(capture);
        capture->push(QVector<float>(int(seconds * rate), value), 1, rate, at);
    }

    // Moves the clock by ticks of 0.1 s, running the controller's tick after each.
    void advanceTicks(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            m_clock->advance(100);
            controller().tick();
        }
    }

    QStringList recordingFolders() const
    {
        return QDir(m_root->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

private slots:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        m_library = std::make_unique<RecordingLibrary>(m_root->path());
        m_clock = std::make_unique<ManualClock>();
        m_clock->advance(1'000'000); // host time well past zero, as on a running machine
        m_audio = std::make_unique<FakeAudioBackend>();
        m_sleep = std::make_unique<AudioSleepInhibitor>(QDBusConnection(QStringLiteral("none")));
        RecorderController::Dependencies deps;
        deps.library = m_library.get();
        deps.audio = m_audio.get();
        deps.clock = m_clock.get();
        deps.sleep = m_sleep.get();
        deps.timer = false;
        deps.sleeper = [](double) -> QCoro::Task<> { co_return; };
        m_controller = std::make_unique<RecorderController>(deps);
        m_finished.clear();
        m_progress.clear();
        m_posted.clear();
        controller().onFinished = [this](const RecordingManifest &m) { m_finished.append(m); };
        controller().onCaptureProgress = [this](const RecordingManifest &, qint64 frames, bool stopped) -> QCoro::Task<> {
            m_progress.append({frames, stopped});
            co_return;
        };
        controller().postNotification = [this](const QString &title, const QString &body, const QString &id) {
            QCOMPARE(title, QStringLiteral("Recording needs attention"));
            QVERIFY(id.startsWith(QStringLiteral("tovrin.recording.attention.")));
            m_posted.append(body);
        };
    }

    void cleanup()
    {
        if (controller().phase() == RecorderController::Phase::Recording)
            stop();
        m_controller.reset();
    }

    // Start, a second start refused, microphone and computer audio running, a recording that
    // ends ready with its progress reports.
    void recordsAndFinishes()
    {
        QSignalSpy phases(&controller(), &RecorderController::phaseChanged);
        QVERIFY(start(true));
        QCOMPARE(controller().phase(), RecorderController::Phase::Recording);
        QCOMPARE(phases.count(), 2); // starting, recording
        QVERIFY(controller().capturesSystemAudio());
        QCOMPARE(controller().startedForApp(), std::optional<QString>(QStringLiteral("org.example.Meet")));
        QVERIFY(mic() && monitor());
        QVERIFY(!start(true)); // while recording
        QCOMPARE(recordingFolders().size(), 1);
        QTRY_COMPARE(m_progress.size(), 1); // the first report: 0 frames
        QCOMPARE(m_progress.first().frames, 0);

        const double t0 = now();
        feed(mic(), 2.0, t0);
        feed(monitor(), 2.0, t0);
        advanceTicks(10);
        advanceTicks(10); // the report of the first second is still in flight: none for this one
        QCOMPARE(controller().elapsedSeconds(), 2);
        QTRY_COMPARE(m_progress.size(), 2);
        advanceTicks(10);
        QTRY_COMPARE(m_progress.size(), 3);
        QVERIFY(m_progress.last().frames > 0 && !m_progress.last().stopped);

        stop();
        QCOMPARE(controller().phase(), RecorderController::Phase::Idle);
        QVERIFY(!mic() && !monitor());
        QCOMPARE(m_finished.size(), 1);
        const RecordingManifest &m = m_finished.first();
        QCOMPARE(m.state, RecordingState::ready);
        QCOMPARE(m.title, QStringLiteral("Weekly sync"));
        QCOMPARE(m.ownerUserId, kOwner.id);
        QCOMPARE(m.ownerEmail, kOwner.email);
        QVERIFY(m.includesSystemAudio);
        QVERIFY(qAbs(m.durationMs - 2000) <= 50);
        QVERIFY(m_progress.last().stopped);
        QCOMPARE(m_progress.last().frames, 48000);
        QVERIFY(controller().startedForApp() == std::nullopt);
    }

    void startProblems_data()
    {
        QTest::addColumn<bool>("hasMicrophone");
        QTest::addColumn<bool>("hasMonitor");
        QTest::addColumn<bool>("systemAudio");
        QTest::addColumn<bool>("withOwner");
        QTest::addColumn<int>("failMicrophone"); // 0 none, 1 no device, 2 server gone
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");

        QTest::newRow("no microphone") << false << true << false << true << 0 << "microphoneDenied" << "";
        QTest::newRow("no monitor") << true << false << true << true << 0 << "screenRecordingNeeded" << "";
        QTest::newRow("no monitor, microphone only") << true << false << false << true << 0 << "" << "";
        QTest::newRow("microphone vanished") << true << true << true << true << 1 << "failed"
                                             << CaptureError::sentence(CaptureError::Kind::noMicrophone);
        QTest::newRow("server gone") << true << true << false << true << 2 << "failed"
                                     << "The sound server could not be reached.";
        QTest::newRow("no owner") << true << true << true << false << 0 << "failed"
                                  << "Sign in to Tovrin to start recording.";
    }

    // A refused or failed start leaves the phase idle, the captures off, no folder behind and
    // the reason as the start problem.
    void startProblems()
    {
        QFETCH(bool, hasMicrophone);
        QFETCH(bool, hasMonitor);
        QFETCH(bool, systemAudio);
        QFETCH(bool, withOwner);
        QFETCH(int, failMicrophone);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        m_audio->hasMicrophone = hasMicrophone;
        m_audio->hasMonitor = hasMonitor;
        if (failMicrophone == 1)
            m_audio->failNextStarts(AudioTarget::DefaultSource, 1,
                                    AudioError(AudioError::Kind::NoDevice, QStringLiteral("gone")));
        if (failMicrophone == 2)
            m_audio->failNextStarts(AudioTarget::DefaultSource, 1,
                                    AudioError(AudioError::Kind::ServerUnavailable,
                                               QStringLiteral("The sound server could not be reached.")));
        const bool started = start(systemAudio, withOwner ? std::optional(kOwner) : std::nullopt);
        QCOMPARE(started, kind.isEmpty());
        QCOMPARE(controller().startProblemKind(), kind);
        QCOMPARE(controller().startProblemMessage(), message);
        if (!started) {
            QCOMPARE(controller().phase(), RecorderController::Phase::Idle);
            QVERIFY(!mic() && !monitor());
            QVERIFY(recordingFolders().isEmpty());
        }
    }

    void updateRequiredRefusesQuietly()
    {
        controller().updateRequired = [] { return true; };
        QSignalSpy phases(&controller(), &RecorderController::phaseChanged);
        QVERIFY(!start());
        QCOMPARE(phases.count(), 0);
        QVERIFY(!controller().hasStartProblem());
    }

    // Loudness 1 drives the level to 1; silence moves it 65 % of the way to 0.06; ticks without
    // audio leave it; the history keeps the newest 120 values.
    void levelMeter()
    {
        QVERIFY(start());
        mic()->push(QVector<float>(480, 1.0f), 1, 48000, now());
        advanceTicks(1);
        QCOMPARE(controller().currentLevel(), 1.0 * 0.65 + 0.06 * 0.35);
        for (int i = 0; i < 20; ++i) {
            mic()->push(QVector<float>(480, 1.0f), 1, 48000, now());
            advanceTicks(1);
        }
        QVERIFY(qAbs(controller().currentLevel() - 1.0) < 1e-6);
        mic()->push(QVector<float>(480, 0.0f), 1, 48000, now());
        advanceTicks(1);
        QVERIFY(qAbs(controller().currentLevel() - (0.06 + 0.35 * (1.0 - 0.06))) < 1e-6);
        const double held = controller().currentLevel();
        advanceTicks(1);
        QCOMPARE(controller().currentLevel(), held);
        advanceTicks(120);
        QCOMPARE(controller().levelHistory().size(), RecorderController::historyLimit);
    }

    // Pausing freezes the history and the elapsed time; resuming continues from there.
    void pauseAndResume()
    {
        QVERIFY(start());
        advanceTicks(30);
        QCOMPARE(controller().elapsedSeconds(), 3);
        controller().togglePause();
        QVERIFY(controller().isPaused());
        const int history = controller().levelHistory().size();
        advanceTicks(50);
        QCOMPARE(controller().elapsedSeconds(), 3);
        QCOMPARE(controller().levelHistory().size(), history);
        controller().togglePause();
        QVERIFY(!controller().isPaused());
        advanceTicks(10);
        QCOMPARE(controller().elapsedSeconds(), 4);
        QCOMPARE(controller().levelHistory().size(), history + 10);
    }

    // At 6300 s of recorded time the recording stops by itself and is saved like any other.
    void stopsAtTheLimit()
    {
        QVERIFY(start());
        feed(mic(), 2.0, now());
        advanceTicks(1);
        m_clock->advance(qint64(RecorderController::limitSeconds * 1000) - 200);
        controller().tick();
        QCOMPARE(controller().phase(), RecorderController::Phase::Recording); // 6299.9 s
        m_clock->advance(100);
        controller().tick();
        QCOMPARE(controller().elapsedSeconds(), 6300);
        QTRY_COMPARE(controller().phase(), RecorderController::Phase::Idle);
        QCOMPARE(controller().notice(),
                 QStringLiteral("Recording stopped at the 1 hr 45 min limit. Tovrin saves it automatically."));
        QCOMPARE(m_finished.size(), 1);
    }

    // A silent microphone is restarted at the first whole-second tick after 4 s, then no sooner
    // than 5 s after each restart; the silence is told at once and stays, through restarts that
    // the server takes on, until sound arrives; a failed restart leaves its own notice that a
    // good one clears.
    void microphoneWatchdog()
    {
        QVERIFY(start());
        QCOMPARE(m_audio->starts(AudioTarget::DefaultSource), 1);
        advanceTicks(40);
        QCOMPARE(m_audio->starts(AudioTarget::DefaultSource), 1);
        QCOMPARE(controller().notice(), QString());
        advanceTicks(10); // 5 s
        QCOMPARE(controller().notice(), RecorderController::silentMicrophoneNotice());
        QTRY_COMPARE(m_audio->starts(AudioTarget::DefaultSource), 2);
        QTRY_VERIFY(!controller().isRestartingMicrophone()); // ticks below run without the event loop
        QCOMPARE(controller().notice(), RecorderController::silentMicrophoneNotice());
        m_audio->failNextStarts(AudioTarget::DefaultSource, 1,
                                AudioError(AudioError::Kind::ServerUnavailable, QStringLiteral("The sound server could not be reached.")));
        advanceTicks(50); // 10 s: only 5 s after the restart
        QCOMPARE(m_audio->starts(AudioTarget::DefaultSource), 2);
        advanceTicks(10); // 11 s
        QTRY_COMPARE(m_audio->starts(AudioTarget::DefaultSource), 3);
        QTRY_VERIFY(!controller().isRestartingMicrophone());
        QTRY_COMPARE(controller().notice(), QStringLiteral("The microphone stopped (The sound server could not be "
                                                           "reached.). Tovrin keeps trying to reconnect."));
        advanceTicks(60);
        QTRY_COMPARE(m_audio->starts(AudioTarget::DefaultSource), 4);
        QTRY_COMPARE(controller().notice(), QString());
        QTRY_VERIFY(!controller().isRestartingMicrophone());
        advanceTicks(60); // still nothing: told again
        QTRY_COMPARE(m_audio->starts(AudioTarget::DefaultSource), 5);
        QTRY_VERIFY(!controller().isRestartingMicrophone());
        QCOMPARE(controller().notice(), RecorderController::silentMicrophoneNotice());
        // Audio arriving clears it and keeps the watchdog quiet.
        for (int i = 0; i < 100; ++i) {
            mic()->push(QVector<float>(4800, 0.1f), 1, 48000, now());
            advanceTicks(1);
        }
        QCOMPARE(controller().notice(), QString());
        QCOMPARE(m_audio->starts(AudioTarget::DefaultSource), 5);
    }

    // A default-input change restarts the microphone at once.
    void microphoneFollowsDeviceChange()
    {
        QVERIFY(start());
        mic()->raise(AudioEvent::DeviceChanged);
        QTRY_COMPARE(m_audio->starts(AudioTarget::DefaultSource), 2);
        QVERIFY(mic());
    }

    // One stream that tells of a change twice (its second report comes while the first one's
    // restart is under way, when a new stream may sit where the old one was in memory) is
    // restarted once: each restart leaves a gap in the track.
    void twoReportsOfOneStreamRestartItOnce()
    {
        QVERIFY(start());
        FakeAudioCapture *old = mic();
        old->raise(AudioEvent::DeviceChanged);
        old->raise(AudioEvent::DeviceChanged);
        QTRY_COMPARE(m_audio->starts(AudioTarget::DefaultSource), 2);
        QTRY_VERIFY(!controller().isRestartingMicrophone());
        // What the restart queued on its way out runs, and whatever it starts ends.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        QTRY_VERIFY(!controller().isRestartingMicrophone());
        QCOMPARE(m_audio->starts(AudioTarget::DefaultSource), 2);
    }

    // A microphone stream that records the computer's own sound (a monitor) is said in the
    // notice while it lasts, without a restart (the capture moves it itself); the notice goes
    // when it records an input again, or when a restart brings a new stream.
    void microphoneOnAMonitorIsSaid()
    {
        QVERIFY(start());
        mic()->reportSource(true, QStringLiteral("speakers.monitor"));
        QTRY_COMPARE(controller().notice(), RecorderController::microphoneOnMonitorNotice());
        QVERIFY(controller().notice().startsWith(QLatin1String("The microphone stopped (")));
        QCOMPARE(m_audio->starts(AudioTarget::DefaultSource), 1);
        mic()->reportSource(false, QStringLiteral("virtmic"));
        QTRY_COMPARE(controller().notice(), QString());

        mic()->reportSource(true, QStringLiteral("speakers.monitor"));
        QTRY_COMPARE(controller().notice(), RecorderController::microphoneOnMonitorNotice());
        mic()->raise(AudioEvent::DeviceChanged);
        QTRY_COMPARE(m_audio->starts(AudioTarget::DefaultSource), 2);
        QTRY_COMPARE(controller().notice(), QString());
        QVERIFY(mic());
    }

    // A stream connected again after a device change that brings nothing within a second is
    // connected once more; one that brings sound is left alone.
    void microphoneWithoutBuffersAfterARestartIsConnectedAgain()
    {
        QVERIFY(start());
        mic()->push(QVector<float>(4800, 0.1f), 1, 48000, now());
        mic()->raise(AudioEvent::DeviceChanged);
        QTRY_COMPARE(m_audio->starts(AudioTarget::DefaultSource), 2);
        // Ticks of the fake clock with the event loop between them, where the restarts finish.
        for (int expected = 3; expected <= 5; ++expected)
            QTRY_VERIFY_WITH_TIMEOUT((advanceTicks(1), m_audio->starts(AudioTarget::DefaultSource) == expected), hangGuardMs);
        QTRY_VERIFY(!controller().isRestartingMicrophone());

        mic()->raise(AudioEvent::DeviceChanged);
        QTRY_COMPARE(m_audio->starts(AudioTarget::DefaultSource), 6);
        for (int i = 0; i < 30; ++i) {
            mic()->push(QVector<float>(4800, 0.1f), 1, 48000, now());
            advanceTicks(1);
            QCoreApplication::processEvents();
        }
        QCOMPARE(m_audio->starts(AudioTarget::DefaultSource), 6);
    }

    // A microphone stream that ends (the server restarted, the user ended it) restarts at once,
    // not when the watchdog notices the silence. A server that is gone is waited for, and given
    // a moment for its devices; a server that is there but has no input is reported at once,
    // and asked again until an input exists.
    void microphoneRestartsWhenItsStreamEnds_data()
    {
        QTest::addColumn<AudioEvent>("event");
        QTest::addColumn<int>("unreachableChecks");
        QTest::addColumn<int>("failedStarts");
        QTest::addColumn<AudioError::Kind>("failure");
        QTest::addColumn<int>("starts");
        QTest::addColumn<bool>("toldNoInput");
        const auto noDevice = AudioError::Kind::NoDevice;
        QTest::newRow("stream failed") << AudioEvent::Failed << 0 << 0 << noDevice << 2 << false;
        QTest::newRow("stream killed") << AudioEvent::Killed << 0 << 0 << noDevice << 2 << false;
        QTest::newRow("server coming back") << AudioEvent::Failed << 3 << 2 << noDevice << 4 << false;
        QTest::newRow("server coming back leaves streams unstarted")
            << AudioEvent::Failed << 3 << 2 << AudioError::Kind::StreamFailed << 4 << false;
        QTest::newRow("no input on a running server, then one") << AudioEvent::Failed << 0 << 3 << noDevice << 5 << true;
    }
    void microphoneRestartsWhenItsStreamEnds()
    {
        QFETCH(AudioEvent, event);
        QFETCH(int, unreachableChecks);
        QFETCH(int, failedStarts);
        QFETCH(AudioError::Kind, failure);
        QFETCH(int, starts);
        QFETCH(bool, toldNoInput);
        QVERIFY(start());
        m_audio->setUnreachableChecks(unreachableChecks);
        if (failedStarts > 0)
            m_audio->failNextStarts(AudioTarget::DefaultSource, failedStarts, AudioError(failure, QStringLiteral("failed")));
        QStringList notices;
        connect(&controller(), &RecorderController::noticeChanged, this,
                [this, &notices] { notices.append(controller().notice()); });
        mic()->raise(event);
        QTRY_COMPARE(m_audio->starts(AudioTarget::DefaultSource), starts);
        QTRY_VERIFY(mic());
        QTRY_COMPARE(controller().notice(), QString());
        const QString noInput = QStringLiteral("The microphone stopped (No microphone was found. Connect one, or choose "
                                               "an input in Sound settings.). Tovrin keeps trying to reconnect.");
        QCOMPARE(notices.contains(noInput), toldNoInput);
        disconnect(&controller(), &RecorderController::noticeChanged, this, nullptr);
    }

    // An interruption is followed by at most five reconnects; a wake resets the count and tries
    // again; a stop by the user only leaves a notice.
    void computerAudioReconnects()
    {
        QVERIFY(start(true));
        m_audio->failNextStarts(AudioTarget::DefaultSinkMonitor, 5,
                                AudioError(AudioError::Kind::StreamFailed, QStringLiteral("refused")));
        monitor()->raise(AudioEvent::Failed);
        QTRY_COMPARE(controller().notice(),
                     QStringLiteral("Computer audio could not be reconnected. Your microphone is still recording."));
        QTest::qWait(50);
        QCOMPARE(m_audio->starts(AudioTarget::DefaultSinkMonitor), 6);
        QVERIFY(!monitor());
        QVERIFY(m_posted.contains(QStringLiteral("Computer audio was interrupted. Reconnecting; your microphone is still recording.")));

        emit m_sleep->woke();
        QTRY_VERIFY(monitor());
        QCOMPARE(m_audio->starts(AudioTarget::DefaultSinkMonitor), 7);
        QCOMPARE(m_audio->starts(AudioTarget::DefaultSource), 2); // the microphone restarted too

        monitor()->raise(AudioEvent::Failed);
        QTRY_VERIFY(monitor());
        QTRY_COMPARE(controller().notice(), QString()); // the interruption notice is cleared

        monitor()->raise(AudioEvent::Killed);
        QTRY_COMPARE(controller().notice(), QStringLiteral("Computer audio was stopped from the sound settings. "
                                                           "Your microphone is still recording."));
        QTest::qWait(50);
        QVERIFY(!monitor());
        QCOMPARE(m_audio->starts(AudioTarget::DefaultSinkMonitor), 8);
    }

    // A stream that ends, or whose default device changes, the moment a reconnect has connected
    // it, before the reconnect has taken it on, is not forgotten: the controller reconnects once
    // more.
    void interruptionWhileReconnecting_data()
    {
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<AudioEvent>("event");
        QTest::newRow("computer audio ends") << false << AudioEvent::Failed;
        QTest::newRow("microphone ends") << true << AudioEvent::Failed;
        QTest::newRow("default input changes") << true << AudioEvent::DeviceChanged;
    }
    void interruptionWhileReconnecting()
    {
        QFETCH(bool, microphone);
        QFETCH(AudioEvent, event);
        const AudioTarget target = microphone ? AudioTarget::DefaultSource : AudioTarget::DefaultSinkMonitor;
        QVERIFY(start(true));
        bool raisedOnce = false;
        m_audio->afterStart = [&raisedOnce, target, event](FakeAudioCapture *capture) {
            if (capture->options().target == target && !std::exchange(raisedOnce, true))
                capture->raise(event);
        };
        (microphone ? mic() : monitor())->raise(AudioEvent::Failed);
        QTRY_COMPARE(m_audio->starts(target), 3);
        QTRY_COMPARE(controller().notice(), QString());
        QTRY_VERIFY(!controller().isRestartingMicrophone());
        QVERIFY(microphone ? mic() : monitor());
        QTest::qWait(50);
        QCOMPARE(m_audio->starts(target), 3);
        m_audio->afterStart = nullptr;
    }

    // The same notice posts one notification; clearing it posts none.
    void noticeNotifiesOncePerText()
    {
        QVERIFY(start());
        m_audio->failNextStarts(AudioTarget::DefaultSource, 2,
                                AudioError(AudioError::Kind::ServerUnavailable, QStringLiteral("gone")));
        advanceTicks(50); // a failed restart at 5 s
        QTRY_COMPARE(m_audio->starts(AudioTarget::DefaultSource), 2);
        QTRY_VERIFY(!controller().isRestartingMicrophone()); // ticks below run without the event loop
        advanceTicks(60); // and another at 11 s
        QTRY_COMPARE(m_audio->starts(AudioTarget::DefaultSource), 3);
        QTRY_VERIFY(!controller().isRestartingMicrophone());
        QTest::qWait(20);
        // The silence at 5 s, then the failure; the same failure at 11 s posts nothing more.
        QCOMPARE(m_posted, (QStringList{RecorderController::silentMicrophoneNotice(),
                                        QStringLiteral("The microphone stopped (gone). Tovrin keeps trying to reconnect.")}));
        advanceTicks(60); // a good restart clears the notice
        QTRY_COMPARE(controller().notice(), QString());
        QTest::qWait(20);
        QCOMPARE(m_posted.size(), 2);
    }

    // Under a second of audio: "Nothing was recorded.", no folder, no finished recording.
    void tooShortLeavesNothing()
    {
        QVERIFY(start());
        feed(mic(), 0.5, now());
        advanceTicks(5);
        stop();
        QCOMPARE(controller().notice(), QStringLiteral("Nothing was recorded."));
        QVERIFY(m_finished.isEmpty());
        QVERIFY(recordingFolders().isEmpty());
        QVERIFY(!controller().isPaused());
    }

    void stopOutsideRecordingDoesNothing()
    {
        QSignalSpy phases(&controller(), &RecorderController::phaseChanged);
        stop();
        QCOMPARE(phases.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestController)
#include "tst_controller.moc"
