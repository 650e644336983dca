/*
 * Runs the mixdown of raw 16-bit PCM tracks against real files in a temporary folder and checks
 * both the arithmetic and what is left on disk. The tests write tracks at 24000 frames a second,
 * call render with the track paths and an output path, then compare the returned milliseconds, the
 * decoded audio or the error thrown. The encoder's work goes to a file beside the output with
 * partial- before its name, so the tests look for that file too. The temporary folder is shared by
 * the whole run, so tests that write files keep to names of their own.
 */
#include "RecorderTestFiles.h"

#include "recorder/RecordingFileError.h"
#include "recorder/RecordingMixdown.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace recorder_test;

class TestMixdown : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;

    QString path(const QString &name) const { return m_tmp.filePath(name); }

private slots:
    // Samples are divided by 32768 and added, then held within -1 and 1: 24576 / 32768 is 0.75, so
    // two of them make 1.5 and come out as 1. The divisor is why -32768 reaches -1 exactly while
    // 32767 stays just below 1.
    void clamp_data()
    {
        QTest::addColumn<QList<int>>("samples");
        QTest::addColumn<float>("expected");
        QTest::newRow("two at 0.75 clamp to 1") << QList<int>{24576, 24576} << 1.0f;
        QTest::newRow("two at -0.75 clamp to -1") << QList<int>{-24576, -24576} << -1.0f;
        QTest::newRow("opposites cancel") << QList<int>{16384, -16384} << 0.0f;
        QTest::newRow("most negative is -1") << QList<int>{-32768} << -1.0f;
        QTest::newRow("largest") << QList<int>{32767} << 32767.0f / 32768.0f;
        QTest::newRow("no averaging") << QList<int>{8192, 8192} << 0.5f;
        QTest::newRow("one track silent") << QList<int>{0, 12288} << 0.375f;
    }

    void clamp()
    {
        QFETCH(QList<int>, samples);
        QFETCH(float, expected);
        // The braced argument needs its element count fixed in the source, so the row's length
        // picks the call. A row holds one or two samples; a third would be ignored.
        const float mixed = samples.size() == 1
            ? RecordingMixdown::mixSample({qint16(samples[0])})
            : RecordingMixdown::mixSample({qint16(samples[0]), qint16(samples[1])});
        QCOMPARE(mixed, expected);
    }

    // At 24000 frames a second a millisecond is 24 frames, and the longer track sets the length:
    // 60000 / 24 is 2500 whatever the shorter track holds.
    void lengths_data()
    {
        QTest::addColumn<qint64>("micFrames");   // -1: missing file
        QTest::addColumn<qint64>("systemFrames");
        QTest::addColumn<qint64>("durationMs");
        QTest::newRow("48001 frames, system missing") << qint64(48001) << qint64(-1) << qint64(2000);
        QTest::newRow("60000 and 30000") << qint64(60000) << qint64(30000) << qint64(2500);
        QTest::newRow("system longer") << qint64(12000) << qint64(36000) << qint64(1500);
        QTest::newRow("999.5 ms rounds up") << qint64(23988) << qint64(-1) << qint64(1000);
        QTest::newRow("999.46 ms rounds down") << qint64(23987) << qint64(-1) << qint64(999);
        // A track of 0 frames is written as an empty file, unlike -1, which writes none. One frame
        // is 0.04 ms and rounds to 0, yet the render still succeeds.
        QTest::newRow("one frame") << qint64(1) << qint64(0) << qint64(0);
    }

    void lengths()
    {
        QFETCH(qint64, micFrames);
        QFETCH(qint64, systemFrames);
        QFETCH(qint64, durationMs);
        // A folder per row, named after it, keeps a track from an earlier row from turning up
        // where this row needs it missing.
        const QString dir = path(QString::fromLatin1(QTest::currentDataTag()));
        QDir().mkpath(dir);
        const QString mic = dir + QStringLiteral("/mic.pcm");
        const QString system = dir + QStringLiteral("/system.pcm");
        if (micFrames >= 0)
            QVERIFY(writeFile(mic, tonePcm(micFrames, 440)));
        if (systemFrames >= 0)
            QVERIFY(writeFile(system, tonePcm(systemFrames, 1000)));
        const QString out = dir + QStringLiteral("/audio.m4a");
        QCOMPARE(RecordingMixdown::render({mic, system}, out), durationMs);
        QVERIFY(QFileInfo::exists(out));
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/partial-audio.m4a")));
    }

    void readBackWithFfmpeg()
    {
        // Three seconds of 440 Hz on the microphone, two seconds of 1 kHz of computer audio.
        const QString mic = path(QStringLiteral("read-mic.pcm"));
        const QString system = path(QStringLiteral("read-system.pcm"));
        // Amplitude 0.3 for each keeps the sum at 0.6 at most, so clamping cannot distort the
        // tones measured below.
        QVERIFY(writeFile(mic, tonePcm(72000, 440, 0.3)));
        QVERIFY(writeFile(system, tonePcm(48000, 1000, 0.3)));
        const QString out = path(QStringLiteral("read.m4a"));
        QCOMPARE(RecordingMixdown::render({mic, system}, out), 3000);

        const auto audio = decodeAudio(out);
        QVERIFY(audio);
        QVERIFY2(audio->container.contains(QStringLiteral("mp4")), qPrintable(audio->container));
        QCOMPARE(audio->codec, QStringLiteral("aac"));
        QCOMPARE(audio->sampleRate, 24000);
        QCOMPARE(audio->channels, 1);
        // An AAC frame of 1024 samples lasts about 43 ms at 24000 Hz, so the tolerance leaves room
        // for roughly one frame of padding.
        QVERIFY2(std::abs(audio->durationSeconds - 3.0) < 0.05, qPrintable(QString::number(audio->durationSeconds)));
        QVERIFY2(audio->bitRate > 30000 && audio->bitRate < 66000, qPrintable(QString::number(audio->bitRate)));
        // The header's major brand is an MPEG-4 audio file.
        QCOMPARE(readFile(out).mid(4, 4), QByteArray("ftyp"));

        // Both tones in the first two seconds, only the microphone's in the last.
        QVERIFY(audio->samples.size() >= 71000);
        // Both windows stay clear of the change at 2 s and of the ends: this one runs from 0.5 to
        // 1.5 s, the next from 2.25 to 2.75 s. The size check above must come first, since the
        // pointers reach up to sample 66000.
        const float *both = audio->samples.data() + 12000;
        const float *micOnly = audio->samples.data() + 54000;
        QVERIFY(toneEnergy(both, 24000, 440, 24000) > 0.01);
        QVERIFY(toneEnergy(both, 24000, 1000, 24000) > 0.01);
        QVERIFY(toneEnergy(micOnly, 12000, 440, 24000) > 0.01);
        QVERIFY(toneEnergy(micOnly, 12000, 1000, 24000) < 0.0001);
        // A sine of amplitude 0.3 has an RMS of 0.3 / sqrt(2), about 0.212, so this shows that the
        // microphone keeps its level after the other track has ended.
        QVERIFY(std::abs(rms(micOnly, 12000) - 0.3 / std::sqrt(2.0)) < 0.03);
    }

    void nothingToMix_data()
    {
        QTest::addColumn<QByteArray>("mic");
        QTest::addColumn<QByteArray>("system");
        // One byte is only half a 16-bit sample, so neither file holds anything to mix.
        QTest::newRow("empty and one byte") << QByteArray() << QByteArray(1, '\x01');
        QTest::newRow("missing") << QByteArray("missing") << QByteArray("missing");
    }

    void nothingToMix()
    {
        QFETCH(QByteArray, mic);
        QFETCH(QByteArray, system);
        const QString dir = path(QStringLiteral("empty-") + QString::fromLatin1(QTest::currentDataTag()));
        QDir().mkpath(dir);
        if (mic != "missing")
            writeFile(dir + QStringLiteral("/mic.pcm"), mic);
        if (system != "missing")
            writeFile(dir + QStringLiteral("/system.pcm"), system);
        try {
            RecordingMixdown::render({dir + QStringLiteral("/mic.pcm"), dir + QStringLiteral("/system.pcm")},
                                     dir + QStringLiteral("/audio.m4a"));
            QFAIL("mixed without audio");
        } catch (const RecordingMixdownError &error) {
            QCOMPARE(error, RecordingMixdownError(RecordingMixdownError::Kind::noAudio));
        }
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/partial-audio.m4a")));
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/audio.m4a")));
    }

    void sentences()
    {
        QCOMPARE(RecordingMixdownError(RecordingMixdownError::Kind::noAudio).userMessage(),
                 QStringLiteral("No audio was recorded."));
        QCOMPARE(RecordingMixdownError(RecordingMixdownError::Kind::encoderUnavailable).userMessage(),
                 QStringLiteral("The audio file could not be created."));
    }

    void replacesOnlyWhenComplete()
    {
        const QString dir = path(QStringLiteral("replace"));
        QDir().mkpath(dir);
        const QString mic = dir + QStringLiteral("/mic.pcm");
        const QString out = dir + QStringLiteral("/audio.m4a");
        const QString partial = dir + QStringLiteral("/partial-audio.m4a");
        QVERIFY(writeFile(out, "old audio"));
        QVERIFY(writeFile(partial, "left from a failed run"));
        QVERIFY(writeFile(mic, tonePcm(24000, 440)));
        QCOMPARE(RecordingMixdown::render({mic}, out), 1000);
        QVERIFY(readFile(out).size() > 1000);
        QVERIFY(!QFileInfo::exists(partial));

        // A failed final move keeps the old file and the finished partial file.
        const QString blocked = dir + QStringLiteral("/blocked.m4a");
        // A folder with something in it cannot be replaced by a file, which makes the last step
        // fail after the encoding has succeeded.
        QDir().mkpath(blocked + QStringLiteral("/inside"));
        QVERIFY_THROWS_EXCEPTION(RecordingFileError, RecordingMixdown::render({mic}, blocked));
        QVERIFY(QFileInfo(blocked).isDir());
        QVERIFY(QFileInfo::exists(dir + QStringLiteral("/partial-blocked.m4a")));
    }

    void folderNamesWithColons()
    {
        // FFmpeg can take text before a colon as a protocol name, so a path like this has to be
        // treated as a plain file.
        const QString dir = path(QStringLiteral("meeting:10:30"));
        QDir().mkpath(dir);
        QVERIFY(writeFile(dir + QStringLiteral("/mic.pcm"), tonePcm(24000, 440)));
        QCOMPARE(RecordingMixdown::render({dir + QStringLiteral("/mic.pcm")}, dir + QStringLiteral("/audio.m4a")), 1000);
        QVERIFY(decodeAudio(dir + QStringLiteral("/audio.m4a")));
    }

    void unwritableFolderFails()
    {
        const QString mic = path(QStringLiteral("lonely.pcm"));
        QVERIFY(writeFile(mic, tonePcm(24000, 440)));
        // The track has a second of audio, so the error comes from the output: its folder does not
        // exist and render does not create it.
        QVERIFY_THROWS_EXCEPTION(RecordingFileError,
                                 RecordingMixdown::render({mic}, path(QStringLiteral("no-such-folder/audio.m4a"))));
    }
};

QTEST_GUILESS_MAIN(TestMixdown)
#include "tst_mixdown.moc"
