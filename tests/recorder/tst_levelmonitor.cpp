// The in-window recorder on the in-memory sound server: the level rule and the meter history, the
// ADTS file that ends on a whole frame whenever it is read, pauses left out of the file, the
// ".m4a" retry, a lost stream, the pause-aware clock and the limit, and the stop and discard rules.
#include "FakeAccount.h"
#include "RecorderAdtsCheck.h"
#include "RecorderTestFiles.h"
#include "TempFolders.h"
#include "platform/AudioFake.h"
#include "platform/Clock.h"
#include "recorder/AudioLevelMonitor.h"
#include "recorder/NativeRecordingInbox.h"

#include <QCoroTask>
#include <QDir>
#include <QTest>
#include <cmath>

using namespace recorder_test;

namespace {

constexpr int rate = AudioLevelMonitor::sampleRate;

// A tone in blocks of 50 ms, continuing its phase from block to block.
struct Tone
{
    double frequency;
    double amplitude = 0.5;
    qint64 at = 0;
    QVector<float> block(int frames = rate / 20)
    {
        QVector<float> out(frames);
        for (int i = 0; i < frames; ++i, ++at)
            out[i] = float(amplitude * std::sin(2 * M_PI * frequency * double(at) / rate));
        return out;
    }
};

struct Fixture
{
    TempFolders temp;
    FakeAccount account;
    ManualClock clock;
    FakeAudioBackend audio;
    NativeRecordingInbox inbox{temp.path("InboxRecordings"), &account, clock};
    AudioLevelMonitor monitor{NativeRecordingInbox::Kind::recording, {&inbox, &audio, &clock, {}}};

    Fixture() { account.signIn(QStringLiteral("user-1"), QStringLiteral("token-1"), QStringLiteral("a@example.com")); }
    bool start()
    {
        QCoro::waitFor(monitor.start());
        return monitor.isRecording();
    }
    FakeAudioCapture *capture() const { return audio.running(AudioTarget::DefaultSource); }
    void push(const QVector<float> &samples) { capture()->push(samples, 1, rate, 0); }
    QStringList files() const { return QDir(inbox.directory()).entryList(QDir::Files); }
};

} // namespace

class TestLevelMonitor : public QObject
{
    Q_OBJECT
private slots:
    void levelRule_data()
    {
        QTest::addColumn<double>("power");
        QTest::addColumn<double>("level");
        QTest::newRow("full scale") << 0.0 << 1.0;
        QTest::newRow("above full scale") << 6.0 << 1.0;
        QTest::newRow("half") << -26.0 << 0.5;
        QTest::newRow("just above the smallest") << -48.0 << 4.0 / 52.0;
        QTest::newRow("at the smallest") << -48.88 << 0.06;
        QTest::newRow("quiet") << -49.0 << 0.06;
        QTest::newRow("floor") << -52.0 << 0.06;
        QTest::newRow("silence") << -160.0 << 0.06;
    }
    void levelRule()
    {
        QFETCH(double, power);
        QFETCH(double, level);
        QVERIFY2(std::abs(AudioLevelMonitor::level(power) - level) < 1e-3,
                 qPrintable(QString::number(AudioLevelMonitor::level(power))));
    }

