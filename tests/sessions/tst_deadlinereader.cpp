/*
 * Checks the code that reads English deadline sentences and builds due values, titles, keys,
 * labels and unsaved tasks from them. Expected values rest on one fixed session in New York unless
 * a row brings its own session date. Slots ending in _data fill a table, and the slot of the same
 * name without that ending runs once for each row, fetching the columns by name. Before any test
 * runs, main sets a German system locale and initTestCase moves the process to a distant time
 * zone, so a result that leans on the machine's settings shows up as a mismatch. The later tests
 * build on the earlier ones: due values and action words form semantic keys, and the hash of such
 * a key forms a task id.
 */
#include "sessions/deadlines/DeadlineDates.h"
#include "sessions/deadlines/DeadlineReader.h"
#include "sessions/deadlines/DeadlineRows.h"
#include "sessions/deadlines/DeadlineTimes.h"
#include "sessions/deadlines/DeadlineTitles.h"

#include <QTest>
#include <ctime>

using namespace Deadlines;

namespace {

// New York is four hours behind UTC in summer and five in winter. That is why 5pm in May is
// expected as 21:00Z while 9 o'clock on 5 November is expected as 14:00Z.
const QTimeZone newYork("America/New_York");

// Session on Wednesday 1 May 2024, 10:00 in New York. `now` lies far away so a rule that
// read the clock instead of the session date shows.
DeadlineContext session(const QString &sessionDate = QStringLiteral("2024-05-01T14:00:00Z"))
{
    // The fields are filled by position: session id, title, date text, current time, zone.
    // Swapping the first two would still compile, since both are strings, but would change the
    // keys and the session titles expected below.
    return DeadlineContext{QStringLiteral("sess-42"), QStringLiteral("Weekly sync"), sessionDate,
        QDateTime(QDate(2031, 1, 15), QTime(12, 0), QTimeZone::utc()), newYork};
}

QDateTime utc(const QString &text)
{
    // Texts passed here must end in Z. Without an offset, Qt::ISODate reads local time, which in
    // this process is the distant zone set in initTestCase, and toUTC would then shift the
    // instant.
    return QDateTime::fromString(text, Qt::ISODate).toUTC();
}

// Builds a task with just the fields that ordering looks at. Title and due text stay empty, and a
// task made without `createdAt` ties with its like on creation, so the id decides.
ProjectCloudTask task(const QString &id, const QString &dueAt, const QString &dueDate, const QString &createdAt = {})
{
    ProjectCloudTask t;
    t.id = id;
    t.dueAt = dueAt;
    t.dueDate = dueDate;
    t.createdAt = createdAt;
    return t;
}

} // namespace

