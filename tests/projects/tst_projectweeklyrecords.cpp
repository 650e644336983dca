// The weekly workspace reply read all or nothing, the week section's rules (titles, meta,
// point texts, due and date labels, evidence groups, clock), and the living memory records.
#include "backend/projects/LivingMemoryRecords.h"
#include "projects/WeeklyProgressSection.h"
#include "backend/projects/WeeklyWorkspaceRecords.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QTest>
#include <cmath>
#include <limits>

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Wraps one week in the smallest reply that is otherwise valid, so a refused row can be blamed on
// the week's own content.
QByteArray withWeek(const QJsonObject &week)
{
    return json({{"workspace", QJsonObject{}}, {"progress", QJsonObject{{"weeks", QJsonArray{week}}}}});
}

// Turns the reader's refusal into false. Just WeeklyReadError is caught; another exception type
// would escape and fail the test instead of passing for a refusal.
bool reads(const QByteArray &bytes)
{
    try {
        WeeklyWorkspaceResponse::read(bytes);
        return true;
    } catch (const WeeklyReadError &) {
        return false;
    }
}

// A null meeting or title leaves the optional unset, while "" sets it to an empty text. The
// evidence tests rely on this difference. The quote is set in both cases.
WeeklyProgressRef ref(const QString &meeting, const QString &quote, const QString &title = {})
{
    WeeklyProgressRef r;
    if (!meeting.isNull())
        r.meetingId = meeting;
    r.quote = quote;
    if (!title.isNull())
        r.meetingTitle = title;
    // Half an hour before midnight UTC, so the calendar day depends on the zone it is shown in.
    r.occurredAt = QStringLiteral("2025-03-04T23:30:00Z");
    return r;
}

} // namespace

