/*
 * Follows a recording through its life on disk: a folder per id with a manifest and raw tracks, a
 * mixdown into one audio file, then the removal of audio and folder once it is saved and has aged.
 * The helpers build manifests and tone tracks, the tests drive RecordingLibrary with them, and
 * results are checked both in the returned values and by looking into the folder again. The tests
 * share one temporary directory, so the library root is set up before each test and removed after
 * it. Expected durations rest on tracks of 24000 frames a second, so 48000 frames make 2000 ms.
 */
#include "RecorderTestFiles.h"

#include "recorder/RecordingFileError.h"
#include "recorder/RecordingLibrary.h"
#include "recorder/RecordingMixdown.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QUuid>

#include <atomic>
#include <thread>

using namespace recorder_test;

namespace {
// Whole seconds in UTC: the manifest stores no fraction of a second, so only such dates compare
// equal after being written and read back.
QDateTime at(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc());
}

// A fresh random id for each call keeps recordings within one test in separate folders. The id
// serves as the folder name, hence the form without braces.
RecordingManifest newManifest(qint64 createdSecs, bool systemAudio = false)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    return RecordingManifest(id, RecordingMode::onlineMeeting, systemAudio, QString(), at(createdSecs),
                             QStringLiteral("u1"), QStringLiteral("u1@example.com"));
}

// Hidden files are listed too, so a temporary file left behind under a dotted name would fail an
// exact comparison. Sorting by name gives the expected lists a fixed order.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}
} // namespace

