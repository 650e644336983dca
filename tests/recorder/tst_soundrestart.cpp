// The recorder on the real sound server started by scripts/with-test-services, from the first
// sample to a restart of the server mid-recording: default sink "speakers" (computer audio),
// default source "virtmic" fed by sink "micsink" (microphone). The players keep 200 ms queued
// at the server, so that a busy machine seldom starves them, and say when they left their sink
// silent anyway. Runs alone: it takes the server away from every other test for a moment.

#include "CaptureTestAudio.h"

#include "platform/AudioCapture.h"
#include "platform/AudioSleepInhibitor.h"
#include "recorder/RecorderController.h"
#include "recorder/RecordingLibrary.h"
#include "recorder/RecordingWriter.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace CaptureTestAudio;

namespace {

constexpr double window = 0.02; // seconds of one window of a tone profile
constexpr double present = 0.25; // a tone of amplitude 0.5 is there above this

// A recorder over a library in a temporary folder, with its notices collected.
struct Recorder
{
    QTemporaryDir root;
    RecordingLibrary library{root.path()};
    AudioSleepInhibitor sleep{QDBusConnection(QStringLiteral("none"))};
    RecorderController controller{dependencies()};
    std::optional<RecordingManifest> finished;
    QStringList notices;
    QString folder;

    RecorderController::Dependencies dependencies()
    {
        RecorderController::Dependencies deps;
        deps.library = &library;
        deps.sleep = &sleep;
        return deps;
    }

    Recorder()
    {
        controller.onFinished = [this](const RecordingManifest &m) { finished = m; };
        QObject::connect(&controller, &RecorderController::noticeChanged, &controller,
                         [this] { notices << controller.notice(); });
    }

