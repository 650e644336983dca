// The class and lecture records: reading a class reply, the exam guide and the stressed-topic
// merge, the study material's rows, layout and due labels, the exam-hint parser, the material's
// currency fingerprints and the transcript source lookup.
#include "backend/NativeCaptureError.h"
#include "backend/classes/NativeClassSeries.h"
#include "backend/classes/NativeLectureMaterial.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

namespace {

using Hint = NativeLectureMaterial::ExamHint;

// Study material is stored as bytes, not as an object, so the tests build it in the form the
// records hold and the code under test has to parse it.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Sets just the id and the material; the rest of the record keeps its defaults. An empty object
// still gives the bytes "{}", which is material without rows and not the absence of material.
NativeClassLecture lecture(const QString &id, const QJsonObject &material)
{
    NativeClassLecture l;
    l.record.id = id;
    l.record.studyMaterialData = json(material);
    return l;
}

QJsonObject hintRow(const QString &detail, const QString &verification = {})
{
    return QJsonObject{{"detail", detail}, {"verification", verification}};
}

// Each point repeats its title as "p <title>", so after a merge the point shows which row it was
// taken from.
QJsonObject topics(const QStringList &titles)
{
    QJsonArray rows;
    for (const QString &t : titles)
        rows.append(QJsonObject{{"title", t}, {"point", "p " + t}});
    return QJsonObject{{"stressedTopics", rows}};
}

// Card ids read as lecture and hint index, "a#0" being the first hint of lecture a.
QStringList cardIds(const NativeClassExamGuide::Section &section)
{
    QStringList ids;
    for (const auto &c : section.cards)
        ids << c.id();
    return ids;
}

QStringList sectionIds(const QList<NativeLectureMaterial::Section> &sections)
{
    QStringList ids;
    for (const auto &s : sections)
        ids << s.id;
    return ids;
}

} // namespace

class TestClassSeriesRecords : public QObject
{
    Q_OBJECT

private slots:
    void rowsAreRewrittenAsLectures()
    {
        const QJsonObject material{{"sections", QJsonArray{QJsonObject{{"title", "Intro"}}}}};
        const QJsonObject payload{
            {"workspace", QJsonObject{{"revision", 2.5}, {"lectures", QJsonObject{{"a", material}}}}},
            {"permissions", "all"},
            {"sessions", QJsonArray{QJsonObject{{"id", "a"}, {"title", "One"}, {"date", "2026-02-01T09:00:00Z"}},
                                    QJsonObject{{"id", "b"}, {"occurredAt", "2026-01-01T09:00:00Z"},
                                                {"createdAt", "2026-01-02T09:00:00Z"}, {"studyMaterial", material}}}}};
        const NativeClassSeriesResponse r = NativeClassSeriesResponse::fromPayload(payload);
        // 2.5 is neither rounded nor cut to 2; a revision that is not whole reads as 0.
        QCOMPARE(r.revision, qint64(0)); // not a whole number
        // "permissions" is a text here where an object is expected, so both rights come out as
        // refused, even though the text says "all".
        QVERIFY(!r.canEdit && !r.canManage);
        const NativeSessionRecord &a = r.lectures.at(0).record;
        // Lecture a has a "date" and no creation time, and that one value fills both fields.
        QCOMPARE(a.occurredAt, QString("2026-02-01T09:00:00Z"));
        QCOMPARE(a.createdAt, QString("2026-02-01T09:00:00Z"));
        // The session row itself has no material; this one section was found under the lecture's
        // id in the workspace's map.
        QCOMPARE(NativeLectureMaterial::fromData(a.studyMaterialData).sections().size(), 1);
        const NativeSessionRecord &b = r.lectures.at(1).record;
        // No "date": its own occurredAt goes, and the record falls back to the creation time.
        QCOMPARE(b.occurredAt, QString("2026-01-02T09:00:00Z"));
        QCOMPARE(b.createdAt, QString("2026-01-02T09:00:00Z"));
        QVERIFY(!b.studyMaterialData); // only the workspace's map gives material
        QCOMPARE(b.title, QString("Untitled lecture"));
        // The payload names no guide and its material has no exam hints, so the result equals an
        // empty guide.
        QCOMPARE(r.examGuide, NativeClassExamGuide());
    }

