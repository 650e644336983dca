// The session record: backend reading, stored form, share payload, placeholder, derived values.
#include "backend/models/JsonArrayRuns.h"
#include "backend/models/NativeLenientReaders.h"
#include "backend/models/NativeSessionRecord.h"
#include "backend/stores/SessionRowData.h"
#include "platform/Clock.h"

#include <QJsonArray>
#include <QJSEngine>
#include <QJsonDocument>
#include <QTest>
#include <QThread>

namespace {
// Parses a literal that must hold a JSON object. Q_ASSERT checks this in debug builds; where it is
// compiled out, QJsonDocument::object() returns an empty object for malformed text or an array, so
// a typing slip in a test's JSON would then read like "{}".
QJsonObject obj(const char *json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json));
    Q_ASSERT(doc.isObject());
    return doc.object();
}

using namespace Qt::StringLiterals;

// Shorthand for the lenient backend reader with its fallback id, title and times left at their
// defaults. Tests that need those fallbacks call fromBackendSession directly.
NativeSessionRecord read(const char *json)
{
    return NativeSessionRecord::fromBackendSession(obj(json));
}

// A record with every optional field present and sub-records of each kind.
NativeSessionRecord fullRecord()
{
    // The values are picked to be easy to lose on a round trip: a fractional second in occurredAt,
    // times such as 2.25, an empty planChanges list beside filled ones, and empty texts for the
    // error and project members, which differ from absent ones.
    NativeSessionRecord r = read(R"({
        "id": "s1", "title": "Quarterly planning", "type": "Lecture",
        "createdAt": "2025-03-04T09:15:30Z", "occurredAt": "2025-03-04T09:00:00.5Z",
        "updatedAt": "2025-03-04T10:00:00Z", "durationMs": 61500, "transcript": "Hello there",
        "transcriptSegments": [{"speaker": "Speaker 1", "start": 0.1, "end": 2.25, "text": "Hello there",
                                "words": [{"text": "Hello", "start": 0.1, "end": 0.7}]}],
        "insights": {"summary": ["One", "Two"], "actions": [{"title": "Send deck", "owner": "Ana", "next_step": "Email"}],
                     "decisions": ["Ship"], "unresolvedQuestions": ["Why?"], "topics": ["Q3"],
                     "deadlines": ["Send slides by Friday"], "startHere": "Read this", "followUp": "Call",
                     "summaryChanges": [{"index": 1, "kind": "Added"}],
                     "overviewSections": {"ideas": ["i"], "planChanges": [], "updates": ["u"]}},
        "studyMaterial": {"recap": "Recap text", "n": 1},
        "studyMaterialError": "", "studyMaterialErrorCode": "", "projectId": "",
        "speakerNames": {"Speaker 1": "Ana"}, "audioRetiredAt": "2025-01-01T00:00:00Z",
        "sharedAt": "2025-03-05T00:00:00Z", "notesJobId": "job-7", "audioName": "a.m4a",
        "chat": [{"id": "c1", "role": "user", "content": "Hi", "createdAt": "2025-03-04T09:15:30Z",
                  "files": [{"id": "f1", "name": "x.pdf", "byteCount": 10, "storagePath": "p/x"}],
                  "sources": [{"label": "L", "text": "T"}], "handoffId": "h1"}]
    })");
    // The capture members are set by hand so that three optional states are covered.
    // serverCaptureId holds an empty text, not nullopt: the stored form must keep the two apart,
    // since an empty id still means a capture is running on the server.
    r.pendingCaptureId = QStringLiteral("cap");
    r.captureFailure = QStringLiteral("failed");
    r.serverCaptureId = QString();
    return r;
}

// Expected times go through the same formatter the record code offers, so comparisons are made on
// text of one form and do not depend on a format spelled out here.
QString iso(const QDateTime &t)
{
    return nativeTimestamp(t);
}
} // namespace

// Builds records from small JSON texts, or by setting members, and checks what the record derives
// from them. Qt Test runs the private slots in order and calls each test once for every row of its
// matching _data slot. Every test shares one manual clock, fixed at noon UTC on 10 June 2025, so
// ages and default times are exact. No test moves that clock; ages are made by writing timestamps
// relative to it. Backend reading forgives odd input, while reading the stored form rejects it,
// and the tests hold both sides of that contrast.
class TestRecordsSession : public QObject
{
    Q_OBJECT
    ManualClock clock{QDateTime(QDate(2025, 6, 10), QTime(12, 0), Qt::UTC)};

private slots:
    // Qt Test calls this once before the first test. The clock has to be in place by then, because
    // reading a session without times takes them from the shared clock.
    void initTestCase() { Clock::setShared(&clock); }
    // The shared pointer refers to a member of this object, so it is cleared before the object is
    // destroyed.
    void cleanupTestCase() { Clock::setShared(nullptr); }