// QTest calls init() before and cleanup() after each test function, and runs finalize() once for
// each row of finalize_data().
class TestLibrary : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Rebuilt for every test, so nothing a library object may remember is carried from one test to
    // the next.
    std::unique_ptr<RecordingLibrary> m_library;

    // A recording in state recording whose mic track holds frames of a tone.
    RecordingManifest recordingWithAudio(qint64 micFrames, qint64 systemFrames = -1, qint64 createdSecs = 1'800'000'000)
    {
        // A negative systemFrames means a recording without system audio; 0 still declares the
        // track and writes it without frames. The two cases differ in the manifest as well as in
        // the folder.
        RecordingManifest m = newManifest(createdSecs, systemFrames >= 0);
        // Creating comes first because it makes the folder that the track files are written into.
        m_library->create(m);
        const QString dir = m_library->directory(m.id);
        writeFile(RecordingLibrary::trackURL(dir, CaptureTrack::microphone), tonePcm(micFrames, 440));
        if (systemFrames >= 0)
            writeFile(RecordingLibrary::trackURL(dir, CaptureTrack::systemAudio), tonePcm(systemFrames, 1000));
        // The returned value is the manifest as first saved. After finalize() or update() it is
        // out of date, so tests read the state again by id.
        return m;
    }

private slots:
    void init()
    {
        QVERIFY(m_tmp.isValid());
        // Neither parent folder exists yet; layout() relies on the constructor having made the
        // whole path.
        m_library = std::make_unique<RecordingLibrary>(m_tmp.path() + QStringLiteral("/Tovrin/Recordings"));
    }

    void cleanup()
    {
        // The root must go while the library still exists to name it. Left in place, its
        // recordings would show up in the all() and recoverInterrupted() results of later tests.
        QDir(m_library->root()).removeRecursively();
        m_library.reset();
    }

    void layout()
    {
        QVERIFY(QFileInfo(m_library->root()).isDir());
        // Masking with the group and other read bits and comparing with an empty set means that
        // neither bit may be set: recordings are readable by their owner alone.
        QCOMPARE(QFileInfo(m_library->root()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        const RecordingManifest m = newManifest(1'800'000'000);
        m_library->create(m);
        const QString dir = m_library->root() + QLatin1Char('/') + m.id;
        QCOMPARE(m_library->directory(m.id), dir);
        QCOMPARE(m_library->audioURL(m.id), dir + QStringLiteral("/audio.m4a"));
        QCOMPARE(RecordingLibrary::trackURL(dir, CaptureTrack::microphone), dir + QStringLiteral("/mic.pcm"));
        // A new recording holds just its manifest; track files appear when audio is written.
        QCOMPARE(entries(dir), QStringList{QStringLiteral("manifest.json")});
        QCOMPARE(m_library->manifest(m.id), std::optional<RecordingManifest>(m));
        // Creating again over an existing folder is no error.
        m_library->create(m);
    }

    void saveWithoutFolderFails()
    {
        const RecordingManifest m = newManifest(1'800'000'000);
        // save() does not make the folder as create() does. A late save for a deleted recording
        // therefore fails instead of bringing its folder back.
        QVERIFY_THROWS_EXCEPTION(RecordingFileError, m_library->save(m));
        QVERIFY(!m_library->manifest(m.id));
    }

    void unsafeIdsAreRefused()
    {
        RecordingManifest m = newManifest(1'800'000'000);
        // The id becomes a path component, so one that climbs out must be refused before anything
        // is written.
        m.id = QStringLiteral("..");
        QVERIFY_THROWS_EXCEPTION(RecordingFileError, m_library->create(m));
        m.id = QStringLiteral("../escape");
        QVERIFY_THROWS_EXCEPTION(RecordingFileError, m_library->create(m));
        // From the root Tovrin/Recordings, the id "../escape" would resolve to Tovrin/escape, so
        // this is where a folder would have appeared.
        QVERIFY(!QFileInfo::exists(m_tmp.path() + QStringLiteral("/Tovrin/escape")));
        // Deleting such an id never reaches outside the root.
        m_library->deleteRecording(QStringLiteral(".."));
        // An empty id joined to the root names the root itself; deleting it would take every
        // recording along.
        m_library->deleteRecording(QString());
        QVERIFY(QFileInfo(m_library->root()).isDir());
    }

    void allSkipsStrayEntriesNewestFirst()
    {
        const RecordingManifest older = newManifest(1'800'000'000);
        const RecordingManifest newer = newManifest(1'800'000'500);
        const RecordingManifest middle = newManifest(1'800'000'100);
        // Created in an order that is neither oldest nor newest first, so the expected order has
        // to come from sorting by creation date.
        for (const auto &m : {older, newer, middle})
            m_library->create(m);
        writeFile(m_library->root() + QStringLiteral("/stray.txt"), "x");
        QDir(m_library->root()).mkdir(QStringLiteral("no-manifest"));
        // A damaged manifest is invisible but never removed.
        RecordingManifest damaged = newManifest(1'800'000'900);
        // Its creation date is the latest of all, so it would come first in the list if it were
        // read.
        m_library->create(damaged);
        const QString damagedFile = m_library->directory(damaged.id) + QStringLiteral("/manifest.json");
        QByteArray json = readFile(damagedFile);
        // Renaming one required key leaves valid JSON that the strict manifest reader still
        // refuses.
        json.replace("\"serverFailures\"", "\"serverFailure\"");
        writeFile(damagedFile, json);
        writeFile(m_library->root() + QStringLiteral("/.hidden-recording"), "");

        const QList<RecordingManifest> all = m_library->all();
        QCOMPARE(all.size(), 3);
        QCOMPARE(all.at(0).id, newer.id);
        QCOMPARE(all.at(1).id, middle.id);
        QCOMPARE(all.at(2).id, older.id);
        QVERIFY(!m_library->manifest(damaged.id));
        // update() has to read the manifest before it can change it. An unreadable one gives no
        // result, and the file stays for the check below.
        QVERIFY(!m_library->update(damaged.id, [](RecordingManifest &m) { m.title = QStringLiteral("x"); }));
        QVERIFY(QFileInfo::exists(damagedFile));
        QVERIFY_THROWS_EXCEPTION(RecordingFileError, m_library->finalize(damaged.id));
        // Deleting works from the id alone, so even a recording that cannot be read can be removed
        // on request.
        m_library->deleteRecording(damaged.id);
        QVERIFY(!QFileInfo::exists(m_library->directory(damaged.id)));
    }

    void updateChangesAndSaves()
    {
        const RecordingManifest m = newManifest(1'800'000'000);
        m_library->create(m);
        // The changed manifest is returned and also written; the two checks below cover each side.
        const auto changed = m_library->update(m.id, [](RecordingManifest &v) { v.serverFailures = 2; });
        QVERIFY(changed);
        QCOMPARE(changed->serverFailures, 2);
        QCOMPARE(m_library->manifest(m.id)->serverFailures, 2);
        QVERIFY(!m_library->update(QStringLiteral("missing"), [](RecordingManifest &) {}));
    }

    void finalize_data()
    {
        QTest::addColumn<qint64>("micFrames");
        QTest::addColumn<qint64>("systemFrames"); // -1: no system track
        QTest::addColumn<qint64>("durationMs");   // 0: noAudio
        // 23999 / 24000 s is 999.96 ms. The duration is rounded to whole milliseconds before it is
        // compared with the 1000 ms minimum.
        QTest::newRow("999.96 ms is 1000") << qint64(23999) << qint64(-1) << qint64(1000);
        QTest::newRow("999.5 ms is 1000") << qint64(23988) << qint64(-1) << qint64(1000);
        // 23987 / 24000 s is 999.458 ms, which rounds to 999 and misses the minimum. One frame
        // more gives 999.5 ms, which rounds up and passes.
        QTest::newRow("999.46 ms is too short") << qint64(23987) << qint64(-1) << qint64(0);
        // The microphone track lasts 1250 ms and the system track 2500 ms; the mixdown is as long
        // as the longer one.
        QTest::newRow("longest track counts") << qint64(30000) << qint64(60000) << qint64(2500);
        QTest::newRow("empty tracks") << qint64(0) << qint64(0) << qint64(0);
    }

    void finalize()
    {
        QFETCH(qint64, micFrames);
        QFETCH(qint64, systemFrames);
        QFETCH(qint64, durationMs);
        const RecordingManifest m = recordingWithAudio(micFrames, systemFrames);
        const QString dir = m_library->directory(m.id);
        if (durationMs == 0) {
            // Caught by hand because the kind and the user's message are checked too, which a
            // check for the exception type alone would not do.
            try {
                m_library->finalize(m.id);
                QFAIL("finalize succeeded without audio");
            } catch (const RecordingMixdownError &error) {
                QCOMPARE(error.kind(), RecordingMixdownError::Kind::noAudio);
                QCOMPARE(error.userMessage(), QStringLiteral("No audio was recorded."));
            }
            // A too-short recording loses its tracks; without any audio the mixdown refused
            // before anything was touched.
            QCOMPARE(QFileInfo::exists(dir + QStringLiteral("/mic.pcm")), micFrames == 0);
            // The absence of an audio file is demanded just for the empty tracks; after a
            // too-short recording this check passes either way.
            QVERIFY(!QFileInfo::exists(m_library->audioURL(m.id)) || micFrames > 0);
            // A failed finalize leaves the manifest on disk as it was, so the recording is never
            // shown as ready without audio.
            QCOMPARE(m_library->manifest(m.id)->state, RecordingState::recording);
            QCOMPARE(m_library->manifest(m.id)->durationMs, 0);
            return;
        }
        const RecordingManifest done = m_library->finalize(m.id);
        QCOMPARE(done.state, RecordingState::ready);
        QCOMPARE(done.durationMs, durationMs);
        QCOMPARE(m_library->manifest(m.id), std::optional<RecordingManifest>(done));
        // The raw tracks are gone after a successful mixdown, and no temporary file remains beside
        // the result.
        QCOMPARE(entries(dir), (QStringList{QStringLiteral("audio.m4a"), QStringLiteral("manifest.json")}));
        const auto audio = decodeAudio(m_library->audioURL(m.id));
        QVERIFY(audio);
        QCOMPARE(audio->codec, QStringLiteral("aac"));
    }

    void finalizeKeepsTracksWhileStreaming()
    {
        const RecordingManifest m = recordingWithAudio(48000, 48000);
        const QString dir = m_library->directory(m.id);
        // The mere presence of this folder, even empty, makes finalize() keep the raw tracks; the
        // mixdown is still written.
        QDir(dir).mkdir(QStringLiteral("capture-stream"));
        m_library->finalize(m.id);
        QVERIFY(QFileInfo::exists(dir + QStringLiteral("/mic.pcm")));
        QVERIFY(QFileInfo::exists(dir + QStringLiteral("/system.pcm")));
        QVERIFY(QFileInfo::exists(dir + QStringLiteral("/audio.m4a")));
    }

    void finalizeWithoutManifestFails()
    {
        try {
            m_library->finalize(QStringLiteral("8c1d1d1e-0000-4000-8000-000000000000"));
            QFAIL("finalize succeeded without a manifest");
        } catch (const RecordingFileError &error) {
            // The code tells a missing manifest apart from other file errors.
            QCOMPARE(error.code(), RecordingFileError::Code::noSuchFile);
        }
    }

    void recoverInterrupted()
    {
        // The creation dates are out of order with the calls, and the running recording lies
        // between the recovered ones, so neither sorting nor skipping can succeed by chance.
        const RecordingManifest active = recordingWithAudio(48000, -1, 1'800'000'300);
        const RecordingManifest empty = recordingWithAudio(0, -1, 1'800'000'200);
        const RecordingManifest first = recordingWithAudio(48000, 24000, 1'800'000'100);
        const RecordingManifest second = recordingWithAudio(36000, -1, 1'800'000'400);
        RecordingManifest ready = newManifest(1'800'000'500);
        ready.state = RecordingState::ready;
        ready.durationMs = 5000;
        m_library->create(ready);
        // Leftovers of an earlier save attempt, set here so that the checks below can show
        // recovery clearing them.
        m_library->update(first.id, [](RecordingManifest &m) {
            m.awaitingAutoSave = true;
            m.lastError = QStringLiteral("Server busy. Trying again.");
        });

        // The argument names recordings still in progress. Without it the active one would be
        // finalized while its tracks are being written.
        const QList<RecordingManifest> recovered = m_library->recoverInterrupted({active.id});
        QCOMPARE(recovered.size(), 2);
        // Newest first.
        QCOMPARE(recovered.at(0).id, second.id);
        QCOMPARE(recovered.at(0).durationMs, 1500);
        QCOMPARE(recovered.at(1).id, first.id);
        // The longer track decides: 48000 microphone frames against 24000 system frames gives 2000
        // ms.
        QCOMPARE(recovered.at(1).durationMs, 2000);
        for (const RecordingManifest &m : recovered) {
            QCOMPARE(m.state, RecordingState::ready);
            QVERIFY(m.wasInterrupted);
            QVERIFY(!m.awaitingAutoSave);
            QVERIFY(m.lastError.isEmpty());
            QCOMPARE(m_library->manifest(m.id), std::optional<RecordingManifest>(m));
        }
        // The running recording is left alone, tracks and all.
        QCOMPARE(m_library->manifest(active.id)->state, RecordingState::recording);
        QVERIFY(QFileInfo::exists(m_library->directory(active.id) + QStringLiteral("/mic.pcm")));
        QVERIFY(!QFileInfo::exists(m_library->audioURL(active.id)));
        // Nothing recorded: the folder goes.
        QVERIFY(!QFileInfo::exists(m_library->directory(empty.id)));
        QCOMPARE(m_library->manifest(ready.id), std::optional<RecordingManifest>(ready));
    }

    void recoverLeavesUnencodableRecordings()
    {
        const RecordingManifest m = recordingWithAudio(48000);
        // A folder where the audio file must go makes the final move fail.
        QDir(m_library->directory(m.id)).mkdir(QStringLiteral("audio.m4a"));
        // A file inside keeps the folder from being removed as an empty one, so the obstacle stays
        // in place.
        writeFile(m_library->audioURL(m.id) + QStringLiteral("/keep"), "x");
        QVERIFY(m_library->recoverInterrupted({}).isEmpty());
        // The recording is left out of the result but keeps its state and tracks, so a later
        // recovery can try again.
        QCOMPARE(m_library->manifest(m.id)->state, RecordingState::recording);
        QVERIFY(QFileInfo::exists(m_library->directory(m.id) + QStringLiteral("/mic.pcm")));
    }

    void dropAudio()
    {
        RecordingManifest m = recordingWithAudio(48000);
        const QString dir = m_library->directory(m.id);
        m_library->finalize(m.id);
        QDir(dir).mkpath(QStringLiteral("capture-stream/parts"));
        writeFile(dir + QStringLiteral("/partial-audio.m4a"), "x");
        m_library->dropAudio(m.id); // ready: nothing happens
        // The four entries are the manifest, the mixed audio, the stream folder and the partial
        // file.
        QCOMPARE(entries(dir).size(), 4);
        // Only the state changes between the two calls, so it alone decides whether the audio may
        // go.
        m_library->update(m.id, [](RecordingManifest &v) { v.state = RecordingState::saved; });
        m_library->dropAudio(m.id);
        QCOMPARE(entries(dir), QStringList{QStringLiteral("manifest.json")});
    }

    void purgeExpired()
    {
        const qint64 savedSecs = 1'800'000'000;
        // The creation dates lie decades before savedAt. If age were counted from creation, even
        // the recording meant to stay would be purged.
        auto saved = [&](qint64 created, std::optional<qint64> savedAt) {
            RecordingManifest m = newManifest(created);
            m.state = RecordingState::saved;
            m.durationMs = 5000;
            if (savedAt)
                m.savedAt = at(*savedAt);
            m_library->create(m);
            writeFile(m_library->audioURL(m.id), "audio");
            return m;
        };
        // Both recordings are ready but not saved, so their length decides: below 1000 ms the
        // folder goes.
        auto ready = [&](qint64 durationMs) {
            RecordingManifest m = newManifest(savedSecs);
            m.state = RecordingState::ready;
            m.durationMs = durationMs;
            m_library->create(m);
            return m;
        };
        const RecordingManifest exactlyWeek = saved(1, savedSecs);
        const RecordingManifest overWeek = saved(2, savedSecs - 1);
        const RecordingManifest noDate = saved(3, std::nullopt);
        const RecordingManifest shortReady = ready(999);
        const RecordingManifest okReady = ready(1000);

        // At this moment exactlyWeek is exactly savedRetention seconds old and overWeek one second
        // older. The limit itself still counts as kept, so just overWeek loses its folder.
        m_library->purgeExpired(at(savedSecs + RecordingLibrary::savedRetention));
        QVERIFY(QFileInfo::exists(m_library->directory(exactlyWeek.id)));
        // Saved audio goes at any age; the retention time protects just the folder with its
        // manifest.
        QVERIFY(!QFileInfo::exists(m_library->audioURL(exactlyWeek.id)));
        QVERIFY(!QFileInfo::exists(m_library->directory(overWeek.id)));
        // Without a save date no age can be told, so the folder stays and just its audio goes.
        QVERIFY(QFileInfo::exists(m_library->directory(noDate.id)));
        QVERIFY(!QFileInfo::exists(m_library->audioURL(noDate.id)));
        QVERIFY(!QFileInfo::exists(m_library->directory(shortReady.id)));
        QVERIFY(QFileInfo::exists(m_library->directory(okReady.id)));

        // One second later exactlyWeek is past the limit too, while the undated recording still
        // stays.
        m_library->purgeExpired(at(savedSecs + RecordingLibrary::savedRetention + 1));
        QVERIFY(!QFileInfo::exists(m_library->directory(exactlyWeek.id)));
        QVERIFY(QFileInfo::exists(m_library->directory(noDate.id)));
    }

    void concurrentSavesNeverTearTheFile()
    {
        RecordingManifest m = newManifest(1'800'000'000);
        m_library->create(m);
        std::atomic<bool> stop = false;
        std::atomic<int> unreadable = 0;
        // The thread reads nothing of m but its id, which the loop below leaves alone, and it
        // merely counts failures; the comparison waits for the main thread.
        std::thread reader([&] {
            while (!stop) {
                // No result means that the file was missing or incomplete at that moment, so each
                // save has to replace it in one step.
                if (!m_library->manifest(m.id))
                    ++unreadable;
            }
        });
        for (int i = 0; i < 300; ++i) {
            // Title lengths run from 0 to 49 and start over, so the file both grows and shrinks;
            // overwriting in place would leave a cut or mixed file to be read.
            m.title = QString(i % 50, QLatin1Char('t'));
            m_library->save(m);
        }
        stop = true;
        // Joining before the comparison makes the count final and ends the use of m and the
        // library by the thread.
        reader.join();
        QCOMPARE(unreadable.load(), 0);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestLibrary)
#include "tst_library.moc"
