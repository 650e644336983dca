// The in-window recorder's inbox on real files: the sidecar's strict form, which recordings are
// offered, claims, removal with twins and outbox folders, the M4A rewrap read back with FFmpeg,
// ADTS lengths, and recordings cut off by a quit that come back finished and interrupted.
#include "AdtsTone.h"
#include "FakeAccount.h"
#include "TempFolders.h"
#include "platform/Clock.h"
#include "recorder/NativeRecordingInbox.h"
#include "support/WaitTask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Gives an empty array for a missing file as for an empty one, so a missing sidecar shows up in
// the tests as a JSON object without fields.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held. The folder must exist already. QVERIFY leaves only this helper when
// opening fails: the test is marked as failed but its caller runs on.
void writeText(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The five required fields with valid values. The two optional ones, interrupted and ownerUserId,
// are absent, so a row can add or spoil one field at a time.
QJsonObject validSidecar()
{
    return QJsonObject{{"fileName", "tovrin-recording-A.aac"}, {"purpose", "lecture"}, {"durationSeconds", 12.5},
                       {"createdAt", "2025-03-07T14:05:09Z"}, {"state", "finished"}};
}

// Keeps the inbox's order, so comparing with a list checks the sorting as well as the choice.
QStringList listed(const NativeRecordingInbox &inbox)
{
    QStringList names;
    for (const NativeStoredRecording &record : inbox.unsaved())
        names << record.fileName;
    return names;
}

} // namespace

// The tests work on real files in a temporary folder: an audio file and beside it a sidecar with
// the same name plus .json. What the inbox offers depends on the sidecar, on whether the audio
// exists, on who is signed in and on which files are marked as in use.
class TestRecordingInbox : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // The order of these members matters: the folder path comes from temp, and the inbox takes
        // the folder, the account and the clock, so they must be built before it.
        TempFolders temp;
        FakeAccount account;
        // The 750 ms are there to show that the stored time is cut to whole seconds: it has to
        // read 14:05:09, not 14:05:10.
        ManualClock clock{QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9, 750), QTimeZone::utc())};
        QString folder = temp.path(u"InboxRecordings"_s);
        NativeRecordingInbox inbox{folder, &account, clock};

        Fixture() { account.signIn(u"user-1"_s, u"token-1"_s); }
        QString path(const QString &name) const { return folder + u"/"_s + name; }
        // A sidecar and (when `audio`) its audio file, written by hand.
        void put(const QString &name, const QString &state, const QString &created, std::optional<QString> owner,
                 bool audio = true)
        {
            QDir().mkpath(folder);
            QJsonObject object{{"fileName", name}, {"purpose", "meeting"}, {"durationSeconds", 3.0},
                               {"createdAt", created}, {"state", state}};
            // Without an owner the key is left out, while an empty string writes the key with an
            // empty value. Both mean that the recording is nobody's.
            if (owner)
                object.insert("ownerUserId", *owner);
            writeText(path(name + u".json"_s), QJsonDocument(object).toJson());
            // The text is no real audio, which is enough where only the file's presence counts.
            if (audio)
                writeText(path(name), "audio");
        }
    };