    void examGuideKeepsExplicitReviewedHints()
    {
        // Of these four, indexes 0 and 3 are eligible. Index 1 has another label and index 2 is
        // marked for review. Index 3 shows that the label is matched in any case while the mark is
        // not: "Needs_Review" is not "needs_review", so the hint stays.
        const QJsonObject a{{"examHints", QJsonArray{hintRow("Explicit exam hint: Know the Krebs cycle"),
                                                     hintRow("Exam topic: Cells"),
                                                     hintRow("**Explicit exam hint:** Glycolysis", "needs_review"),
                                                     hintRow("explicit EXAM HINT: ATP yield", "Needs_Review")}}};
        const QJsonObject b{{"examHints", QJsonArray{hintRow("Explicit exam hint: Enzymes")}}};
        // The id "a" comes twice, the second time without hints. Cards of "a" must still resolve
        // against the first one; if the later lecture replaced it, the guide below would lose them
        // all.
        const QList<NativeClassLecture> lectures{lecture("a", a), lecture("b", b), lecture("c", {}),
                                                 lecture("a", QJsonObject{})};

        // Without a guide from the backend: one "exam" section, lecture by lecture.
        const NativeClassExamGuide own = NativeClassExamGuide::fromPayload(std::nullopt, lectures);
        QCOMPARE(own.sections.size(), 1);
        QCOMPARE(own.sections.first().key, QString("exam"));
        // The index is the hint's place in its material, not its place among the kept ones, so the
        // second card of a is "a#3" and not "a#1".
        QCOMPARE(cardIds(own.sections.first()), (QStringList{"a#0", "a#3", "b#0"}));
        QCOMPARE(own.total, qint64(3));
        // Two of the four entries give cards: c and the second a have no hints and are not
        // counted.
        QCOMPARE(own.lectureCount, qint64(2));

        // With no eligible hint there is not even an empty "exam" section.
        const NativeClassExamGuide none = NativeClassExamGuide::fromPayload(std::nullopt, {lecture("c", {})});
        QVERIFY(none.sections.isEmpty());
        QCOMPARE(none.total, qint64(0));

        // The backend's sections: ineligible cards go, an empty section goes, repeats count once.
        const QJsonObject guide{{"sections", QJsonArray{
            QJsonObject{{"key", "week1"}, {"label", "Week 1"},
                        {"hints", QJsonArray{QJsonObject{{"lectureId", "a"}, {"index", 0}},
                                             QJsonObject{{"lectureId", "a"}, {"index", 1}},  // Exam topic
                                             QJsonObject{{"lectureId", "a"}, {"index", 2}},  // needs review
                                             QJsonObject{{"lectureId", "a"}, {"index", 9}},  // out of range
                                             QJsonObject{{"lectureId", "a"}, {"index", 0}},  // kept twice
                                             QJsonObject{{"lectureId", "b"}}}}},
            QJsonObject{{"key", "empty"}, {"hints", QJsonArray{QJsonObject{{"lectureId", "c"}, {"index", 0}}}}},
            QJsonObject{{"label", "no key"}, {"hints", QJsonArray{QJsonObject{{"lectureId", "b"}, {"index", 0}}}}},
            QJsonObject{{"key", "again"}, {"hints", QJsonArray{QJsonObject{{"lectureId", "a"}, {"index", 0}}}}}}}};
        const NativeClassExamGuide given = NativeClassExamGuide::fromPayload(guide, lectures);
        // Four sections go in. "empty" loses its only card and goes, and the one without a key
        // goes although its card is eligible, which leaves "week1" and "again".
        QCOMPARE(given.sections.size(), 2);
        QCOMPARE(given.sections.at(0).label, QString("Week 1"));
        // The repeated card stays twice in its section. The hint of b without an index is dropped;
        // were a missing index read as 0, "b#0" would be here too.
        QCOMPARE(cardIds(given.sections.at(0)), (QStringList{"a#0", "a#0"}));
        QCOMPARE(given.sections.at(1).key, QString("again"));
        // A missing label stays blank; the key does not stand in for it.
        QCOMPARE(given.sections.at(1).label, QString());
        // The card a#0 is shown three times, twice in week1 and once in "again", but the total
        // counts distinct cards: 1.
        QCOMPARE(given.total, qint64(1));
        QCOMPARE(given.lectureCount, qint64(1));

        // The reply carries the guide it names, read against its own lectures.
        QJsonObject payload{{"workspace", QJsonObject{{"lectures", QJsonObject{{"a", a}}}}},
                            {"sessions", QJsonArray{QJsonObject{{"id", "a"}}}}, {"examGuide", guide}};
        // This reply holds only lecture a, so whatever the guide says of b or c finds no lecture,
        // and a#0 alone is counted.
        QCOMPARE(NativeClassSeriesResponse::fromPayload(payload).examGuide.total, qint64(1));
    }

