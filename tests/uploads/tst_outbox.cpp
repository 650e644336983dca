/*
 * Exercises an upload queue that keeps a recording's audio parts and a manifest in a folder, sends
 * them to a server and seals the stream at the end. An outbox is opened on a folder, parts are
 * appended directly or cut from growing PCM or AAC files, pump registers the capture and uploads
 * what is waiting, and finish seals it once it is stopped. The early tests work on the folder
 * alone, later ones answer requests from a scripted server, and the last runs the whole path
 * against a local backend. A manual clock moves retry pauses along without real waiting, and
 * failureOf turns raised errors into numbers that can be compared.
 */
#include "uploads/CaptureStreamAudio.h"
#include "uploads/CaptureStreamOutbox.h"

#include "FakeServer.h"
#include "LocalBackendFixture.h"
#include "support/WaitTask.h"
#include "platform/Clock.h"
#include "recorder/RecordingWriter.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <vector>

using Outbox = CaptureStreamOutbox;
using Kind = Outbox::Failure::Kind;

namespace {

// Runs a task and returns the kind of Failure it raised (-1: none, -2: another error).
int failureOf(QCoro::Task<> task)
{
    try {
        waitTask(std::move(task));
    } catch (const Outbox::Failure &f) {
        return int(f.kind());
    } catch (...) {
        // Errors from outside the outbox's own Failure type end up here, such as a manifest that
        // can't be written or a dropped connection. Tests expecting -2 check that such errors are
        // passed on and not wrapped.
        return -2;
    }
    return -1;
}

// The same codes for plain calls. It also takes tasks that return a value, such as finish, which
// don't fit the Task<> overload and are wrapped in a lambda that waits for them.
int failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Outbox::Failure &f) {
        return int(f.kind());
    } catch (...) {
        return -2;
    }
    return -1;
}

// Builds raw 16-bit PCM with the low byte first, whatever the byte order of the machine. For
// example, -30000 is 0x8AD0 and is written as D0 8A.
QByteArray samples(const std::vector<qint16> &values)
{
    QByteArray out;
    for (qint16 v : values) {
        out.append(char(quint16(v) & 0xFF));
        out.append(char(quint16(v) >> 8));
    }
    return out;
}

// Skips the 44-byte WAV header and reads one mono 16-bit sample, so frame 450 starts at byte 944.
// The position isn't checked, so the caller must know that the file is long enough.
qint16 sampleAt(const QByteArray &wav, qint64 frame)
{
    const auto *p = reinterpret_cast<const uchar *>(wav.constData()) + 44 + 2 * frame;
    return qint16(quint16(p[0]) | (quint16(p[1]) << 8));
}

// Puts a manifest in place before the outbox is opened, so a test can start from a chosen state. A
// failing QVERIFY returns from this helper alone, and the calling test carries on.
void writeManifest(const QString &dir, const QJsonObject &state)
{
    QDir().mkpath(dir);
    QFile f(dir + QStringLiteral("/manifest.json"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(state).toJson(QJsonDocument::Compact));
}

// A state already marked opened supplies the part length without a "begin" request. One second
// instead of 180 keeps the test audio short. There is no captureMode key, which the identity test
// makes use of.
QJsonObject openedState(qint64 chunkSeconds)
{
    return QJsonObject{{"captureId", "cap-1"}, {"ownerId", "owner-1"}, {"client", "macos"}, {"purpose", "meeting"},
                       {"chunkSeconds", chunkSeconds}, {"opened", true}, {"stopped", false}, {"parts", QJsonArray{}}};
}

// The defaults suit tests that need no server: a local address and no network manager. The
// identity values match those in openedState, so a manifest written from it is accepted.
Outbox *openAt(const QString &dir, const QUrl &base = QUrl(QStringLiteral("http://127.0.0.1:9")),
               QNetworkAccessManager *nam = nullptr)
{
    return Outbox::open(dir, base, QStringLiteral("cap-1"), QStringLiteral("owner-1"), QStringLiteral("macos"),
                        QStringLiteral("meeting"), QStringLiteral("recording"), nam);
}

// A file that can't be opened reads as empty, so a missing file shows up as a failed comparison
// and not as an error of its own.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Opening the same folder twice gives the same object, so the tests that open an outbox each use a
// temporary folder of their own. Sharing one would carry parts and flags from test to test.
class TestOutbox : public QObject
{
    Q_OBJECT
private slots:
    void openCreatesAndRegisters();
    void openRefusesAnotherIdentity();
    void damagedManifestIsPermanent();
    void appendContinuity_data();
    void appendContinuity();
    void failedSaveRollsBack();
    void fallbackMarkerKeepsFirstReason();
    void wavHeader();
    void stagePCMWholePartsThenRest();
    void stagePCMMissingTrackFallsBack();
    void stageAACFrames();
    void backoff_data();
    void backoff();
    void wireFailures();
    void streamedWhileGrowingThenSealed();
};

void TestOutbox::openCreatesAndRegisters()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("rec/capture-stream"));
    Outbox *outbox = openAt(folder);
    const QJsonObject stored = QJsonDocument::fromJson(readAll(folder + QStringLiteral("/manifest.json"))).object();
    // 180 seconds is the length assumed before the server has answered "begin" with its own.
    QCOMPARE(stored.value("chunkSeconds").toInt(), 180);
    // The default of true makes a missing key fail the check, so the flag must really be stored as
    // false.
    QCOMPARE(stored.value("opened").toBool(true), false);
    QCOMPARE(stored.value("stopped").toBool(true), false);
    QVERIFY(!stored.contains("cancelled"));
    QCOMPARE(stored.value("parts").toArray().size(), 0);
    QCOMPARE(stored.value("captureMode").toString(), QStringLiteral("recording"));
    // The second path spells the same folder with a detour through "..". Getting the same pointer
    // back shows that paths are normalised before the lookup, which keeps two objects from writing
    // one manifest.
    QCOMPARE(openAt(folder + QStringLiteral("/../capture-stream")), outbox);
}