private slots:
    // Some tests feed FFmpeg broken files on purpose; this hides its warnings and keeps its
    // errors.
    void initTestCase() { av_log_set_level(AV_LOG_ERROR); }

    void sidecarIsStrict_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // undefined: the key is removed
        QTest::addColumn<bool>("readable");
        QTest::newRow("as written") << QString() << QJsonValue() << true;
        QTest::newRow("extra key ignored") << u"colour"_s << QJsonValue("blue") << true;
        QTest::newRow("no fileName") << u"fileName"_s << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("no durationSeconds") << u"durationSeconds"_s << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("duration as text") << u"durationSeconds"_s << QJsonValue("12.5") << false;
        QTest::newRow("purpose capitalised") << u"purpose"_s << QJsonValue("Meeting") << false;
        QTest::newRow("purpose unknown") << u"purpose"_s << QJsonValue("talk") << false;
        QTest::newRow("state unknown") << u"state"_s << QJsonValue("paused") << false;
        // The accepted time has exactly one form: whole seconds in UTC, ending in Z. +00:00 means
        // the same offset and is refused all the same.
        QTest::newRow("fractional seconds") << u"createdAt"_s << QJsonValue("2025-03-07T14:05:09.250Z") << false;
        QTest::newRow("offset instead of Z") << u"createdAt"_s << QJsonValue("2025-03-07T14:05:09+00:00") << false;
        QTest::newRow("no zone") << u"createdAt"_s << QJsonValue("2025-03-07T14:05:09") << false;
        QTest::newRow("impossible day") << u"createdAt"_s << QJsonValue("2025-02-30T14:05:09Z") << false;
        QTest::newRow("date as number") << u"createdAt"_s << QJsonValue(1741356309) << false;
        QTest::newRow("interrupted as text") << u"interrupted"_s << QJsonValue("yes") << false;
        QTest::newRow("interrupted") << u"interrupted"_s << QJsonValue(true) << true;
        QTest::newRow("owner as number") << u"ownerUserId"_s << QJsonValue(7) << false;
        // An empty owner is a valid value, written for a recording made while nobody was signed
        // in; a number is refused instead of being converted.
        QTest::newRow("owner empty") << u"ownerUserId"_s << QJsonValue("") << true;
    }

    void sidecarIsStrict()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, readable);
        QJsonObject object = validSidecar();
        if (!key.isEmpty()) {
            if (value.isUndefined())
                object.remove(key);
            else
                object.insert(key, value);
        }
        const auto record = NativeStoredRecording::fromJson(object);
        QCOMPARE(record.has_value(), readable);
        if (!record)
            return;
        // What reads back writes the same fields again, absent optionals left out.
        QCOMPARE(NativeStoredRecording::fromJson(record->toJson()), record);
        QCOMPARE(record->toJson().value("createdAt").toString(), u"2025-03-07T14:05:09Z"_s);
        // An absent optional must not come back as false or as an empty text: the presence of the
        // key is compared, not its value.
        QCOMPARE(record->toJson().contains("interrupted"), object.contains("interrupted"));
        QCOMPARE(record->toJson().contains("ownerUserId"), object.contains("ownerUserId"));
    }

    // Names, marks and the first sidecar: whole seconds in UTC although the clock has milliseconds.
    void namesAndTracking()
    {
        Fixture f;
        const QString note = f.inbox.makeRecordingURL(NativeRecordingInbox::Kind::note);
        QVERIFY(QFileInfo(note).fileName().startsWith(u"tovrin-note-"_s));
        QVERIFY(note.endsWith(u".m4a"_s));
        const QString path = f.inbox.makeRecordingURL(NativeRecordingInbox::Kind::recording, u"m4a"_s);
        const QString name = QFileInfo(path).fileName();
        QVERIFY(QRegularExpression(u"^tovrin-recording-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.m4a$"_s)
                    .match(name)
                    .hasMatch());
        // The file counts as in use from the moment its name is handed out, before a sidecar or
        // any audio exists; the sidecar appears only with track.
        QVERIFY(f.inbox.hasRecordingInUse());
        QVERIFY(!QFileInfo::exists(path + u".json"_s));
        // The mask covers the permission bits of the group and of others, so neither has any
        // access to the folder.
        QCOMPARE(QFile(f.folder).permissions() & 0x0077, QFileDevice::Permissions());

        // The owner is the account signed in now. The state starts as recording, which is what the
        // first refresh of a later run looks for after a crash.
        f.inbox.track(path, NativeCapturePurpose::Lecture);
        const QJsonObject stored = QJsonDocument::fromJson(readAll(path + u".json"_s)).object();
        QCOMPARE(stored.value("createdAt").toString(), u"2025-03-07T14:05:09Z"_s);
        QCOMPARE(stored.value("state").toString(), u"recording"_s);
        QCOMPARE(stored.value("purpose").toString(), u"lecture"_s);
        QCOMPARE(stored.value("ownerUserId").toString(), u"user-1"_s);
        QVERIFY(!stored.contains("interrupted"));
    }

    void markFinishedFillsTheOwner()
    {
        Fixture f;
        // Nobody is signed in when the recording starts, so the sidecar gets an empty owner, and
        // the account present at the end takes it over. markFinished also overwrites the purpose:
        // Meeting from the start becomes Lecture.
        f.account.signOut();
        const QString path = f.inbox.makeRecordingURL(NativeRecordingInbox::Kind::recording);
        f.inbox.track(path, NativeCapturePurpose::Meeting);
        QCOMPARE(f.inbox.readMetadata(QFileInfo(path).fileName())->ownerUserId, std::optional<QString>(QString()));
        f.account.signIn(u"user-2"_s, u"token-2"_s);
        f.inbox.markFinished(NativeAudioRecording::at(path, 42.0), NativeCapturePurpose::Lecture);
        const auto record = f.inbox.readMetadata(QFileInfo(path).fileName());
        QCOMPARE(record->ownerUserId, std::optional<QString>(u"user-2"_s));
        QCOMPARE(record->durationSeconds, 42.0);
        QCOMPARE(record->purpose, NativeCapturePurpose::Lecture);
        QCOMPARE(record->state, NativeStoredRecording::State::finished);
    }

    // Finished, the listener's or nobody's, not in use, audio present; newest first, ties in
    // folder order.
    void refreshOffersWhatCanBeSaved()
    {
        Fixture f;
        // Three of the seven may be offered. Number 4 belongs to another account, 5 has no audio,
        // 6 has a sidecar that cannot be read and 7 has an extension the inbox does not take.
        // Numbers 4, 5 and 7 are the newest, so one wrongly accepted would come first.
        f.put(u"tovrin-recording-1.aac"_s, u"finished"_s, u"2025-03-07T10:00:00Z"_s, u"user-1"_s);
        f.put(u"tovrin-recording-2.aac"_s, u"finished"_s, u"2025-03-07T12:00:00Z"_s, std::nullopt);
        f.put(u"tovrin-recording-3.m4a"_s, u"finished"_s, u"2025-03-07T12:00:00Z"_s, u""_s);
        f.put(u"tovrin-recording-4.aac"_s, u"finished"_s, u"2025-03-07T13:00:00Z"_s, u"user-9"_s);
        f.put(u"tovrin-recording-5.aac"_s, u"finished"_s, u"2025-03-07T13:00:00Z"_s, u"user-1"_s, false);
        f.put(u"tovrin-recording-7.pcm2"_s, u"finished"_s, u"2025-03-07T13:00:00Z"_s, u"user-1"_s);
        writeText(f.path(u"tovrin-recording-6.aac.json"_s), "{\"fileName\": 3}");
        f.inbox.refresh();
        QCOMPARE(listed(f.inbox), (QStringList{u"tovrin-recording-2.aac"_s, u"tovrin-recording-3.m4a"_s,
                                               u"tovrin-recording-1.aac"_s}));
        // A finished sidecar whose audio is gone stays on disk.
        QVERIFY(QFileInfo::exists(f.path(u"tovrin-recording-5.aac.json"_s)));

        // Signed out, only recordings without an owner are left: 2 has no owner key and 3 an empty
        // one.
        f.account.signOut();
        f.inbox.refresh();
        QCOMPARE(listed(f.inbox), (QStringList{u"tovrin-recording-2.aac"_s, u"tovrin-recording-3.m4a"_s}));

        // Claims: not while in use, once per saver, again after giving it back.
        f.account.signIn(u"user-1"_s, u"token-1"_s);
        f.inbox.refresh();
        // The list runs from newest to oldest, so the last one is number 1.
        const NativeStoredRecording first = f.inbox.unsaved().last();
        QVERIFY(f.inbox.claim(first));
        QVERIFY(!f.inbox.claim(first));
        QCOMPARE(f.inbox.unsaved().size(), 3); // claimed ones stay listed
        f.inbox.unclaim(first.fileName);
        QVERIFY(f.inbox.claim(first));
        // markFinished marks the file as in use, which blocks the claim and hides the file from
        // the list until release. It also fills in user-1 as the owner, and the deletion below
        // depends on that.
        f.inbox.markFinished(NativeAudioRecording::at(f.path(u"tovrin-recording-2.aac"_s), 3), NativeCapturePurpose::Meeting);
        QVERIFY(!f.inbox.claim(*f.inbox.readMetadata(u"tovrin-recording-2.aac"_s)));
        f.inbox.refresh();
        QVERIFY(!listed(f.inbox).contains(u"tovrin-recording-2.aac"_s));
        f.inbox.release(u"tovrin-recording-2.aac"_s);
        QVERIFY(listed(f.inbox).contains(u"tovrin-recording-2.aac"_s));

        // Deleting an account's recordings: its own only, also unfinished ones, never the
        // unreadable; an empty id does nothing at all.
        f.put(u"tovrin-recording-8.aac"_s, u"recording"_s, u"2025-03-07T13:00:00Z"_s, u"user-1"_s);
        QSignalSpy changed(&f.inbox, &NativeRecordingInbox::unsavedChanged);
        // Number 3 has an empty owner, so an empty id matched literally would delete a recording
        // that belongs to nobody.
        f.inbox.removeAll(QString());
        QCOMPARE(changed.count(), 0);
        f.inbox.removeAll(u"user-1"_s);
        // Number 1 is still claimed here: a claim does not protect a recording when its account's
        // recordings are deleted.
        QVERIFY(!QFileInfo::exists(f.path(u"tovrin-recording-1.aac"_s)));
        QVERIFY(!QFileInfo::exists(f.path(u"tovrin-recording-8.aac.json"_s)));
        QVERIFY(QFileInfo::exists(f.path(u"tovrin-recording-4.aac"_s)));
        QVERIFY(QFileInfo::exists(f.path(u"tovrin-recording-6.aac.json"_s)));
        QVERIFY(QFileInfo::exists(f.path(u"tovrin-recording-3.m4a"_s)));
        QVERIFY(!QFileInfo::exists(f.path(u"tovrin-recording-2.aac"_s))); // its owner was filled in
    }

    void removeTakesTwinsOnlyWhenTheyBelong()
    {
        Fixture f;
        // Streamed and rewrapped: both files, the outbox folder and the sidecar go.
        f.put(u"tovrin-recording-B.m4a"_s, u"finished"_s, u"2025-03-07T10:00:00Z"_s, u"user-1"_s);
        writeText(f.path(u"tovrin-recording-B.aac"_s), "aac");
        QDir().mkpath(f.path(u"tovrin-recording-B.capture-stream"_s));
        QStringList streamed;
        NativeRecordingInbox::Streaming streaming;
        // Only notes the call and deletes nothing, which is how a stream behaves that wants to
        // keep its folder.
        streaming.remove = [&](const QString &path, bool serverSaved) {
            streamed << QFileInfo(path).fileName() + (serverSaved ? u" saved"_s : u" discarded"_s);
        };
        // The folder beside the audio marks this recording as streamed. No streaming is installed
        // yet, so the inbox deletes the folder itself.
        f.inbox.remove(u"tovrin-recording-B.m4a"_s, true);
        QVERIFY(!QFileInfo::exists(f.path(u"tovrin-recording-B.m4a"_s)));
        QVERIFY(!QFileInfo::exists(f.path(u"tovrin-recording-B.aac"_s)));
        QVERIFY(!QFileInfo::exists(f.path(u"tovrin-recording-B.m4a.json"_s)));
        QVERIFY(!QFileInfo::exists(f.path(u"tovrin-recording-B.capture-stream"_s)));

        // Never streamed and discarded: only the named file and its sidecar.
        f.put(u"tovrin-recording-C.aac"_s, u"finished"_s, u"2025-03-07T10:00:00Z"_s, u"user-1"_s);
        writeText(f.path(u"tovrin-recording-C.m4a"_s), "other");
        // Without a stream folder, and with nothing saved on the server, a file with the same base
        // name may be another recording and has to stay.
        f.inbox.remove(u"tovrin-recording-C.aac"_s, false);
        QVERIFY(!QFileInfo::exists(f.path(u"tovrin-recording-C.aac"_s)));
        QVERIFY(!QFileInfo::exists(f.path(u"tovrin-recording-C.aac.json"_s)));
        QVERIFY(QFileInfo::exists(f.path(u"tovrin-recording-C.m4a"_s)));

        // With streaming installed, the stream decides about its folder; a folder it keeps (a
        // cancel not yet sent) means the twins belong to this recording and go.
        f.inbox.setStreaming(streaming);
        f.put(u"tovrin-recording-D.aac"_s, u"finished"_s, u"2025-03-07T10:00:00Z"_s, u"user-1"_s);
        writeText(f.path(u"tovrin-recording-D.m4a"_s), "twin");
        QDir().mkpath(f.path(u"tovrin-recording-D.capture-stream"_s));
        f.inbox.remove(u"tovrin-recording-D.aac"_s, false);
        // One entry only: the two removals above ran before streaming was installed, so nothing
        // was reported for them.
        QCOMPARE(streamed, QStringList{u"tovrin-recording-D.aac discarded"_s});
        QVERIFY(QFileInfo::exists(f.path(u"tovrin-recording-D.capture-stream"_s)));
        QVERIFY(!QFileInfo::exists(f.path(u"tovrin-recording-D.aac"_s)));
        QVERIFY(!QFileInfo::exists(f.path(u"tovrin-recording-D.m4a"_s)));
    }

    void playableDurationCountsWholeFrames()
    {
        Fixture f;
        QDir().mkpath(f.folder);
        const QByteArray tone = AdtsTone::encode(2.0, 44100);
        QVERIFY(!tone.isEmpty());
        const QString aac = f.path(u"tone.aac"_s);
        QVERIFY(AdtsTone::write(aac, tone));
        const auto back = AdtsTone::read(aac);
        QVERIFY(back);
        const auto seconds = NativeRecordingInbox::playableDuration(aac);
        QVERIFY(seconds);
        // Frames of 1024 samples: the encoder's priming frame and padding included.
        QCOMPARE(std::fmod(*seconds * 44100, 1024.0), 0.0);
        // 2 s are 88200 samples, 86.1 frames, so at least 87 frames are needed; the upper bound of
        // 2.1 s, 90.4 frames, leaves room for up to three more.
        QVERIFY(*seconds >= 2.0 && *seconds < 2.1);
        // A partial last frame does not count; nothing readable gives nothing.
        QVERIFY(AdtsTone::write(aac, tone + tone.left(40)));
        // The 40 extra bytes include a complete ADTS header, which takes 7 or 9 bytes, but not the
        // whole frame it announces. A header alone must not add to the length.
        QCOMPARE(NativeRecordingInbox::playableDuration(aac), seconds);
        QVERIFY(AdtsTone::write(f.path(u"empty.aac"_s), QByteArray()));
        QCOMPARE(NativeRecordingInbox::playableDuration(f.path(u"empty.aac"_s)), std::optional<double>());
        QVERIFY(AdtsTone::write(f.path(u"noise.m4a"_s), "not audio at all"));
        QCOMPARE(NativeRecordingInbox::playableDuration(f.path(u"noise.m4a"_s)), std::optional<double>());
        QCOMPARE(NativeRecordingInbox::playableDuration(f.path(u"missing.aac"_s)), std::optional<double>());
    }

    // The rewrap copies the frames into an M4A that FFmpeg reads back whole; the marks and the
    // sidecar move to the new name; the AAC file stays only while a stream still reads it.
    void finalizeRewrapsAac()
    {
        Fixture f;
        const QByteArray tone = AdtsTone::encode(3.0, 44100);
        for (const bool streamed : {false, true}) {
            // The extension is given in capitals, and finalize still has to treat the file as AAC.
            const QString path = f.inbox.makeRecordingURL(NativeRecordingInbox::Kind::recording, u"AAC"_s);
            QVERIFY(AdtsTone::write(path, tone));
            f.inbox.track(path, NativeCapturePurpose::Lecture);
            if (streamed)
                QDir().mkpath(QFileInfo(path).path() + u"/"_s + QFileInfo(path).completeBaseName() + u".capture-stream"_s);
            // Measured before finalize, which may delete the AAC file.
            const double sourceSeconds = *NativeRecordingInbox::playableDuration(path);
            const NativeAudioRecording stopped = NativeAudioRecording::at(path, 3.0);
            f.inbox.markFinished(stopped, NativeCapturePurpose::Lecture);
            const NativeAudioRecording done = waitTask(f.inbox.finalize(stopped));
            QVERIFY(done.fileName.endsWith(u".m4a"_s));
            QCOMPARE(done.mimeType, u"audio/mp4"_s);
            // The length stays the one the recorder reported; the measured one includes padding
            // and is a little longer.
            QCOMPARE(done.duration, 3.0);
            const auto back = AdtsTone::read(done.url);
            QVERIFY(back);
            QVERIFY(back->format.contains(u"mp4"_s));
            QCOMPARE(back->codec, u"aac"_s);
            QCOMPARE(back->sampleRate, 44100);
            QVERIFY2(std::abs(back->seconds - sourceSeconds) < 0.05, qPrintable(QString::number(back->seconds)));
            QVERIFY(back->seconds > 2.9);
            QVERIFY(*NativeRecordingInbox::playableDuration(done.url) >= sourceSeconds - 1.0);
            QCOMPARE(QFileInfo::exists(path), streamed);
            QVERIFY(!QFileInfo::exists(path + u".json"_s));
            const auto moved = f.inbox.readMetadata(done.fileName);
            QVERIFY(moved);
            QCOMPARE(moved->fileName, done.fileName);
            QCOMPARE(moved->purpose, NativeCapturePurpose::Lecture);
            // The mark has to move with the name: otherwise the new file could be offered for
            // saving while it is still being handled, and the old name would stay blocked.
            QVERIFY(f.inbox.isInUse(done.fileName));
            QVERIFY(!f.inbox.isInUse(stopped.fileName));
        }

        // An M4A recording comes back as it is, and nothing is touched.
        const QString m4a = f.inbox.makeRecordingURL(NativeRecordingInbox::Kind::note);
        writeText(m4a, "m4a");
        const NativeAudioRecording as = NativeAudioRecording::at(m4a, 1);
        QCOMPARE(waitTask(f.inbox.finalize(as)), as);
        QCOMPARE(readAll(m4a), QByteArray("m4a"));

        // An AAC file that cannot be rewrapped is uploaded as it is; no M4A is left behind.
        const QString broken = f.inbox.makeRecordingURL(NativeRecordingInbox::Kind::recording);
        writeText(broken, "no frames in here");
        const NativeAudioRecording kept = NativeAudioRecording::at(broken, 1);
        QCOMPARE(waitTask(f.inbox.finalize(kept)), kept);
        QVERIFY(!QFileInfo::exists(QFileInfo(broken).path() + u"/"_s + QFileInfo(broken).completeBaseName() + u".m4a"_s));
    }

    void rewrapMustKeepTheLength_data()
    {
        QTest::addColumn<double>("source");
        QTest::addColumn<double>("target"); // negative: unreadable
        QTest::addColumn<bool>("kept");
        // A rewrapped file may be up to one second shorter than its source, the limit included:
        // 9.0 of 10.0 passes and 8.5 does not.
        QTest::newRow("same") << 10.0 << 10.0 << true;
        QTest::newRow("half a second short") << 10.0 << 9.5 << true;
        QTest::newRow("one second short") << 10.0 << 9.0 << true;
        QTest::newRow("one and a half short") << 10.0 << 8.5 << false;
        // A length that cannot be measured counts as a failure on either side, because finalize
        // may delete the source once the copy is accepted.
        QTest::newRow("target unreadable") << 10.0 << -1.0 << false;
        QTest::newRow("source unreadable") << -1.0 << 10.0 << false;
    }

    void rewrapMustKeepTheLength()
    {
        QFETCH(double, source);
        QFETCH(double, target);
        QFETCH(bool, kept);
        const auto known = [](double s) { return s < 0 ? std::nullopt : std::optional<double>(s); };
        QCOMPARE(NativeRecordingInbox::rewrapKeepsLength(known(source), known(target)), kept);
    }

    // A quit or crash during a recording: at the first refresh the file is cut to its last
    // whole frame, measured, and offered again as finished and interrupted; its stream stays.
    void interruptedRecordingComesBack()
    {
        Fixture f;
        QDir().mkpath(f.folder);
        const QByteArray tone = AdtsTone::encode(1.5, 44100);
        const QString cut = f.path(u"tovrin-recording-CUT.aac"_s);
        // 100 bytes of another frame follow the last whole one, as a write broken off midway
        // leaves them.
        QVERIFY(AdtsTone::write(cut, tone + tone.left(100)));
        // No audio is written here, since put would replace the tone with its own text.
        f.put(u"tovrin-recording-CUT.aac"_s, u"recording"_s, u"2025-03-07T10:00:00Z"_s, u"user-1"_s, false);
        QDir().mkpath(f.path(u"tovrin-recording-CUT.capture-stream"_s));
        writeText(f.path(u"tovrin-recording-CUT.capture-stream/manifest.json"_s), "{}");
        // Its audio never reached the disk: finished, interrupted, length 0, not offered.
        f.put(u"tovrin-recording-GONE.aac"_s, u"recording"_s, u"2025-03-07T10:00:00Z"_s, u"user-1"_s, false);

        // A second inbox on the same folder plays the next start of the program: recovery is tied
        // to an inbox's first refresh.
        NativeRecordingInbox fresh(f.folder, &f.account, f.clock);
        // A recorder of this run that started before the first refresh is left alone.
        const QString live = fresh.makeRecordingURL(NativeRecordingInbox::Kind::recording);
        // These 100 bytes would also be cut, and the recording closed as interrupted, if recovery
        // did not skip files of this run.
        QVERIFY(AdtsTone::write(live, tone.left(100)));
        fresh.track(live, NativeCapturePurpose::Meeting);
        fresh.refresh();

        // The file is shortened in place, back to exactly the whole frames.
        QCOMPARE(QFileInfo(cut).size(), tone.size());
        const auto record = fresh.readMetadata(u"tovrin-recording-CUT.aac"_s);
        QVERIFY(record);
        QCOMPARE(record->state, NativeStoredRecording::State::finished);
        QCOMPARE(record->interrupted, std::optional<bool>(true));
        // Taken from the file; the 3.0 that put wrote into the sidecar is replaced.
        QCOMPARE(record->durationSeconds, *NativeRecordingInbox::playableDuration(cut));
        QVERIFY(record->durationSeconds > 1.4);
        // The start time is kept, not replaced by the clock's 14:05:09, so the list still sorts by
        // when it was recorded.
        QCOMPARE(record->createdAt, QDateTime(QDate(2025, 3, 7), QTime(10, 0), QTimeZone::utc()));
        QCOMPARE(listed(fresh), QStringList{u"tovrin-recording-CUT.aac"_s});
        QVERIFY(QFileInfo::exists(f.path(u"tovrin-recording-CUT.capture-stream/manifest.json"_s)));
        const auto gone = fresh.readMetadata(u"tovrin-recording-GONE.aac"_s);
        QCOMPARE(gone->state, NativeStoredRecording::State::finished);
        QCOMPARE(gone->interrupted, std::optional<bool>(true));
        // The sidecar said 3.0, but without a file there is nothing to measure.
        QCOMPARE(gone->durationSeconds, 0.0);
        QCOMPARE(fresh.readMetadata(QFileInfo(live).fileName())->state, NativeStoredRecording::State::recording);
        QCOMPARE(QFileInfo(live).size(), 100);

        // Only the first refresh recovers: a later cut-off file of this run stays as it is.
        f.put(u"tovrin-recording-LATER.aac"_s, u"recording"_s, u"2025-03-07T10:00:00Z"_s, u"user-1"_s);
        // Recovery at this point could close a recording that is still running, so a sidecar in
        // the recording state is left alone.
        fresh.refresh();
        QCOMPARE(fresh.readMetadata(u"tovrin-recording-LATER.aac"_s)->state, NativeStoredRecording::State::recording);
    }
};

QTEST_GUILESS_MAIN(TestRecordingInbox)
#include "tst_recordinginbox.moc"