// The test runner finds the private slots through the meta-object, so Q_OBJECT and the moc include
// at the end of the file are both needed. Slots run in the order they are declared.
class TestDeadlineReader : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before the first test. Kiritimati is 14 hours ahead of UTC, so the session
    // instant 14:00Z on 1 May is already 04:00 on 2 May there, and a "tomorrow" counted in that
    // zone would give 3 May instead of 2 May.
    void initTestCase()
    {
        // The machine's own zone is far from the session's: any arithmetic that used it would
        // land on other days.
        qputenv("TZ", "Pacific/Kiritimati");
        // Setting the variable alone does not make the C library read it again; tzset() does.
        tzset();
    }

    // ---- Sentences to due values ----------------------------------------------------------

    void reader_data()
    {
        // The column order must match the order in which the `row` helper streams its values. The
        // type given here must also match the one named in QFETCH.
        QTest::addColumn<QString>("sessionDate");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("dueAt");
        QTest::addColumn<QString>("dueDate");
        QTest::addColumn<QString>("precision");
        const QString may1 = QStringLiteral("2024-05-01T14:00:00Z");
        // Puts the session date last so that rows can leave it out; they then run on the 1 May
        // session. The other arguments follow the sentence in the order of the expected result.
        auto row = [&](const char *name, const QString &sentence, const char *dueAt, const char *dueDate,
                       const char *precision, const QString &date = {}) {
            // An expected "" becomes an empty QString, which QString compares equal to a null one,
            // so the rows do not tell the two apart.
            QTest::newRow(name) << (date.isEmpty() ? may1 : date) << sentence << QString::fromUtf8(dueAt)
                                << QString::fromUtf8(dueDate) << QString::fromUtf8(precision);
        };
        // The session is on a Wednesday, so Friday is 3 May, and 17:00 there is 21:00Z. A readable
        // time fills `dueAt` as well as `dueDate` and makes the precision "datetime".
        row("split weekday and time", "Send revised slides: by Friday 5pm", "2024-05-03T21:00:00Z", "2024-05-03",
            "datetime");
        row("no separator", "Send the revised slides by Friday 5pm", "2024-05-03T21:00:00Z", "2024-05-03", "datetime");
        // 1 May plus 3 days is 4 May. With no time in the sentence, `dueAt` stays empty and the
        // precision is "date".
        row("offset from session", "Budget draft due 3 days after the session date", "", "2024-05-04", "date");
        // The written date replaces the session as the start of the count: 30 May plus 2 days
        // passes the 31st and gives 1 June.
        row("offset from written date", "2 days from May 30", "", "2024-06-01", "date");
        // The date is taken from the clause after "tentative date:", which ends at the semicolon.
        row("tentative clause", u"Vendor contract — tentative date: May 10; confirm with legal."_qs, "", "2024-05-10",
            "date");
        // The sentence holds two dates. The one tied to what the speaker said, 2 May, must not win
        // over the one the invoice is due on.
        row("attribution dropped", u"Speaker 2 said “ship it” on May 2, 2024; invoice due May 9"_qs, "", "2024-05-09",
            "date");
        // A week is stored as its Monday with precision "range". The session's own week began on
        // 29 April, so the next one begins on 6 May.
        row("next week", "Finalize launch plan next week", "", "2024-05-06", "range");
        // The Monday of the current week may lie before the session itself: 29 April for a session
        // on 1 May.
        row("this week", "Deck due this week", "", "2024-04-29", "range");
        // The stored day is the Monday of next week, 6 May, not the Saturday.
        row("next weekend is next week", "next weekend", "", "2024-05-06", "range");
        // 30 May 2024 is a Thursday in the week of 27 May, so the week after it starts on 3 June.
        row("week after written date", u"Plan review — next week (after May 30)"_qs, "", "2024-06-03", "range");
        row("month and year", "Book venue by end of June 2025", "", "2025-06-01", "range");
        row("month and year after split", "Q3 plan: July 2024", "", "2024-07-01", "range");
        // 5/10 is read month first, and a bare 9 stays in the morning: 09:00 in New York is
        // 13:00Z.
        row("numeric with spoken hour", "Submit report by 5/10 at 9", "2024-05-10T13:00:00Z", "2024-05-10", "datetime");
        row("tomorrow morning", "Review notes tomorrow morning at 10", "2024-05-02T14:00:00Z", "2024-05-02",
            "datetime");
        // 20:00 on 1 May in New York is midnight UTC at the start of 2 May, so the two fields
        // rightly name different days.
        row("dueAt is UTC, dueDate local", "at 8 in the evening today", "2024-05-02T00:00:00Z", "2024-05-01",
            "datetime");
        row("first clock wins", "between 9am and 5pm today", "2024-05-01T13:00:00Z", "2024-05-01", "datetime");
        row("weekday before month and day", "Friday, May 10", "", "2024-05-03", "date");
        // A weekday is looked for from one to seven days after the session. The session's own
        // weekday therefore means 8 May, not 1 May.
        row("same weekday is a week later", "by Wednesday", "", "2024-05-08", "date");
        // The colon is taken as the separator between title and due words, which leaves "15
        // tomorrow" to read: a day but no clock time.
        row("clock colon splits the entry", "Meet 09:15 tomorrow", "", "2024-05-02", "date");
        // Midnight counts as 23:59 of the named day, so it stays on 1 May locally and becomes
        // 03:59Z on 2 May. Reading it as 00:00 would put the deadline at the start of that day.
        row("midnight is the day's last minute", "by midnight today", "2024-05-02T03:59:00Z", "2024-05-01", "datetime");
        row("month first", "10/5", "", "2024-10-05", "date");
        row("two-digit year", "5/3/24", "", "2024-05-03", "date");
        row("year month day", "2024-06-15", "", "2024-06-15", "date");
        row("sept", "Sept 9", "", "2024-09-09", "date");
        // A day already past is not moved to the next year: for a session in May, 5 January still
        // means January 2024.
        row("past day stays in the year", "Jan 5", "", "2024-01-05", "date");
        // The offset must be the one in force on the due day. With the session's summer offset, 9
        // o'clock would come out as 13:00Z.
        row("winter time after a summer session", "Nov 5 at 9", "2024-11-05T14:00:00Z", "2024-11-05", "datetime");
        // Out-of-range numbers roll over as calendar arithmetic does.
        row("month 13", "13/1", "", "2025-01-01", "date");
        // February 2024 has 29 days, so a 30th runs one day over into 1 March.
        row("February 30 of a leap year", "2/30", "", "2024-03-01", "date");
        // Day 0 is the day before the first, here the last day of February, the 29th in 2024.
        row("day 0", "2024-03-00", "", "2024-02-29", "date");
        // Digits of other scripts match the patterns but do not read.
        row("non-ASCII day", u"due May ١٠"_qs, "", "", "text");
        // "in 3 days" has no starting point after the number, so it gives neither day nor time.
        // Precision "text" means that only the words remain.
        row("in N days needs from or after", "in 3 days", "", "", "text");
        // A time alone sets nothing: without a day, even a readable 12pm leaves `dueAt` empty.
        row("time without a day", "Send it at 12pm", "", "", "text");
        row("nothing to read", "Call the supplier", "", "", "text");
        row("next month is not read", "Draft: next month", "", "", "text");
        // 23:30 on 9 March; the clocks go forward that night: a day is not 24 hours.
        row("tomorrow across spring forward", "tomorrow", "", "2024-03-10", "date",
            QStringLiteral("2024-03-10T04:30:00Z"));
        // 2:30 does not exist that night in New York: it reads as 3:30 daylight time.
        row("time the clocks skip", "Mar 10 at 2:30am", "2024-03-10T07:30:00Z", "2024-03-10", "datetime");
        // The session is at 02:30 on 9 March, and 02:30 does not exist on the 10th. The hour must
        // be set on the calendar day rather than added to a shifted instant: 11:00 summer time is
        // 15:00Z.
        row("tomorrow lands on a skipped time", "tomorrow at 11", "2024-03-10T15:00:00Z", "2024-03-10", "datetime",
            QStringLiteral("2024-03-09T07:30:00Z"));
        // A session date that does not read falls back to now (15 January 2031).
        row("unreadable session date", "tomorrow", "", "2031-01-16", "date", QStringLiteral("soon"));
        // A session date may also be a bare day, without a time or zone.
        row("session date as a day key", "Friday", "", "2024-05-03", "date", QStringLiteral("2024-05-01"));
    }
    void reader()
    {
        // QFETCH looks the column up by the variable's name, so renaming a variable here means
        // renaming its column too.
        QFETCH(QString, sessionDate);
        QFETCH(QString, sentence);
        QFETCH(QString, dueAt);
        QFETCH(QString, dueDate);
        QFETCH(QString, precision);
        // The outer parentheses are needed because the preprocessor would otherwise split the
        // macro's arguments at the commas inside the braces.
        QCOMPARE(parsedDeadlineInfo(session(sessionDate), sentence), (DeadlineInfo{dueAt, dueDate, precision}));
    }

    void entryPartsAndWhenText()
    {
        // The due part comes back normalised, "5pm" as "5 pm", while the title part keeps its
        // words.
        QCOMPARE(deadlineEntryParts(QStringLiteral("Send revised slides: by Friday 5pm")),
            (DeadlineEntryParts{QStringLiteral("Send revised slides"), QStringLiteral("by Friday 5 pm")}));
        // A when part without a date cue is no split; nor is a title shorter than three characters.
        QVERIFY(!deadlineEntryParts(QStringLiteral("Note: call the supplier")));
        QVERIFY(!deadlineEntryParts(QStringLiteral("Go: Friday")));
        // En dash and hyphen both separate. The first one ends the title, so "review" falls into
        // the due part and not into the title.
        QCOMPARE(deadlineEntryParts(u"Budget – review - next week"_qs)->title, QStringLiteral("Budget"));
        // Line breaks, tabs and runs of spaces become one space, the ends are trimmed, and the
        // meridiem is spaced and put in lower case.
        QCOMPARE(deadlineWhenText(QStringLiteral("  Ship\n it  at 10:30AM\t")), QStringLiteral("Ship it at 10:30 am"));
        // The tentative clause ends at a full stop before a capitalised word.
        QCOMPARE(deadlineWhenText(QStringLiteral("Tentatively June 3. Then we see")), QStringLiteral("June 3"));
    }

    void dateRules()
    {
        const QDateTime base = utc(QStringLiteral("2024-05-01T14:00:00Z"));
        // Only the count is returned, from words as well as digits. The event named after it plays
        // no part here; choosing the day to count from is left to the caller.
        QCOMPARE(dayOffset(QStringLiteral("within seven days after launch")), std::optional<qint64>(7));
        QCOMPARE(dayOffset(QStringLiteral("12 days from the kickoff")), std::optional<qint64>(12));
        QVERIFY(!dayOffset(QStringLiteral("in 3 days")));
        // The result is the start of the day in the given zone: midnight on 31 December in New
        // York is 05:00Z. Weekdays, checked further down, keep the time of day of the base
        // instead.
        QCOMPARE(monthDate(QStringLiteral("december 31, 2025"), base, newYork)->toUTC(),
            utc(QStringLiteral("2025-12-31T05:00:00Z")));
        // A month name alone is not a date; it needs a day.
        QVERIFY(!monthDate(QStringLiteral("May"), base, newYork));
        QVERIFY(!numericDate(QStringLiteral("no date here"), base, newYork));

        const QDateTime friday = *nextWeekdayDate(QStringLiteral("Friday"), base, newYork);
        QCOMPARE(friday, utc(QStringLiteral("2024-05-03T14:00:00Z"))); // time of day kept
        // Tuesday is the weekday just before the session's, so it lies six days ahead, on 7 May.
        QCOMPARE(nextWeekdayDate(QStringLiteral("tuesday"), base, newYork)->toUTC(),
            utc(QStringLiteral("2024-05-07T14:00:00Z")));
        QVERIFY(!nextWeekdayDate(QStringLiteral("funday"), base, newYork));

        // What comes back is the first capture group, "12", not the whole subject.
        QCOMPARE(regexMatch(QStringLiteral("ab12"), QRegularExpression(QStringLiteral("(\\d+)"))),
            std::optional<QString>(QStringLiteral("12")));
        // The pattern matches "ab", but the optional group takes no part in the match. That counts
        // as no result, not as an empty string.
        QVERIFY(!regexMatch(QStringLiteral("ab"), QRegularExpression(QStringLiteral("a(x)?b"))));
        // A pattern that does not compile gives no result either.
        QVERIFY(!regexMatch(QStringLiteral("ab"), QRegularExpression(QStringLiteral("(unclosed"))));
    }

    void dueInfoOfAPickedDate()
    {
        const QDateTime picked = utc(QStringLiteral("2024-05-02T03:30:45Z")); // 23:30:45 on 1 May in New York
        // With a time, the exact instant is kept down to the 45 seconds. The day key is the local
        // one, 1 May, although the UTC date is already the 2nd.
        QCOMPARE(dueInfo(picked, true, newYork),
            (DeadlineInfo{
                QStringLiteral("2024-05-02T03:30:45Z"), QStringLiteral("2024-05-01"), QStringLiteral("datetime")}));
        // Without a time, the same instant leaves only its local day: `dueAt` is empty and the
        // precision drops to "date".
        QCOMPARE(dueInfo(picked, false, newYork),
            (DeadlineInfo{QString(), QStringLiteral("2024-05-01"), QStringLiteral("date")}));
    }

    void weekAndOffsetLabels_data()
    {
        // A char literal streamed into a row is stored as a QString, so it fits these columns.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        // The key names the Monday and the Sunday of the week. The label adds how the week was
        // found and from which day.
        QTest::newRow("next week") << "Finalize launch plan next week"
                                   << "2024-05-01T14:00:00Z"
                                   << "week:2024-05-06:2024-05-12"
                                   << u"May 6-12, 2024 · next week after May 1, 2024"_qs;
        QTest::newRow("this week across months")
            << "Ship the beta this week"
            << "2024-05-01T14:00:00Z"
            << "week:2024-04-29:2024-05-05" << u"Apr 29-May 5, 2024 · this week containing May 1, 2024"_qs;
        // Case, hyphen and punctuation do not hinder the match. 31 December 2024 is a Tuesday, so
        // its week starts on the 30th and ends in the next year, and both years are written out.
        QTest::newRow("across years, day key reference")
            << "This-Week!"
            << "2024-12-31"
            << "week:2024-12-30:2025-01-05" << u"Dec 30, 2024-Jan 5, 2025 · this week containing Dec 31, 2024"_qs;
        // Weeks run from Monday to Sunday, so 5 May closes the week that began on 29 April.
        QTest::newRow("a Sunday belongs to the week before")
            << "this week"
            << "2024-05-05"
            << "week:2024-04-29:2024-05-05" << u"Apr 29-May 5, 2024 · this week containing May 5, 2024"_qs;
        // The date in the text wins over the reference in the second column, which alone would
        // give the week of 6 May.
        QTest::newRow("a written date anchors")
            << "next week (after May 30)"
            << "2024-05-01T14:00:00Z"
            << "week:2024-06-03:2024-06-09" << u"Jun 3-9, 2024 · next week after May 30, 2024"_qs;
        // An unreadable reference falls back to the session date.
        QTest::newRow("unreadable reference")
            << "next week"
            << "whenever"
            << "week:2024-05-06:2024-05-12" << u"May 6-12, 2024 · next week after May 1, 2024"_qs;
    }
    void weekAndOffsetLabels()
    {
        QFETCH(QString, text);
        QFETCH(QString, reference);
        QFETCH(QString, key);
        QFETCH(QString, label);
        const auto week = weekDeadlineDisplayInfo(session(), text, reference);
        // QVERIFY leaves the function when it fails, so the lines below dereference `week` only
        // when it holds a value.
        QVERIFY(week);
        QCOMPARE(week->key, key);
        QCOMPARE(week->label, label);
        // The last ten characters of the key are its Sunday. The check ensures that the end of the
        // range still falls on that day in New York and not on the following Monday.
        QCOMPARE(localDateKey(week->end, newYork), key.right(10));
    }

    void noWeekAndOffsetLabels()
    {
        // "weekly" contains "week" but names no particular week.
        QVERIFY(!weekDeadlineDisplayInfo(session(), QStringLiteral("weekly review"), QString()));
        // The number word is shown as a digit and the unit agrees with it: "1 day", not "1 days".
        // The written date is the anchor, so the result is 11 May.
        QCOMPARE(relativeDeadlineDisplayInfo(session(), QStringLiteral("one day after May 10")),
            std::optional<QString>(u"May 11, 2024 · 1 day after May 10, 2024"_qs));
        // "the session date" is replaced in the label by the day it stands for, 1 May.
        QCOMPARE(relativeDeadlineDisplayInfo(session(), QStringLiteral("due 3 days after the session date")),
            std::optional<QString>(u"May 4, 2024 · 3 days after May 1, 2024"_qs));
        QVERIFY(!relativeDeadlineDisplayInfo(session(), QStringLiteral("in 3 days")));
    }

    // ---- Times of day ---------------------------------------------------------------------

    void timesOfDay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("hour"); // -1: no time
        QTest::addColumn<int>("minute");
        // The rows pin how the rules rank. An hour that does not fit its am or pm, such as 0 am or
        // 13pm, is passed over and a later time is read. Midnight beats a clock time after it.
        // Without a hint, 4:30, 5 and 6 move to the afternoon, while 7 to 9 and 11 stay as
        // written. A bare hour also depends on what follows it: "at 5 with the team" gives no
        // time, but "at 5" at the end of the text does.
        const struct
        {
            const char *text;
            int hour, minute;
        } rows[] = {
            {"5pm", 17, 0},
            {"5 P.M.", 17, 0},
            {"12pm", 12, 0},
            {"12am", 0, 0},
            {"10:30AM", 10, 30},
            {"0 am then 14:00", 14, 0},
            {"13pm at 9", 9, 0},
            {"noon", 12, 0},
            {"at midday", 12, 0},
            {"by midnight", 23, 59},
            {"midnight 11:30", 23, 59},
            {"at 4:30", 16, 30},
            {"at 7:15", 7, 15},
            {"09:15", 9, 15},
            {"12:30", 12, 30},
            {"12:30 in the morning", 0, 30},
            {"14:00", 14, 0},
            {"0:30", 0, 30},
            {"at 3 in the afternoon", 15, 0},
            {"by 5 on Friday", 17, 0},
            {"at 9", 9, 0},
            {"at 6", 18, 0},
            {"around 11 o’clock", 11, 0},
            {"before 8, please", 8, 0},
            {"at 11 next week", 11, 0},
            {"by 5 tonight", 17, 0},
            {"at 10 tonight", 22, 0},
            {"at 12 tonight", 12, 0},
            {"at 7 in the morning or evening", 7, 0},
            {"at 5 with the team", -1, 0},
            {"Friday", -1, 0},
            {"at 5\n", 17, 0},
        };
        // The tag shows a line break as a visible \n, so that the test's name stays on one line in
        // the log.
        for (const auto &r : rows)
            QTest::newRow(QByteArray(r.text).replace('\n', "\\n").constData())
                << QString::fromUtf8(r.text) << r.hour << r.minute;
    }
    void timesOfDay()
    {
        QFETCH(QString, text);
        QFETCH(int, hour);
        QFETCH(int, minute);
        const auto time = explicitTime(text);
        // An hour of -1 cannot be a real one, so the table uses it to say that no time must be
        // found at all. That differs from 0, which is a valid hour.
        if (hour < 0)
            QCOMPARE(time, std::nullopt);
        else
            QCOMPARE(time, (std::optional<DeadlineClockTime>(DeadlineClockTime{hour, minute})));
    }

    void meridiemNormalisation()
    {
        // The dot after "a.m." stays as punctuation, giving "am.", while the dot between the
        // letters goes.
        QCOMPARE(normalizedMeridiemText(QStringLiteral("7 a.m. or 10:30AM, then 5PM")),
            QStringLiteral("7 am. or 10:30 am, then 5 pm"));
        // The letters "a m" at the start of "a map" must not be joined into a meridiem.
        QCOMPARE(normalizedMeridiemText(QStringLiteral("a map")), QStringLiteral("a map"));
    }

    // ---- Day keys and display formats ------------------------------------------------------

    void dayKeysAndStoredDates()
    {
        // 00:30Z on 2 May is 20:30 on 1 May in New York; the key follows the local day.
        QCOMPARE(localDateKey(utc(QStringLiteral("2024-05-02T00:30:00Z")), newYork), QStringLiteral("2024-05-01"));
        // Surrounding white space is ignored, and a bare day means its midnight in the given zone,
        // here 04:00Z.
        QCOMPARE(parseDeadlineDate(QStringLiteral(" 2024-05-03\n"), newYork)->toUTC(),
            utc(QStringLiteral("2024-05-03T04:00:00Z")));
        QCOMPARE(parseDeadlineDate(QStringLiteral("2024-05-03T21:00:00Z"), newYork)->toUTC(),
            utc(QStringLiteral("2024-05-03T21:00:00Z")));
        QCOMPARE(parseDeadlineDate(QStringLiteral("2024-05-03T21:00:00.000Z"), newYork)->toUTC(),
            utc(QStringLiteral("2024-05-03T21:00:00Z")));
        // Stored dates are read strictly: padded digits, a T before the time and a zone at the
        // end. 30 February is refused here, whereas in a sentence 2/30 rolls over to 1 March.
        for (const char *bad : {"May 3", "  ", "2024-5-3", "2024-02-30", "2024-05-03 21:00:00Z", "2024-05-03T21:00:00"})
            QVERIFY2(!parseDeadlineDate(QString::fromUtf8(bad), newYork), bad);
        // Milliseconds of the session date are kept, not rounded away.
        QCOMPARE(parsedBaseDate(session(QStringLiteral("2024-05-01T14:00:00.250Z"))).toUTC(),
            utc(QStringLiteral("2024-05-01T14:00:00.250Z")));
        // A null date falls back to `now`. Both contexts carry the same fixed value, so the
        // comparison does not depend on the clock.
        QCOMPARE(parsedBaseDate(session(QString())), session().now);
    }

    void weekStartsMonday_data()
    {
        QTest::addColumn<QString>("instant");
        QTest::addColumn<QString>("monday");
        QTest::newRow("Wednesday") << "2024-05-01T14:00:00Z"
                                   << "2024-04-29";
        QTest::newRow("Sunday") << "2024-05-05T20:00:00Z"
                                << "2024-04-29";
        // 04:00Z is exactly midnight on Monday in New York, the first instant of the new week,
        // which must not count towards the week before.
        QTest::newRow("Monday") << "2024-04-29T04:00:00Z"
                                << "2024-04-29";
        // Monday 00:30 UTC is still Sunday evening in New York.
        QTest::newRow("local day counts") << "2024-05-06T00:30:00Z"
                                          << "2024-04-29";
    }
    void weekStartsMonday()
    {
        QFETCH(QString, instant);
        QFETCH(QString, monday);
        const QDateTime start = startOfWeekMonday(utc(instant), newYork);
        // The result must be the local start of that Monday and not merely some instant on it.
        QCOMPARE(start, QDate::fromString(monday, Qt::ISODate).startOfDay(newYork));
    }

    void friendlyTexts()
    {
        QCOMPARE(friendlyDeadlineDateTime(QStringLiteral("2024-05-03T21:00:00Z"), newYork),
            QStringLiteral("May 3, 2024, 5:00 PM"));
        // The hour is written without a leading zero, the minutes with one.
        QCOMPARE(friendlyDeadlineDateTime(QStringLiteral("2024-05-03T13:05:00Z"), newYork),
            QStringLiteral("May 3, 2024, 9:05 AM"));
        QCOMPARE(friendlyDeadlineDateOnly(QStringLiteral("2024-05-03"), newYork), QStringLiteral("May 3, 2024"));
        // Text that cannot be read as a day is shown unchanged.
        QCOMPARE(friendlyDeadlineDateOnly(QStringLiteral("soon"), newYork), QStringLiteral("soon"));
        const QDateTime at = utc(QStringLiteral("2024-09-03T21:00:00Z"));
        // The flag alone decides whether the time is shown; the instant is the same in both calls.
        QCOMPARE(dueText(QStringLiteral("Send slides"), at, true, newYork),
            QStringLiteral("Send slides due Sep 3, 2024, 5:00 PM"));
        QCOMPARE(
            dueText(QStringLiteral("Send slides"), at, false, newYork), QStringLiteral("Send slides due Sep 3, 2024"));
    }

    // The week labels and the due text are stored and compared: the same fixed English for a US
    // and a German user (the program runs with a German system locale, see main).
    void textsInEveryLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("label");
        // Both locales get the same expected labels, and the locale goes into the tag so that a
        // failing row can be told apart. Within one month the name is written once, within one
        // year the year is written once, and across years both ends are written in full.
        for (const char *locale : {"en_US", "de_DE"}) {
            QTest::addRow("%s, one month", locale) << locale << "2024-05-06" << "2024-05-12" << "May 6-12, 2024";
            QTest::addRow("%s, two months", locale) << locale << "2024-04-29" << "2024-05-05" << "Apr 29-May 5, 2024";
            QTest::addRow("%s, two years", locale) << locale << "2024-12-30" << "2025-01-05" << "Dec 30, 2024-Jan 5, 2025";
        }
    }
    void textsInEveryLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, label);
        // Checks the precondition set in main. Without a German system locale, the comparisons
        // below could pass on an English machine and prove nothing.
        QCOMPARE(QLocale::system().name(), QStringLiteral("de_DE"));
        // This sets the default that a plain QLocale() takes, separate from the system locale
        // checked above; the texts must follow neither.
        QLocale::setDefault(QLocale(locale));
        const auto day = [](const QString &key) { return QDate::fromString(key, Qt::ISODate).startOfDay(newYork); };
        QCOMPARE(compactDeadlineRangeLabel(day(start), day(end), newYork), label);
        const QDateTime at = utc(QStringLiteral("2024-05-03T21:00:00Z"));
        QCOMPARE(dueText(QStringLiteral("Ship"), at, true, newYork), QStringLiteral("Ship due May 3, 2024, 5:00 PM"));
        QCOMPARE(dueText(QStringLiteral("Ship"), at, false, newYork), QStringLiteral("Ship due May 3, 2024"));
        QCOMPARE(friendlyDeadlineDateTime(QStringLiteral("2024-05-03T21:00:00Z"), newYork),
                 QStringLiteral("May 3, 2024, 5:00 PM"));
        // The default locale belongs to the whole process, so it is set to C for the tests that
        // come after.
        QLocale::setDefault(QLocale::c());
    }

    // ---- Titles, keys, hash and order -------------------------------------------------------

    void taskTitles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("split") << "Send revised slides: by Friday 5pm"
                               << "Send revised slides";
        QTest::newRow("by weekday") << "Send the revised slides by Friday 5pm"
                                    << "Send the revised slides";
        QTest::newRow("day offset") << "Budget draft due 3 days after the session date"
                                    << "Budget draft";
        // Everything from the date word on is cut, including "morning at 10".
        QTest::newRow("tomorrow and after") << "Review notes tomorrow morning at 10"
                                            << "Review notes";
        QTest::newRow("next week") << "Finalize launch plan next week"
                                   << "Finalize launch plan";
        // The note in brackets goes along with the date, and no space is left at the end.
        QTest::newRow("parenthesised note") << "Draft budget (relative to session date) by May 10"
                                            << "Draft budget";
        // The reader finds a range in this sentence, yet the title keeps the words.
        QTest::newRow("month and year stays") << "Book venue by end of June 2025"
                                              << "Book venue by end of June 2025";
        // If nothing but date words is given, the title is empty; finding another one is left to
        // the caller.
        QTest::newRow("only a date") << "Next week"
                                     << "";
        // A date in the middle is taken out, and the remaining words are joined by a single space.
        QTest::newRow("weekday and numeric date") << "Ship Monday 5/6 build"
                                                  << "Ship build";
        QTest::newRow("relative lead-in with dash") << u"For tomorrow — prepare demo"_qs << "prepare demo";
        QTest::newRow("trailing dots and dashes") << "Pay rent ... -"
                                                  << "Pay rent";
    }
    void taskTitles()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QCOMPARE(deadlineTaskTitle(text), title);
    }

    void keywordAndContextualTitles()
    {
        // The first text has no keyword, so the second one supplies it.
        QCOMPARE(
            fallbackDeadlineActionTitle(QStringLiteral("Prep for the weekly sync"), QStringLiteral("call with vendor")),
            QStringLiteral("Call"));
        QCOMPARE(
            fallbackDeadlineActionTitle(QStringLiteral("Update slides"), QString()), QStringLiteral("Presentation"));
        QCOMPARE(fallbackDeadlineActionTitle(QStringLiteral("Q3 & Q4 revision"), QString()), QStringLiteral("Review"));
        // When both words occur, Meeting is chosen over Call.
        QCOMPARE(
            fallbackDeadlineActionTitle(QStringLiteral("Team meeting call"), QString()), QStringLiteral("Meeting"));
        // No keyword gives an empty string rather than a made-up title.
        QCOMPARE(fallbackDeadlineActionTitle(QStringLiteral("Pay invoice"), QString()), QString());

        // A one-word title borrows its subject from the session title: "exam" in "Biology 101
        // review" becomes "Biology Exam", without the number and the last word. "Weekly sync"
        // offers no subject, so "QUIZ" is merely recased. "review" is left as it is, and a full
        // title is just trimmed.
        const struct
        {
            const char *title, *session, *shown;
        } rows[] = {
            {"  ", "Weekly sync", "Untitled deadline"},
            {"exam", "Biology 101 review", "Biology Exam"},
            {"QUIZ", "Weekly sync", "Quiz"},
            {"prepare", "Biology exam prep", "Prepare for Biology Exam"},
            {"review", "Biology lab", "review"},
            {"review", "Team sync", "review"},
            {" Send slides ", "Biology exam prep", "Send slides"},
        };
        for (const auto &r : rows)
            QCOMPARE(contextualDeadlineTitle(QString::fromUtf8(r.title), QString::fromUtf8(r.session)),
                QString::fromUtf8(r.shown));
    }

    void actionKeys_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("dueText");
        QTest::addColumn<QString>("key");
        // The due text repeats the title with the date after it, but the date words must not get
        // into the key.
        QTest::newRow("split title") << "Send revised slides"
                                     << "Send revised slides: by Friday 5pm"
                                     << "send-revised-slides";
        // "the", "task", "and" and "action" are dropped, while "for" stays. Five words are left
        // and joined by hyphens.
        QTest::newRow("stop words, five words") << "Review the task list and action items for the launch"
                                                << ""
                                                << "review-list-items-for-launch";
        QTest::newRow("ampersand and date") << "Pay invoice & file receipts by Friday"
                                            << ""
                                            << "pay-invoice-file-receipts";
        // When date words are all there is, the generic word "deadline" stands in, so the key is
        // not empty.
        QTest::newRow("only date words") << "Due tomorrow"
                                         << "Due tomorrow"
                                         << "deadline";
        QTest::newRow("only date words, keyword context") << "Call due tomorrow"
                                                          << ""
                                                          << "call";
        // Stop words are handled differently from date words: the key is empty, and the callers
        // below have to deal with that.
        QTest::newRow("only stop words") << "The task"
                                         << ""
                                         << "";
    }
    void actionKeys()
    {
        QFETCH(QString, title);
        QFETCH(QString, dueText);
        QFETCH(QString, key);
        QCOMPARE(deadlineActionKey(title, dueText), key);
    }

    void semanticKeys()
    {
        ProjectCloudTask t;
        t.title = QStringLiteral("Send revised slides");
        t.dueText = QStringLiteral("Send revised slides: by Friday 5pm");
        t.dueAt = QStringLiteral("2024-05-03T21:00:00Z");
        t.dueDate = QStringLiteral("2024-05-03");
        // The key joins session id, action key and due part. Both due fields are set here, and the
        // instant is used before the day.
        QCOMPARE(deadlineSemanticKey(session(), t), QStringLiteral("sess-42:send-revised-slides:2024-05-03T21:00:00Z"));

        t = ProjectCloudTask{};
        t.title = QStringLiteral("Finalize launch plan");
        t.dueText = QStringLiteral("Finalize launch plan next week");
        t.dueDate = QStringLiteral("2024-05-06");
        // The task has a `dueDate`, but the week found in its due text takes its place in the key.
        QCOMPARE(deadlineSemanticKey(session(), t),
            QStringLiteral("sess-42:finalize-launch-plan:week:2024-05-06:2024-05-12"));
        // The task's own session date is the week's reference before the card's.
        t.sourceSessionDate = QStringLiteral("2024-05-20");
        // 20 May 2024 is a Monday, so next week runs from 27 May to 2 June. With the context's
        // date it would be the week of 6 May again.
        QCOMPARE(deadlineSemanticKey(session(), t),
            QStringLiteral("sess-42:finalize-launch-plan:week:2024-05-27:2024-06-02"));

        // Starting from an empty task also clears `sourceSessionDate`, which would otherwise carry
        // over from the check above.
        t = ProjectCloudTask{};
        t.title = QStringLiteral("Call the supplier");
        t.dueText = QStringLiteral("Call the supplier ASAP");
        // Without any date, the due words themselves in lower case end the key.
        QCOMPARE(deadlineSemanticKey(session(), t), QStringLiteral("sess-42:call-supplier:call the supplier asap"));
        t.dueText.clear();
        QCOMPARE(deadlineSemanticKey(session(), t), QStringLiteral("sess-42:call-supplier:no-deadline"));
        t.title = QStringLiteral("The task");
        // An empty action key makes the whole key empty, whatever the due part would be.
        QCOMPARE(deadlineSemanticKey(session(), t), QString());
    }

    void hash()
    {
        // The hash is 32-bit FNV-1a written in base 36. Ids are built from it, so a change in the
        // algorithm would change the id of a task for the same row.
        QCOMPARE(stableDeadlineHash(QStringLiteral("abc")), QStringLiteral("7aigaz"));
        // Letters are put in lower case before hashing, so case does not matter.
        QCOMPARE(stableDeadlineHash(QStringLiteral("ABC")), QStringLiteral("7aigaz"));
        // With no bytes to mix in, what remains is the start value 2166136261 in base 36.
        QCOMPARE(stableDeadlineHash(QString()), QStringLiteral("ztntfp"));
        // Bytes of the UTF-8 form: "é" is two bytes, C3 A9.
        QCOMPARE(stableDeadlineHash(u"É"_qs),
            QString::number((((2166136261u ^ 0xC3u) * 16777619u) ^ 0xA9u) * 16777619u, 36));
    }

    void order()
    {
        // The input is deliberately out of order. "2024-05-03" is a prefix of
        // "2024-05-03T21:00:00Z" and so sorts first, and a task without any due value goes last.
        const QList<ProjectCloudTask> tasks{
            task("undated", "", ""),
            task("may10", "", "2024-05-10"),
            task("may3", "2024-05-03T21:00:00Z", "2024-05-03"),
            task("may3day", "", "2024-05-03"),
        };
        QStringList ids;
        for (const auto &t : stableDeadlineOrder(tasks))
            ids << t.id;
        // A day key sorts before an instant of the same date.
        QCOMPARE(ids, (QStringList{"may3day", "may3", "may10", "undated"}));

        ids.clear();
        for (const auto &t : stableDeadlineOrder(
                 {task("b", "", "", "2024-02-01"), task("a", "", "", "2024-03-01"), task("c", "", "", "2024-01-01")}))
            ids << t.id;
        // With no due values, the earlier creation comes first; ordering by id would give a, b, c
        // instead.
        QCOMPARE(ids, (QStringList{"c", "b", "a"}));

        // Ties on due and creation go by id in code-point order (U+FF01 before U+1F600, unlike
        // UTF-16 order); equal ids keep their input order.
        auto first = task(u"\U0001F600"_qs, "", "2024-05-01");
        // In UTF-16 the emoji starts with the surrogate D83D, which is less than FF01, so a plain
        // comparison of code units would put `first` at the front.
        auto second = task(u"\uFF01"_qs, "", "2024-05-01");
        auto third = task(u"\uFF01"_qs, "", "2024-05-01");
        // The title is all that sets the twins apart, and it takes no part in the order.
        third.title = QStringLiteral("later twin");
        const auto sorted = stableDeadlineOrder({first, second, third});
        QCOMPARE(sorted, (QList<ProjectCloudTask>{second, third, first}));
    }

    // ---- Record rows as unsaved tasks ----------------------------------------------------------

    void uniqueRows()
    {
        const QStringList rows{
            QStringLiteral("Send slides by Friday"),
            QStringLiteral("Send slides by Friday"), // repeat
            QStringLiteral("Send slides by 5/3"), // same day, other words: kept
            QStringLiteral("Finalize plan next week"),
            QStringLiteral("Finalize plan next week!"), // same week
            QStringLiteral("The task"), // no action key
            u"Réunion & budget"_qs,
            QStringLiteral("R union and budget"), // the same due words
        };
        // The first row of each group is kept, in input order. Both rows about next week share the
        // key part week:2024-05-06:2024-05-12. "The task" is dropped because it has no action key.
        QCOMPARE(uniqueProvidedDeadlineRows(session(), rows),
            (QStringList{
                "Send slides by Friday", "Send slides by 5/3", "Finalize plan next week", u"Réunion & budget"_qs}));
        // Blank rows go; rows that differ only in white space are one row, in its clean form.
        QCOMPARE(providedDeadlineRows(session(), {QStringLiteral(" \n\t"), QStringLiteral(" Send  slides\nby Friday "),
                                                  QStringLiteral("Send slides by Friday")}),
            (QStringList{"Send slides by Friday"}));
        // Anything but ASCII letters and digits becomes a gap, so é splits the word, and & is
        // spelled out as "and". That is why the last two rows above count as one.
        QCOMPARE(deadlineDueWord(u"Réunion & budget"_qs), QStringLiteral("r union and budget"));
        // If no characters are left, a fixed word takes the place of the due words.
        QCOMPARE(deadlineDueWord(QStringLiteral("?!")), QStringLiteral("no-deadline"));
    }

    void fallbackTasks()
    {
        const DeadlineProfile me{QStringLiteral("user-1"), QStringLiteral("Ana@Example.com")};
        // The spaces and the line break in the row, and the position 4, are there to show that
        // neither reaches the id.
        const ProjectCloudTask t =
            fallbackTask(session(), QStringLiteral("  Send revised slides:\n by Friday 5pm "), 4, me);
        // Keyed by the date read from the row, unlike the row key of the unique rows.
        QCOMPARE(t.id,
            QStringLiteral("deadline-sess-42-")
                + stableDeadlineHash(QStringLiteral("sess-42:send-revised-slides:2024-05-03T21:00:00Z")));
        QCOMPARE(t.title, QStringLiteral("Send revised slides"));
        // White space is cleaned, but the wording stays as typed: "5pm" is not rewritten to "5 pm"
        // as it is in the parts used for reading.
        QCOMPARE(t.dueText, QStringLiteral("Send revised slides: by Friday 5pm"));
        QCOMPARE(t.dueLabel, t.dueText);
        QCOMPARE((QStringList{t.dueAt, t.dueDate, t.duePrecision}),
            (QStringList{"2024-05-03T21:00:00Z", "2024-05-03", "datetime"}));
        QCOMPARE((QStringList{t.owner, t.status, t.source, t.projectId}), (QStringList{"You", "open", "insight", ""}));
        QCOMPARE((QStringList{t.ownerUserId, t.assignedUserId, t.createdByUserId}),
            (QStringList{"user-1", "user-1", "user-1"}));
        // The address is stored in lower case in both fields.
        QCOMPARE((QStringList{t.assignedEmail, t.createdByEmail}), (QStringList{"ana@example.com", "ana@example.com"}));
        // Creation and update times come from the session date and not from `now`, so building the
        // task again gives the same values.
        QCOMPARE((QStringList{t.sourceSessionId, t.sourceSessionTitle, t.sourceSessionDate, t.createdAt, t.updatedAt}),
            (QStringList{
                "sess-42", "Weekly sync", "2024-05-01T14:00:00Z", "2024-05-01T14:00:00Z", "2024-05-01T14:00:00Z"}));
        QVERIFY(!t.isDone());
        // The same row gives the same id whatever its position or spacing.
        QCOMPARE(fallbackTask(session(), QStringLiteral("Send revised slides: by Friday 5pm"), 0, {}).id, t.id);

        // A week: keyed by the week.
        QCOMPARE(fallbackTask(session(), QStringLiteral("Finalize launch plan next week"), 0, me).id,
            QStringLiteral("deadline-sess-42-")
                + stableDeadlineHash(QStringLiteral("sess-42:finalize-launch-plan:week:2024-05-06:2024-05-12")));
        // No action key: keyed by the cleaned row.
        const ProjectCloudTask stopWords = fallbackTask(session(), QStringLiteral("The  task"), 2, me);
        // The hash input is just the cleaned row, with its two spaces made one. The session still
        // enters the id through the prefix.
        QCOMPARE(stopWords.id, QStringLiteral("deadline-sess-42-") + stableDeadlineHash(QStringLiteral("The task")));
        QCOMPARE(stopWords.duePrecision, QStringLiteral("text"));
        // A blank row still has a key (the keyword fallback "deadline", no due words).
        const ProjectCloudTask blank = fallbackTask(session(), QStringLiteral(" \n "), 3, me);
        QCOMPARE(blank.id,
            QStringLiteral("deadline-sess-42-") + stableDeadlineHash(QStringLiteral("sess-42:deadline:no-deadline")));
        QCOMPARE(blank.title, QStringLiteral("Untitled deadline"));
        // Only date words: the keyword title stands in.
        QCOMPARE(fallbackTask(session(), QStringLiteral("Next week"), 0, me).title, QStringLiteral("Next week"));
        QCOMPARE(fallbackTask(session(), QStringLiteral("Call tomorrow"), 0, me).title, QStringLiteral("Call"));
    }
};

// A German user's system: no text here may follow it.
int main(int argc, char **argv)
{
    // Must come before the application object, whose constructor takes the locale from the
    // environment. LC_ALL outranks LANG and the other LC_ variables, so the user's own settings do
    // not matter.
    qputenv("LC_ALL", "de_DE.UTF-8");
    QCoreApplication app(argc, argv);
    TestDeadlineReader test;
    // qExec returns the number of failed tests, so the process ends with 0 only if none failed.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_deadlinereader.moc"
