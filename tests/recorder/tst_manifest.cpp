/*
 * Pins down the JSON form of a recording's manifest and the texts derived from it for the user.
 * One sample manifest is written, altered key by key and read back, which shows which keys may be
 * absent and which values make the whole file unreadable. The later tests cover titles and the
 * line shown after a failed save, where a stored error is passed on, replaced by a fixed text or
 * shortened. No files are touched; everything works on values in memory.
 */
#include "recorder/RecordingManifest.h"
#include "recorder/SaveFailureText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

namespace {
const QString sampleId = QStringLiteral("0f8e2c44-5b6a-4c1d-9e7f-3a2b1c0d9e8f");

// The creation time carries 789 ms on purpose: the JSON form keeps whole seconds, and the tests
// show that the fraction is cut off rather than rounded up.
RecordingManifest sample()
{
    return RecordingManifest(sampleId, RecordingMode::lecture, true, QStringLiteral("Physics 101"),
                             QDateTime::fromMSecsSinceEpoch(1'800'000'000'789LL, QTimeZone::utc()),
                             QStringLiteral("user-1"), QStringLiteral("ada@example.com"));
}

// The sample as an editable object, so that a test can spoil a single key and leave the others
// valid.
QJsonObject sampleObject()
{
    return QJsonDocument::fromJson(sample().toJson()).object();
}
} // namespace