void TestOutbox::openRefusesAnotherIdentity()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("capture-stream"));
    writeManifest(folder, openedState(180));
    // The bytes are kept so that the refusal can be shown to leave the stored manifest untouched.
    const QByteArray before = readAll(folder + QStringLiteral("/manifest.json"));
    const int kind = failureOf([&] {
        Outbox::open(folder, QUrl(), QStringLiteral("cap-1"), QStringLiteral("someone-else"), QStringLiteral("macos"),
                     QStringLiteral("meeting"), std::nullopt, nullptr);
    });
    QCOMPARE(kind, int(Kind::Identity));
    QCOMPARE(readAll(folder + QStringLiteral("/manifest.json")), before);
    // Another capture mode is taken as it is stored.
    Outbox *outbox = Outbox::open(folder, QUrl(), QStringLiteral("cap-1"), QStringLiteral("owner-1"),
                                  QStringLiteral("macos"), QStringLiteral("meeting"), QStringLiteral("meeting"), nullptr);
    // The caller passed "meeting", but the manifest has no capture mode, and the missing value
    // stays missing.
    QVERIFY(!outbox->snapshot().captureMode);
    // This folder now has a live outbox, so the identity check must also hold when the object
    // exists already, not just when a manifest is first read.
    QCOMPARE(failureOf([&] {
                 Outbox::open(folder, QUrl(), QStringLiteral("cap-2"), QStringLiteral("owner-1"),
                              QStringLiteral("macos"), QStringLiteral("meeting"), std::nullopt, nullptr);
             }),
             int(Kind::Identity));
}

void TestOutbox::damagedManifestIsPermanent()
{
    QTemporaryDir dir;
    QJsonObject state = openedState(180);
    state.remove("chunkSeconds");
    writeManifest(dir.path(), state);
    try {
        openAt(dir.path());
        // By default QFAIL records the failure and returns without throwing, so the catch-all
        // below doesn't swallow it.
        QFAIL("a manifest without chunkSeconds must not decode");
    } catch (...) {
        // current_exception is valid inside the handler, so the error is classified there. A
        // manifest that can't be decoded is permanent because another try would read the same
        // bytes.
        QVERIFY(Outbox::isPermanent(std::current_exception()));
    }
    // A busy server and an incomplete exchange may both succeed later, so neither may count as
    // permanent.
    QVERIFY(!Outbox::isPermanent(std::make_exception_ptr(Outbox::Failure::server(503, "busy"))));
    QVERIFY(!Outbox::isPermanent(std::make_exception_ptr(Outbox::Failure::incomplete())));
}

