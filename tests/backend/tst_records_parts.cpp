// The session's sub-records and the other backend records, and the response cache.
#include "backend/models/NativeCapturePurpose.h"
#include "backend/models/NativeChatMessageRecord.h"
#include "backend/models/NativeDiscussionMessage.h"
#include "backend/models/NativeInsightAction.h"
#include "backend/models/NativeLectureNotesJob.h"
#include "backend/models/NativeMeetingRecord.h"
#include "backend/models/NativeOverviewSections.h"
#include "backend/api/NativeResponseCache.h"
#include "backend/models/NativeSessionRecord.h"
#include "backend/models/NativeTranscriptSegment.h"
#include "backend/models/ProjectCloudTimelineItem.h"
#include "platform/Clock.h"
#include "platform/Folders.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Starting from a QByteArray makes + join the pieces; two plain char pointers cannot be added.
// Nothing is asserted here, so mistyped JSON comes out as an undefined value.
QJsonValue js(const char *json)
{
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}
// A value that is not an object gives an empty object.
QJsonObject obj(const char *json)
{
    return js(json).toObject();
}
} // namespace

// The tests cover two kinds of reading. The backend readers fill gaps with defaults and skip bad
// elements, while fromStored refuses a record with a missing or wrongly typed key. Round trips
// through toStored check that the strict form loses nothing.
class TestRecordsParts : public QObject
{
    Q_OBJECT
    ManualClock clock{QDateTime(QDate(2025, 6, 10), QTime(12, 0), Qt::UTC)};

private slots:
    // Set once before the first test, because records without a time of their own take it from the
    // shared clock.
    void initTestCase() { Clock::setShared(&clock); }
    // The shared pointer leads to a member of this object, so it is cleared before the object goes
    // away.
    void cleanupTestCase() { Clock::setShared(nullptr); }

    // ---- Transcript ----
    void transcriptSegments()
    {
        // A value that is not an array gives an empty list, not an error.
        for (const char *notList : {"{}", "\"text\"", "null"})
            QVERIFY(nativeTranscriptSegments(js(notList)).isEmpty());
        // Three of the five elements survive: the one with blank text and the bare 7 are dropped.
        // Among the four words, "bare" is no object and {"start": 3} has no text, so two remain.
        const auto segs = nativeTranscriptSegments(js(R"([
            {"text": "   ", "speaker": "A"},
            {"text": "second", "start": 20, "end": 25},
            {"text": "reversed", "speaker": "Speaker 2", "start": 12, "end": 7},
            {"text": "stringy", "start": "4.5", "words": [{"word": "yes", "start": 1, "end": 1.2}, "bare", {"start": 3},
                                                          {"text": "back", "start": 2, "end": 1}]},
            7
        ])"));
        QCOMPARE(segs.size(), 3);
        // The element has no speaker, so the default name is filled in.
        QCOMPARE(segs[0].speaker, QStringLiteral("Speaker"));
        QCOMPARE(segs[0].start, 20.0); // backend order kept
        QCOMPARE(segs[1].start, 12.0);
        // The end (7) lies before the start (12) and is raised to the start, so a segment never
        // has a negative length.
        QCOMPARE(segs[1].end, 12.0);
        // The start was given as the text "4.5".
        QCOMPARE(segs[2].start, 4.5);
        QCOMPARE(segs[2].words.size(), 2);
        QCOMPARE(segs[2].words[0], (NativeTranscriptWord{"yes", 1, 1.2}));
        // Words follow the same rule as segments: end 1 before start 2 becomes 2. This word also
        // had its text under "text" instead of "word".
        QCOMPARE(segs[2].words[1].end, 2.0);
        // Times in an id keep at least one decimal, so 3 is written as 3.0.
        QCOMPARE(NativeTranscriptWord({"so", 3, 3.25}).id(), QStringLiteral("so|3.0|3.25"));
        const NativeTranscriptSegment long_{"S", 0, 1, "abcdefghijklmnopqrstuvwxyz", {}};
        // The id takes the first 24 characters of the text, here a to x. Segments that agree in
        // speaker, times and those characters have the same id.
        QCOMPARE(long_.id(), QStringLiteral("S|0.0|1.0|abcdefghijklmnopqrstuvwx"));
        // A segment without words still writes the key, with an empty array.
        QCOMPARE(segs[0].dictionary().value("words"), QJsonValue(QJsonArray()));
        QJsonObject stored = segs[2].toStored();
        QCOMPARE(*NativeTranscriptSegment::fromStored(stored), segs[2]);
        stored.remove("words");
        // The backend reader accepted segments without "words"; the stored form does not, so a new
        // stored key makes earlier stored segments unreadable unless fromStored allows for it.
        QVERIFY(!NativeTranscriptSegment::fromStored(stored));
    }