// Each function with a _data partner runs once for every row of that table.
class TestManifest : public QObject
{
    Q_OBJECT
private slots:
    void newManifestWrittenAndReadBack()
    {
        const RecordingManifest m = sample();
        // The capture id is the recording id without its hyphens.
        QCOMPARE(m.captureId, QStringLiteral("0f8e2c445b6a4c1d9e7f3a2b1c0d9e8f"));
        QCOMPARE(m.state, RecordingState::recording);
        QCOMPARE(m.durationMs, 0);

        const QByteArray json = m.toJson();
        const QJsonObject o = QJsonDocument::fromJson(json).object();
        // The three optional keys checked below are left out while unset instead of being written
        // as null; with all of them set there would be 20.
        QCOMPARE(o.size(), 17);
        QVERIFY(!o.contains(QStringLiteral("savedAt")));
        QVERIFY(!o.contains(QStringLiteral("classProjectId")));
        QVERIFY(!o.contains(QStringLiteral("classOwnerUserId")));
        QCOMPARE(o.value(QStringLiteral("createdAt")).toString(), QStringLiteral("2027-01-15T08:00:00Z"));
        QCOMPARE(o.value(QStringLiteral("state")).toString(), QStringLiteral("recording"));
        QCOMPARE(o.value(QStringLiteral("mode")).toString(), QStringLiteral("lecture"));
        // Pretty-printed, one key per line, keys sorted.
        const QList<QByteArray> lines = json.trimmed().split('\n');
        QCOMPARE(lines.size(), 17 + 2);
        QVERIFY(lines.at(1).contains("\"awaitingAutoSave\""));
        QVERIFY(lines.at(17).contains("\"wasInterrupted\""));

        const auto back = RecordingManifest::fromJson(json);
        QVERIFY(back);
        RecordingManifest expected = m;
        // 1'800'000'000'789 ms comes back as 1'800'000'000 s, so the expected date must lose its
        // fraction before the manifests are compared.
        expected.createdAt = QDateTime::fromSecsSinceEpoch(1'800'000'000LL, QTimeZone::utc());
        QCOMPARE(*back, expected);
    }

    void everyFieldRoundTrips()
    {
        // Differs from a new manifest in every field set below, the optional ones included, so a
        // field forgotten in writing or reading would break the equality.
        RecordingManifest m = sample();
        m.durationMs = 6'300'000;
        m.state = RecordingState::saved;
        m.wasInterrupted = true;
        m.awaitingAutoSave = true;
        m.lastError = QStringLiteral("Server busy. Trying again.");
        m.serverFailures = 3;
        m.sessionId = QStringLiteral("s-1");
        m.sessionTitle = QStringLiteral("Waves");
        m.savedNote = QStringLiteral("note");
        m.savedAt = QDateTime::fromSecsSinceEpoch(1'800'000'100LL, QTimeZone::utc());
        m.classProjectId = QStringLiteral("c1");
        m.classOwnerUserId = QStringLiteral("owner");
        // Replaces the sample's date, whose milliseconds would not survive the round trip.
        m.createdAt = QDateTime::fromSecsSinceEpoch(1'800'000'000LL, QTimeZone::utc());
        const auto back = RecordingManifest::fromJson(m.toJson());
        QVERIFY(back);
        QCOMPARE(*back, m);
    }

    void strictReading_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // undefined removes the key
        QTest::addColumn<bool>("readable");

        const QJsonValue missing(QJsonValue::Undefined);
        // A required key that is missing makes the whole manifest unreadable; no default is filled
        // in.
        QTest::newRow("no serverFailures") << "serverFailures" << missing << false;
        QTest::newRow("no id") << "id" << missing << false;
        QTest::newRow("no savedNote") << "savedNote" << missing << false;
        QTest::newRow("unknown state") << "state" << QJsonValue("uploading") << false;
        QTest::newRow("unknown mode") << "mode" << QJsonValue("video") << false;
        // State and mode names are compared exactly, including case.
        QTest::newRow("mode in other case") << "mode" << QJsonValue("Lecture") << false;
        QTest::newRow("boolean as text") << "wasInterrupted" << QJsonValue("true") << false;
        QTest::newRow("integer as text") << "durationMs" << QJsonValue("1000") << false;
        // A fraction is refused, not cut to 1000.
        QTest::newRow("fractional integer") << "durationMs" << QJsonValue(1000.5) << false;
        // Null counts as absent for optional keys but is no substitute for a required text.
        QTest::newRow("null text") << "title" << QJsonValue(QJsonValue::Null) << false;
        // Without a zone the moment would depend on the machine's local time, so such a date is
        // refused.
        QTest::newRow("date without zone") << "createdAt" << QJsonValue("2027-01-15T08:00:00") << false;
        QTest::newRow("date alone") << "createdAt" << QJsonValue("2027-01-15") << false;
        // 09:00 at an offset of +01:00 is 08:00 UTC, the same moment as in the sample;
        // strictReading() checks that the offset is applied.
        QTest::newRow("date with offset") << "createdAt" << QJsonValue("2027-01-15T09:00:00+01:00") << true;
        QTest::newRow("savedAt missing") << "savedAt" << missing << true;
        QTest::newRow("savedAt null") << "savedAt" << QJsonValue(QJsonValue::Null) << true;
        // Optional means that the key may be absent or null. A value of the wrong type is still an
        // error, here and for classProjectId below.
        QTest::newRow("savedAt not a date") << "savedAt" << QJsonValue(12) << false;
        QTest::newRow("classProjectId null") << "classProjectId" << QJsonValue(QJsonValue::Null) << true;
        QTest::newRow("classProjectId number") << "classProjectId" << QJsonValue(7) << false;
        // Unknown keys do no harm, so a manifest with additional keys stays readable.
        QTest::newRow("foreign key ignored") << "color" << QJsonValue("red") << true;
    }

    void strictReading()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, readable);
        QJsonObject o = sampleObject();
        if (value.isUndefined())
            o.remove(key);
        else
            o.insert(key, value);
        const auto m = RecordingManifest::fromJson(QJsonDocument(o).toJson());
        QCOMPARE(m.has_value(), readable);
        // Checked for all readable rows, though it matters most for the date with an offset, which
        // must give the same moment as the untouched sample.
        if (readable)
            QCOMPARE(m->createdAt, QDateTime::fromSecsSinceEpoch(1'800'000'000LL, QTimeZone::utc()));
    }

    void notJsonIsUnreadable()
    {
        // Covers JSON that breaks off, valid JSON whose top level is not an object, and empty
        // input. Each gives no manifest instead of one with defaults.
        QVERIFY(!RecordingManifest::fromJson("{\"id\":"));
        QVERIFY(!RecordingManifest::fromJson("[]"));
        QVERIFY(!RecordingManifest::fromJson(QByteArray()));
    }

    void modes()
    {
        // The order is part of the check, not just the set of modes.
        QCOMPARE(allRecordingModes(),
                 (QList<RecordingMode>{RecordingMode::onlineMeeting, RecordingMode::microphone, RecordingMode::lecture}));
        QCOMPARE(title(RecordingMode::onlineMeeting), QStringLiteral("Online meeting"));
        QCOMPARE(purpose(RecordingMode::microphone), QStringLiteral("meeting"));
        // Purpose and capture mode are separate vocabularies that share the word "meeting": a
        // microphone recording has it as purpose, a lecture as capture mode. Swapping the two
        // functions would still give plausible strings.
        QCOMPARE(captureMode(RecordingMode::microphone), QStringLiteral("recording"));
        QCOMPARE(purpose(RecordingMode::lecture), QStringLiteral("lecture"));
        QCOMPARE(captureMode(RecordingMode::lecture), QStringLiteral("meeting"));
        QCOMPARE(trackFileName(CaptureTrack::systemAudio), QStringLiteral("system.pcm"));
        RecordingManifest m = sample();
        // The microphone comes first and is there in both cases; the system track depends on the
        // flag alone.
        QCOMPARE(m.tracks(), (QList<CaptureTrack>{CaptureTrack::microphone, CaptureTrack::systemAudio}));
        m.includesSystemAudio = false;
        QCOMPARE(m.tracks(), QList<CaptureTrack>{CaptureTrack::microphone});
    }

    void displayTitle_data()
    {
        QTest::addColumn<RecordingMode>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sessionTitle");
        QTest::addColumn<QString>("expected");
        // With both titles empty the mode supplies the name. An online meeting becomes "Meeting"
        // here, shorter than the "Online meeting" that title() gives.
        QTest::newRow("lecture untitled") << RecordingMode::lecture << "" << "" << "Lecture";
        QTest::newRow("microphone untitled") << RecordingMode::microphone << "" << "" << "Recording";
        QTest::newRow("meeting untitled") << RecordingMode::onlineMeeting << "" << "" << "Meeting";
        // Only an empty title is replaced; a blank one is neither trimmed nor treated as missing.
        QTest::newRow("one blank shown as is") << RecordingMode::lecture << " " << "" << " ";
        // The session title wins over the recording's own title when both are set.
        QTest::newRow("session title first") << RecordingMode::lecture << "Mine" << "Server" << "Server";
    }

    void displayTitle()
    {
        QFETCH(RecordingMode, mode);
        QFETCH(QString, title);
        QFETCH(QString, sessionTitle);
        QFETCH(QString, expected);
        RecordingManifest m = sample();
        m.mode = mode;
        m.title = title;
        m.sessionTitle = sessionTitle;
        QCOMPARE(m.displayTitle(), expected);
    }

    void pendingClassId()
    {
        RecordingManifest m = sample();
        QVERIFY(!m.pendingClassId());
        m.classProjectId = QStringLiteral("  ");
        // The id is trimmed before it is judged, so blanks alone count as no class, and the
        // surrounding blanks of a real id are dropped.
        QVERIFY(!m.pendingClassId());
        m.classProjectId = QStringLiteral(" c1\n");
        QCOMPARE(m.pendingClassId(), std::optional<QString>(QStringLiteral("c1")));
    }

    void failureLine_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("retrying");
        QTest::addColumn<QString>("expected");
        // Shown when a stored error holds nothing fit for the user; a usable sentence follows the
        // prefix instead.
        const QString notSaved = QStringLiteral("Could not be saved.");
        const QString prefix = QStringLiteral("Could not be saved: ");

        QTest::newRow("empty") << "" << false << "";
        // Blank text gives an empty line even while retrying, so a retry without a stored error
        // shows no failure.
        QTest::newRow("blank retrying") << "  \n" << true << "";
        // Known texts are recognized after trimming and shown without the prefix.
        QTest::newRow("sign in with blanks") << "  " + SaveFailureText::signIn + " " << false << SaveFailureText::signIn;
        QTest::newRow("offline kept") << SaveFailureText::offline << true << SaveFailureText::offline;
        QTest::newRow("audio missing") << SaveFailureText::audioMissing << false << SaveFailureText::audioMissing;
        // Unlike the texts above, the busy text gets the prefix when no retry is under way; while
        // retrying it appears bare, as in the "other retrying" row.
        QTest::newRow("busy not retrying") << SaveFailureText::busy << false << prefix + SaveFailureText::busy;
        // Passed on as it stands, without the prefix.
        QTest::newRow("deletion pending") << "Deletion pending: tried 3 times" << false << "Deletion pending: tried 3 times";
        // While retrying, the stored wording is not shown: connection trouble in any mix of cases
        // becomes the offline text, and other errors become the busy text.
        QTest::newRow("connection retrying") << "The INTERNET connection appears to be offline" << true
                                             << SaveFailureText::offline;
        QTest::newRow("network retrying") << "lost the Network Connection" << true << SaveFailureText::offline;
        QTest::newRow("other retrying") << "Upload rejected by storage" << true << SaveFailureText::busy;
        // A code in parentheses at the end is cut off, and the sentence before it is kept.
        QTest::newRow("http code removed") << "Upload rejected by storage (HTTP 413)" << false
                                           << prefix + "Upload rejected by storage";
        QTest::newRow("error number removed") << "Upload stopped (SomeDomain error -1001.)" << false
                                              << prefix + "Upload stopped";
        // Each run of blanks, tabs and line breaks becomes a single blank.
        QTest::newRow("blank runs") << "Upload \t  stopped\nearly" << false << prefix + "Upload stopped early";
        // Seven characters are too few and eight are enough; the next row differs by one letter.
        QTest::newRow("seven characters") << "Abc def" << false << notSaved;
        QTest::newRow("eight characters") << "Abc defg" << false << prefix + "Abc defg";
        // Long enough, but without a blank it is a single token rather than a sentence.
        QTest::newRow("no blank") << "Something_went_wrong" << false << notSaved;
        // A sentence has to begin with a letter; a digit or a quotation mark rules it out.
        QTest::newRow("starts with digit") << "500 internal failure" << false << notSaved;
        QTest::newRow("starts with quote") << "\"Quoted\" failure text" << false << notSaved;
        // The rows from here to the standard library name hold traces of program output, such as
        // markup, paths, addresses and constants. One trace rejects the whole text instead of
        // being cut out of it.
        QTest::newRow("brace") << "Failed with {detail}" << false << notSaved;
        QTest::newRow("angle bracket") << "Failed with <html> page" << false << notSaved;
        QTest::newRow("backslash") << "Failed at C:\\path here" << false << notSaved;
        QTest::newRow("json word") << "Invalid JSON in reply" << false << notSaved;
        QTest::newRow("url") << "See https://example.com now" << false << notSaved;
        QTest::newRow("domain word") << "Failed in NSURLErrorDomain somewhere" << false << notSaved;
        QTest::newRow("constant name") << "Failed with UPLOAD_TOO_LARGE here" << false << notSaved;
        QTest::newRow("network code") << "Failed with ECONNRESET here" << false << notSaved;
        QTest::newRow("std name") << "Threw std::runtime_error while saving" << false << notSaved;
        QTest::newRow("typographic apostrophe") << "The operation couldn\u2019t be completed now" << false << notSaved;
        // These sentences are well formed but add nothing to the prefix. They are matched without
        // regard to case, as the capitals here and the small first letter below show.
        QTest::newRow("rejected sentence") << "The Recording Could Not Be Saved." << false << notSaved;
        QTest::newRow("rejected processed") << "the recording could not be processed." << false << notSaved;
        // Only constants in capitals are taken for program names; the same words in small letters
        // pass.
        QTest::newRow("lower-case constant allowed") << "upload_too_large happened here" << false
                                                     << prefix + "upload_too_large happened here";
    }

    void failureLine()
    {
        QFETCH(QString, stored);
        QFETCH(bool, retrying);
        QFETCH(QString, expected);
        QCOMPARE(SaveFailureText::line(stored, retrying), expected);
        // The manifest must give the same line from its own lastError and awaitingAutoSave, so
        // both ways are held to one table.
        RecordingManifest m = sample();
        m.lastError = stored;
        m.awaitingAutoSave = retrying;
        QCOMPARE(m.saveFailureLine(), expected);
    }

    void longSentenceIsCut()
    {
        // 158 letters, then blanks at the cut, then more text: the blanks before "…" go.
        const QString text = QStringLiteral("Upload ") + QString(150, QLatin1Char('a')) + QStringLiteral("b  ")
            + QString(60, QLatin1Char('c'));
        // 7 + 150 + 1 + 2 + 60 characters, well over the limit of 160.
        QCOMPARE(text.size(), 220);
        const auto sentence = SaveFailureText::serverSentence(text);
        QVERIFY(sentence);
        // The cut leaves 159 characters, to make room for the ellipsis. "Upload ", the letters and
        // the "b" take 158, so the last one kept is a blank, and it is dropped before the ellipsis
        // is added.
        QCOMPARE(*sentence, QStringLiteral("Upload ") + QString(150, QLatin1Char('a')) + QStringLiteral("b\u2026"));

        // 7 + 153 is exactly 160 characters, the longest sentence that is returned unchanged.
        const QString exact = QStringLiteral("Upload ") + QString(153, QLatin1Char('x'));
        QCOMPARE(SaveFailureText::serverSentence(exact), std::optional<QString>(exact));
    }

    void lengthsCountUserPerceivedCharacters()
    {
        // Seven characters made of combining sequences: still too short.
        const QString seven = QStringLiteral("e\u0301e\u0301e\u0301 e\u0301e\u0301e\u0301");
        // Each accented letter is an "e" followed by a combining accent, so the string has 13 code
        // units but seven visible characters. This makes sure that counting code units would give
        // another answer.
        QVERIFY(seven.size() > 7);
        QVERIFY(!SaveFailureText::serverSentence(seven));
        // 200 emoji-bearing characters are cut by characters, never inside a surrogate pair.
        QString longText = QStringLiteral("Upload ");
        for (int i = 0; i < 200; ++i)
            longText += QStringLiteral("\U0001F600");
        const auto cut = SaveFailureText::serverSentence(longText);
        QVERIFY(cut);
        // 159 characters are kept: the 7 of "Upload " and 152 emoji. Each emoji takes two UTF-16
        // units and the ellipsis one, so the size is 7 + 304 + 1 = 312.
        QCOMPARE(cut->size(), 7 + 152 * 2 + 1);
        // A whole emoji before the ellipsis shows that the cut fell between characters; half a
        // surrogate pair would not match.
        QVERIFY(cut->endsWith(QStringLiteral("\U0001F600\u2026")));
    }
};

// Needs no display, as only a QCoreApplication is created.
QTEST_GUILESS_MAIN(TestManifest)
#include "tst_manifest.moc"