// The first part ends at 1000 ms, so the next must start exactly there and end later. One
// millisecond either way is refused.
void TestOutbox::appendContinuity_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("continues") << qint64(1000) << qint64(2000) << true;
    QTest::newRow("gap") << qint64(1001) << qint64(2000) << false;
    QTest::newRow("overlap") << qint64(999) << qint64(2000) << false;
    QTest::newRow("empty span") << qint64(1000) << qint64(1000) << false;
}

void TestOutbox::appendContinuity()
{
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    Outbox *outbox = openAt(dir.path());
    QCOMPARE(failureOf([&] { outbox->append("x", 5, 10, "audio/wav"); }), int(Kind::Incomplete)); // first must start at 0
    // Neither refusal may leave a trace, since the append below still has to be accepted as the
    // first part, starting at 0.
    QCOMPARE(failureOf([&] { outbox->append({}, 0, 10, "audio/wav"); }), int(Kind::Incomplete));
    outbox->append("first", 0, 1000, QStringLiteral("audio/wav"));
    const int kind = failureOf([&] { outbox->append("second", start, end, QStringLiteral("audio/wav")); });
    QCOMPARE(kind, accepted ? -1 : int(Kind::Incomplete));
    QCOMPARE(outbox->snapshot().parts.size(), accepted ? 2 : 1);
    // A refused part must leave no audio file behind, just as it leaves no entry in the list.
    QCOMPARE(QFile::exists(outbox->partPath(1)), accepted);
    const Outbox::Part first = outbox->snapshot().parts.first();
    QCOMPARE(first.sha256, QString::fromLatin1(QCryptographicHash::hash("first", QCryptographicHash::Sha256).toHex()));
    QCOMPARE(first.size, 5);
    // Decoding the file and comparing it with memory shows that append has saved the manifest by
    // the time it returns, after a refusal as well as after a success.
    QCOMPARE(Outbox::State::decoded(readAll(dir.filePath("manifest.json"))), outbox->snapshot());
}

void TestOutbox::failedSaveRollsBack()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("capture-stream"));
    Outbox *outbox = openAt(folder);
    outbox->append("first", 0, 1000, QStringLiteral("audio/wav"));
    const Outbox::State before = outbox->snapshot();
    // With the folder gone every save fails; memory must keep what was saved last.
    QVERIFY(QDir(folder).removeRecursively());
    // Each of the three calls changes a different piece of state: the cancelled flag, the stopped
    // flag and the part list. Saving raises an error that is not a Failure, hence -2, and the
    // snapshot compared afterwards must show none of the changes.
    QCOMPARE(failureOf([&] { outbox->markCancelled(); }), -2);
    QCOMPARE(failureOf([&] { outbox->markStopped(); }), -2);
    QCOMPARE(failureOf([&] { outbox->append("second", 1000, 2000, QStringLiteral("audio/wav")); }), -2);
    QCOMPARE(outbox->snapshot(), before);
    QVERIFY(!outbox->snapshot().cancelled);
}

void TestOutbox::fallbackMarkerKeepsFirstReason()
{
    QTemporaryDir dir;
    Outbox *outbox = openAt(dir.path());
    QVERIFY(!outbox->isFallback());
    // One reason is written by the static call, which needs just the folder, and the other through
    // the object. Both go to the same marker file, so the second must see the first and leave it
    // alone.
    Outbox::markFallback(dir.path(), QStringLiteral("first"));
    outbox->markFallback(QStringLiteral("second"));
    const QJsonObject marker = QJsonDocument::fromJson(readAll(dir.filePath("fallback.json"))).object();
    QCOMPARE(marker.value("reason").toString(), QStringLiteral("first"));
    // The time is stored as ISO text in UTC with whole seconds and a final Z.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                .match(marker.value("markedAt").toString()).hasMatch());
    QVERIFY(outbox->isFallback());
    QCOMPARE(failureOf(outbox->pump(AccountCalls::grantOf(QStringLiteral("t")), QStringLiteral("owner-1"), false)), int(Kind::Fallback));
    // Both conditions hold here, a wrong owner and a fallback marker. Identity must win, so the
    // owner is checked before the marker.
    QCOMPARE(failureOf(outbox->pump(AccountCalls::grantOf(QStringLiteral("t")), QStringLiteral("intruder"), false)), int(Kind::Identity));
}