    bool start(RecordingMode mode, bool systemAudio)
    {
        if (!QCoro::waitFor(controller.start(mode, systemAudio, QString(),
                                             RecorderController::Owner{QStringLiteral("u1"), QStringLiteral("u1@example.com")})))
            return false;
        const auto recordings = QDir(root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (recordings.size() != 1)
            return false;
        folder = root.filePath(recordings.first());
        QDir(folder).mkdir(QStringLiteral("capture-stream")); // keep the track files
        return true;
    }
    QString micFile() const { return folder + QStringLiteral("/mic.pcm"); }
    QString systemFile() const { return folder + QStringLiteral("/system.pcm"); }
    // The frames a track file holds on disk.
    static qint64 framesIn(const QString &file) { return QFileInfo(file).size() / 2; }
    // The window of a tone profile that holds a host time; only while recording.
    int windowAt(double hostSeconds) const { return int(std::floor(*controller.timelineSeconds(hostSeconds) / window)); }
    // The host time at which a window of a tone profile begins; only while recording.
    double hostAtWindow(int w) const
    {
        const double now = audioHostSeconds();
        return w * window + now - *controller.timelineSeconds(now);
    }
    // Drops the windows that a reference recording of the same source lacks the tone in too,
    // give or take 0.1 s (the two place their samples in time each by its own bound): what the
    // server or the player lost before either client read it. How many it dropped.
    qsizetype dropLostBeforeRead(QList<int> &quiet, const ReferenceRecording &reference, double frequency,
                                 const std::function<double(int)> &hostAt) const
    {
        const qsizetype all = quiet.size();
        quiet.removeIf([&](int w) {
            const double at = hostAt(w);
            return reference.lacksTone(frequency, at - 0.1, at + window + 0.1);
        });
        return all - quiet.size();
    }
    // The windows in which a player left its sink silent itself, with a margin before for the
    // time its news takes to reach the test, and one after for its latency.
    // Only the spans that begin in [from, to) count.
    QList<int> silentWindowsOf(const TonePlayer &player, int lastWindow, double from = -INFINITY, double to = INFINITY) const
    {
        QList<int> windows;
        for (const SilentSpan &span : player.silentSpans()) {
            if (span.begin < from || span.begin >= to)
                continue;
            if (std::isfinite(span.end) && *controller.timelineSeconds(span.end + 0.15) <= 0)
                continue; // over before the recording began
            const int last = std::isfinite(span.end) ? std::min(windowAt(span.end + 0.15), lastWindow) : lastWindow;
            for (int w = windowAt(span.begin - 0.3); w <= last; ++w)
                windows << w;
        }
        return windows;
    }
};

// How many runs of neighbouring windows a list of windows (in order) makes.
int spansOf(const QList<int> &windows)
{
    int spans = 0;
    for (qsizetype i = 0; i < windows.size(); ++i)
        spans += i == 0 || windows[i] != windows[i - 1] + 1;
    return spans;
}

QString windowsText(const QList<int> &windows)
{
    QStringList out;
    for (int i = 0; i < std::min<qsizetype>(windows.size(), 12); ++i)
        out << QString::number(windows[i] * window, 'f', 2);
    if (windows.size() > 12)
        out << QStringLiteral("… (%1 in all)").arg(windows.size());
    return out.join(u", ");
}

} // namespace

class TestSoundRestart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!AudioBackend::shared().microphoneAvailable() || !AudioBackend::shared().systemAudioAvailable())
            QSKIP("No sound server; run under scripts/with-test-services.");
    }

    // A tone already plays into each source when the recording starts: the track holds it from
    // its first sample on (within 50 ms), without a gap but where the player itself fell silent.
    void recordingBeginsWithTheSound_data()
    {
        QTest::addColumn<RecordingMode>("mode");
        QTest::addColumn<bool>("systemAudio");
        QTest::newRow("microphone") << RecordingMode::microphone << false;
        QTest::newRow("meeting") << RecordingMode::onlineMeeting << true;
    }
    void recordingBeginsWithTheSound()
    {
        QFETCH(RecordingMode, mode);
        QFETCH(bool, systemAudio);
        TonePlayer mic(QStringLiteral("micsink"), 440), speakers(QStringLiteral("speakers"), 1000);
        ReferenceRecording micReference(QStringLiteral("virtmic")), speakersReference(QStringLiteral("speakers.monitor"));
        micReference.start();
        mic.start();
        if (systemAudio) {
            speakersReference.start();
            speakers.start();
        }
        QTRY_VERIFY(mic.playedSeconds() >= 0.3);
        if (systemAudio)
            QTRY_VERIFY(speakers.playedSeconds() >= 0.3);

        Recorder recorder;
        QVERIFY(recorder.start(mode, systemAudio));
        const qint64 wanted = qint64(1.5 * PCMTrackWriter::sampleRate);
        QTRY_VERIFY(Recorder::framesIn(recorder.micFile()) >= wanted);
        if (systemAudio)
            QTRY_VERIFY(Recorder::framesIn(recorder.systemFile()) >= wanted);
        // Where the recorder's streams are, as the server sees them.
        const QString micSource = sourceOfStream(QStringLiteral("Microphone"));
        const int lastWindow = int(1.5 / window) - 1;
        // Windows a player left silent itself (it ran out of samples on a busy machine, or
        // started again) are not the recorder's.
        const QList<int> micPlayerSilent = recorder.silentWindowsOf(mic, lastWindow);
        const QList<int> speakersPlayerSilent = recorder.silentWindowsOf(speakers, lastWindow);
        const double offset = recorder.hostAtWindow(0);
        const auto hostAt = [offset](int w) { return offset + w * window; };
        QCoro::waitFor(recorder.controller.stop());
        QVERIFY(recorder.finished.has_value());
        micReference.stop();
        speakersReference.stop();
        QCOMPARE(micSource, QStringLiteral("virtmic"));

        struct Track
        {
            QString file;
            double frequency;
            QList<int> playerSilent;
            const ReferenceRecording *reference;
        };
        QList<Track> tracks{{recorder.micFile(), 440, micPlayerSilent, &micReference}};
        if (systemAudio)
            tracks.append({recorder.systemFile(), 1000, speakersPlayerSilent, &speakersReference});
        for (const Track &track : tracks) {
            const auto profile = toneProfile(readTrack(track.file), track.frequency);
            const ToneSpan span = findTone(profile, present);
            QVERIFY2(span.first >= 0 && (span.first * window <= 0.05 || track.playerSilent.contains(span.first - 1)),
                     qPrintable(QStringLiteral("%1: the tone begins %2 s into the track").arg(track.file).arg(span.first * window)));
            QList<int> quiet = quietWindows(profile, span.first, lastWindow, present);
            const qsizetype allQuiet = quiet.size();
            quiet.removeIf([&track](int w) { return track.playerSilent.contains(w); });
            const qsizetype afterPlayer = quiet.size();
            recorder.dropLostBeforeRead(quiet, *track.reference, track.frequency, hostAt);
            if (allQuiet > quiet.size())
                qInfo("%s: %lld windows without the tone where the player left the sink silent, %lld that a second "
                      "client's recording lacks too",
                      qPrintable(track.file), qlonglong(allQuiet - afterPlayer), qlonglong(afterPlayer - quiet.size()));
            QVERIFY2(quiet.isEmpty(), qPrintable(QStringLiteral("%1: no tone at %2 s").arg(track.file, windowsText(quiet))));
        }
    }

    // A recording of a while with no restart, a tone playing into each source
    // (TOVRIN_TEST_SOUND_SECONDS long, 8 s unless set): every 20 ms window of each track holds the
    // tone, but those that a second client's recording of the same source lacks too (lost by the
    // server or the player before either client read them) and those where the player said it
    // ran dry. Says, beside the windows, what the recorder's captures found missing or were told
    // overflowed. Run beside a busy loop per core, it shows whose the losses under load are.
    void toneHeldThroughout()
    {
        const double seconds = qEnvironmentVariableIsSet("TOVRIN_TEST_SOUND_SECONDS")
                                   ? qEnvironmentVariable("TOVRIN_TEST_SOUND_SECONDS").toDouble()
                                   : 8.0;
        TonePlayer mic(QStringLiteral("micsink"), 440, seconds + 30), speakers(QStringLiteral("speakers"), 1000, seconds + 30);
        ReferenceRecording micReference(QStringLiteral("virtmic")), speakersReference(QStringLiteral("speakers.monitor"));
        micReference.start();
        speakersReference.start();
        mic.start();
        speakers.start();
        QTRY_VERIFY(mic.playedSeconds() >= 0.3 && speakers.playedSeconds() >= 0.3);

        const AudioCaptureLosses lossesBefore = audioCaptureLosses();
        Recorder recorder;
        QVERIFY(recorder.start(RecordingMode::onlineMeeting, true));
        QCOMPARE(waitForStreamSource(QStringLiteral("Microphone"), QStringLiteral("virtmic")), QStringLiteral("virtmic"));
        // A second of the recording to settle, then the measure.
        const int firstWindow = recorder.windowAt(audioHostSeconds()) + int(1.0 / window);
        const int lastWindow = firstWindow + int(seconds / window) - 1;
        const qint64 wanted = qint64((lastWindow + 1) * window * PCMTrackWriter::sampleRate) + PCMTrackWriter::sampleRate / 2;
        QTRY_VERIFY_WITH_TIMEOUT(Recorder::framesIn(recorder.micFile()) >= wanted && Recorder::framesIn(recorder.systemFile()) >= wanted,
                                 int(seconds * 1000) + 60000);
        const double offset = recorder.hostAtWindow(0);
        const auto hostAt = [offset](int w) { return offset + w * window; };
        const QList<int> micPlayerSilent = recorder.silentWindowsOf(mic, lastWindow);
        const QList<int> speakersPlayerSilent = recorder.silentWindowsOf(speakers, lastWindow);
        QCoro::waitFor(recorder.controller.stop());
        QVERIFY(recorder.finished.has_value());
        mic.stop();
        speakers.stop();
        micReference.stop();
        speakersReference.stop();
        const AudioCaptureLosses losses = audioCaptureLosses();

        struct Track
        {
            QString name;
            QString file;
            double frequency;
            const QList<int> *playerSilent;
            const ReferenceRecording *reference;
        };
        const QList<Track> tracks{{QStringLiteral("microphone"), recorder.micFile(), 440, &micPlayerSilent, &micReference},
                                  {QStringLiteral("computer audio"), recorder.systemFile(), 1000, &speakersPlayerSilent, &speakersReference}};
        QStringList faults;
        for (const Track &track : tracks) {
            const auto profile = toneProfile(readTrack(track.file), track.frequency);
            QList<int> quiet = quietWindows(profile, firstWindow, lastWindow, present);
            const qsizetype allQuiet = quiet.size();
            const int allSpans = spansOf(quiet);
            const qsizetype lostBeforeRead = recorder.dropLostBeforeRead(quiet, *track.reference, track.frequency, hostAt);
            const qsizetype beforePlayer = quiet.size();
            quiet.removeIf([&track](int w) { return track.playerSilent->contains(w); });
            const auto referenceQuiet = track.reference->quietWindows(track.frequency, hostAt(firstWindow), hostAt(lastWindow + 1));
            qInfo("%s, %.0f s: %lld windows without the tone in %d spans; %lld of them the reference recording lacks too, "
                  "%lld more where the player ran dry, %lld the recorder's; the reference recording lacks %d windows in %d spans",
                  qPrintable(track.name), seconds, qlonglong(allQuiet), allSpans, qlonglong(lostBeforeRead),
                  qlonglong(beforePlayer - quiet.size()), qlonglong(quiet.size()), referenceQuiet.first, referenceQuiet.second);
            if (!quiet.isEmpty())
                faults << QStringLiteral("%1: no tone at %2 s").arg(track.name, windowsText(quiet));
        }
        qInfo("the recorder's captures: %lld overflows told by the server, %lld stretches of missing audio (%.3f s)",
              qlonglong(losses.overflows - lossesBefore.overflows), qlonglong(losses.shortfalls - lossesBefore.shortfalls),
              losses.shortfallSeconds - lossesBefore.shortfallSeconds);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; ")));
    }

    // The sound server restarts mid-recording while a tone plays into each source. The
    // microphone holds the tone again within a second of the server accepting connections (or of
    // the test's player playing again, or of the test's devices being all back, when that is
    // later: under load the microphone is made the default input a second or more after the
    // server accepts connections), and for the 30 s that follow; computer audio reconnects with
    // its notices.
    void soundServerRestartMidRecording()
    {
        const QString control = qEnvironmentVariable("TOVRIN_TEST_SOUND_CONTROL");
        if (control.isEmpty())
            QSKIP("The sound server can be restarted only under scripts/with-test-services.");
        Recorder recorder;
        qint64 reported = 0;
        recorder.controller.onCaptureProgress = [&reported](const RecordingManifest &, qint64 frames, bool) -> QCoro::Task<> {
            reported = frames;
            co_return;
        };
        QVERIFY(recorder.start(RecordingMode::onlineMeeting, true));

        TonePlayer mic(QStringLiteral("micsink"), 440), speakers(QStringLiteral("speakers"), 1000);
        ReferenceRecording micReference(QStringLiteral("virtmic")), speakersReference(QStringLiteral("speakers.monitor"));
        micReference.start();
        speakersReference.start();
        mic.start();
        speakers.start();
        QCOMPARE(waitForStreamSource(QStringLiteral("Microphone"), QStringLiteral("virtmic")), QStringLiteral("virtmic"));
        // Both tracks hold half a second of their tone before the server goes.
        QTRY_VERIFY(findTone(toneProfile(readTrack(recorder.micFile()), 440), present).seconds() >= 0.5);
        QTRY_VERIFY(findTone(toneProfile(readTrack(recorder.systemFile()), 1000), present).seconds() >= 0.5);

        // The event loop runs while the restart does: the recorder and the players react.
        ServerWatch watch;
        QProcess restart;
        // The script ends once the devices are back and the defaults set.
        double devicesBack = 0;
        connect(&restart, &QProcess::finished, this, [&devicesBack] { devicesBack = audioHostSeconds(); });
        restart.start(control, {QStringLiteral("restart")});
        QTRY_COMPARE_WITH_TIMEOUT(restart.state(), QProcess::NotRunning, hangGuardMs);
        QCOMPARE(restart.exitCode(), 0);
        QTRY_VERIFY(watch.back() > 0);
        QTRY_VERIFY(devicesBack > 0);

        const double gone = watch.gone();
        const double back = watch.back();

        // Thirty seconds of the recording after the server is back: a track holds them (the
        // other one may not, which is what is measured).
        const double end = back + 30.0;
        const qint64 endFrames = qint64((*recorder.controller.timelineSeconds(end) + 0.3) * PCMTrackWriter::sampleRate);
        QTRY_VERIFY_WITH_TIMEOUT(std::max(Recorder::framesIn(recorder.micFile()), Recorder::framesIn(recorder.systemFile())) >= endFrames,
                                 120000);
        QTRY_VERIFY2(recorder.controller.notice().isEmpty(), qPrintable(recorder.controller.notice()));
        QVERIFY(reported > 0);
        // Where the recorder's stream is at the end, as the server sees it.
        const QString micSource = sourceOfStream(QStringLiteral("Microphone"));
        const QString defaultSource = run(QStringLiteral("pactl"), {QStringLiteral("get-default-source")});
        // The player's own restart: a tone missing because the player was late, or played into
        // another sink, is not the recorder's fault. A stream of the player that never begins to
        // play is started again after a second, so it may come back later than the recorder.
        double playerBack = 0;
        for (double s : mic.started()) {
            if (s > gone && playerBack == 0)
                playerBack = s;
        }
        // Windows a player left silent itself before the server went, and after it played again:
        // it ran out of samples (a busy machine), or started again.
        const int lastWindow = recorder.windowAt(end);
        const QList<int> micSilentBefore = recorder.silentWindowsOf(mic, lastWindow, -INFINITY, gone);
        const QList<int> micPlayerSilent = recorder.silentWindowsOf(mic, lastWindow, playerBack);
        double speakersBack = 0;
        for (double s : speakers.started()) {
            if (s > gone && speakersBack == 0)
                speakersBack = s;
        }
        const QList<int> speakersPlayerSilent = recorder.silentWindowsOf(speakers, lastWindow, speakersBack);
        const int playingWindow = recorder.windowAt(mic.started().value(0, gone));
        const int goneWindow = recorder.windowAt(gone);
        const int backWindow = recorder.windowAt(back);
        const int dueWindow = recorder.windowAt(std::max({back, playerBack, devicesBack})) + int(1.0 / window);
        const int endWindow = recorder.windowAt(end);
        const double offset = recorder.hostAtWindow(0);
        const auto hostAt = [offset](int w) { return offset + w * window; };
        QCoro::waitFor(recorder.controller.stop());
        QVERIFY(recorder.finished.has_value());
        micReference.stop();
        speakersReference.stop();
        QVERIFY2(recorder.notices.contains(QStringLiteral("Computer audio was interrupted. Reconnecting; your microphone is still recording.")),
                 qPrintable(recorder.notices.join(u" | ")));
        const auto micProfile = toneProfile(readTrack(recorder.micFile()), 440);
        QList<int> quietAfterBack = quietWindows(micProfile, backWindow, endWindow, present);
        const qsizetype allQuiet = quietAfterBack.size();
        quietAfterBack.removeIf([&micPlayerSilent](int w) { return micPlayerSilent.contains(w); });
        const int heardFrom = quietAfterBack.isEmpty() ? backWindow : quietAfterBack.last() + 1;
        QList<int> quiet = quietAfterBack;
        quiet.removeIf([dueWindow](int w) { return w < dueWindow; });
        const qsizetype quietDue = quiet.size();
        const int spansDue = spansOf(quiet);
        const qsizetype lostBeforeRead = recorder.dropLostBeforeRead(quiet, micReference, 440, hostAt);
        qInfo("server gone for %.2f s; the test's player played again %.2f s after the server accepted connections "
              "(%d of its streams put on another sink, started again), its devices were all back %.2f s after; the "
              "microphone track held its tone again "
              "%.2f s after the server was back; %lld windows of the 30 s after that were silent (%d spans), %lld of them lost "
              "before any client read them (a second client's recording lacks them too), %lld more where the player ran out "
              "of samples; the microphone records from \"%s\", the server's default input is \"%s\"",
              back - gone, playerBack > 0 ? playerBack - back : -1.0, mic.misplaced(), devicesBack - back,
              (heardFrom - backWindow) * window, qlonglong(quietDue), spansDue, qlonglong(lostBeforeRead),
              qlonglong(allQuiet - quietAfterBack.size()), qPrintable(micSource), qPrintable(defaultSource));
        // Most of the measure needs the tone: a player that took many tries is a broken server.
        QVERIFY2(playerBack > 0 && playerBack - back <= 5.0,
                 qPrintable(QStringLiteral("the test's player played again only %1 s after the server was back")
                                .arg(playerBack - back)));
        QVERIFY2(int(micProfile.size()) > endWindow,
                 qPrintable(QStringLiteral("the microphone track ends %1 s before the end of the measure")
                                .arg((endWindow - int(micProfile.size())) * window)));
        // Before: the tone from 60 ms after the player started to half a second before the
        // server went (it ends its streams while it shuts down).
        QList<int> quietBefore = quietWindows(micProfile, playingWindow + 3, goneWindow - 25, present);
        quietBefore.removeIf([&micSilentBefore](int w) { return micSilentBefore.contains(w); });
        recorder.dropLostBeforeRead(quietBefore, micReference, 440, hostAt);
        QVERIFY2(quietBefore.isEmpty(), qPrintable(QStringLiteral("no microphone tone at %1 s before the restart").arg(windowsText(quietBefore))));
        QVERIFY2(quiet.isEmpty(), qPrintable(QStringLiteral("no microphone tone at %1 s; the server was back at %2 s")
                                                 .arg(windowsText(quiet)).arg(backWindow * window)));

        // Computer audio: reconnected on its schedule (at most 5 tries, 2 s and then 4 s apart),
        // its tone is there to the end.
        const auto systemProfile = toneProfile(readTrack(recorder.systemFile()), 1000);
        QList<int> systemQuiet = quietWindows(systemProfile, backWindow + int(20.0 / window), endWindow, present);
        systemQuiet.removeIf([&speakersPlayerSilent](int w) { return speakersPlayerSilent.contains(w); });
        recorder.dropLostBeforeRead(systemQuiet, speakersReference, 1000, hostAt);
        QVERIFY(int(systemProfile.size()) > endWindow);
        QVERIFY2(systemQuiet.isEmpty(), qPrintable(QStringLiteral("no computer audio at %1 s").arg(windowsText(systemQuiet))));
    }

    // One recording through several restarts of the whole sound server, the microphone made
    // late in some of them (the server then places the stream on a fallback, or has a monitor
    // as its default input, until the microphone is there): 3 s after the server accepts
    // clients, the microphone's stream is on the default input, as the server reports it.
    // TOVRIN_TEST_SOUND_RESTARTS sets how many restarts (4 unless set).
    void microphoneStaysOnTheDefaultInput()
    {
        const QString control = qEnvironmentVariable("TOVRIN_TEST_SOUND_CONTROL");
        if (control.isEmpty())
            QSKIP("The sound server can be restarted only under scripts/with-test-services.");
        const int restarts = qEnvironmentVariableIsSet("TOVRIN_TEST_SOUND_RESTARTS")
                                 ? qEnvironmentVariableIntValue("TOVRIN_TEST_SOUND_RESTARTS")
                                 : 4;
        // Seconds after the server accepts clients that the microphone is made, in every other
        // restart: from just after the recorder reconnects to well after it.
        const QList<double> lateBy{0.03, 1.0, 0.3, 1.5, 0.1};
        Recorder recorder;
        QVERIFY(recorder.start(RecordingMode::microphone, false));
        QCOMPARE(waitForStreamSource(QStringLiteral("Microphone"), QStringLiteral("virtmic")), QStringLiteral("virtmic"));

        QStringList report;
        QStringList wrong;
        for (int i = 0; i < restarts; ++i) {
            QStringList args{QStringLiteral("restart")};
            const bool late = i % 2 == 1;
            if (late)
                args << QStringLiteral("--mic-after") << QString::number(lateBy[(i / 2) % lateBy.size()]);
            ServerWatch watch;
            const double began = audioHostSeconds();
            QProcess restart;
            restart.start(control, args);
            QTRY_COMPARE_WITH_TIMEOUT(restart.state(), QProcess::NotRunning, hangGuardMs);
            QCOMPARE(restart.exitCode(), 0);
            QTRY_VERIFY(watch.back() > 0);
            const double back = watch.back();
            // The devices are all there once the script is done; under load that can be after
            // the 3 s, and then the microphone has 1 s from then.
            const double devicesAt = audioHostSeconds();
            const double due = std::max(back + 3.0, devicesAt + 1.0);
            QTRY_VERIFY_WITH_TIMEOUT(audioHostSeconds() >= due, hangGuardMs);
            const QString source = sourceOfStream(QStringLiteral("Microphone"));
            const QString defaultSource = run(QStringLiteral("pactl"), {QStringLiteral("get-default-source")});
            const QString line = QStringLiteral("restart %1%2: server back after %3 s, devices after %4 s more; at %5 s "
                                                "the microphone records \"%6\", the default input is \"%7\"")
                                     .arg(i + 1)
                                     .arg(late ? QStringLiteral(" (microphone %1 s late)").arg(args.last()) : QString())
                                     .arg(back - began, 0, 'f', 2)
                                     .arg(devicesAt - back, 0, 'f', 2)
                                     .arg(due - back, 0, 'f', 2)
                                     .arg(source, defaultSource);
            report << line;
            qInfo("%s", qPrintable(line));
            if (source != defaultSource || defaultSource != QLatin1String("virtmic"))
                wrong << line;
        }
        QTRY_VERIFY2(recorder.controller.notice().isEmpty(), qPrintable(recorder.controller.notice()));
        QCoro::waitFor(recorder.controller.stop());
        QVERIFY(recorder.finished.has_value());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }
};

QTEST_MAIN(TestSoundRestart)
#include "tst_soundrestart.moc"