    void namedSpeakers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Speaker 1 agreed; Speaker 2 did not" << "Speaker 1" << "Ana"
                               << "Ana agreed; Speaker 2 did not";
        // The label with its section is looked up first, then "Speaker 1" alone. In both cases the
        // whole label is replaced, so "Section 2, " disappears too.
        QTest::newRow("section falls back") << "Section 2, Speaker 1 asked" << "Speaker 1" << "Ana" << "Ana asked";
        // The fallback does not work the other way: a bare "Speaker 1" does not find a key that
        // names a section.
        QTest::newRow("section key only") << "Section 2, Speaker 1 and Speaker 1" << "Section 2, Speaker 1" << "Bo"
                                          << "Bo and Speaker 1";
        // The map does hold this key, but a number of four digits is not recognised as a speaker
        // label.
        QTest::newRow("four digits") << "Speaker 1234 spoke" << "Speaker 1234" << "X" << "Speaker 1234 spoke";
        QTest::newRow("lower case") << "speaker 1 spoke" << "speaker 1" << "X" << "speaker 1 spoke";
        QTest::newRow("colon after") << "Speaker 12: hi" << "Speaker 12" << "Cy" << "Cy: hi";
        // An empty name is still a replacement, so the label vanishes and the blank after it
        // stays.
        QTest::newRow("empty name") << "Speaker 3 left" << "Speaker 3" << "" << " left";
    }
    void namedSpeakers()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(nativeNamedSpeakers(text, QMap<QString, QString>{{key, name}}), expected);
        // Without a map the text comes back unchanged, whatever labels it holds.
        QCOMPARE(nativeNamedSpeakers(text, std::nullopt), text);
    }

    // ---- Actions ----
    void actions()
    {
        // A lone text is not taken as a list of one, unlike in nativeStringArray.
        QVERIFY(nativeActionArray(js("\"Send\"")).isEmpty());
        QVERIFY(nativeActionArray(js("{}")).isEmpty());
        // Six of the nine elements survive. The empty text, the number 3 and the object with just
        // priority and owner are dropped, since they offer nothing to use as a title.
        auto a = nativeActionArray(js(R"(["  Send the deck  ", "", 3, {"next_step": "Call Bo"},
                                          {"nextStep": "Mail", "next_step": ""}, {"priority": "high", "owner": "Ana"},
                                          {"title": "T", "owner": " TBD ", "why": "w"}, {"title": "U", "owner": 42},
                                          {"title": "V", "owner": "Team lead"}])"));
        QCOMPARE(a.size(), 6);
        // A plain text fills the first field, trimmed, and leaves the other eight empty.
        QCOMPARE(a[0], (NativeInsightAction{"Send the deck", {}, {}, {}, {}, {}, {}, {}, {}}));
        // With no title given, the next step serves as title and still stays in its own field.
        QCOMPARE(a[1].title, QStringLiteral("Call Bo"));
        QCOMPARE(a[1].nextStep, QStringLiteral("Call Bo"));
        QVERIFY(a[1].summary.isEmpty());
        // An empty next_step does not hide a filled nextStep.
        QCOMPARE(a[2].nextStep, QStringLiteral("Mail"));
        // " TBD " is trimmed and recognised as a placeholder, so the action has no owner.
        QCOMPARE(a[3].owner, QString());
        QCOMPARE(a[3].why, QStringLiteral("w"));
        // A numeric owner is kept as text.
        QCOMPARE(a[4].owner, QStringLiteral("42"));
        QCOMPARE(a[5].owner, QStringLiteral("Team lead"));
        // Words that name nobody in particular count as no owner. "Team lead" above is kept, so
        // the test is against certain phrases and not for a person's name.
        for (const char *nobody : {"\"Everyone\"", "\"N/A\"", "\"the user\""})
            QCOMPARE(nativeActionOwner(js(nobody)), QString());
        const QJsonObject d = a[1].dictionary();
        QCOMPARE(d.size(), 10);
        // The next step is written under both spellings, so a reader of either one finds it.
        QCOMPARE(d.value("next_step"), d.value("nextStep"));
        QCOMPARE(*NativeInsightAction::fromStored(a[4].toStored()), a[4]);
        QJsonObject bad = a[4].toStored();
        // The stored form does not convert: a number is refused here, although the backend reader
        // turned the owner 42 into text.
        bad.insert("why", 1);
        QVERIFY(!NativeInsightAction::fromStored(bad));
    }

    // ---- Overview sections and summary changes ----
    void overviewSections()
    {
        // One known key with a list is enough, even an empty one; the other lists are then empty.
        auto s = NativeOverviewSections::fromBackend(js(R"({"updates": []})"));
        QVERIFY(s && s->ideas.isEmpty() && s->planChanges.isEmpty() && s->updates.isEmpty());
        // A text in place of the list does not count as having the key, so there are no sections
        // at all, which differs from sections that are empty.
        QVERIFY(!NativeOverviewSections::fromBackend(js(R"({"ideas": "one"})")));
        QVERIFY(!NativeOverviewSections::fromBackend(js("{}")));
        QVERIFY(!NativeOverviewSections::fromBackend(js("[]")));
        // The number is dropped here, while nativeStringArray would keep it as text.
        s = NativeOverviewSections::fromBackend(js(R"({"ideas": ["  a ", 1, "", "b"]})"));
        QCOMPARE(s->ideas, (QStringList{"a", "b"}));
        QCOMPARE(*NativeOverviewSections::fromStored(s->toStored()), *s);
    }

    void summaryChanges()
    {
        // With a count of 3, indexes 0 to 2 are valid. The first entry for 0 wins, 3 and -1 are
        // out of range, 1.7 is cut to 1 and its kind trimmed. For 2, the text index, the
        // lower-case kind and the unknown kind are refused without using up the index, so the
        // later "New direction" still gets it.
        const auto c = nativeSummaryChanges(js(R"([
            {"index": 0, "kind": "Added"}, {"index": 0, "kind": "New direction"}, {"index": 3, "kind": "Added"},
            {"index": -1, "kind": "Added"}, {"index": 1.7, "kind": " To think about "}, {"index": "2", "kind": "Added"},
            {"index": 2, "kind": "added"}, {"index": 2, "kind": "Other"}, {"index": 2, "kind": "New direction"}, 5
        ])"), 3);
        QCOMPARE(c, (QList<NativeSummaryChange>{{0, "Added"}, {1, "To think about"}, {2, "New direction"}}));
        // With a count of zero no index is valid.
        QVERIFY(nativeSummaryChanges(js(R"([{"index": 0, "kind": "Added"}])"), 0).isEmpty());
        // -0.5 is cut to 0 before the range check, so it passes, while -1 above does not.
        QVERIFY(nativeSummaryChanges(js(R"([{"index": -0.5, "kind": "Added"}])"), 1).size() == 1);
    }

    // ---- Attachments and sources ----
    void attachments()
    {
        // An empty dictionary still gives a usable record. Each reading makes its own id, so two
        // records from the same input differ.
        const auto a = NativeChatAttachmentRecord::fromDictionary({});
        const auto b = NativeChatAttachmentRecord::fromDictionary({});
        QCOMPARE(a.id.size(), 36);
        QVERIFY(a.id != b.id);
        QCOMPARE(a.name, QStringLiteral("Attachment"));
        QCOMPARE(a.kind, QStringLiteral("file"));
        QVERIFY(a.textExcerpt.isEmpty() && a.byteCount == 0 && !a.storagePath);

        // "type" and "text" stand in for the missing kind and excerpt. A byteCount of 0 counts as
        // unknown, so size is used, and a blank path counts as no path.
        auto c = NativeChatAttachmentRecord::fromDictionary(
            obj(R"({"type": "application/pdf", "text": "excerpt", "byteCount": 0, "size": 2048, "storagePath": "  "})"));
        QCOMPARE(c.kind, QStringLiteral("application/pdf"));
        QCOMPARE(c.textExcerpt, QStringLiteral("excerpt"));
        QCOMPARE(c.byteCount, 2048);
        QVERIFY(!c.storagePath);
        const QJsonObject d = c.dictionary();
        // An absent path is left out of the dictionary instead of being written as empty text.
        QVERIFY(!d.contains("storagePath"));
        QCOMPARE(d.value("size").toInteger(), 2048);
        // The size goes out under both names, so either one can be read back.
        QCOMPARE(d.value("byteCount").toInteger(), 2048);
        // When both are given and byteCount is not zero, byteCount wins.
        QCOMPARE(NativeChatAttachmentRecord::fromDictionary(obj(R"({"byteCount": 512, "size": 2048})")).byteCount, 512);
        QCOMPARE(NativeChatAttachmentRecord::fromDictionary(obj(R"({"byteCount": "2048"})")).byteCount, 2048);
        // Filled in so that the round trip also covers a path that is present.
        c.storagePath = "p";
        QCOMPARE(*NativeChatAttachmentRecord::fromStored(c.toStored()), c);
    }

    void sources()
    {
        // Nothing comes of this list, not even from its two objects with text, which have no
        // label.
        QVERIFY(NativeChatSource::decode(js(R"([{"text": "a"}, {"text": "b"}, "c"])")).isEmpty());
        // The entry without text is dropped. An empty label is kept as it is, while one of the
        // wrong type becomes "Lecture source". Blank text is kept and not trimmed.
        const auto s = NativeChatSource::decode(js(R"([{"label": "L", "text": "a"}, {"label": ""}, {"label": "", "text": "b"},
                                                        {"label": 5, "text": "  "}])"));
        QCOMPARE(s, (QList<NativeChatSource>{{"L", "a"}, {"", "b"}, {"Lecture source", "  "}}));
        QVERIFY(NativeChatSource::decode(js("{}")).isEmpty());
    }

    // ---- Capture purpose ----
    void purpose()
    {
        QCOMPARE(nativeCapturePurposeFromText("lecture"), std::optional(NativeCapturePurpose::Lecture));
        // The text must match exactly: no trimming, no change of letter case, no synonyms.
        for (const char *t : {"Lecture", " lecture", "class"})
            QVERIFY(!nativeCapturePurposeFromText(t));
        // The order is checked too, with Meeting first.
        QCOMPARE(nativeCapturePurposeAll(), (QList{NativeCapturePurpose::Meeting, NativeCapturePurpose::Lecture}));
    }

    // ---- Chat messages ----
    void chatMessages()
    {
        // Content that is empty after trimming gives no message, and neither does a missing role.
        QVERIFY(!NativeChatMessageRecord::fromSessionDictionary(obj(R"({"role": "assistant", "content": "  \n"})")));
        QVERIFY(!NativeChatMessageRecord::fromSessionDictionary(obj(R"({"content": "hi"})")));
        const auto m = *NativeChatMessageRecord::fromSessionDictionary(obj(R"({"role": "user", "content": "  hi  "})"));
        // "chat-" has 5 characters and the UUID 36, which makes 41. This id is lower case.
        QCOMPARE(m.id.size(), 41);
        QVERIFY(m.id.startsWith("chat-") && m.id == m.id.toLower());
        // The message has no time of its own, so it takes the shared clock's noon set for this
        // class.
        QCOMPARE(m.createdAt, QStringLiteral("2025-06-10T12:00:00Z"));
        QCOMPARE(m.updatedAt, m.createdAt);
        QCOMPARE(m.content, QStringLiteral("hi"));
        // Missing sources are read as an empty list that is present, not as an absent one.
        QVERIFY(m.files.isEmpty() && m.sources && m.sources->isEmpty() && !m.handoffId);

        // The camel-case createdAt wins over created_at, and updatedAt falls back to it. An empty
        // handoffId counts as none, and files must be an array, so the single object is ignored.
        auto n = *NativeChatMessageRecord::fromSessionDictionary(
            obj(R"({"role": "user", "content": "x", "createdAt": "A", "created_at": "B", "handoffId": "", "files": {"id": "f"}})"));
        QCOMPARE(n.createdAt, QStringLiteral("A"));
        QCOMPARE(n.updatedAt, QStringLiteral("A"));
        QVERIFY(!n.handoffId && n.files.isEmpty());

        // In a project row a filled column wins over "data": created_at gives "col". The empty
        // role column does not count, so the role comes from "data".
        const auto row = *NativeChatMessageRecord::fromProjectRow(
            obj(R"({"role": "", "created_at": "col", "data": {"role": "user", "content": "c", "createdAt": "data",
                     "updatedAt": "u", "handoffId": "h", "files": [{"name": "f"}, 3]}})"));
        QCOMPARE(row.role, QStringLiteral("user"));
        QCOMPARE(row.createdAt, QStringLiteral("col"));
        QCOMPARE(row.updatedAt, QStringLiteral("u"));
        QCOMPARE(row.handoffId, std::optional<QString>("h"));
        // The bare 3 among the files is skipped.
        QCOMPARE(row.files.size(), 1);

        // Writing never trims; absent sources are written as an empty list.
        NativeChatMessageRecord raw{"i", "user", " spaced ", "a", "b", {}, std::nullopt, std::nullopt};
        const QJsonObject d = raw.dictionary();
        QCOMPARE(d.value("sources"), QJsonValue(QJsonArray()));
        QVERIFY(!d.contains("handoffId"));
        const auto back = *NativeChatMessageRecord::fromSessionDictionary(d);
        // The blanks survive the writing and are trimmed on reading.
        QCOMPARE(back.content, QStringLiteral("spaced"));
        QVERIFY(back.sources.has_value());
        // The dictionary form does not bring back the same record: the content is trimmed and the
        // absent sources have become an empty list. Use toStored where equality matters.
        QVERIFY(!(back == raw));
        // The stored form keeps absent and empty apart.
        QCOMPARE(*NativeChatMessageRecord::fromStored(raw.toStored()), raw);
        QCOMPARE(*NativeChatMessageRecord::fromStored(row.toStored()), row);
        QJsonObject bad = raw.toStored();
        bad.remove("files");
        // Even an empty files list must be present in the stored form.
        QVERIFY(!NativeChatMessageRecord::fromStored(bad));

        QVERIFY(nativeChatMessages(js("{}")).isEmpty());
        // The element that is not an object is skipped and the order of the others is kept.
        const auto list = nativeChatMessages(js(R"([{"role": "u", "content": "1"}, 5, {"role": "a", "content": "2"}])"));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[1].content, QStringLiteral("2"));
    }

    // ---- Lecture notes job ----
    void notesJob_data()
    {
        QTest::addColumn<QString>("completed");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("text") << "\"7\"" << qint64(7);
        QTest::newRow("fraction text") << "\"7.5\"" << qint64(0);
        // This count is stricter than nativeInt, which trims padded text before reading it.
        QTest::newRow("padded text") << "\" 7\"" << qint64(0);
        // A JSON number is cut to 7, while the text "7.5" above gives 0.
        QTest::newRow("number") << "7.9" << qint64(7);
        QTest::newRow("signed") << "\"-3\"" << qint64(-3);
        QTest::newRow("true") << "true" << qint64(1);
    }
    void notesJob()
    {
        QFETCH(QString, completed);
        QFETCH(qint64, expected);
        // The table value is pasted into an object's text. The temporary byte array lives to the
        // end of the statement, long enough for obj to parse it.
        const QJsonObject o = obj(("{\"completed\": " + completed + "}").toUtf8().constData());
        QCOMPARE(NativeLectureNotesJob(o, "fp").completed, expected);
    }

    void notesJobFields()
    {
        NativeLectureNotesJob j(obj(R"({"status": 5, "sourceFingerprint": "", "heartbeatAt": "2024-05-01T09:30:00Z",
                                       "preview": {"a": 1}, "material": [1]})"), "fallback");
        // An empty fingerprint counts as missing, so the one passed to the constructor is used.
        QCOMPARE(j.sourceFingerprint, QStringLiteral("fallback"));
        // A status that is not text is dropped, not converted to "5".
        QVERIFY(j.status.isEmpty());
        // This time has no fraction and is refused, while the same time with .250 below is read.
        // NativeSessionRecord::date accepts both forms.
        QVERIFY(!j.heartbeatAt);
        // Both must be objects: the preview is kept, and the material, given as an array, is
        // absent.
        QVERIFY(j.preview && !j.material);
        QCOMPARE(NativeLectureNotesJob(obj(R"({"heartbeatAt": "2024-05-01T09:30:00.250Z"})"), "").heartbeatAt->time().msec(),
                 250);
        QCOMPARE(NativeLectureNotesJob({}, "fb").sourceFingerprint, QStringLiteral("fb"));

        auto failed = [](int status) {
            return NativeLectureNotesJob(QJsonObject{{"status", "failed"}, {"errorStatus", status}}, "").failedForNow();
        };
        // Of these codes, 503 and 408 count as a failure for now; 501, 404 and 0 do not.
        QVERIFY(failed(503) && failed(408) && !failed(501) && !failed(404) && !failed(0));
        // The error code matters just when the status is "failed"; a running job that carries 503
        // has not failed.
        QVERIFY(!NativeLectureNotesJob(QJsonObject{{"status", "running"}, {"errorStatus", 503}}, "").failedForNow());
        // A total of zero gives no text, which avoids "0 of 0"; a missing completed count reads as
        // 0.
        QCOMPARE(NativeLectureNotesJob(QJsonObject{{"total", 0}}, "").progressText(), QString());
        QCOMPARE(NativeLectureNotesJob(QJsonObject{{"total", 5}}, "").progressText(), QStringLiteral("0 of 5 parts ready"));

        NativeLectureNotesProgress p{1, 2, 3, std::nullopt, std::nullopt};
        NativeLectureNotesProgress q = p;
        QVERIFY(p == q);
        // resumeAt is part of the comparison, so a change in it alone makes two progress values
        // differ.
        q.resumeAt = clock.now();
        QVERIFY(!(p == q));
    }

    void timelineItem()
    {
        ProjectCloudTimelineItem a{"b", "t", "s", "d", "st", "sid", "iid", "fid", "c1"};
        ProjectCloudTimelineItem b = a;
        QVERIFY(a == b);
        // Equal items must hash alike, or a QHash or QSet could fail to find one that it holds.
        QCOMPARE(qHash(a), qHash(b));
        b.contributorUserId = "c2";
        QVERIFY(!(a == b));
    }

    // ---- Meetings ----
    void meetings()
    {
        NativeMeetingRecord m;
        m.startsAt = "garbage";
        m.endsAt = "2025-03-04T10:00:00Z";
        // An unreadable start is passed over and the end gives the sort date.
        QCOMPARE(m.sortDate(), *NativeSessionRecord::date(m.endsAt));
        m.endsAt.clear();
        // With neither time readable the date lies far in the future, so such a meeting comes last
        // in ascending order.
        QVERIFY(m.sortDate() > QDateTime(QDate(9000, 1, 1), QTime(0, 0), Qt::UTC));
        NativeMeetingRecord a, b;
        a.startsAt = "2025-03-04T09:30:00.000Z";
        b.startsAt = "2025-03-04T09:30:00Z";
        // The two texts differ but name the same instant; comparing the texts would set them
        // apart.
        QCOMPARE(a.sortDate(), b.sortDate());
        QCOMPARE(NativeMeetingRecord::formatDateTime(""), QStringLiteral("No date"));
        QCOMPARE(NativeMeetingRecord::formatDateTime("next Tuesday"), QStringLiteral("No date"));
        const QDateTime when(QDate(2025, 3, 4), QTime(15, 5), Qt::UTC);
        // The expected text is built with the same conversion to local time, so the check holds in
        // whatever zone and locale the test runs.
        QCOMPARE(NativeMeetingRecord::formatDateTime("2025-03-04T15:05:00Z"),
                 QLocale::system().toString(when.toLocalTime(), "MMM d, h:mm AP"));

        // Each of the ten fields has its own value, so two fields swapped in the stored form would
        // show.
        m = NativeMeetingRecord{"i", "t", "s", "e", "l", "p", "pn", "src", "se", "n"};
        QCOMPARE(*NativeMeetingRecord::fromStored(m.toStored()), m);
        QJsonObject bad = m.toStored();
        bad.remove("notes");
        QVERIFY(!NativeMeetingRecord::fromStored(bad));
        bad = m.toStored();
        bad.insert("title", 3);
        QVERIFY(!NativeMeetingRecord::fromStored(bad));
        QJsonObject empty;
        for (const char *k : {"id", "title", "startsAt", "endsAt", "location", "projectId", "projectName", "source",
                              "sourceEmail", "notes"})
            empty.insert(k, "");
        // The keys must be present, but their texts may be empty: this equals a default record.
        QCOMPARE(*NativeMeetingRecord::fromStored(empty), NativeMeetingRecord());
        auto other = m;
        other.notes = "x";
        QVERIFY(!(m == other));
    }

    // ---- Discussion ----
    void discussionMessages()
    {
        // An empty body is accepted as long as the key is there; the id, in contrast, must not be
        // empty.
        auto m = NativeDiscussionMessage::fromPayload(obj(R"({"id": "m1", "body": ""})"));
        QVERIFY(m);
        QCOMPARE(m->authorName, QStringLiteral("Member"));
        QCOMPARE(m->initials, QStringLiteral("?"));
        QVERIFY(m->createdAt.isEmpty() && !m->mine && !m->canDelete && !m->pending && m->mentions.isEmpty());
        QVERIFY(!NativeDiscussionMessage::fromPayload(obj(R"({"id": "", "body": "x"})")));
        QVERIFY(!NativeDiscussionMessage::fromPayload(obj(R"({"id": "m"})")));
        // A numeric id is refused, not turned into text.
        QVERIFY(!NativeDiscussionMessage::fromPayload(obj(R"({"id": 5, "body": "x"})")));

        // Optional fields of the wrong type fall back to their defaults instead of failing the
        // message. The text "true" is not a boolean, so mine stays false.
        m = NativeDiscussionMessage::fromPayload(obj(R"({"id": "m", "body": "b", "authorName": 3, "initials": null,
            "mine": "true", "canDelete": true,
            "mentions": [{"id": "a"}, {"title": "no id"}, {"id": "c", "title": "Standup"}],
            "people": [{"id": "p1", "name": "Ana"}, {"id": "p2"}]})"));
        QCOMPARE(m->authorName, QStringLiteral("Member"));
        QCOMPARE(m->initials, QStringLiteral("?"));
        QVERIFY(!m->mine && m->canDelete);
        // A mention without an id is dropped; one without a title gets "Meeting".
        QCOMPARE(m->mentions, (QList<NativeDiscussionMention>{{"a", "Meeting"}, {"c", "Standup"}}));
        // People are read into the same type, but from "name" and with "Member" as the default.
        QCOMPARE(m->people, (QList<NativeDiscussionMention>{{"p1", "Ana"}, {"p2", "Member"}}));
        auto pending = *m;
        // pending is part of the comparison, so a message differs from itself once it is no longer
        // pending.
        pending.pending = true;
        QVERIFY(!(pending == *m));

        const auto p = NativeDiscussionPerson::fromPayload(obj(R"({"id": "u", "aliases": ["a", 1]})"));
        // One alias that is not text empties the whole list, while the person is still read.
        QVERIFY(p && p->aliases.isEmpty());
        QCOMPARE(p->name, QStringLiteral("Member"));
        QCOMPARE(NativeDiscussionPerson::fromPayload(obj(R"({"id": "u", "aliases": ["a", "b"]})"))->aliases,
                 (QStringList{"a", "b"}));
        const auto meeting = NativeDiscussionMeeting::fromPayload(obj(R"({"id": "mt"})"));
        QCOMPARE(meeting->title, QStringLiteral("Untitled meeting"));
        QVERIFY(meeting->date.isEmpty());
        // The id is required for a meeting, whereas the title has a default.
        QVERIFY(!NativeDiscussionMeeting::fromPayload(obj(R"({"title": "x"})")));
    }

    // ---- Response cache ----
    void responseCache()
    {
        QTemporaryDir dir;
        // The folders are shared by the whole process, so they are kept here and put back at the
        // end, and the cache writes into the temporary directory meanwhile.
        const Folders saved = Folders::current();
        Folders::setCurrent(Folders::under(dir.path()));
        QVERIFY(!NativeResponseCache::read("class-series:a:b"));
        NativeResponseCache::write("{\"a\":1}", "class-series:a:b");
        QCOMPARE(NativeResponseCache::read("class-series:a:b"), std::optional<QByteArray>("{\"a\":1}"));
        // Hyphens and colons in the key become underscores in the file name, so keys need to
        // differ in more than such characters to get files of their own.
        QVERIFY(NativeResponseCache::fileURL("class-series:a:b").endsWith("/TovrinResponses/class_series_a_b.json"));
        // 0x0077 covers the read, write and execute bits of group and others in Qt's permission
        // flags; none of them may be set on the file or its directory.
        QCOMPARE(QFile::permissions(NativeResponseCache::fileURL("class-series:a:b")) & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(NativeResponseCache::directory()) & 0x0077, QFileDevice::Permissions());
        NativeResponseCache::remove("class-series:a:b");
        QVERIFY(!NativeResponseCache::read("class-series:a:b"));
        // Removing a key that has no file does nothing.
        NativeResponseCache::remove("never-written");

        NativeResponseCache::write("x", ":/:");
        // A key without letters or digits still gives a file name, with one underscore for each
        // character.
        QVERIFY(NativeResponseCache::fileURL(":/:").endsWith("/___.json"));
        // Letters outside ASCII are kept; the hyphen is replaced as before.
        QVERIFY(NativeResponseCache::fileURL("лекция-1").endsWith("/лекция_1.json"));
        NativeResponseCache::write("y", "../escape");
        // The dots and the slash become underscores too, so this key names a file inside the cache
        // directory and not one above it.
        QVERIFY(QFile::exists(NativeResponseCache::directory() + "/___escape.json"));
        NativeResponseCache::removeAll();
        QVERIFY(!NativeResponseCache::read(":/:"));
        // Writing has to work again right after everything was removed.
        NativeResponseCache::write("z", "again");
        QCOMPARE(NativeResponseCache::read("again"), std::optional<QByteArray>("z"));
        // Done while the temporary directory still exists; it is deleted when dir goes out of
        // scope.
        Folders::setCurrent(saved);
    }
};

QTEST_GUILESS_MAIN(TestRecordsParts)
#include "tst_records_parts.moc"