void TestOutbox::wavHeader()
{
    // This is one full default part: 180 s at 24000 frames per second and 2 bytes a frame make
    // 8,640,000 bytes.
    const QByteArray pcm(8'640'000, '\0');
    const QByteArray file = CaptureStreamAudio::wav(pcm, 24000);
    QCOMPARE(file.size(), 8'640'044);
    // The sizes are little-endian. The RIFF size is the data plus 36, 8,640,036 or 0x83D624,
    // written 24 D6 83 00, and the data size is 0x83D600. C0 5D is the rate 24000, and 80 BB the
    // 48000 bytes per second.
    QCOMPARE(file.left(44).toHex(' ').toUpper(),
             QByteArray("52 49 46 46 24 D6 83 00 57 41 56 45 66 6D 74 20 10 00 00 00 01 00 01 00 C0 5D 00 00 80 BB "
                        "00 00 02 00 10 00 64 61 74 61 00 D6 83 00"));
}

void TestOutbox::stagePCMWholePartsThenRest()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("capture-stream"));
    writeManifest(folder, openedState(1));
    Outbox *outbox = openAt(folder);
    // Rate 1000 keeps the parts small: a part is 1000 frames. Track b is louder and shorter.
    const QString a = dir.filePath("mic.pcm"), b = dir.filePath("system.pcm");
    QFile fa(a), fb(b);
    QVERIFY(fa.open(QIODevice::WriteOnly) && fb.open(QIODevice::WriteOnly));
    fa.write(samples(std::vector<qint16>(1500, 20000)));
    fb.write(samples(std::vector<qint16>(400, 20000)) + samples(std::vector<qint16>(100, -30000)));
    // Closing writes out the buffered samples. The outbox opens the files by path and would
    // otherwise find them short.
    fa.close();
    fb.close();

    // The third argument limits how many frames may be used. The file for track a already holds
    // 1500, but 900 are offered, which is short of the 1000 a part needs.
    waitTask(outbox->stagePCM({a, b}, 900, 1000, false)); // less than a part
    QCOMPARE(outbox->snapshot().parts.size(), 0);
    // Of the 1500 frames the first 1000 become a part, and the other 500 wait because the
    // recording isn't declared finished.
    waitTask(outbox->stagePCM({a, b}, 1500, 1000, false));
    QCOMPARE(outbox->snapshot().parts.size(), 1);
    // With the last argument true the remaining 500 frames become a shorter part, from 1000 to
    // 1500 ms, and the outbox is marked stopped. The same limit as before works because staging
    // continues where the last part ended.
    waitTask(outbox->stagePCM({a, b}, 1500, 1000, true));
    const auto parts = outbox->snapshot().parts;
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts[0].startMs, 0);
    QCOMPARE(parts[0].endMs, 1000);
    QCOMPARE(parts[1].startMs, 1000);
    QCOMPARE(parts[1].endMs, 1500);
    QVERIFY(outbox->snapshot().stopped);

    const QByteArray part0 = readAll(outbox->partPath(0));
    // The tracks are mixed into one channel, so 1000 frames take 2000 bytes after the header, not
    // 4000.
    QCOMPARE(part0.size(), 44 + 2000);
    QCOMPARE(sampleAt(part0, 0), qint16(32767));    // 20000 + 20000, clamped
    QCOMPARE(sampleAt(part0, 450), qint16(-10000)); // 20000 - 30000
    QCOMPARE(sampleAt(part0, 600), qint16(20000));  // the short track is silence after its end
    QCOMPARE(readAll(outbox->partPath(1)).size(), 44 + 1000);

    const Outbox::State before = outbox->snapshot();
    // The larger limit would allow more audio, but once stopped the part list is closed and the
    // call changes nothing.
    waitTask(outbox->stagePCM({a, b}, 3000, 1000, true)); // already stopped
    QCOMPARE(outbox->snapshot(), before);
}

void TestOutbox::stagePCMMissingTrackFallsBack()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("capture-stream"));
    writeManifest(folder, openedState(1));
    Outbox *outbox = openAt(folder);
    // A missing track can't be made good by trying again, so staging writes the marker itself and
    // raises Fallback. The static check below finds the marker from the folder alone.
    QCOMPARE(failureOf(outbox->stagePCM({dir.filePath("gone.pcm")}, 5000, 1000, false)), int(Kind::Fallback));
    QCOMPARE(QJsonDocument::fromJson(readAll(folder + "/fallback.json")).object().value("reason").toString(),
             QStringLiteral("A raw track is missing"));
    QVERIFY(Outbox::isInFallback(folder));
}