    void formattedTime_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "00:00";
        QTest::newRow("rounds down") << 59.9 << "00:59";
        QTest::newRow("under an hour") << 3599.99 << "59:59";
        QTest::newRow("an hour") << 3600.0 << "1:00:00";
        QTest::newRow("the limit") << 6300.0 << "1:45:00";
        QTest::newRow("negative") << -5.0 << "00:00";
    }
    void formattedTime()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(AudioLevelMonitor::formattedTime(seconds), text);
    }

    // The meter starts with the idle levels, appends one level per tick from the power since the
    // last tick (silence when nothing came), and keeps the newest 54.
    void meterHistory()
    {
        Fixture f;
        QCOMPARE(f.monitor.levels(), AudioLevelMonitor::idleLevels());
        QVERIFY(f.start());
        QCOMPARE(f.monitor.levels(), AudioLevelMonitor::idleLevels());
        QCOMPARE(f.capture()->options().sampleRate, 44100);
        QCOMPARE(f.capture()->options().channels, 1);

        f.monitor.tick(); // nothing came
        QCOMPARE(float(f.monitor.levels().last()), 0.06f); // single precision, as the meter reads it
        Tone tone{440, 0.5};
        f.push(tone.block());
        f.monitor.tick();
        // A sine of amplitude 0.5 has an RMS of 0.354, -9.03 dB: (52 - 9.03) / 52.
        QVERIFY2(std::abs(f.monitor.levels().last() - 0.8264) < 0.01, qPrintable(QString::number(f.monitor.levels().last())));
        QCOMPARE(f.monitor.levels().size(), 29);

        for (int i = 0; i < 51; ++i)
            f.monitor.tick();
        QCOMPARE(f.monitor.levels().size(), 54);
        QCOMPARE(f.monitor.levels().first(), AudioLevelMonitor::idleLevels().last());
        f.monitor.tick();
        QCOMPARE(f.monitor.levels().size(), 54);
        QVERIFY(!f.monitor.levels().contains(0.14) && !f.monitor.levels().contains(0.18));

        // Paused: the meter holds.
        f.monitor.togglePause();
        const QList<qreal> held = f.monitor.levels();
        f.push(tone.block());
        f.monitor.tick();
        QCOMPARE(f.monitor.levels(), held);
        // The levels carry over to the next recording.
        QVERIFY(f.monitor.stopAndReturnRecording());
        QVERIFY(f.start());
        QCOMPARE(f.monitor.levels(), held);
        f.monitor.discard();
    }

    // The growing file is ADTS (44100 Hz, mono) and ends on a whole frame whenever it is read;
    // what is pushed while paused is not in it; FFmpeg reads the finished file back.
    void adtsFileWithoutPauses()
    {
        Fixture f;
        QVERIFY(f.start());
        const QString path = *f.monitor.recordingURL();
        QVERIFY(path.endsWith(QStringLiteral(".aac")));

        Tone low{440}, high{1000};
        int reads = 0;
        auto pushAndRead = [&](Tone &tone, int blocks) {
            for (int i = 0; i < blocks; ++i) {
                f.push(tone.block());
                // The writer thread may be inside a frame's write when the file is read (the
                // kernel shows a write's first pages before its last), and a block can make
                // more than one frame: the file is whole again once a write returns. A frame
                // left torn never is.
                bool sawWhole = false;
                const auto whole = [&path] {
                    const AdtsFrames frames = AdtsFrames::read(readFile(path));
                    return frames.valid && frames.trailingBytes == 0;
                };
                QTRY_VERIFY_WITH_TIMEOUT(sawWhole = sawWhole || whole(), hangGuardMs);
                ++reads;
            }
        };
        pushAndRead(low, 20);
        f.monitor.togglePause();
        pushAndRead(high, 20);
        f.monitor.togglePause();
        pushAndRead(low, 20);
        QCOMPARE(reads, 60);
        // The frames reach the disk while recording.
        QTRY_VERIFY(AdtsFrames::read(readFile(path)).frames > 60);

        const auto recording = f.monitor.stopAndReturnRecording();
        QVERIFY(recording);
        QCOMPARE(recording->mimeType, QStringLiteral("audio/aac"));
        const AdtsFrames frames = AdtsFrames::read(readFile(path));
        QVERIFY(frames.valid);
        QCOMPARE(frames.trailingBytes, 0);
        QCOMPARE(frames.sampleRate, 44100);
        QCOMPARE(frames.channels, 1);

        const auto decoded = decodeAudio(path);
        QVERIFY(decoded);
        QCOMPARE(decoded->codec, QStringLiteral("aac"));
        QCOMPARE(decoded->sampleRate, 44100);
        // Two seconds of 440 Hz (and the encoder's priming), none of the paused 1000 Hz.
        const double seconds = double(decoded->samples.size()) / rate;
        QVERIFY2(seconds > 1.99 && seconds < 2.1, qPrintable(QString::number(seconds)));
        const auto &s = decoded->samples;
        QVERIFY(toneEnergy(s.data(), s.size(), 440, rate) > 100 * toneEnergy(s.data(), s.size(), 1000, rate));
        QVERIFY(rms(s.data() + rate / 2, size_t(rate)) > 0.3);
    }

    // A recorder that cannot start on the ".aac" file gets one ".m4a" file with the same
    // settings; when that fails too, no file is left.
    void m4aRetry()
    {
        Fixture f;
        f.audio.failNextStarts(AudioTarget::DefaultSource, 1,
                               AudioError(AudioError::Kind::StreamFailed, QStringLiteral("refused")));
        QVERIFY(f.start());
        const QString path = *f.monitor.recordingURL();
        QVERIFY(path.endsWith(QStringLiteral(".m4a")));
        QCOMPARE(f.files(), QStringList{QFileInfo(path).fileName()});
        Tone tone{440};
        for (int i = 0; i < 20; ++i)
            f.push(tone.block());
        const auto recording = f.monitor.stopAndReturnRecording();
        QVERIFY(recording);
        QCOMPARE(recording->mimeType, QStringLiteral("audio/mp4"));
        const auto decoded = decodeAudio(path);
        QVERIFY(decoded);
        QCOMPARE(decoded->codec, QStringLiteral("aac"));
        QVERIFY(decoded->samples.size() >= size_t(rate));

        Fixture g;
        g.audio.failNextStarts(AudioTarget::DefaultSource, 2,
                               AudioError(AudioError::Kind::StreamFailed, QStringLiteral("refused")));
        QVERIFY(!g.start());
        QCOMPARE(g.monitor.message(), QStringLiteral("Could not start recording."));
        QCOMPARE(g.files(), QStringList());
    }

    void permissionRefused()
    {
        Fixture f;
        f.audio.hasMicrophone = false;
        QVERIFY(!f.start());
        QCOMPARE(f.monitor.message(), QStringLiteral("Microphone access is needed to record."));
        QCOMPARE(f.audio.starts(AudioTarget::DefaultSource), 0);
        QCOMPARE(f.files(), QStringList());
    }

    // The sound server ends the stream: the recording holds with what was written, Resume does
    // nothing, and Stop hands over a whole file with the time up to the loss.
    void lostStream()
    {
        Fixture f;
        QVERIFY(f.start());
        const QString path = *f.monitor.recordingURL();
        Tone tone{440};
        for (int i = 0; i < 20; ++i)
            f.push(tone.block());
        f.clock.advance(1'000);
        f.capture()->raise(AudioEvent::Failed, QStringLiteral("connection lost"));
        QTRY_VERIFY(f.monitor.isInterrupted());
        QCOMPARE(f.monitor.message(), QStringLiteral("Audio services restarted. Tap Stop to save what was recorded."));
        QVERIFY(!f.capture());
        QVERIFY(f.monitor.isRecording());
        f.clock.advance(5'000);
        f.monitor.togglePause();
        QVERIFY(f.monitor.isInterrupted());
        QCOMPARE(f.monitor.message(), QStringLiteral("Audio services restarted. Tap Stop to save what was recorded."));

        const auto recording = f.monitor.stopAndReturnRecording();
        QVERIFY(recording);
        QCOMPARE(recording->duration, 1.0);
        const AdtsFrames frames = AdtsFrames::read(readFile(path));
        QVERIFY(frames.valid);
        QCOMPARE(frames.trailingBytes, 0);
        QVERIFY(frames.frames >= 43); // a second at 1024 samples a frame
    }

    // The clock leaves pauses out; the limit is reached on the first tick at 6300 seconds of
    // recording, also after a pause just before it, and Resume then only repeats the limit text.
    void clockAndLimit()
    {
        Fixture f;
        QVERIFY(f.start());
        f.clock.advance(10'000);
        f.monitor.togglePause();
        QCOMPARE(f.monitor.message(), QStringLiteral("Recording paused."));
        f.clock.advance(5'000);
        f.monitor.tick();
        QCOMPARE(f.monitor.elapsed(), 10.0);
        f.monitor.togglePause();
        QCOMPARE(f.monitor.message(), QStringLiteral("Recording audio."));
        f.clock.advance(6289'000); // 6299 seconds recorded
        f.monitor.togglePause();
        f.clock.advance(60'000);
        f.monitor.tick();
        QVERIFY(!f.monitor.atLimit());
        f.monitor.togglePause();
        f.clock.advance(999);
        f.monitor.tick();
        QVERIFY(!f.monitor.atLimit());
        f.clock.advance(1);
        f.monitor.tick();
        QVERIFY(f.monitor.atLimit());
        QVERIFY(f.monitor.isPaused());
        QCOMPARE(f.monitor.message(), QStringLiteral("Recording limit reached (1 h 45 min). Tap Stop to save."));
        f.monitor.togglePause();
        QVERIFY(f.monitor.isPaused());
        QCOMPARE(f.monitor.message(), QStringLiteral("Recording limit reached (1 h 45 min). Tap Stop to save."));

        QString told;
        f.monitor.progressiveStopped = [&told](QString path) -> QCoro::Task<> {
            told = path;
            co_return;
        };
        const QString path = *f.monitor.recordingURL();
        f.clock.advance(30'000);
        const auto recording = f.monitor.stopAndReturnRecording();
        QVERIFY(recording);
        QCOMPARE(recording->duration, 6300.0);
        QCOMPARE(f.monitor.elapsed(), 6300.0);
        QCOMPARE(f.monitor.message(), QStringLiteral("Recording saved."));
        QTRY_COMPARE(told, path);
        // At the limit until the next start.
        QVERIFY(f.monitor.atLimit());
        QVERIFY(f.start());
        QVERIFY(!f.monitor.atLimit());
        f.monitor.discard();
    }

    // An interruption while paused leaves both marks; Resume does nothing then.
    void interruptionWhilePaused()
    {
        Fixture f;
        QVERIFY(f.start());
        f.monitor.togglePause();
        f.monitor.audioSession()->onInterruptionBegan();
        QVERIFY(f.monitor.isPaused());
        QVERIFY(f.monitor.isInterrupted());
        f.monitor.togglePause();
        QVERIFY(f.monitor.isPaused());
        QVERIFY(f.monitor.isInterrupted());
        f.monitor.discard();
        QVERIFY(!f.monitor.isPaused() && !f.monitor.isInterrupted());
    }

    void startStopAndDiscardRules()
    {
        Fixture f;
        QVERIFY(!f.monitor.stopAndReturnRecording());
        QCOMPARE(f.monitor.message(), QStringLiteral("No recording file was created."));
        f.monitor.discard();
        QCOMPARE(f.monitor.message(), QStringLiteral("Recording deleted."));
        QCOMPARE(f.files(), QStringList());

        QVERIFY(f.start());
        const QString path = *f.monitor.recordingURL();
        f.monitor.togglePause();
        QCoro::waitFor(f.monitor.start()); // nothing, not even the message
        QCOMPARE(*f.monitor.recordingURL(), path);
        QCOMPARE(f.monitor.message(), QStringLiteral("Recording paused."));
        QCOMPARE(f.audio.starts(AudioTarget::DefaultSource), 1);

        f.clock.advance(3'000);
        f.monitor.discard();
        QVERIFY(!f.monitor.isRecording());
        QCOMPARE(f.monitor.elapsed(), 0.0);
        QCOMPARE(f.monitor.message(), QStringLiteral("Recording deleted."));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!f.capture());
    }
};

QTEST_GUILESS_MAIN(TestLevelMonitor)
#include "tst_levelmonitor.moc"