    void stressedTitlesMatch_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("match");
        // "The" is too short to count, so the second title has two words, krebs and cycle, and
        // both are in the first: 2 of 2. The extra "steps" does no harm, because the share is
        // taken of the smaller set.
        QTest::newRow("subset of long words") << "Krebs cycle steps" << "The Krebs cycle" << true;
        // Mitosis and anaphase are shared, the third word is not: 2 / 3 is about 0.667, just under
        // the limit of 0.67.
        QTest::newRow("two of three is below 0.67") << "Mitosis anaphase spindle" << "Mitosis anaphase chromatin" << false;
        // With no long word on either side there is nothing to count, so the whole titles are
        // compared, with case and outer blanks ignored.
        QTest::newRow("short words compare whole") << "DNA and RNA" << " dna and rna" << true;
        // The same three words in another order: a whole comparison does not see them as equal.
        QTest::newRow("short words differ") << "DNA and RNA" << "RNA and DNA" << false;
        QTest::newRow("line break is not trimmed") << "DNA" << "DNA\n" << false;
        QTest::newRow("accented letters are one character") << "Café" << "café" << true;
        // One side has the single character for the accented e, the other an e with a combining
        // mark. They must be brought to the same form before they are compared.
        QTest::newRow("combining accent spells the same word") << "Caf\u00e9s" << "cafe\u0301s" << true;
        // The hyphen and the slash separate words, which gives membrane and transport on both
        // sides: 2 of 2.
        QTest::newRow("split at punctuation") << "Cell-membrane transport" << "membrane/transport" << true;
    }

    void stressedTitlesMatch()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, match);
        QCOMPARE(NativeClassStressedTopic::titlesMatch(a, b), match);
    }

    void stressedTopicsMergeAndRank()
    {
        // "Krebs cycle steps" and "The Krebs cycle" stand in the same lecture and match each
        // other, so l1 must count once for them. l4 begins with a blank title, which has to drop
        // out without becoming a topic.
        const QList<NativeClassLecture> lectures{
            lecture("l1", topics({"Krebs cycle steps", "The Krebs cycle", "Osmosis"})),
            lecture("l2", topics({"Enzyme kinetics"})),
            lecture("l3", topics({"Krebs cycle", "Enzyme kinetics rates", "Osmosis"})),
            lecture("l4", topics({"   ", "Enzyme kinetics"}))};
        const QList<NativeClassStressedTopic> merged = NativeClassStressedTopic::merged(lectures);
        QStringList seen;
        for (const auto &t : merged)
            seen << QString("%1/%2/%3/%4").arg(t.title).arg(t.lectures).arg(t.order).arg(t.id());
        // Each entry is title/lectures/order/id. Enzyme kinetics is in l2, l3 and l4, so 3
        // lectures put it first although it starts later, at position 1. Krebs and Osmosis are
        // each in l1 and l3 and start at 0, and they keep the order of their rows. The title and
        // id come from the first row met, so Osmosis is "stressed-2", its row in l1.
        QCOMPARE(seen, (QStringList{"Enzyme kinetics/3/1/l2:stressed-0", "Krebs cycle steps/2/0/l1:stressed-0",
                                    "Osmosis/2/0/l1:stressed-2"}));
        // The point belongs to the same first row as the title; the later matches add to the count
        // and not to the text.
        QCOMPARE(merged.at(1).point, QString("p Krebs cycle steps"));
    }

    void dueLabels_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("label");
        // Single digits are accepted, and the minutes are padded on the way out: "9:5" reads 9:05.
        // The year is shown because 2025 is not the current 2026.
        QTest::newRow("other year, short time") << "2025-3-7" << "9:5" << 2026 << "Fri, Mar 7, 2025 · 9:05 AM";
        QTest::newRow("this year") << "2025-03-04" << "" << 2025 << "Tue, Mar 4";
        // Hour 0 is written as 12 AM, and in the next row hour 12 as 12 PM; a plain hour modulo 12
        // would show 0 for both.
        QTest::newRow("half past midnight") << "2025-03-04" << "00:30" << 2025 << "Tue, Mar 4 · 12:30 AM";
        QTest::newRow("noon") << "2025-03-04" << "12:00" << 2025 << "Tue, Mar 4 · 12:00 PM";
        QTest::newRow("afternoon") << "2025-03-04" << "23:59" << 2025 << "Tue, Mar 4 · 11:59 PM";
        // A time that cannot be read costs only the time: hour 24, a third piece for seconds and a
        // word all leave the bare date.
        QTest::newRow("hour 24") << "2025-03-04" << "24:00" << 2025 << "Tue, Mar 4";
        QTest::newRow("seconds") << "2025-03-04" << "15:07:00" << 2025 << "Tue, Mar 4";
        QTest::newRow("word time") << "2025-03-04" << "noon" << 2025 << "Tue, Mar 4";
        // The year shown follows the number written, not the rolled-over date.
        QTest::newRow("month 13 rolls over") << "2025-13-01" << "" << 2025 << "Thu, Jan 1";
        // Month 13 of 2025 becomes January 2026. The written 2025 differs from the current 2026,
        // so the year is shown, and the one printed is that of the rolled date. In the row above,
        // 2025 equals the current year and nothing is printed, though the day lies in 2026.
        QTest::newRow("month 13, other year") << "2025-13-01" << "" << 2026 << "Thu, Jan 1, 2026";
        QTest::newRow("day 32 rolls over") << "2025-01-32" << "" << 2025 << "Sat, Feb 1";
        // Without a readable date there is no label at all, even when the time is good.
        QTest::newRow("slashes") << "2025/03/04" << "09:00" << 2025 << "";
        QTest::newRow("year and month only") << "2025-03" << "09:00" << 2025 << "";
        QTest::newRow("empty") << "" << "09:00" << 2025 << "";
        // Pieces are split at the hyphens and "x" is skipped, which leaves 2025, 03 and 04.
        QTest::newRow("a piece that is no number is left out") << "2025-x-03-04" << "" << 2025 << "Tue, Mar 4";
        // " 3" with its blank is not a number and is skipped, so only 2019 and 4 remain, too few
        // for a date.
        QTest::newRow("a blank inside a piece") << "2019- 3-4" << "" << 2025 << "";
        // The same rule in the time leaves a single piece, so the time is dropped and the date
        // stays.
        QTest::newRow("a blank in the time") << "2025-03-04" << "9: 05" << 2025 << "Tue, Mar 4";
        QTest::newRow("a sign is a number's") << "2025-+3-04" << "+9:05" << 2025 << "Tue, Mar 4 · 9:05 AM";
    }

    void dueLabels()
    {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(int, year);
        QFETCH(QString, label);
        NativeLectureMaterial::Action action;
        action.dueDate = date;
        action.dueTime = time;
        // Mid-year, so the local year is the same in every time zone.
        const QDateTime now(QDate(year, 6, 15), QTime(12, 0), QTimeZone::utc());
        // The current moment is handed in, not read from the clock, so these rows hold in whatever
        // year the test is run.
        QCOMPARE(action.dueLabel(now), label);
    }

    void materialRows()
    {
        // Good and bad values stand side by side in each list, to show how far one bad value
        // reaches: its field, its row or the whole list.
        const QJsonObject raw{
            {"sections", QJsonArray{QJsonObject{{"title", "  A \n"}, {"part", 2.9}, {"examples", QJsonArray{" x", ""}},
                                                {"checking", true}},
                                    QJsonObject{{"part", "1"}, {"examples", QJsonArray{"x", 3}}, {"explanation", 4}}}},
            {"actions", QJsonArray{QJsonObject{{"id", " a1 "}, {"title", "First"}, {"done", true}},
                                   QJsonObject{{"id", "a1"}, {"title", "Second"}},
                                   QJsonObject{{"title", "No id"}},
                                   QJsonObject{{"id", "a2"}, {"done", "yes"}}}},
            {"stressedTopics", QJsonArray{QJsonObject{{"id", "t"}, {"title", "One"}, {"point", "  kept  "}},
                                          QJsonObject{{"title", " \t"}},
                                          QJsonObject{{"id", "t"}, {"title", "Again"}},
                                          QJsonObject{{"id", 5}, {"title", "Numbered"}},
                                          QJsonObject{{"id", ""}, {"title", "Blank id"}}}},
            {"professorQuestions", QJsonArray{QJsonObject{{"answer", " 42 "}}, QJsonObject{{"question", "Why?"}}}},
            {"examHints", QJsonArray{QJsonObject{}, "stray"}}};
        const NativeLectureMaterial m{raw};

        const auto sections = m.sections();
        // Rows without an id are named by their place in the list.
        QCOMPARE(sectionIds(sections), (QStringList{"section-0", "section-1"}));
        QCOMPARE(sections.at(0).title, QString("A"));
        // A number is cut to a whole one, 2.9 to 2. The text "1" in the other section is not a
        // number and leaves the part unset.
        QCOMPARE(sections.at(0).part, std::optional<qint64>(2));
        // Titles are trimmed but examples are kept as written, the blank one included.
        QCOMPARE(sections.at(0).examples, (QStringList{" x", ""}));
        QVERIFY(sections.at(0).checking);
        QCOMPARE(sections.at(1).part, std::nullopt);
        // One element that is not a text, the 3, empties the whole list; "x" is not kept on its
        // own.
        QVERIFY(sections.at(1).examples.isEmpty());
        QCOMPARE(sections.at(1).explanation, QString());

        const auto actions = m.actions();
        // Four rows go in, two stay. " a1 " is trimmed to "a1", which makes the second row a
        // duplicate, and the row without an id is dropped. The first of the duplicates wins.
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions.at(0).id, QString("a1"));
        QCOMPARE(actions.at(0).title, QString("First"));
        QVERIFY(actions.at(0).done);
        // Done must be a boolean: the text "yes" leaves the action open.
        QVERIFY(!actions.at(1).done);

        QStringList topicIds;
        for (const auto &t : m.stressedTopics())
            topicIds << t.id;
        // Unlike actions, topics may share an id, and a missing one is made up. The row with a
        // blank title is dropped but still takes its place in the count, so the numbered row is
        // "stressed-3" and not "stressed-2".
        QCOMPARE(topicIds, (QStringList{"t", "t", "stressed-3", "stressed-4"}));
        QCOMPARE(m.stressedTopics().first().point, QString("  kept  "));

        const auto questions = m.questions("professorQuestions");
        // Either half is enough to keep a row: the first has only an answer, the second only a
        // question. The key asked for becomes the prefix of the ids.
        QCOMPARE(questions.size(), 2);
        QCOMPARE(questions.at(0).id, QString("professorQuestions-0"));
        QCOMPARE(questions.at(0).question, QString());
        QCOMPARE(questions.at(0).answer, QString("42"));
        QCOMPARE(questions.at(1).index, qint64(1));

        QVERIFY(m.examHints().isEmpty()); // one stray element empties the list
        // An array at the top, or no data at all, reads as empty material and does not throw.
        QVERIFY(NativeLectureMaterial::fromData(QByteArray("[1]")).raw.isEmpty());
        QVERIFY(NativeLectureMaterial::fromData(std::nullopt).sections().isEmpty());
    }

    void layoutGroupsRunsOfParts()
    {
        const auto section = [](QJsonValue part, const QString &kind = {}) {
            return QJsonObject{{"part", part}, {"kind", kind}};
        };
        // Sections 2 and 6 are set aside by kind, and part 7 points past the two titles. The last
        // kind has a capital letter, which shows that kinds are matched exactly: section 8 stays
        // an ordinary section.
        const NativeLectureMaterial structured{QJsonObject{
            {"parts", QJsonArray{"First", "Second"}},
            {"sections", QJsonArray{section(0), section(0), section(0, "logistics"), section(0), section(1), section(0),
                                    section(1, "afterClass"), section(7), section(0, "Logistics")}}}};
        const auto layout = structured.layout();
        QVERIFY(layout.structured);
        QCOMPARE(sectionIds(layout.logistics), QStringList{"section-2"});
        QCOMPARE(sectionIds(layout.afterClass), QStringList{"section-6"});
        QStringList groups;
        for (const auto &g : layout.groups)
            groups << QString::number(g.id) + ":" + g.title + ":" + sectionIds(g.sections).join(",");
        // A group is a run of neighbours with the same part, not everything in that part, so
        // "First" appears three times. The number in front is the group's place, which stays
        // unique where the part would not. Section 2 does not break its run: it is taken out
        // first, so section 3 joins 0 and 1.
        QCOMPARE(groups, (QStringList{"0:First:section-0,section-1,section-3", "1:Second:section-4",
                                      "2:First:section-5", "3::section-7", "4:First:section-8"}));
        // Numbers run from 1 over the study sections alone and go on across groups. With 2 and 6
        // left out, sections 0, 1, 3, 4, 5, 7 and 8 get 1 to 7.
        QCOMPARE(layout.numbers.value("section-0"), qint64(1));
        QCOMPARE(layout.numbers.value("section-3"), qint64(3));
        QCOMPARE(layout.numbers.value("section-8"), qint64(7));
        QVERIFY(!layout.numbers.contains("section-2"));
        QCOMPARE(layout.firstStudy()->id, QString("section-0"));

        // Parts without titles: one untitled group, kinds are ordinary sections.
        const NativeLectureMaterial flat{QJsonObject{
            {"parts", QJsonArray{}}, {"sections", QJsonArray{section(1, "logistics"), section(0, "afterClass")}}}};
        const auto plain = flat.layout();
        QVERIFY(!plain.structured);
        QCOMPARE(plain.groups.size(), 1);
        QCOMPARE(plain.groups.first().title, QString());
        // In the flat layout "logistics" and "afterClass" are numbered like the rest, and a change
        // of part does not start a new group.
        QCOMPARE(plain.numbers.value("section-1"), qint64(2));

        const auto empty = NativeLectureMaterial{}.layout();
        QVERIFY(!empty.structured && empty.groups.isEmpty() && empty.numbers.isEmpty());
        // With nothing to study there is no first section, so a caller has to test the result
        // before using it.
        QVERIFY(!empty.firstStudy());
    }

    void examHintParser_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("preparation");

        // Kinds travel through the table as int, and the check casts the parsed kind in the same
        // way.
        const int explicitHint = int(Hint::Kind::explicitHint), past = int(Hint::Kind::past),
                  guidance = int(Hint::Kind::guidance), general = int(Hint::Kind::general);
        // The label loses its asterisks and colon and becomes the category. The first line after
        // it is the title because more text follows.
        QTest::newRow("bold topic label, two lines")
            << hintRow("**Exam topic:**\nCell division\nMitosis and meiosis differ.") << "Exam topic" << guidance
            << "Cell division" << "Mitosis and meiosis differ." << "" << "";
        QTest::newRow("heading marks, colon outside the bold")
            << hintRow("## **Explicit exam hint**: Krebs cycle\n\nKnow every step.") << "Explicit exam hint"
            << explicitHint << "Krebs cycle" << "Know every step." << "" << "";
        // The label says topic, but a text about the exam's format changes the category to "Exam
        // scope". It is a single line, so it stays in the body and gives no title.
        QTest::newRow("topic about formats is scope")
            << hintRow("Exam topic: The exam format is multiple choice.") << "Exam scope" << guidance << ""
            << "The exam format is multiple choice." << "" << "";
        // The label is recognised in any case but shown as it was written.
        QTest::newRow("past question")
            << hintRow("PAST EXAM QUESTION: Photosynthesis\nDescribe the light reactions.") << "PAST EXAM QUESTION"
            << past << "Photosynthesis" << "Describe the light reactions." << "" << "";
        QTest::newRow("no label: never a title")
            << hintRow("Mitosis\nFour phases in order.") << "" << general << "" << "Mitosis\nFour phases in order."
            << "" << "";
        // A title needs something to head: with no text after it, the line is the body.
        QTest::newRow("one line without paragraphs")
            << hintRow("Explicit exam hint: Know the cycle") << "Explicit exam hint" << explicitHint << ""
            << "Know the cycle" << "" << "";
        // The line is followed by text, but nine words are too many for a title, so both lines
        // remain in the body with their break.
        QTest::newRow("nine words are no headline")
            << hintRow("Explicit exam hint: one two three four five six seven eight nine\nMore.")
            << "Explicit exam hint" << explicitHint << ""
            << "one two three four five six seven eight nine\nMore." << "" << "";
        QTest::newRow("question mark is no headline")
            << hintRow("Explicit exam hint: What is ATP?\nMore.") << "Explicit exam hint" << explicitHint << ""
            << "What is ATP?\nMore." << "" << "";
        // Labelled paragraphs are taken out of the body wherever they stand. The first question
        // and the first preparation are kept, and the second of each disappears without falling
        // back into the body, which leaves "Extra note.". The Windows line end after "Enzymes"
        // must count as a plain one.
        QTest::newRow("question and preparation paragraphs")
            << hintRow("Explicit exam hint: Enzymes\r\nPossible question: Define Km.\nPossible question: Second?\n"
                       "**Prepare:** Michaelis-Menten\n\nPrepare: again\n\nExtra note.")
            << "Explicit exam hint" << explicitHint << "Enzymes" << "Extra note." << "Define Km."
            << "Michaelis-Menten";
        // The row's own question is trimmed and preferred. The one in the text is still removed,
        // so it does not turn up in the body.
        QTest::newRow("the row's question wins")
            << QJsonObject{{"detail", "Past exam question: Cells\nPossible question: From text"}, {"question", " Row "}}
            << "Past exam question" << past << "Cells" << "" << "Row" << "";
        // Guidance shows no question from either source, and the labelled line is not put back
        // into the body.
        QTest::newRow("guidance has no question")
            << QJsonObject{{"detail", "Study support: Review\nPossible question: Dropped"}, {"question", "Row"}}
            << "Study support" << guidance << "Review" << "" << "" << "";
        QTest::newRow("question clue keeps its parenthesis")
            << hintRow("Important question clue (week 3): Glycolysis\nNet ATP.") << "Important question clue (week 3)"
            << guidance << "Glycolysis" << "Net ATP." << "" << "";
        // With a title in the row, none is sought in the text, so "Cells" goes to the body.
        QTest::newRow("row title") << QJsonObject{{"detail", "Exam topic: Cells"}, {"title", "Given"}} << "Exam topic"
                                   << guidance << "Given" << "Cells" << "" << "";
    }

    void examHintParser()
    {
        QFETCH(QJsonObject, row);
        QFETCH(QString, category);
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, question);
        QFETCH(QString, preparation);
        // Built straight from an id and a row, so these cases test the parser without the list
        // rules of the material.
        const Hint hint("exam-hint-0", row);
        QCOMPARE(hint.category, category);
        QCOMPARE(int(hint.kind), kind);
        QCOMPARE(hint.title, title);
        QCOMPARE(hint.body, body);
        QCOMPARE(hint.question, question);
        QCOMPARE(hint.preparation, preparation);
    }

    void examHintFields()
    {
        // Three sources for the quote, one case for each step of their ranking: an assessment
        // quote comes before an excerpt, and an excerpt before the evidence. The first row has
        // just the evidence.
        const NativeLectureMaterial m{QJsonObject{{"examHints", QJsonArray{
            QJsonObject{{"detail", " d "}, {"sourceSection", " s "}, {"verification", "needs_review"},
                        {"evidence", "said"}},
            QJsonObject{{"sourceExcerpt", "first\n\u2026\nlast"}, {"evidence", "ignored"}},
            QJsonObject{{"assessmentQuote", "quoted"}, {"sourceExcerpt", "other"}}}}}};
        const QList<Hint> hints = m.examHints();
        QCOMPARE(hints.size(), 3);
        QCOMPARE(hints.at(2).id, QString("exam-hint-2"));
        QCOMPARE(hints.at(0).detail, QString("d"));
        QCOMPARE(hints.at(0).section, QString("s"));
        QVERIFY(hints.at(0).needsReview);
        QCOMPARE(hints.at(0).quote, QString("said"));
        // The line breaks around the ellipsis become blanks, so the quote reads as one line.
        QCOMPARE(hints.at(1).quote, QString("first \u2026 last"));
        QCOMPARE(hints.at(2).quote, QString("quoted"));
    }

    void examHintQuoteWindow()
    {
        const QString filler = QString("abcdefghij").repeated(100); // 1,000 characters, no exam word
        const auto quoteOf = [](const QString &evidence) { return Hint("h", QJsonObject{{"evidence", evidence}}).quote; };
        // 560 characters are the longest evidence quoted whole. One more, and it is cut to a
        // window of 550.
        QCOMPARE(quoteOf(filler.left(560)), filler.left(560));
        // Without an exam word the window starts at the beginning. The ellipsis stands on both
        // sides all the same, though nothing was cut in front.
        QCOMPARE(quoteOf(filler.left(561)), "\u2026 " + filler.left(550) + " \u2026");
        const QString evidence = filler + " midterm " + filler;
        // "midterm" starts at 1,001, after 1,000 characters of filler and a blank. The window
        // opens 220 characters earlier, at 781, so the word is quoted with what led up to it.
        QCOMPARE(quoteOf(evidence), "\u2026 " + evidence.mid(781, 550).trimmed() + " \u2026");
        // Perceived characters: an accent written as a combining mark counts once.
        const QString accented = QString("e\u0301").repeated(561);
        // The text is 561 perceived characters but 1,122 in QString's own count. The window of 550
        // is therefore 1,100 long there, and a cut by plain length could part a letter from its
        // accent.
        QCOMPARE(quoteOf(accented), "\u2026 " + accented.left(1100) + " \u2026");
    }

    void materialCurrency()
    {
        NativeSessionRecord r;
        r.transcript = "Cells divide/split \u2013 caf\u00e9\nnext";
        r.createdAt = "2025-03-04T09:00:00Z";
        r.title = "Biology 1";
        QVERIFY(!r.lectureMaterialIsCurrent()); // no material

        // The legacy digest covers [3, transcript, date, title] as compact JSON with "/" and
        // non-ASCII written as they are: these bytes' digest.
        const QString legacy = "3876e22cff33f956c8d1f923611c46d3dcec19ababaab2e773b5ea74b83d2944";
        // The digest matches as long as the transcript, date and title are those it was made from;
        // the steps below change one at a time.
        r.studyMaterialData = json(QJsonObject{{"sourceFingerprint", ""}, {"fingerprint", legacy}});
        QVERIFY(r.lectureMaterialIsCurrent());
        r.title = "Biology 2";
        QVERIFY(!r.lectureMaterialIsCurrent());
        r.title = "Biology 1";
        // With an occurrence set, its date takes the place of the creation date in the digest,
        // which then no longer matches. Clearing it further down brings the creation date back.
        r.occurredAt = "2025-03-05T09:00:00Z"; // the occurrence wins over creation
        QVERIFY(!r.lectureMaterialIsCurrent());
        r.occurredAt.clear();

        // A source fingerprint decides alone.
        r.studyMaterialData = json(QJsonObject{{"sourceFingerprint", "abc"}, {"fingerprint", legacy}});
        QVERIFY(!r.lectureMaterialIsCurrent());
        // Blanks and line breaks around the transcript do not count: the padded text has the same
        // fingerprint as the bare sentence, which is what the material below was stored with.
        r.transcript = "\n  Mitosis has four phases.\n\n";
        QCOMPARE(NativeSessionRecord::lectureTranscriptFingerprint(r.transcript),
                 QString("861755bb1f696a4241fbd6ec3efa21f4ca386bcef73900bbcf695f3424cf65d0"));
        r.studyMaterialData = json(QJsonObject{{"sourceFingerprint", NativeSessionRecord::lectureTranscriptFingerprint(
                                                                        "Mitosis has four phases.")}});
        QVERIFY(r.lectureMaterialIsCurrent());
        // Material that cannot be parsed counts as out of date and does not throw.
        r.studyMaterialData = QByteArray("not json");
        QVERIFY(!r.lectureMaterialIsCurrent());
    }

    void sourceLookup_data()
    {
        QTest::addColumn<QString>("snippet");
        QTest::addColumn<QString>("found");
        // Case, accents and runs of blanks are ignored for the match, but the result is the
        // segment's own text, leading blank included, so that it can be found again in the
        // transcript.
        QTest::newRow("case, accents and blanks") << "  THE  cafe\tis open " << " The café is open.";
        // Containment works both ways: here the snippet is longer than the segment and holds all
        // of it, and the segment is returned.
        QTest::newRow("snippet holds a whole segment") << "so. Mitosis comes next. Then" << "Mitosis comes next.";
        QTest::newRow("blank snippet") << "  \n " << "";
        // Without a match the snippet itself comes back, trimmed, as the text to look for.
        QTest::newRow("no match") << "  nothing like it " << "nothing like it";
    }

    void sourceLookup()
    {
        QFETCH(QString, snippet);
        QFETCH(QString, found);
        NativeSessionRecord r;
        // The blank segment comes first on purpose. An empty text is contained in every snippet,
        // so if it were not skipped it would be found before the real ones.
        for (const QString &text : {QString("   "), QString(" The café is open."), QString("Mitosis comes next.")}) {
            NativeTranscriptSegment segment;
            segment.text = text;
            r.transcriptSegments.append(segment);
        }
        QCOMPARE(lectureSourceQuery(r, snippet), found);
    }
};

// As no GUI is started, the records have to be readable with the core application alone.
QTEST_GUILESS_MAIN(TestClassSeriesRecords)
#include "tst_classseriesrecords.moc"