void TestOutbox::stageAACFrames()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("rec.capture-stream"));
    QJsonObject state = openedState(1);
    state["client"] = "ios";
    writeManifest(folder, state);
    Outbox *outbox = Outbox::open(folder, QUrl(), QStringLiteral("cap-1"), QStringLiteral("owner-1"),
                                  QStringLiteral("ios"), QStringLiteral("meeting"), std::nullopt, nullptr);
    // ADTS frames at 8000 Hz (index 11), one raw block each: 0.128 s per frame, 20 bytes long.
    const auto frame = [] {
        QByteArray f(20, '\x11');
        // Bytes 0 and 1 hold the sync word and say that no checksum follows, which makes the
        // header 7 bytes long. The other 13 bytes are filler, as staging needs just the frame
        // boundaries.
        f[0] = char(0xFF);
        f[1] = char(0xF1);
        // The rate index sits in bits 2 to 5. At 8000 Hz the 1024 samples of a frame last 0.128 s.
        f[2] = char(11 << 2);
        f[3] = char(0x00);
        // The frame length, header included, is spread over three bytes. For 20, the upper bits
        // give 2 in this byte, and the low three bits, 4, go to the top of the next one as 0x80.
        f[4] = char((20 >> 3) & 0xFF);
        f[5] = char((20 & 0x07) << 5);
        f[6] = char(0x00);
        return f;
    }();
    const QString path = dir.filePath("rec.aac");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(frame.repeated(5)); // 0.64 s: short of a part
    // The file stays open as it would while recording, so its buffer must be flushed before the
    // outbox reads the file by path.
    file.flush();
    waitTask(outbox->stageAAC(path, false));
    QCOMPARE(outbox->snapshot().parts.size(), 0);
    file.write(frame.repeated(5) + frame.left(9)); // 1.28 s and a partial frame
    file.flush();
    waitTask(outbox->stageAAC(path, false));
    QCOMPARE(outbox->snapshot().parts.size(), 1);
    // Parts end on frame boundaries. Seven frames last 0.896 s, short of the one-second part, so
    // the eighth is taken too and the part runs to 1024 ms instead of 1000.
    QCOMPARE(outbox->snapshot().parts[0].size, 8 * 20); // 8 frames reach 1.024 s
    QCOMPARE(outbox->snapshot().parts[0].endMs, 1024);
    // A finished file that ends inside a frame is refused; completing it stages the rest.
    QCOMPARE(failureOf(outbox->stageAAC(path, true)), int(Kind::Incomplete));
    // The first 9 bytes of this frame are in the file already, and these 11 complete it. The
    // refused call must not have marked the outbox stopped, or the next one would stage nothing.
    file.write(frame.mid(9));
    file.close();
    waitTask(outbox->stageAAC(path, true));
    QCOMPARE(outbox->snapshot().parts.size(), 2);
    // Eleven whole frames are in the file now. Eight went into the first part, so three are left,
    // adding 3 × 128 = 384 ms.
    QCOMPARE(outbox->snapshot().parts[1].size, 3 * 20);
    QCOMPARE(outbox->snapshot().parts[1].endMs, 1024 + 384);
    QVERIFY(outbox->snapshot().stopped);

    QFile bad(dir.filePath("bad.aac"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // Zero bytes contain no sync word, so no frame can be found, and a finished file of this kind
    // is refused as incomplete.
    bad.write(QByteArray(40, '\x00'));
    bad.close();
    const QString badFolder = dir.filePath(QStringLiteral("bad.capture-stream"));
    writeManifest(badFolder, state);
    Outbox *other = Outbox::open(badFolder, QUrl(), QStringLiteral("cap-1"), QStringLiteral("owner-1"),
                                 QStringLiteral("ios"), QStringLiteral("meeting"), std::nullopt, nullptr);
    QCOMPARE(failureOf(other->stageAAC(bad.fileName(), true)), int(Kind::Incomplete));
}

// Without a server wait the bounds fit a pause of 2 to the power of the failure count, give or
// take a quarter: 2 s gives 1.5 to 2.5, and 32 s gives 24 to 40. The seventh would be 128 s but is
// held at 60, giving 45 to 75.
void TestOutbox::backoff_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<double>("retryAfter"); // 0: none
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::newRow("first failure") << 1 << 0.0 << 1.5 << 2.5;
    QTest::newRow("fifth") << 5 << 0.0 << 24.0 << 40.0;
    QTest::newRow("seventh") << 7 << 0.0 << 45.0 << 75.0;
    // At three failures the outbox's own pause would be about 8 s, but the server's 20 replaces
    // it. The spread goes upwards only, to 25, so the outbox doesn't return early. A request for
    // 900 s is cut to 300 first.
    QTest::newRow("server asks 20") << 3 << 20.0 << 20.0 << 25.0;
    QTest::newRow("server asks 900") << 1 << 900.0 << 300.0 << 375.0;
}