// The slots work on values they build themselves and share no state beyond the default locale, so
// they can run in any order or alone.
class TestProjectWeeklyRecords : public QObject
{
    Q_OBJECT

private slots:
    // Calls such as meta() pass no locale, so the default is fixed here to keep the expected texts
    // independent of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The workspace object is required and most of the rest may be absent, but a present field of
    // the wrong type refuses the whole reply, however deep it sits. Nothing is converted: "3" is
    // not a number and 1 is not a flag.
    void readsAllOrNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::newRow("only an empty workspace") << json({{"workspace", QJsonObject{}}}) << true;
        QTest::newRow("no workspace") << json({{"tasks", QJsonArray{}}}) << false;
        QTest::newRow("null workspace") << QByteArray(R"({"workspace":null})") << false;
        QTest::newRow("not an object") << QByteArray("[]") << false;
        QTest::newRow("not JSON") << QByteArray("<html>") << false;
        // For an optional part null means the same as absent, whereas the required workspace in
        // the row "null workspace" may not be null.
        QTest::newRow("null progress") << QByteArray(R"({"workspace":{},"progress":null})") << true;
        QTest::newRow("comment without author") << QByteArray(R"({"workspace":{"comments":[{"id":"c","target":"t","text":"x"}]}})") << false;
        QTest::newRow("task without title") << QByteArray(R"({"workspace":{},"tasks":[{"id":"t"}]})") << false;
        QTest::newRow("revision as text") << QByteArray(R"({"workspace":{"revision":"3"}})") << false;
        // This is 2^53 + 1, the first whole number a double cannot hold exactly. It must still
        // pass as an integer.
        QTest::newRow("big integral revision") << QByteArray(R"({"workspace":{"revision":9007199254740993}})") << true;
        QTest::newRow("week without key") << withWeek({{"number", 1}}) << false;
        QTest::newRow("number as text") << withWeek({{"key", "w"}, {"number", "3"}}) << false;
        // Written as raw text because QJsonDocument would print the value as 3, and the row is
        // about the spelling 3.0. A whole value passes; 3.5 in the next row does not.
        QTest::newRow("number 3.0") << QByteArray(R"({"workspace":{},"progress":{"weeks":[{"key":"w","number":3.0}]}})") << true;
        QTest::newRow("number 3.5") << withWeek({{"key", "w"}, {"number", 3.5}}) << false;
        QTest::newRow("flag as number") << withWeek({{"key", "w"}, {"updating", 1}}) << false;
        // One wrong element is enough: the valid "a" does not save the list.
        QTest::newRow("failed holds a number") << withWeek({{"key", "w"}, {"failed", QJsonArray{"a", 2}}}) << false;
        QTest::newRow("weeks as object") << json({{"workspace", QJsonObject{}}, {"progress", QJsonObject{{"weeks", QJsonObject{}}}}}) << false;
        // "ref" has a different shape in the two lists: an object is refused in a progress point
        // but required in a change, where a text is refused.
        QTest::newRow("point ref as object") << withWeek({{"key", "w"}, {"progress", QJsonArray{QJsonObject{{"ref", QJsonObject{}}}}}}) << false;
        QTest::newRow("change ref as text") << withWeek({{"key", "w"}, {"changes", QJsonArray{QJsonObject{{"ref", "r1"}}}}}) << false;
        QTest::newRow("change ref as object") << withWeek({{"key", "w"}, {"changes", QJsonArray{QJsonObject{{"ref", QJsonObject{{"quote", "q"}}}}}}}) << true;
        QTest::newRow("start as text deep inside") << withWeek({{"key", "w"}, {"next", QJsonArray{QJsonObject{{"refs", QJsonArray{QJsonObject{{"start", "12"}}}}}}}}) << false;
        // Unknown keys are skipped at both levels, so a server that adds fields does not break the
        // reader.
        QTest::newRow("unknown keys") << json({{"workspace", QJsonObject{{"x", 1}}}, {"extra", QJsonArray{}}}) << true;
    }
    void readsAllOrNothing()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QCOMPARE(reads(body), ok);
    }

    void readValues()
    {
        // The three weeks cover the title rules: the current week ignores its number 7, a week
        // marked as not current uses it, and the third has no flag at all and a number written as
        // 3.0.
        const auto r = WeeklyWorkspaceResponse::read(
            R"({"workspace":{},"progress":{"hasMeetings":true,"weeks":[
                {"key":"a","isCurrent":true,"number":7,"next":[{"refs":[{"start":12}]}]},
                {"key":"b","isCurrent":false,"number":7},{"key":"c","number":3.0}]}})");
        // An empty workspace leaves its fields unset instead of filling in defaults, so callers
        // can tell "not sent" from zero or an empty list.
        QVERIFY(!r.workspace.revision && !r.workspace.status && !r.workspace.comments && !r.tasks);
        const auto &weeks = *r.progress->weeks;
        QCOMPARE(weeks.at(0).title(), QStringLiteral("This week"));
        QCOMPARE(weeks.at(1).title(), QStringLiteral("Week 7"));
        QCOMPARE(weeks.at(2).title(), QStringLiteral("Week 3"));
        // A week without a number falls back to 0 in its title.
        QCOMPARE(WeeklyProgressWeek{}.title(), QStringLiteral("Week 0"));
        QCOMPARE(*weeks.at(0).next->at(0).refs->at(0).start, 12.0);
        // Here progress is present and just its weeks are missing, so the outer optional is set
        // and the inner one is not.
        QVERIFY(!WeeklyWorkspaceResponse::read(R"({"workspace":{},"progress":{}})").progress->weeks);
    }

    void refEquality()
    {
        WeeklyProgressRef a = ref("m", "q");
        WeeklyProgressRef b = a;
        // Equal refs must have equal hashes, or lookups in a QHash or QSet would miss them.
        QVERIFY(a == b && qHash(a) == qHash(b));
        b.speaker = QStringLiteral("Ana");
        QVERIFY(a != b);
        QVERIFY(WeeklyProgressRef{} == WeeklyProgressRef{});
        WeeklyProgressRef empty, blank;
        // Assigning a null QString still sets the optional. The two refs would look alike on
        // screen but do not compare equal.
        blank.speaker = QString();
        QVERIFY(empty != blank); // one absent, one present
    }

    // The kind decides which opening words are dropped. "Set the launch date" loses "Set the " and
    // the rest gets a capital: "Launch date". An established text without that opening is only
    // capitalised.
    void pointText_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("shown");
        QTest::newRow("completed") << "completed" << "Completed: Shipped the beta" << "Done" << "Shipped the beta";
        QTest::newRow("established with prefix") << "established" << "Set the launch date" << "Decided" << "Launch date";
        QTest::newRow("established plain") << "established" << "weekly syncs on Monday" << "Decided" << "Weekly syncs on Monday";
        QTest::newRow("unresolved") << "unresolved" << "Unresolved: Budget?" << "Open question" << "Budget?";
        // The prefix must match in case, and no capital is added for this kind, so the text stays
        // as it came.
        QTest::newRow("prefix case differs") << "completed" << "completed: x" << "Done" << "completed: x";
        QTest::newRow("risk has no tag") << "risk" << "Vendor late" << "" << "Vendor late";
        QTest::newRow("none") << "none" << "Small talk" << "" << "Small talk";
        // An unknown spelling of the kind gives neither a tag nor a shortened text.
        QTest::newRow("kind is case-sensitive") << "Completed" << "Completed: x" << "" << "Completed: x";
    }
    void pointText()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, tag);
        QFETCH(QString, shown);
        // The members are filled by position: the second is the kind and the third the text.
        // Reordering the struct's fields would break this line.
        WeeklyProgressPoint point{std::nullopt, kind, text, std::nullopt};
        QCOMPARE(WeeklyProgressSection::pointText(point), shown);
        QCOMPARE(WeeklyProgressSection::tagLabel(kind), tag);
    }

    void weekTexts()
    {
        WeeklyProgressWeek week;
        week.key = QStringLiteral("w");
        // With nothing set, the missing label takes its separator with it and the missing count
        // reads as 0.
        QCOMPARE(WeeklyProgressSection::meta(week), QStringLiteral("0 meetings"));
        week.label = QStringLiteral("Mar 2 \u2013 8");
        week.meetingCount = 1;
        QCOMPARE(WeeklyProgressSection::meta(week), QStringLiteral("Mar 2 \u2013 8 \u00B7 1 meeting"));
        week.updatedAt = QStringLiteral("not a date");
        // A date that is present but unreadable shows as "No date"; an absent one, as in the line
        // above, drops the whole part.
        QCOMPARE(WeeklyProgressSection::meta(week), QStringLiteral("Mar 2 \u2013 8 \u00B7 1 meeting \u00B7 Updated No date"));

        QList<WeeklyProgressPoint> points;
        // The first two of the eight points have the kind "none" and the other six have no kind at
        // all. Only the explicit "none" is left out of the count, so 8 - 2 = 6.
        for (int i = 0; i < 8; ++i)
            points.append({std::nullopt, i < 2 ? std::optional<QString>(QStringLiteral("none")) : std::nullopt, QStringLiteral("p"), std::nullopt});
        week.progress = points;
        QCOMPARE(WeeklyProgressSection::progressCount(week), 6);

        // An unset list gives an empty banner. One failed meeting is spelled out as a word; from
        // several on, the number is shown.
        QCOMPARE(WeeklyProgressSection::failedBanner(week), QString());
        week.failed = QStringList{"a"};
        QCOMPARE(WeeklyProgressSection::failedBanner(week),
                 QStringLiteral("One meeting could not be read. This section may be out of date."));
        week.failed = QStringList{"a", "b", "c"};
        QCOMPARE(WeeklyProgressSection::failedBanner(week),
                 QStringLiteral("3 meetings could not be read. This section may be out of date."));
    }

    void dueAndDateLabels()
    {
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QTimeZone utc = QTimeZone::utc();
        WeeklyProgressAction action;
        action.owner = QStringLiteral("Design");
        action.dueDate = QStringLiteral("2025-03-05");
        action.carried = true;
        QCOMPARE(WeeklyProgressSection::actionDetail(action, english, utc), QStringLiteral("Design \u00B7 Mar 5 \u00B7 Carried over"));
        // This due date cannot be parsed, so the free text takes its place. Before, with a
        // readable date, the formatted day was shown.
        action.dueDate = QStringLiteral("next sprint");
        action.dueText = QStringLiteral("soon");
        // Clearing the flag removes "Carried over" together with its separator.
        action.carried.reset();
        QCOMPARE(WeeklyProgressSection::actionDetail(action, english, utc), QStringLiteral("Design \u00B7 soon"));

        // The reply's zone decides the day; fractional seconds or not read alike.
        QCOMPARE(WeeklyProgressSection::dateLabel(QStringLiteral("2025-03-04T23:30:00.000Z"), "Europe/Berlin", english), QStringLiteral("Mar 5"));
        QCOMPARE(WeeklyProgressSection::dateLabel(QStringLiteral("2025-03-04T23:30:00Z"), "Europe/Berlin", english), QStringLiteral("Mar 5"));
        QCOMPARE(WeeklyProgressSection::dateLabel(QStringLiteral("2025-03-04T23:30:00Z"), "UTC", english), QStringLiteral("Mar 4"));
        // A bare day is no point in time and gives an empty label here, although actionDetail()
        // above accepts the same form for a due date.
        QCOMPARE(WeeklyProgressSection::dateLabel(QStringLiteral("2025-03-04"), "UTC", english), QString());
        QCOMPARE(WeeklyProgressSection::dateLabel(std::nullopt, "UTC", english), QString());
    }

    void evidenceGroups()
    {
        using WeeklyProgressSection::open;
        // Neither a missing nor an empty meeting id can be opened, so no group comes back.
        QVERIFY(!open({ref(QString(), "q"), ref("", "q")}, "UTC"));
        // The first ref with a usable id picks the meeting, here A. Its later refs join the group
        // in order, so a1 and a2 make two passages, while "skip" and b1 are left out.
        const auto group = open({ref("", "skip"), ref("A", "a1", "Sync"), ref("B", "b1"), ref("A", "a2")}, "UTC");
        QVERIFY(group);
        QCOMPARE(group->meetingId, QStringLiteral("A"));
        QCOMPARE(group->passages.size(), 2);
        QCOMPARE(*group->passages.at(1).quote, QStringLiteral("a2"));
        QCOMPARE(group->title, QStringLiteral("Sync"));
        // "Meeting" stands in for an absent title only; a title that is present but empty, as in
        // the next line, stays empty.
        QCOMPARE(open({ref("A", "a")}, "UTC")->title, QStringLiteral("Meeting"));
        QCOMPARE(open({ref("A", "a", "")}, "UTC")->title, QString());
        // Each call gives the group a new id, even for equal refs, so opening the same evidence
        // twice yields two distinct groups.
        QVERIFY(open({ref("A", "a")}, "UTC")->id != open({ref("A", "a")}, "UTC")->id);

        // The evidence column: a day in a week of several meetings, else a quote mark.
        WeeklyProgressWeek week;
        week.meetingCount = 3;
        const auto source = WeeklyProgressSection::source({ref("A", "a")}, week, "UTC");
        QVERIFY(source.kind == WeeklyProgressSection::SourceKind::date);
        week.meetingCount = 1;
        QVERIFY(WeeklyProgressSection::source({ref("A", "a")}, week, "UTC").kind == WeeklyProgressSection::SourceKind::quote);
        // Without a usable meeting id there is nothing to open, and this holds whatever the
        // meeting count says.
        QVERIFY(WeeklyProgressSection::source({ref("", "a")}, week, "UTC").kind == WeeklyProgressSection::SourceKind::none);
    }

    // Fractions are cut, not rounded, so 59.9 stays 0:59. Hours appear from 3600 on, and the
    // minutes are then padded: 3725 = 3600 + 2 x 60 + 5 gives 1:02:05.
    void clock_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "0:00";
        QTest::newRow("negative") << -5.0 << "0:00";
        QTest::newRow("below one") << 0.9 << "0:00";
        QTest::newRow("59.9") << 59.9 << "0:59";
        QTest::newRow("61") << 61.0 << "1:01";
        QTest::newRow("3599.9") << 3599.9 << "59:59";
        QTest::newRow("3600") << 3600.0 << "1:00:00";
        QTest::newRow("3725") << 3725.0 << "1:02:05";
        QTest::newRow("36000") << 36000.0 << "10:00:00";
        // Values below zero and NaN both end at 0:00. NaN fails every ordinary comparison, so a
        // plain "less than zero" test would not catch it.
        QTest::newRow("not a number") << std::nan("") << "0:00";
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "0:00";
        // Capped at the largest 64-bit integer, 9223372036854775807 seconds: 2562047788015215
        // whole hours leave 1807 seconds, or 30:07. Without a cap, converting such a double to an
        // integer is undefined in C++.
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "2562047788015215:30:07";
        QTest::newRow("huge") << 1e300 << "2562047788015215:30:07";
    }
    void clock()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(WeeklyProgressSection::clock(seconds), text);
    }

    void passageDetails()
    {
        WeeklyProgressRef r;
        QCOMPARE(WeeklyProgressSection::passageDetails(r), QString());
        r.speaker = QStringLiteral("Ana");
        QCOMPARE(WeeklyProgressSection::passageDetails(r), QStringLiteral("Ana"));
        r.start = 61;
        QCOMPARE(WeeklyProgressSection::passageDetails(r), QStringLiteral("1:01 \u00B7 Ana"));
        // A speaker that is set but empty counts as none, so no separator is left hanging after
        // the time.
        r.speaker = QString();
        QCOMPARE(WeeklyProgressSection::passageDetails(r), QStringLiteral("1:01"));
    }

    void livingMemoryReads_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        // The fragment has no braces and lacks "reason", so each row can add the field under test
        // and close the object itself.
        const QByteArray entry = R"("id":"e","kind":"risk","title":"t","text":"x","status":"active")";
        QTest::newRow("empty object") << QByteArray("{}") << true;
        QTest::newRow("a list") << QByteArray("[]") << false;
        QTest::newRow("a string") << QByteArray("\"x\"") << false;
        QTest::newRow("entry without reason") << QByteArray("{\"entries\":[{" + entry + "}]}") << false;
        // "reason" must be present as text. Null is refused like a missing field, while the empty
        // text in the next row is accepted.
        QTest::newRow("entry with null reason") << QByteArray("{\"entries\":[{" + entry + ",\"reason\":null}]}") << false;
        QTest::newRow("empty reason") << QByteArray("{\"entries\":[{" + entry + ",\"reason\":\"\"}]}") << true;
        // "pinned" is optional, so null passes as absent; the text "true" and the number 1 are
        // still refused.
        QTest::newRow("pinned null") << QByteArray("{\"entries\":[{" + entry + ",\"reason\":\"\",\"pinned\":null}]}") << true;
        QTest::newRow("pinned text") << QByteArray("{\"entries\":[{" + entry + ",\"reason\":\"\",\"pinned\":\"true\"}]}") << false;
        QTest::newRow("pinned 1") << QByteArray("{\"entries\":[{" + entry + ",\"reason\":\"\",\"pinned\":1}]}") << false;
        QTest::newRow("confidence 0.75") << QByteArray("{\"entries\":[{" + entry + ",\"reason\":\"\",\"confidence\":0.75}]}") << true;
        QTest::newRow("version 3") << QByteArray(R"({"snapshot":{"version":3}})") << true;
        QTest::newRow("version text") << QByteArray(R"({"snapshot":{"version":"3"}})") << false;
        // The version has to be whole, unlike the confidence above, which may carry a fraction.
        QTest::newRow("version 2.5") << QByteArray(R"({"snapshot":{"version":2.5}})") << false;
        QTest::newRow("item without title") << QByteArray(R"({"snapshot":{"risks":[{"id":"i"}]}})") << false;
        // The nested record is optional, but once it is there its own required title is checked
        // too.
        QTest::newRow("replacedBy without title") << QByteArray(R"({"snapshot":{"risks":[{"id":"i","title":"t","replacedBy":{}}]}})") << false;
        QTest::newRow("evidence verified text") << QByteArray("{\"entries\":[{" + entry + ",\"reason\":\"\",\"evidence\":{\"verified\":\"yes\"}}]}") << false;
    }
    void livingMemoryReads()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        bool read = true;
        // Only the reader's own error counts as a refusal; other exceptions escape and fail the
        // row.
        try {
            LivingMemoryResponse::read(body);
        } catch (const LivingMemoryReadError &) {
            read = false;
        }
        QCOMPARE(read, ok);
    }

    void livingMemoryValues()
    {
        const auto empty = LivingMemoryResponse::read("{}");
        // An empty object leaves all four parts unset. The next line shows that a list sent empty
        // is kept as an empty list, which is a different answer.
        QVERIFY(!empty.snapshot && !empty.entries && !empty.pending && !empty.access);
        QVERIFY(LivingMemoryResponse::read(R"({"entries":[]})").entries->isEmpty());

        // The two spellings of the date key, each read only under its own record.
        const auto r = LivingMemoryResponse::read(R"({
            "entries":[{"id":"e","kind":"Decision","title":"t","text":"","reason":"","status":"x","effectiveAt":"2026"}],
            "snapshot":{"risks":[{"id":"i","title":"t","effective_at":"2026"}]}})");
        // Each record was given the other's spelling, so both dates stay unset: entries read
        // "effective_at", and the wrong key is skipped as unknown instead of refused.
        QVERIFY(!r.entries->at(0).effectiveAt);
        QVERIFY(!r.snapshot->risks->at(0).effectiveAt);
        // Kinds are matched by exact case, so "Decision" gets the fallback label, just as the
        // empty kind does below.
        QCOMPARE(r.entries->at(0).kindLabel(), QStringLiteral("Fact"));

        LivingMemoryEntry entry;
        for (const auto &[kind, label] : {std::pair{"decision", "Decision"}, std::pair{"question", "Open question"},
                                          std::pair{"", "Fact"}, std::pair{"commitment", "Commitment"}}) {
            entry.kind = QLatin1String(kind);
            QCOMPARE(entry.kindLabel(), QLatin1String(label));
        }
        // This pins both the order and the number of the keys, so adding, removing or moving one
        // has to be reflected here.
        QCOMPARE(LivingMemoryEntry::CodingKeys::all().at(11), QStringLiteral("effective_at"));
        QCOMPARE(LivingMemoryEntry::CodingKeys::all().size(), 15);
    }

    void livingMemoryCard()
    {
        LivingMemoryEntry risk;
        risk.id = QStringLiteral("r");
        risk.kind = QStringLiteral("risk");
        risk.title = QStringLiteral("Vendor slips");
        risk.reason = QStringLiteral("Print takes two weeks");
        risk.status = QStringLiteral("active");
        risk.owner = QStringLiteral("Leo");
        risk.effectiveAt = QStringLiteral("2026-03-04T09:30:00Z");
        // The empty list means there are no other entries in which a replacement could be looked
        // up.
        QVariantMap card = risk.cardValues({});
        QCOMPARE(card.value("badge").toString(), QStringLiteral("RISK"));
        QCOMPARE(card.value("title").toString(), QStringLiteral("Leo: Vendor slips"));
        QCOMPARE(card.value("reason").toString(), QStringLiteral("Why: Print takes two weeks"));
        // Only the day of the timestamp is shown. The bare year used further down has no day part
        // and stays "2026".
        QCOMPARE(card.value("date").toString(), QStringLiteral("2026-03-04"));
        // An active entry shows no status text; being current is told by its own flag.
        QCOMPARE(card.value("status").toString(), QString());
        QVERIFY(card.value("current").toBool() && !card.value("struck").toBool());

        LivingMemoryEntry old = risk;
        // An owner that is set but empty adds no "Leo: " style prefix to the title.
        old.owner = QString();
        // The capital letter matters. This status is shown as it came, but it neither strikes the
        // card nor leaves it current; the lowercase form near the end does strike it.
        old.status = QStringLiteral("Superseded");
        old.supersededById = QStringLiteral("n");
        old.effectiveAt = QStringLiteral("2026");
        LivingMemoryEntry first = risk, second = risk;
        // Both candidates carry the id looked for, so the test settles a duplicate: the first in
        // the list gives the replacement's title.
        first.id = second.id = QStringLiteral("n");
        first.title = QStringLiteral("First");
        second.title = QStringLiteral("Second");
        card = old.cardValues({first, second});
        QCOMPARE(card.value("title").toString(), QStringLiteral("Vendor slips"));
        QCOMPARE(card.value("status").toString(), QStringLiteral("Superseded"));
        QVERIFY(!card.value("struck").toBool() && !card.value("current").toBool());
        QCOMPARE(card.value("replacement").toString(), QStringLiteral("Replaced by: First"));
        QCOMPARE(card.value("date").toString(), QStringLiteral("2026"));
        // The id still names a successor, but none is in the list, so the line stays empty instead
        // of showing a bare id.
        QCOMPARE(old.cardValues({}).value("replacement").toString(), QString());
        old.status = QStringLiteral("superseded");
        QVERIFY(old.cardValues({}).value("struck").toBool());
        // Tints follow the same exact case rule as the labels, so the capitalised kind has none.
        QVERIFY(!LivingMemoryKind::tint(QStringLiteral("Decision")));
    }
};

// No window system is needed. The moc include that follows must stay, as the test class with
// Q_OBJECT is declared in this .cpp.
QTEST_GUILESS_MAIN(TestProjectWeeklyRecords)
#include "tst_projectweeklyrecords.moc"