    void purpose_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("lecture");
        QTest::newRow("type Lecture") << R"({"type": "Lecture"})" << true;
        // The two members are matched differently: type accepts a capital L, capturePurpose does
        // not. An unmatched capturePurpose with no type beside it ends as a meeting.
        QTest::newRow("purpose Lecture is a meeting") << R"({"capturePurpose": "Lecture"})" << false;
        // When the two disagree, a valid capturePurpose decides and type is not consulted.
        QTest::newRow("purpose lecture") << R"({"capturePurpose": "lecture", "type": "meeting"})" << true;
        QTest::newRow("nothing") << "{}" << false;
    }
    void purpose()
    {
        QFETCH(QString, json);
        QFETCH(bool, lecture);
        const auto r = read(json.toUtf8().constData());
        QCOMPARE(r.capturePurpose, lecture ? NativeCapturePurpose::Lecture : NativeCapturePurpose::Meeting);
    }

    // Together the rows fix the order of sources: the study recap for a lecture, then the
    // backend's preview, then the first summary line, then the transcript.
    void preview_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lecture recap wins")
            << R"({"type": "lecture", "studyMaterial": {"recap": "Recap"}, "preview": "Preview"})" << "Recap";
        // The same recap as in the row above, without the lecture type: study material has no say
        // in a meeting's preview.
        QTest::newRow("meeting ignores recap")
            << R"({"studyMaterial": {"recap": "Recap"}, "preview": "Preview"})" << "Preview";
        QTest::newRow("summary next") << R"({"insights": {"summary": ["First", "Second"]}})" << "First";
        // Each run of line breaks and spaces becomes one space, so a preview fits on a single
        // line.
        QTest::newRow("collapsed transcript") << "{\"transcript\": \"Hello\\n\\n   world\"}" << "Hello world";
    }
    void preview()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        QCOMPARE(read(json.toUtf8().constData()).preview, expected);
    }

    void previewCutsAtUserPerceivedCharacters()
    {
        // 1,000 characters of text.
        QJsonObject s{{"transcript", QString(1000, u'a')}};
        QCOMPARE(NativeSessionRecord::fromBackendSession(s).preview.size(), 240);
        // A family emoji is one character of several code points: 240 of them, not 240 units.
        const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
        // One family is 5 code points and 8 UTF-16 units, so with its space each round adds 9
        // units but 2 characters: 600 characters in all. A cut at 240 units would keep 26 families
        // (234 units) and then stop 6 units into the next one, splitting the emoji.
        QString long_;
        for (int i = 0; i < 300; ++i)
            long_ += family + u' ';
        s = QJsonObject{{"transcript", long_}};
        const QString cut = NativeSessionRecord::fromBackendSession(s).preview;
        // Counts characters, not size(): the 240 kept here are 120 families and 120 spaces, which
        // is 1,080 units.
        QCOMPARE(nativeGraphemeCount(cut), 240);
        // Guards against a cut that reaches the right count by dropping the joiners or the spaces
        // between families.
        QVERIFY(cut.startsWith(family + u' ' + family));
        // The same rule on a preview given by the backend.
        s = QJsonObject{{"preview", QString(300, u'b')}};
        QCOMPARE(NativeSessionRecord::fromBackendSession(s).preview.size(), 240);
    }

    // A title is taken from the first source that is not blank or generic. "Recording 4", "New
    // recording" and "Uploaded audio" count as generic, wherever they come from; if nothing better
    // is left, the purpose picks the "Untitled" text.
    void title_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("expected");
        QTest::newRow("insights title over generic")
            << R"({"title": "Recording 4", "insights": {"title": "Quarterly planning"}})" << "" << "Quarterly planning";
        QTest::newRow("all generic meeting") << R"({"title": "New recording"})" << "Uploaded audio" << "Untitled meeting";
        QTest::newRow("all generic lecture") << R"({"title": "New recording", "type": "lecture"})" << "Uploaded audio"
                                             << "Untitled lecture";
        // The fallback is trimmed just as a backend title is.
        QTest::newRow("fallback") << "{}" << "  Board sync " << "Board sync";
        QTest::newRow("session title") << R"({"title": " Design review "})" << "Other" << "Design review";
    }
    void title()
    {
        QFETCH(QString, json);
        QFETCH(QString, fallback);
        QFETCH(QString, expected);
        // The second argument is the fallback id, left empty here; the third is the fallback title
        // under test.
        const auto r = NativeSessionRecord::fromBackendSession(obj(json.toUtf8().constData()), {}, fallback);
        QCOMPARE(r.title, expected);
    }

    void idAndTimes()
    {
        const auto a = read("{}");
        const auto b = read("{}");
        // With neither an id nor a fallback the record makes its own: 36 characters is a UUID with
        // hyphens and no braces, in upper case. Two reads of the same empty object must not share
        // one, or two sessions would be taken for the same.
        QCOMPARE(a.id.size(), 36);
        QCOMPARE(a.id, a.id.toUpper());
        QVERIFY(a.id != b.id);
        // The clock stands still between the read and this line, so exact equality holds.
        // updatedAt and occurredAt then follow createdAt instead of being read from the clock
        // separately.
        QCOMPARE(a.createdAt, iso(clock.now()));
        QCOMPARE(a.updatedAt, a.createdAt);
        QCOMPARE(a.occurredAt, a.createdAt);
        QCOMPARE(a.title, QStringLiteral("Untitled meeting"));

        // A numeric id is turned into text and still beats the fallback id. The fourth argument
        // stands in for a missing createdAt, and updatedAt takes it over too, so the clock's June
        // time appears in neither.
        const auto c = NativeSessionRecord::fromBackendSession(obj(R"({"id": 42})"), "fallback", {},
                                                               "2025-01-02T10:00:00Z", {});
        QCOMPARE(c.id, QStringLiteral("42"));
        QCOMPARE(c.createdAt, QStringLiteral("2025-01-02T10:00:00Z"));
        QCOMPARE(c.updatedAt, QStringLiteral("2025-01-02T10:00:00Z"));
        QCOMPARE(NativeSessionRecord::fromBackendSession({}, "fb").id, QStringLiteral("fb"));
    }

    // An event may lie well before its recording, as with an old file uploaded later, but not more
    // than a day after it. Past that limit the recorded time replaces it.
    void happenedAt_data()
    {
        QTest::addColumn<QString>("occurred");
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two days after") << "2025-03-06T09:00:00Z" << "2025-03-04T09:00:00Z" << "2025-03-04T09:00:00Z";
        QTest::newRow("a week before kept") << "2025-02-25T09:00:00Z" << "2025-03-04T09:00:00Z" << "2025-02-25T09:00:00Z";
        // The limit itself is included: exactly 24 hours later is kept, while the 48 hours of the
        // first row are not.
        QTest::newRow("exactly a day after kept") << "2025-03-05T09:00:00Z" << "2025-03-04T09:00:00Z"
                                                  << "2025-03-05T09:00:00Z";
        QTest::newRow("missing") << "" << "2025-03-04T09:00:00Z" << "2025-03-04T09:00:00Z";
        // Text that cannot be parsed cannot be compared either, so it is passed on as it is and
        // not replaced.
        QTest::newRow("unreadable kept") << "tomorrow" << "2025-03-04T09:00:00Z" << "tomorrow";
    }
    void happenedAt()
    {
        QFETCH(QString, occurred);
        QFETCH(QString, recorded);
        QFETCH(QString, expected);
        QCOMPARE(NativeSessionRecord::happenedAt(occurred, recorded), expected);
    }

    void memberFallbacksAndCaptureState_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("project");
        // The dash is needed because an empty text is a real value here: it means a capture is
        // running whose id is not known.
        QTest::addColumn<QString>("serverCapture"); // "-" absent
        QTest::addColumn<QString>("failure");       // "-" absent
        QTest::newRow("userId and project_id") << R"({"userId": "u9", "project_id": "p3"})" << "u9" << "p3" << "-"
                                               << "-";
        // The processing flag alone sets serverCaptureId to an empty text. Dropping it to nullopt
        // would lose the fact that the server is still at work, which status() relies on.
        QTest::newRow("processing without job ids") << R"({"captureProcessing": true})" << "" << "" << "" << "-";
        // Once there is a transcript the processing flag no longer marks a capture as running.
        QTest::newRow("processing with transcript") << R"({"captureProcessing": true, "transcript": "x"})" << "" << ""
                                                    << "-" << "-";
        // Flags are read leniently: the text "yes" counts as true. The progressive id serves when
        // no job id is given.
        QTest::newRow("progressive id") << R"({"captureProcessing": "yes", "progressiveCaptureId": "pc"})" << "" << ""
                                        << "pc" << "-";
        // A failed capture keeps both its message and its job id as long as no transcript exists;
        // with a transcript, as in the next row, the error is dropped.
        QTest::newRow("error, no transcript") << R"({"captureError": "Audio too short", "captureJobId": "j"})" << ""
                                              << "" << "j" << "Audio too short";
        QTest::newRow("error with transcript") << R"({"captureError": "Audio too short", "transcript": "hi"})" << ""
                                               << "" << "-" << "-";
    }
    void memberFallbacksAndCaptureState()
    {
        QFETCH(QString, json);
        QFETCH(QString, owner);
        QFETCH(QString, project);
        QFETCH(QString, serverCapture);
        QFETCH(QString, failure);
        const auto r = read(json.toUtf8().constData());
        QCOMPARE(r.ownerUserId, owner);
        // A backend read sets projectId even when the session names none: it holds an empty text
        // then, never nullopt in these rows.
        QCOMPARE(r.projectId, std::optional<QString>(project));
        QCOMPARE(r.serverCaptureId, serverCapture == "-" ? std::nullopt : std::optional<QString>(serverCapture));
        QCOMPARE(r.captureFailure, failure == "-" ? std::nullopt : std::optional<QString>(failure));
        // pendingCaptureId belongs to captures started on this device, so nothing in a backend
        // session fills it here.
        QVERIFY(!r.pendingCaptureId);
    }

    void optionalMembers()
    {
        // One object with several odd members: a number among the names, a text where insights
        // should be an object, and a job id of one space. Each is dropped or read as empty without
        // failing the rest.
        auto r = read(R"({"audioRetiredAt": "2025-01-01T00:00:00Z",
                          "speakerNames": {"Speaker 1": "Host", "Speaker 2": 7, "Speaker 3": ""},
                          "insights": "not an object", "notesJobId": " "})");
        QCOMPARE(r.audioRetired, std::optional<bool>(true));
        // The number for Speaker 2 is dropped while the empty name for Speaker 3 stays. The count
        // is what proves this, since value() gives an empty text for a missing key as well.
        QCOMPARE(r.speakerNames->size(), 2);
        QCOMPARE(r.speakerNames->value("Speaker 1"), QStringLiteral("Host"));
        QCOMPARE(r.speakerNames->value("Speaker 3"), QString());
        QVERIFY(r.summary.isEmpty() && r.actions.isEmpty() && r.startHere.isEmpty());
        // A backend read leaves an empty list here, not nullopt. Equality and the stored form tell
        // the two apart, and a placeholder has nullopt.
        QCOMPARE(r.summaryChanges, std::optional<QList<NativeSummaryChange>>(QList<NativeSummaryChange>{}));
        // A blank job id counts as no job, unlike the error and sharing texts below, which are
        // kept as empty values.
        QVERIFY(!r.notesJobId);
        QVERIFY(!r.overviewSections);
        QVERIFY(!r.studyMaterialData);
        QCOMPARE(r.studyMaterialError, std::optional<QString>(QString()));
        QCOMPARE(r.sharedAt, std::optional<QString>(QString()));
        QCOMPARE(r.summaryChangesPending, std::optional<bool>(false));

        // Retirement applies to one audio source. Here source "b" was retired but the session now
        // uses "a", so its audio is still there despite the retirement date.
        r = read(R"({"audioRetiredAt": "2025-01-01T00:00:00Z", "audioSourceId": "a", "audioRetiredSourceId": "b"})");
        QCOMPARE(r.audioRetired, std::optional<bool>(false));
        QCOMPARE(read("{}").audioRetired, std::optional<bool>(false));
        QVERIFY(!read("{}").speakerNames);
    }

    void deadlineRows()
    {
        // Each row meets one rule: the second repeats the first apart from case and spacing, the
        // third denies a deadline, the fourth has no time cue. What survives keeps its order and
        // its first spelling.
        const QStringList rows{"Send slides by Friday", "send  slides by friday", "No deadline mentioned",
                               "Budget review", "Report due 5pm"};
        QCOMPARE(NativeSessionRecord::nativeDeadlineRows(rows), (QStringList{"Send slides by Friday", "Report due 5pm"}));
        QStringList eight;
        for (int i = 1; i <= 8; ++i)
            eight << QStringLiteral("Item %1 due tomorrow").arg(i);
        // Eight distinct rows with a valid cue are cut to the first five, so the limit is on rows
        // kept.
        QCOMPARE(NativeSessionRecord::nativeDeadlineRows(eight), eight.mid(0, 5));
        // Read through the insights, the rows are cleaned.
        const auto r = read(R"({"insights": {"deadlines": ["  Ship   it   in 3 days ", "Finish the deck"]}})");
        QCOMPARE(r.deadlines, QStringList{"Ship it in 3 days"});
    }

    // A row counts as a deadline when it carries a date, a weekday, a relative time or a clock
    // time next to a deadline word. The cases below give one wording for each kind.
    void deadlineCue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cue");
        QTest::newRow("in 3 days") << "Ship it in 3 days" << true;
        QTest::newRow("iso date") << "Launch 2025-06-01" << true;
        QTest::newRow("no cue") << "Finish the deck" << false;
        // A phrase that denies a deadline is decisive, even though "by Monday" would be a cue by
        // itself.
        QTest::newRow("negative wins") << "No due date, but by Monday" << false;
        QTest::newRow("month and day") << "Review on March 14, 2025" << true;
        QTest::newRow("slash date") << "Submit 3/14" << true;
        QTest::newRow("month and year") << "Plan for Sept 2025" << true;
        QTest::newRow("weekday") << "Report before Thursday" << true;
        QTest::newRow("due with time") << "Deadline is at 17:30" << true;
        QTest::newRow("tonight") << "Fix TONIGHT" << true;
        QTest::newRow("within words") << "within five days" << true;
        QTest::newRow("empty") << "   " << false;
        // Month names have to match as whole words; otherwise "may" followed by 12 would pass for
        // a date.
        QTest::newRow("mayday is no month") << "mayday 12" << false;
    }
    void deadlineCue()
    {
        QFETCH(QString, text);
        QFETCH(bool, cue);
        QCOMPARE(NativeSessionRecord::nativeHasExplicitDeadlineCue(text), cue);
    }

    void storedFormRoundTrips()
    {
        const NativeSessionRecord full = fullRecord();
        // Checks the fixture first: if the reader had dropped one of these members, the comparison
        // below would still pass but prove nothing about it.
        QVERIFY(full.studyMaterialData && full.overviewSections && full.speakerNames && full.notesJobId);
        // Three kinds in one list: nearly everything set, the backend defaults, and a
        // default-constructed record with an empty id. The strict reader must accept the last one
        // too, because it asks for the key and not for a filled value.
        const QByteArray bytes = NativeSessionRecord::encodeList({full, read("{}"), NativeSessionRecord()});
        QString error;
        const auto back = NativeSessionRecord::decodeList(bytes, &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(back->size(), 3);
        QVERIFY(back->at(0) == full);
        QVERIFY(back->at(2) == NativeSessionRecord());
        // A second write gives the same bytes.
        QCOMPARE(NativeSessionRecord::encodeList(*back), bytes);
    }

    // A list's text is cut between its own elements only: brackets, commas and quotes inside
    // strings do not count, and a text that is not one array is not cut at all.
    void listTextRuns_data()
    {
        QTest::addColumn<QByteArray>("text");
        // An upper bound on the runs in these rows, not an exact number: 4 yields two runs for the
        // first text, and 100 yields one run per element for the nested one.
        QTest::addColumn<int>("parts");
        QTest::addColumn<QStringList>("runs"); // empty: not cut
        QTest::newRow("numbers in two") << "[1,2,3,4]"_ba << 4 << QStringList{"1,2", "3,4"};
        QTest::newRow("one part") << "[1,2,3]"_ba << 1 << QStringList{"1,2,3"};
        // An empty array still gives one run, holding the space between the brackets. That sets it
        // apart from a refused text, which gives no runs. White space outside the brackets is
        // allowed.
        QTest::newRow("empty") << " [ ]\n"_ba << 4 << QStringList{" "};
        // The separating commas belong to no run, but the spaces around an element stay with it,
        // so a run can be wrapped in brackets and parsed as an array of its own.
        QTest::newRow("strings and nesting") << "[ \"a,]\\\"\", {\"k\":\"[,\"}, [\"x,y\"] , 2 ]"_ba << 100
                                             << QStringList{" \"a,]\\\"\"", " {\"k\":\"[,\"}", " [\"x,y\"] ", " 2 "};
        // The text is two backslashes and then a quote. The first backslash escapes the second, so
        // the quote closes the string; treating it as escaped would swallow the rest of the array.
        QTest::newRow("a backslash ends a string") << "[\"a\\\\\",1]"_ba << 100 << QStringList{"\"a\\\\\"", "1"};
        QTest::newRow("an object") << "{\"a\":[1,2]}"_ba << 4 << QStringList{};
        QTest::newRow("cut short") << "[1,2"_ba << 4 << QStringList{};
        QTest::newRow("an open string") << "[1,\"x]"_ba << 4 << QStringList{};
        QTest::newRow("text after the array") << "[1,2] x"_ba << 4 << QStringList{};
        // A closing brace with no opening one makes the nesting unreliable, so the text is refused
        // even though its brackets pair up.
        QTest::newRow("a stray brace") << "[1},2]"_ba << 4 << QStringList{};
    }

    void listTextRuns()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, parts);
        QFETCH(QStringList, runs);
        QStringList got;
        // Each pair is a start and an end offset into the text, the end not included, hence the
        // length last - first.
        for (const auto &[first, last] : JsonArrayRuns::cut(text, parts))
            got.append(QString::fromUtf8(text.mid(first, last - first)));
        QCOMPARE(got, runs);
    }

    // A long list is read in runs side by side: the records come back whole and in order, and
    // one bad record fails the list with the error the whole read gives.
    void longListReadInRuns()
    {
        QList<NativeSessionRecord> records;
        for (int i = 0; i < 400; ++i) {
            NativeSessionRecord r = fullRecord();
            r.id = QStringLiteral("s%1").arg(i);
            // Quotes, brackets, braces, a comma and a final backslash sit inside every title, so a
            // cutter that miscounts strings would split records in the wrong place.
            r.title = QStringLiteral("Plan \"%1\", [draft] {v2} \\").arg(i);
            // With 4,000 characters each, the transcripts alone come to about 1.6 million bytes,
            // which clears the size checked below. The letter changes from record to record, so
            // swapped texts would show.
            r.transcript = QString(4000, QLatin1Char('a' + i % 26));
            records.append(r);
        }
        const QByteArray bytes = NativeSessionRecord::encodeList(records);
        // These two checks keep the test meaningful: if the records shrank or the cutter gave up,
        // the decoding below could pass without meeting a text that splits in four.
        QVERIFY(bytes.size() > 1024 * 1024);
        QVERIFY(JsonArrayRuns::cut(bytes, 4).size() == 4);
        QString error;
        const auto back = NativeSessionRecord::decodeList(bytes, &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(back->size(), records.size());
        for (qsizetype i = 0; i < records.size(); ++i)
            QVERIFY2(back->at(i) == records.at(i), qPrintable(records.at(i).id));

        QJsonArray list = QJsonDocument::fromJson(bytes).array();
        // Record 397 is near the end of the list, and an index counted from the start of its own
        // run would be smaller.
        QJsonObject bad = list.at(397).toObject();
        bad.remove("id");
        list.replace(397, bad);
        QVERIFY(!NativeSessionRecord::decodeList(QJsonDocument(list).toJson(QJsonDocument::Compact), &error));
        // The error has to name the position in the whole list and the missing key, just as an
        // undivided read would.
        QVERIFY2(error.startsWith("[397]: ") && error.contains("id"), qPrintable(error));
        QByteArray cut = bytes;
        // Without its closing bracket the text is no longer an array, so the decoder has to report
        // failure and not return the records that were complete.
        cut.chop(1);
        QVERIFY(!NativeSessionRecord::decodeList(cut, &error));
        QVERIFY(!error.isEmpty());
    }

    void storedFormOptionalAndStrict()
    {
        NativeSessionRecord r = read("{}");
        // nullopt leaves the key out, while an empty text is written as one. Reading back
        // therefore restores whichever of the two the record had.
        r.projectId.reset();
        QVERIFY(!r.toStored().contains("projectId"));
        r.projectId = QString();
        QCOMPARE(r.toStored().value("projectId"), QJsonValue(QString()));
        QVERIFY(*NativeSessionRecord::fromStored(r.toStored()) == r);

        // Passes only if reading failed and the message names the key, so a failure for some
        // unrelated reason does not count. Each case below starts from a fresh copy of a valid
        // record and spoils one member.
        auto failsWith = [](QJsonObject o, const QString &keyInError) {
            QString error;
            const bool failed = !NativeSessionRecord::fromStored(o, &error);
            return failed && error.contains(keyInError);
        };
        QJsonObject stored = r.toStored();
        QJsonObject o = stored;
        // chat is not optional in the stored form: an empty list must be written as one, and a
        // missing key is an error.
        o.remove("chat");
        QVERIFY(failsWith(o, "chat"));
        o = stored;
        // The stored form does not convert: neither a number in quotes nor, below, a fraction is
        // accepted for a whole number of milliseconds.
        o.insert("durationMs", "5");
        QVERIFY(failsWith(o, "durationMs"));
        o = stored;
        o.insert("durationMs", 5.5);
        QVERIFY(failsWith(o, "durationMs"));
        o = stored;
        // An unknown purpose is refused here, where the backend reader would settle for a meeting.
        o.insert("capturePurpose", "class");
        QVERIFY(failsWith(o, "capturePurpose"));
        o = stored;
        o.insert("title", QJsonValue::Null);
        QVERIFY(failsWith(o, "title"));
        o = stored;
        // Strictness reaches into sub-records: this segment is complete except for its list of
        // words.
        o.insert("transcriptSegments", QJsonArray{QJsonObject{{"speaker", "S"}, {"start", 0}, {"end", 1}, {"text", "t"}}});
        QVERIFY(failsWith(o, "words"));
        o = stored;
        // What is tolerated: an optional key that is missing or null reads as absent, and an
        // unknown key is ignored.
        o.remove("serverCaptureId");
        o.insert("unknownKey", 1);
        o.insert("notesJobId", QJsonValue::Null);
        const auto ok = NativeSessionRecord::fromStored(o);
        QVERIFY(ok && !ok->serverCaptureId && !ok->notesJobId);
        // One bad record spoils the list.
        QJsonArray list{stored, o};
        // The array took its own copy of the object, so removing the id here spoils the third
        // entry alone and leaves the second valid.
        o.remove("id");
        list.append(o);
        QVERIFY(!NativeSessionRecord::decodeList(QJsonDocument(list).toJson()));
    }

    void equality()
    {
        const auto a = fullRecord();
        auto b = a;
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        // Changing one list is enough to make records unequal, so a comparison by id alone would
        // fail this test.
        b.chat.clear();
        QVERIFY(!(a == b));
        b = a;
        // No project and an empty project id are different values, in line with the stored form.
        b.projectId = std::nullopt;
        auto c = a;
        c.projectId = QString();
        QVERIFY(!(b == c));
    }

    void transcriptInAnyScript_data()
    {
        QTest::addColumn<QString>("text");
        // The transcript is held in whichever of UTF-8 and UTF-16 is shorter, with UTF-16 on a
        // tie. The expected sizes follow from that and would reveal a wrong choice, which the text
        // itself would not.
        QTest::addColumn<qsizetype>("bytes"); // what the record holds of it
        QTest::newRow("empty") << QString() << qsizetype(0);
        QTest::newRow("English: UTF-8") << u"Speaker 1: we ship on Friday."_s << qsizetype(29);
        // Ten characters, two of which take 2 bytes in UTF-8: 12 bytes, against 20 in UTF-16.
        QTest::newRow("accents: UTF-8") << u"Caf\u00e9 na\u00efve"_s << qsizetype(12);
        // Six characters of 3 bytes each would be 18 bytes in UTF-8, against 12 in UTF-16.
        QTest::newRow("Japanese: UTF-16") << u"\u4f1a\u8b70\u306f\u91d1\u66dc\u65e5"_s << qsizetype(12);
        QTest::newRow("emoji: as short either way, UTF-16") << u"\U0001F600"_s << qsizetype(4);
        QTest::newRow("white space only") << u" \n\t "_s << qsizetype(4);
        QTest::newRow("a no-break space only") << u"\u00a0"_s << qsizetype(2);
        QTest::newRow("white space with a no-break space: UTF-8") << u"  \u00a0 "_s << qsizetype(5);
        // The emoji takes 4 bytes and the 18 other characters one each: 22, against 40 in UTF-16.
        QTest::newRow("an emoji among Latin text: UTF-8") << u"ship it \U0001F600 on Friday"_s << qsizetype(22);
        // UTF-8 has no form for half a surrogate pair, and converting would replace it. The 7
        // units are therefore held as 14 bytes, though the rest of the text would be shorter the
        // other way.
        QTest::newRow("a lone surrogate stays UTF-16") << (u"words "_s + QChar(0xd800)) << qsizetype(14);
    }

    void transcriptInAnyScript()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, bytes);
        NativeSessionRecord r = read("{}");
        r.transcript = text;
        QCOMPARE(r.transcript.toString(), text);
        QCOMPARE(r.transcript.heldBytes(), bytes);
        QCOMPARE(r.transcript.isEmpty(), text.isEmpty());
        // trimmed() treats a no-break space as white space, so the rows made of it are blank but
        // not empty, and hasTranscript() is false for them.
        QCOMPARE(r.transcript.isBlank(), text.trimmed().isEmpty());
        QCOMPARE(r.hasTranscript(), !text.trimmed().isEmpty());
        // Equal texts compare and hash equal; a copy shares the text, an equal one made apart
        // does not.
        NativeSessionRecord apart = r;
        // This constructor copies the characters, so the new text shares no storage with the first
        // and the comparison below has to look at the content.
        apart.transcript = QString(text.constData(), text.size());
        QVERIFY(apart == r);
        QCOMPARE(qHash(apart), qHash(r));
        const NativeSessionRecord copy = r;
        // Sharing is not asked of an empty text, which has nothing to share.
        QVERIFY(text.isEmpty() || copy.transcript.isSharedWith(r.transcript));
        QVERIFY(text.isEmpty() || !apart.transcript.isSharedWith(r.transcript));
        apart.transcript = text + u'.';
        QVERIFY(!(apart == r));
        // Stored and read back as it was.
        const auto back = NativeSessionRecord::decodeList(NativeSessionRecord::encodeList({r}));
        QVERIFY(back && back->size() == 1);
        QCOMPARE(back->first().transcript.toString(), text);
        QVERIFY(back->first() == r);
    }

    void sharePayload()
    {
        NativeSessionRecord r = read(R"({"studyMaterial": {"recap": "x"}})");
        // Without a purpose the payload still has to name one, and it does so twice: in lower case
        // as capturePurpose and capitalised as type.
        r.capturePurpose.reset();
        r.durationMs = 0;
        // A stored duration of 0 counts as unknown, so the payload takes it from the end of the
        // last segment: 61.5 seconds gives 61,500 ms.
        r.transcriptSegments = {NativeTranscriptSegment{"Speaker 1", 0, 61.5, "text", {}}};
        QJsonObject p = r.sharePayload();
        // Fixes the exact number of members, so adding one to what leaves the app has to be a
        // deliberate change here too.
        QCOMPARE(p.size(), 21);
        QCOMPARE(p.value("capturePurpose").toString(), QStringLiteral("meeting"));
        QCOMPARE(p.value("type").toString(), QStringLiteral("Meeting"));
        QCOMPARE(p.value("durationMs").toInteger(), 61500);
        QCOMPARE(p.value("studyMaterial").toObject().value("recap").toString(), QStringLiteral("x"));
        // A segment without words sends an empty array and does not leave the key out.
        QCOMPARE(p.value("transcriptSegments").toArray().at(0).toObject().value("words"), QJsonValue(QJsonArray()));
        const QJsonObject insights = p.value("insights").toObject();
        // Nine here but ten for the full record below: one member of the insights is written only
        // when the record has it.
        QCOMPARE(insights.size(), 9);
        // projectId is set on this record, to an empty text, so its absence shows that the payload
        // withholds it.
        QVERIFY(!p.contains("projectId") && !p.contains("speakerNames"));
        // Stored as Base64 of the bytes.
        QCOMPARE(r.toStored().value("studyMaterialData").toString(), QString::fromLatin1(r.studyMaterialData->toBase64()));

        // Valid JSON, but an array. Study material is shared as an object, so the array must not
        // appear in the payload.
        r.studyMaterialData = QByteArray("[1,2]");
        QCOMPARE(r.sharePayload().value("studyMaterial").toObject(), QJsonObject());

        const auto full = fullRecord();
        p = full.sharePayload();
        QCOMPARE(p.value("type").toString(), QStringLiteral("Lecture"));
        QCOMPARE(p.value("durationMs").toInteger(), 61500);
        QCOMPARE(p.value("insights").toObject().size(), 10);
        // The next step is sent under both spellings, so a reader of either form finds it.
        const QJsonObject action = p.value("insights").toObject().value("actions").toArray().at(0).toObject();
        QCOMPARE(action.value("next_step").toString(), QStringLiteral("Email"));
        QCOMPARE(action.value("nextStep").toString(), QStringLiteral("Email"));
        // What is shared reads back as an ordinary session.
        const auto again = NativeSessionRecord::fromBackendSession(p);
        QCOMPARE(again.summary, full.summary);
        QCOMPARE(again.actions, full.actions);
        QCOMPARE(again.transcriptSegments, full.transcriptSegments);
        QCOMPARE(again.chat, full.chat);
        // Compared as bytes: QJsonObject keeps its keys sorted, so parsing and writing again gives
        // the same compact text.
        QCOMPARE(again.studyMaterialData, full.studyMaterialData);
    }

    void placeholder()
    {
        // A local capture with a blank title and no owner, so both have to come from elsewhere.
        // The 250 ms in its time are there to be dropped.
        NativePlaceholderSource job{"abc", "", 5000, NativeCapturePurpose::Lecture,
                                    QDateTime(QDate(2025, 3, 4), QTime(9, 15, 30, 250), Qt::UTC), "rec.m4a",
                                    std::nullopt};
        auto p = NativeSessionRecord::placeholder(job, "");
        // The id is built from the capture id, so the same capture gives the same placeholder id
        // each time.
        QCOMPARE(p.id, QStringLiteral("native-session-abc"));
        QCOMPARE(p.title, QStringLiteral("New lecture"));
        QCOMPARE(p.createdAt, QStringLiteral("2025-03-04T09:15:30Z"));
        QCOMPARE(p.occurredAt, p.createdAt);
        QVERIFY(p.pendingLiveInsights);
        QCOMPARE(p.ownerUserId, QString());
        QCOMPARE(p.source, QStringLiteral("native-macos"));
        QCOMPARE(p.pendingCaptureId, std::optional<QString>("abc"));
        // A waiting capture shows as in progress although the record has no transcript, which
        // would otherwise make it a draft.
        QCOMPARE(p.status(), SessionRowStatus::Processing);
        // Both are absent here, whereas a backend read fills them with empty values.
        QVERIFY(!p.projectId && !p.summaryChanges);

        job.purpose = NativeCapturePurpose::Meeting;
        job.ownerUserId = QStringLiteral("job-owner");
        QCOMPARE(NativeSessionRecord::placeholder(job, "").title, QStringLiteral("New meeting"));
        // The job's own owner is used when the caller passes none; a given owner, as in the next
        // line, takes precedence.
        QCOMPARE(NativeSessionRecord::placeholder(job, "").ownerUserId, QStringLiteral("job-owner"));
        QCOMPARE(NativeSessionRecord::placeholder(job, "me").ownerUserId, QStringLiteral("me"));
        // Any job type with these members converts.
        struct Job
        {
            QString captureId = "j", title = "T";
            qint64 durationMs = 1;
            NativeCapturePurpose purpose = NativeCapturePurpose::Meeting;
            QDateTime createdAt;
            QString fileName;
            std::optional<QString> ownerUserId;
        } other;
        QCOMPARE(NativeSessionRecord::placeholder(other, "").title, QStringLiteral("T"));
    }

    void changedRecently()
    {
        NativeSessionRecord r;
        // The two ages, 29 and 31 minutes, enclose the limit without depending on the exact edge.
        r.updatedAt = iso(clock.now().addSecs(-29 * 60));
        QVERIFY(r.changedRecently());
        r.updatedAt = iso(clock.now().addSecs(-31 * 60));
        QVERIFY(!r.changedRecently());
        // An unreadable updatedAt gives way to createdAt, here one minute old.
        r.updatedAt = "garbage";
        r.createdAt = iso(clock.now().addSecs(-60));
        QVERIFY(r.changedRecently());
        // A time in the future counts as recent, so a server clock that runs ahead does not make a
        // new session look stale.
        r.createdAt = iso(clock.now().addSecs(3600));
        QVERIFY(r.changedRecently());
        // With neither time readable the record counts as old, so nothing waits on it forever.
        r.createdAt.clear();
        QVERIFY(!r.changedRecently());
    }

    void durations()
    {
        NativeSessionRecord r;
        QVERIFY(!r.displayDurationMs());
        // The last word ends at 12.6 s, after its segment's 12.4 s. The later of the two is used:
        // 12,600 ms.
        r.transcriptSegments = {NativeTranscriptSegment{"S", 0, 10.0, "a", {}},
                                NativeTranscriptSegment{"S", 10, 12.4, "b", {NativeTranscriptWord{"w", 12, 12.6}}}};
        QCOMPARE(r.displayDurationMs(), std::optional<qint64>(12600));
        // A known duration wins over the one worked out from the segments.
        r.durationMs = 90000;
        QCOMPARE(r.displayDurationMs(), std::optional<qint64>(90000));

        QCOMPARE(NativeSessionRecord::formatDuration(999), QStringLiteral("00:00"));
        QCOMPARE(NativeSessionRecord::formatDuration(1000), QStringLiteral("00:01"));
        QCOMPARE(NativeSessionRecord::formatDuration(65000), QStringLiteral("01:05"));
        // Milliseconds are cut off, not rounded: rounding would turn this into a full hour and
        // switch the format.
        QCOMPARE(NativeSessionRecord::formatDuration(3'599'999), QStringLiteral("59:59"));
        QCOMPARE(NativeSessionRecord::formatDuration(3'600'000), QStringLiteral("1h 0m"));
        QCOMPARE(NativeSessionRecord::formatDuration(3'900'000), QStringLiteral("1h 5m"));
        // This is 2 hours and 30 seconds. From one hour up the seconds are left out, so half a
        // minute does not show.
        QCOMPARE(NativeSessionRecord::formatDuration(7'230'000), QStringLiteral("2h 0m"));
    }

    void formatTime()
    {
        const QDateTime now = clock.now();
        QCOMPARE(NativeSessionRecord::formatTime("soon", now), QStringLiteral("Recent"));
        // Days are compared in local time. Starting from local noon keeps "yesterday" and "today"
        // right in whatever time zone the test runs, with no case near midnight.
        const QDateTime localNoon(now.toLocalTime().date(), QTime(12, 0));
        const QString yesterday = iso(localNoon.addDays(-1));
        QCOMPARE(NativeSessionRecord::formatTime(yesterday, localNoon), QStringLiteral("Yesterday"));
        const QDateTime earlier(localNoon.date(), QTime(9, 5));
        const QString clockText = NativeSessionRecord::formatTime(iso(earlier), localNoon);
        // Only the digits are checked, since the order, separator and AM or PM depend on the
        // system's locale.
        QVERIFY2(clockText.contains("9") && clockText.contains("05"), qPrintable(clockText));
        // Forty days is beyond any "Yesterday" or same-day form, so a plain month and day in the
        // system's language is expected.
        const QString older = NativeSessionRecord::formatTime(iso(localNoon.addDays(-40)), localNoon);
        QCOMPARE(older, QLocale::system().toString(localNoon.addDays(-40).date(), "MMM d"));
    }

    void listAndSortDates()
    {
        NativeSessionRecord r;
        r.createdAt = "2025-05-01T10:00:00Z";
        r.updatedAt = "2025-05-03T10:00:00Z";
        r.sharedAt = "2025-06-09T10:00:00Z";
        // sharedAt is set but the record is the user's own, so the list shows when it was created.
        // The flag set below switches the list to the sharing date.
        QCOMPARE(r.listDate(), *NativeSessionRecord::date(r.createdAt));
        r.sharedWithMe = true;
        QCOMPARE(r.listDate(), *NativeSessionRecord::date(*r.sharedAt));
        // Sorting follows the last change even for a record shared with the user, so the date
        // shown and the sort order can differ.
        QCOMPARE(r.sortDate(), *NativeSessionRecord::date(r.updatedAt));
        r.createdAt = "x";
        r.updatedAt = "y";
        r.sharedAt = "z";
        // With no readable date a fixed time before 1900 is used instead of an invalid one, so
        // comparisons stay well defined and such a record counts as the oldest.
        QCOMPARE(r.listDateMs(), nativeDistantPastMs);
        QVERIFY(r.listDate() < QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC));
    }

    // Rows differ in content and in age, because some states hold only for a recently changed
    // record: 120 minutes is past that limit, while 5 and 10 are within it.
    void status_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("ageMinutes"); // of updatedAt
        QTest::addColumn<int>("expected");
        using S = SessionRowStatus;
        QTest::newRow("summary") << R"({"insights": {"summary": ["a"]}})" << 120 << int(S::SummaryReady);
        // Action items outrank a summary when both exist.
        QTest::newRow("summary and actions") << R"({"insights": {"summary": ["a"], "actions": ["b"]}})" << 120
                                             << int(S::ActionItems);
        QTest::newRow("actions only") << R"({"insights": {"actions": ["b"]}})" << 120 << int(S::ActionItems);
        QTest::newRow("questions only") << R"({"insights": {"unresolvedQuestions": ["q"]}})" << 120
                                        << int(S::SummaryReady);
        // A transcript without results is assumed to be in work while it is recent, as in the next
        // row. Once stale, the results are not expected any more and a retry is offered.
        QTest::newRow("transcript, stale") << R"({"transcript": "t"})" << 120 << int(S::NeedsRetry);
        QTest::newRow("transcript, recent") << R"({"transcript": "t"})" << 10 << int(S::Processing);
        QTest::newRow("no transcript") << "{}" << 120 << int(S::Draft);
        // A reported error ends the wait at once, even at 10 minutes; usable results, as in the
        // next row, outrank the error.
        QTest::newRow("insight error") << R"({"transcript": "t", "insightError": "e"})" << 10 << int(S::NeedsRetry);
        QTest::newRow("summary despite error") << R"({"insights": {"summary": ["a"]}, "insightError": "e"})" << 10
                                               << int(S::SummaryReady);
        QTest::newRow("live") << R"({"pendingLiveInsights": true, "insights": {"summary": ["a"]}})" << 10
                              << int(S::Processing);
        // The live flag is believed only for a recent record. At 40 minutes it is ignored and the
        // summary shows, so a flag left behind cannot keep a session in progress.
        QTest::newRow("live but old") << R"({"pendingLiveInsights": true, "insights": {"summary": ["a"]}})" << 40
                                      << int(S::SummaryReady);
        // Unlike the live flag, a capture running on the server does not expire: it still outranks
        // the summary after 120 minutes.
        QTest::newRow("server capture") << R"({"captureProcessing": true, "insights": {"summary": ["a"]}})" << 120
                                        << int(S::Processing);
        QTest::newRow("capture failure") << R"({"captureError": "bad"})" << 120 << int(S::NeedsRetry);
        QTest::newRow("lecture draft") << R"({"type": "lecture"})" << 120 << int(S::Draft);
        // The flag arrives as the number 1 and is read as true.
        QTest::newRow("lecture live draft") << R"({"type": "lecture", "pendingLiveInsights": 1})" << 5
                                            << int(S::Processing);
        QTest::newRow("lecture with transcript, recent") << R"({"type": "lecture", "transcript": "t"})" << 5
                                                         << int(S::Processing);
        QTest::newRow("lecture with transcript, old") << R"({"type": "lecture", "transcript": "t"})" << 120
                                                      << int(S::NeedsRetry);
        QTest::newRow("lecture evidence error")
            << R"({"type": "lecture", "studyMaterialError": "Nothing to teach", "studyMaterialErrorCode": "LECTURE_EVIDENCE"})"
            << 120 << int(S::NeedsRetry);
        // This one message, compared after trimming, is no longer honoured as a verdict. The
        // lecture is treated as if it had no error, and without a transcript that makes it a
        // draft.
        QTest::newRow("lecture stale verdict")
            << R"({"type": "lecture", "studyMaterialErrorCode": "LECTURE_EVIDENCE",
                   "studyMaterialError": " No lecture notes were found. The transcript does not contain teaching content that could be turned into notes. "})"
            << 120 << int(S::Draft);
        // Study material made from another transcript does not count, so the lecture is judged as
        // one that has a transcript but no notes.
        QTest::newRow("lecture material of another transcript")
            << R"({"type": "lecture", "transcript": "t", "studyMaterial": {"sourceFingerprint": "abc"}})" << 120
            << int(S::NeedsRetry);
        QTest::newRow("lecture material current")
            << R"({"type": "lecture", "transcript": " t ", "studyMaterial": {"sourceFingerprint": "e3b98a4da31a127d4bde6e43033f66ba274cab0eb7eb1c70ec41402bf6273dd8"}})"
            << 120 << int(S::SummaryReady);
    }
    void status()
    {
        QFETCH(QString, json);
        QFETCH(int, ageMinutes);
        QFETCH(int, expected);
        QJsonObject o = obj(json.toUtf8().constData());
        // The age is written over the row's JSON before reading, measured from the manual clock,
        // so the limits do not depend on how long the tests take.
        o.insert("updatedAt", iso(clock.now().addSecs(-60 * ageMinutes)));
        const auto r = NativeSessionRecord::fromBackendSession(o);
        QCOMPARE(int(r.status()), expected);
    }

    // The two answers exclude each other here: a verdict is either accepted, and notes are
    // unavailable, or stale, and then it is ignored. The error code stays the same; the wording
    // alone decides.
    void lectureVerdicts()
    {
        auto r = read(R"({"type": "lecture", "studyMaterialError": "Nothing to teach", "studyMaterialErrorCode": "LECTURE_EVIDENCE"})");
        QVERIFY(r.lectureNotesUnavailable());
        QVERIFY(!r.lectureVerdictIsStale());
        r.studyMaterialError = QStringLiteral(
            "  No lecture notes were found. The transcript does not contain teaching content that could be turned into notes.\n");
        QVERIFY(r.lectureVerdictIsStale());
        QVERIFY(!r.lectureNotesUnavailable());
    }

    void legacyFingerprint()
    {
        NativeSessionRecord r;
        r.transcript = "words";
        r.createdAt = "2025-01-01T00:00:00Z";
        r.title = "T";
        // The hash covers this exact compact text, in this order: transcript, creation time and
        // title after the leading number. A space or a different order would give another hash.
        const QByteArray json = R"([3,"words","2025-01-01T00:00:00Z","T"])";
        const QString hex = QString::fromLatin1(QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex());
        // Older material carries its hash under "fingerprint" and not "sourceFingerprint", and
        // must still be recognised.
        r.studyMaterialData = QJsonDocument(QJsonObject{{"fingerprint", hex}}).toJson(QJsonDocument::Compact);
        QVERIFY(r.lectureMaterialIsCurrent());
        // The title is part of the hashed text, so renaming alone makes this kind of material out
        // of date.
        r.title = "Other";
        QVERIFY(!r.lectureMaterialIsCurrent());
    }

    void screensReadRecordsAsValues()
    {
        QJSEngine engine;
        NativeSessionRecord r = read(R"({"title": "Board sync", "type": "lecture", "insights": {"summary": ["a", "b"]}})");
        // The record goes in as a QVariant value, so the script can see only what the type exposes
        // to Qt's meta-object system. A member that is not exposed would appear as "undefined" in
        // the joined text.
        engine.globalObject().setProperty("session", engine.toScriptValue(QVariant::fromValue(r)));
        QCOMPARE(engine.evaluate("session.title + '|' + session.isLecture + '|' + session.summary.length").toString(),
                 QStringLiteral("Board sync|true|2"));
    }

    void copiesAndRows()
    {
        NativeSessionRecord r = read(R"({"title": "x", "shareStatus": "pending", "type": "lecture",
                                         "createdAt": "2025-01-01T00:00:00Z"})");
        // A name the user typed is kept exactly, spaces included, unlike a title read from the
        // backend. The change is returned as a copy with a new updatedAt.
        const auto renamed = r.renamed("  Spaced  ");
        QCOMPARE(renamed.title, QStringLiteral("  Spaced  "));
        QCOMPARE(renamed.updatedAt, iso(clock.now()));
        // Works as an exact comparison because the clock stands on a whole second, so nothing is
        // lost when the time is written as text and parsed.
        QCOMPARE(renamed.sortDate(), clock.now());
        const auto chatted = r.withChat({NativeChatMessageRecord{"c", "user", "hi", "a", "b", {}, {}, {}}});
        QCOMPARE(chatted.chat.size(), 1);
        QCOMPARE(chatted.updatedAt, iso(clock.now()));

        // The "Untitled" text is filled in for the row only. The record carried inside it,
        // compared below, keeps its empty title.
        r.title.clear();
        const SessionRowData row = r.rowData();
        QCOMPARE(row.title, QStringLiteral("Untitled lecture"));
        // A share that is still pending already marks the row as shared.
        QVERIFY(row.isShared);
        // An unknown duration gives an empty text and not "00:00".
        QCOMPARE(row.duration, QString());
        QCOMPARE(row.nativeSession, std::optional<NativeSessionRecord>(r));
        QCOMPARE(SessionRowData::statusPill(row.status), QStringLiteral("Draft"));
        // With no purpose set, the row falls back to the meeting wording.
        r.capturePurpose.reset();
        QCOMPARE(r.rowData().title, QStringLiteral("Untitled meeting"));
    }
};

// The tests need no window system, so this main creates a QCoreApplication. The moc output is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRecordsSession)
#include "tst_records_session.moc"