void TestOutbox::backoff()
{
    QFETCH(int, failures);
    QFETCH(double, retryAfter);
    QFETCH(double, low);
    QFETCH(double, high);
    // The pause has a random share, so a single draw could land within the bounds by luck. Many
    // draws make a wrong range likely to show.
    for (int i = 0; i < 200; ++i) {
        const double s = Outbox::backoffSeconds(failures, retryAfter > 0 ? std::optional<double>(retryAfter) : std::nullopt);
        QVERIFY2(s >= low && s <= high, qPrintable(QString::number(s)));
    }
}

void TestOutbox::wireFailures()
{
    FakeServer server;
    QNetworkAccessManager nam;
    ManualClock clock;
    QTemporaryDir dir;
    // One outbox goes through all the steps below, and its failure count, pause, parts and marker
    // carry over. The order of the steps is therefore part of the test.
    Outbox *outbox = openAt(dir.path(), server.baseUrl(), &nam);
    outbox->setClock(&clock);

    // "begin" without a usable part length leaves the outbox unopened.
    auto &route = server.on("POST", "/api/recording-chunks");
    route.reply(FakeReply::json(QJsonObject{{"chunkSeconds", 0}}));
    QCOMPARE(failureOf(outbox->pump(AccountCalls::grantOf("tok"), "owner-1", false)), int(Kind::Incomplete));
    QVERIFY(!outbox->snapshot().opened);
    const QJsonObject begin = server.lastRequest().json().object();
    QCOMPARE(server.lastRequest().header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(begin.value("action").toString(), QStringLiteral("begin"));
    QCOMPARE(begin.value("chunk").toObject(), QJsonObject{});
    QCOMPARE(begin.value("fileName").toString(), QStringLiteral("recording.m4a"));
    QCOMPARE(begin.value("captureMode").toString(), QStringLiteral("recording"));
    QCOMPARE(outbox->failures(), 1);

    // The server's wait sets the pause; a pump that waits out pauses sends nothing meanwhile.
    server.on("POST", "/api/recording-chunks", FakeReply::json(QJsonObject{{"error", "busy"}, {"retryAfterSeconds", 20}}, 503));
    // With false as the last argument pump ignores the pause left by the failure above, so the
    // request really goes out and meets the 503.
    QCOMPARE(failureOf(outbox->pump(AccountCalls::grantOf("tok"), "owner-1", false)), int(Kind::Server));
    // The wait is measured on the manual clock, which stands still, so the 20 s from the reply and
    // a spread of up to a quarter can be checked to the millisecond.
    const qint64 pause = clock.now().msecsTo(*outbox->retryPausedUntil());
    QVERIFY2(pause >= 20'000 && pause <= 25'000, qPrintable(QString::number(pause)));
    const qsizetype sent = server.requests().size();
    QCOMPARE(failureOf(outbox->pump(AccountCalls::grantOf("tok"), "owner-1", true)), -1);
    QCOMPARE(server.requests().size(), sent);

    // A 500 whose body is not JSON keeps the generic text.
    server.on("POST", "/api/recording-chunks", FakeReply::withStatus(500, "oops"));
    // The status and text have to be read from the error itself, which failureOf would reduce to
    // its kind.
    try {
        waitTask(outbox->pump(AccountCalls::grantOf("tok"), "owner-1", false));
        QFAIL("must fail");
    } catch (const Outbox::Failure &f) {
        QCOMPARE(f.status(), 500);
        QCOMPARE(f.text(), QStringLiteral("Recording chunk upload failed"));
    }

    // A 404 to a ticket gives streaming up with the server's text in the marker.
    server.on("POST", "/api/recording-chunks").handle([](const RecordedRequest &r) {
        const QString action = r.json().object().value("action").toString();
        if (action == QLatin1String("begin"))
            return FakeReply::json(QJsonObject{{"chunkSeconds", 120}});
        return FakeReply::json(QJsonObject{{"error", "no streaming here"}}, 404);
    });
    outbox->append("part", 0, 1000, QStringLiteral("audio/wav"));
    QCOMPARE(failureOf(outbox->pump(AccountCalls::grantOf("tok"), "owner-1", false)), int(Kind::Fallback));
    // The length from "begin" is kept even though the same pump failed later.
    QCOMPARE(outbox->snapshot().chunkSeconds, 120);
    QCOMPARE(QJsonDocument::fromJson(readAll(dir.filePath("fallback.json"))).object().value("reason").toString(),
             QStringLiteral("HTTP 404: no streaming here"));
    outbox->markStopped();
    // Stopping doesn't lift the fallback, so finish refuses to seal a stream that was given up.
    QCOMPARE(failureOf([&] { waitTask(outbox->finish(AccountCalls::grantOf("tok"), "owner-1")); }), int(Kind::Fallback));

    // A cancelled outbox sends "cancel" even in fallback and during a pause; 410 counts as done.
    outbox->markCancelled();
    server.on("POST", "/api/recording-chunks", FakeReply::json(QJsonObject{{"error", "gone"}}, 410));
    QCOMPARE(failureOf(outbox->pump(AccountCalls::grantOf("tok"), "owner-1", true)), -1);
    QCOMPARE(server.lastRequest().json().object().value("action").toString(), QStringLiteral("cancel"));

    // The probe.
    server.on("GET", "/api/recording-chunks", FakeReply::json(QJsonObject{{"enabled", true}}));
    QVERIFY(waitTask(Outbox::isEnabled(server.baseUrl(), AccountCalls::grantOf("tok"), &nam)));
    // The probe accepts the JSON value true alone. The string "yes" counts as disabled, and so
    // does a server that can't be reached, which gives false instead of an error.
    server.on("GET", "/api/recording-chunks", FakeReply::json(QJsonObject{{"enabled", "yes"}}));
    QVERIFY(!waitTask(Outbox::isEnabled(server.baseUrl(), AccountCalls::grantOf("tok"), &nam)));
    QVERIFY(!waitTask(Outbox::isEnabled(QUrl("http://127.0.0.1:1"), AccountCalls::grantOf("tok"), &nam)));
}

void TestOutbox::streamedWhileGrowingThenSealed()
{
    // The backend is told to use one-second parts, so a few seconds of tone are enough to fill
    // several.
    LocalBackendFixture backend{LocalBackendOptions().variable("TOVRIN_LOCALBACKEND_CHUNK_SECONDS", "1")};
    QVERIFY(backend.start());
    const LocalBackendUser demo = backend.user();
    const QString token = demo.accessToken;
    const QString owner = demo.id;
    QVERIFY(!token.isEmpty() && !owner.isEmpty());

    QNetworkAccessManager nam;
    ManualClock clock;
    QVERIFY(waitTask(Outbox::isEnabled(backend.baseUrl, AccountCalls::grantOf(token), &nam)));

    QTemporaryDir dir;
    const QList<CaptureTrack> tracks{CaptureTrack::microphone, CaptureTrack::systemAudio};
    const double startHost = 1000.0;
    RecordingWriter writer(dir.path(), tracks, startHost);
    const QStringList trackPaths{dir.filePath("mic.pcm"), dir.filePath("system.pcm")};
    Outbox *outbox = Outbox::open(dir.filePath("capture-stream"), backend.baseUrl, QStringLiteral("cap-stream-1"), owner,
                                  QStringLiteral("macos"), QStringLiteral("meeting"), QStringLiteral("recording"), &nam);
    outbox->setClock(&clock);
    waitTask(outbox->pump(AccountCalls::grantOf(token), owner, true)); // begin
    QVERIFY(outbox->snapshot().opened);
    // The server's length has replaced the default of 180 that a new manifest starts with.
    QCOMPARE(outbox->snapshot().chunkSeconds, 1);

    // 1.5 seconds of a tone per step, on both tracks, at 48 kHz.
    double host = startHost;
    const auto record = [&](double seconds) {
        std::vector<float> tone(size_t(seconds * 48000));
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.25f * float(std::sin(double(i) * 0.05));
        // Both tracks are written at the same host time before it moves on, so they stay aligned
        // and one call follows the last without a gap.
        for (CaptureTrack t : tracks)
            writer.append(t, tone, 48000, host);
        host += seconds;
    };

    record(1.5);
    // The writer takes 48 kHz input, but its files are staged at 24000 frames per second, so 1.5 s
    // is at most 36000 frames: one whole part and a rest that waits.
    waitTask(outbox->stagePCM(trackPaths, writer.flushedCommonFrames(), 24000, false));
    QCOMPARE(outbox->snapshot().parts.size(), 1);
    waitTask(outbox->pump(AccountCalls::grantOf(token), owner, true));
    QVERIFY(outbox->snapshot().parts[0].acknowledged);

    // The next part's upload fails once, and then the connection drops on its completion.
    record(1.5);
    const qint64 flushed = writer.flushedCommonFrames();
    waitTask(outbox->stagePCM(trackPaths, flushed, 24000, false));
    // Only whole one-second parts are cut while recording.
    QCOMPARE(outbox->snapshot().parts.size(), flushed / 24000);
    // About three seconds are recorded by now, but the count comes from what is flushed on disk,
    // so the check asks for two parts, enough for the failed upload of parts[1] below.
    QVERIFY(outbox->snapshot().parts.size() >= 2);
    QVERIFY(backend.fail(QJsonObject{{"method", "PUT"}, {"path", "/storage/v1/object/upload/sign/*"}, {"status", 503}}));
    // A storage upload answered with 503 is raised as Incomplete. The Server kind in the earlier
    // test came from the recording API itself.
    QCOMPARE(failureOf(outbox->pump(AccountCalls::grantOf(token), owner, true)), int(Kind::Incomplete));
    QCOMPARE(outbox->failures(), 1);
    QVERIFY(outbox->retryPausedUntil());
    QCOMPARE(failureOf(outbox->pump(AccountCalls::grantOf(token), owner, true)), -1); // paused: nothing sent
    QVERIFY(!outbox->snapshot().parts[1].acknowledged);
    // A first failure pauses for at most 2.5 s, so 3 s is enough to let the next pump send.
    clock.advance(3000);
    QVERIFY(backend.fail(QJsonObject{{"method", "POST"}, {"path", "/api/recording-chunks"}, {"status", 200},
                                     {"body", QJsonObject{{"ok", true}}}, {"dropConnection", true}}));
    // The connection is cut before a usable reply arrives, so the network error comes through as
    // it is, not as a Failure, and yet it counts as the second one.
    QCOMPARE(failureOf(outbox->pump(AccountCalls::grantOf(token), owner, true)), -2); // transport error
    QCOMPARE(outbox->failures(), 2);
    // After two failures the pause is 4 s give or take a quarter, at most 5, so 10 s clears it.
    clock.advance(10'000);
    waitTask(outbox->pump(AccountCalls::grantOf(token), owner, true));
    // One pump without an error resets the count and removes the pause, so the next failure starts
    // again from the shortest wait.
    QCOMPARE(outbox->failures(), 0);
    QVERIFY(!outbox->retryPausedUntil());
    for (const auto &part : outbox->snapshot().parts)
        QVERIFY(part.acknowledged);

    // Stop: the rest is staged and the stream sealed.
    record(0.7);
    // This closing count replaces the flushed one, so the end of the recording isn't cut off.
    const qint64 frames = writer.finishFrames();
    waitTask(outbox->stagePCM(trackPaths, frames, 24000, true));
    const auto seal = waitTask(outbox->finish(AccountCalls::grantOf(token), owner));
    const auto state = outbox->snapshot();
    QCOMPARE(seal.value("chunkCount"), state.parts.size());
    QCOMPARE(seal.value("durationMs"), std::llround(double(frames) * 1000.0 / 24000.0));
    // Adding 23999 before the division rounds up, because the rest becomes a part of its own. If
    // all 3.7 s arrive, that is 88800 frames: three whole parts and one of 0.7 s, lasting 3700 ms.
    QCOMPARE(state.parts.size(), (frames + 23999) / 24000);
    QVERIFY(state.stopped);
    // Sealing again is accepted by the server.
    waitTask(outbox->finish(AccountCalls::grantOf(token), owner));

    // Withdrawal: cancel, then nothing is left to cancel.
    outbox->markCancelled();
    waitTask(outbox->pump(AccountCalls::grantOf(token), owner, true));
    // The second pump has to return without an error too, so a cancelled outbox can be pumped
    // again without harm.
    waitTask(outbox->pump(AccountCalls::grantOf(token), owner, true));
}

QTEST_GUILESS_MAIN(TestOutbox)
#include "tst_outbox.moc"
