// The needs-attention rows the project store derives from task rows, and the due columns they
// are read through: ownership, status, visibility windows, duplicates, trusted insight tasks,
// the row's texts and order; the made-up 17:00 rule. Run in Berlin's zone with a fixed "now".
#include "backend/projects/ProjectAttention.h"
#include "backend/projects/ProjectDueValues.h"

#include <QJsonArray>
#include <QTest>

#include <ctime>

namespace {

// Berlin is one hour ahead of UTC on the March days used below, so a stored 16:00Z is 17:00 local
// and 23:30Z already belongs to the next day.
const QTimeZone berlin("Europe/Berlin");
// Wednesday 2025-03-05, 10:00 in Berlin.
const QDateTime now(QDate(2025, 3, 5), QTime(10, 0), berlin);
const QString me = QStringLiteral("me@example.com");

// Builds a raw table row. The mapper reads values from two places, the nested data object and the
// top-level columns, so a test chooses the place by the argument it fills: dueAt goes in data,
// due_at or project_id in columns.
QJsonObject task(const QString &id, const QString &title, const QJsonObject &data = {}, const QJsonObject &columns = {})
{
    QJsonObject row{{"id", id}, {"title", title}, {"data", data}};
    // Columns go in last, and insert() overwrites, so a column named id, title or data would
    // replace the value set above.
    for (auto it = columns.begin(); it != columns.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

// Keeps the order, so one comparison checks which rows were listed, how many there are and how
// they were sorted.
QStringList titles(const QList<AttentionRowData> &rows)
{
    QStringList out;
    for (const AttentionRowData &row : rows)
        out << row.title;
    return out;
}

// Runs the whole derivation on the given tasks with the fixed time and zone. Other tables, such as
// sessions and insights, come in through more.
QList<AttentionRowData> items(const QList<QJsonObject> &tasks, const ProjectRowsByTable &more = {},
                              const QString &email = me)
{
    ProjectRowsByTable rows = more;
    // A tovrin_tasks entry inside more would be replaced here; the tasks argument wins.
    rows.insert(QStringLiteral("tovrin_tasks"), tasks);
    return ProjectAttention::attentionItems(rows, email, now, berlin);
}

} // namespace

class TestProjectAttention : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test function. The zone handed to attentionItems()
    // does not reach friendlyDueLabel(), which takes neither zone nor locale, so the expected
    // labels depend on the process settings made here.
    void initTestCase()
    {
        // Labels are written in the user's zone and locale: fix both.
        qputenv("TZ", "Europe/Berlin");
        // Makes the C library read TZ again; without it a zone loaded earlier could stay in force.
        tzset();
        // The expected labels need English month names and the 12-hour clock, as in "Mar 6, 9:30
        // AM".
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // The rows fix an order of precedence: a matching creator e-mail is enough, then an assignee
    // e-mail decides, and the name counts when neither settles the matter. A missing name passes
    // as the user's own.
    void ownershipAndStatus_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("listed");
        QTest::newRow("creator e-mail, other case, assigned elsewhere")
            << QJsonObject{{"createdByEmail", "ME@Example.com"}, {"assignedEmail", "ann@example.com"}} << me << true;
        QTest::newRow("assigned by e-mail to someone else, named You")
            << QJsonObject{{"assignedEmail", "ann@example.com"}, {"assignedMember", "You"}} << me << false;
        QTest::newRow("no e-mails, no name") << QJsonObject{} << me << true;
        QTest::newRow("assigned to Ann by name") << QJsonObject{{"assignedMember", "Ann"}} << me << false;
        QTest::newRow("assigned to You by name") << QJsonObject{{"assignedMember", "You"}} << me << true;
        // With no address to compare, the assignee e-mail still counts against the user. Falling
        // through to the name rule would list the task, since it has no name.
        QTest::newRow("no user e-mail, assignee e-mail")
            << QJsonObject{{"assignedEmail", "me@example.com"}} << QString() << false;
        // Here the creator's address settles nothing, so ownerName is read as the name, and Ann is
        // not the user.
        QTest::newRow("no user e-mail, creator only: the name rule")
            << QJsonObject{{"createdByEmail", "me@example.com"}, {"ownerName", "Ann"}} << QString() << false;
        // The status is compared trimmed and without regard to case, so stray spaces or capitals
        // do not keep finished work on the list.
        QTest::newRow("status Completed with a space") << QJsonObject{{"status", "Completed "}} << me << false;
        QTest::newRow("status CLOSED") << QJsonObject{{"status", "CLOSED"}} << me << false;
        QTest::newRow("status In Progress") << QJsonObject{{"status", "In Progress"}} << me << true;
    }
    void ownershipAndStatus()
    {
        QFETCH(QJsonObject, data);
        QFETCH(QString, email);
        QFETCH(bool, listed);
        // A single task goes in, so the size is 0 or 1. These rows carry no due value and no
        // stamp, so the time windows cannot be what hides them.
        QCOMPARE(items({task("t1", "Pay rent", data)}, {}, email).size(), listed ? 1 : 0);
    }

    void visibilityWindows_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<bool>("listed");
        // 22:30Z is 23:30 in Berlin, still 2 March, which is three days before the fixed
        // Wednesday; the next row, one day older, falls outside.
        QTest::newRow("due three days ago, late") << QJsonObject{{"dueAt", "2025-03-02T22:30:00Z"}} << true;
        QTest::newRow("due four days ago") << QJsonObject{{"dueDate", "2025-03-01"}} << false;
        // From 19 February to 5 March is 14 calendar days, the last age that passes for an undated
        // task; the row below is one day older and is dropped.
        QTest::newRow("undated, updated 14 days ago") << QJsonObject{{"updatedAt", "2025-02-19T12:00:00Z"}} << true;
        QTest::newRow("undated, updated 15 days ago") << QJsonObject{{"updatedAt", "2025-02-18T12:00:00Z"}} << false;
        // A stamp that cannot be read gives no age, and such a task is shown rather than hidden.
        QTest::newRow("undated, unreadable stamp") << QJsonObject{{"updatedAt", "last spring"}} << true;
        // A due wording that is no date: judged by the stamp.
        QTest::newRow("due Friday, old stamp")
            << QJsonObject{{"dueAt", "Friday"}, {"createdAt", "2025-01-01T00:00:00Z"}} << false;
    }
    void visibilityWindows()
    {
        QFETCH(QJsonObject, data);
        QFETCH(bool, listed);
        QCOMPARE(items({task("t1", "Pay rent", data)}).size(), listed ? 1 : 0);
    }

    void rowTextsAndOrder()
    {
        // The tasks go in out of order, so the expected titles appear only if the mapping sorts
        // them.
        const QList<AttentionRowData> rows = items({
            task("u2", "zebra"),
            task("w", "Word due", {{"dueAt", "Friday"}}),
            task("u1", "Apple", {{"status", "open"}}),
            task("d2", "Later one", {{"dueDate", "2025-03-09"}}),
            task("d1", "Soon", {{"dueAt", "2025-03-06T08:30:00Z"}}, {{"project_id", "p1"}}),
        });
        // Dated rows by their stored text, undated ("9999-" + title) after them, free wording last.
        QCOMPARE(titles(rows), (QStringList{"Soon", "Later one", "Apple", "zebra", "Word due"}));
        // 08:30Z shown in Berlin time. A due value with a clock shows the time and leaves out the
        // year.
        QCOMPARE(rows[0].dueDate, QString("Mar 6, 9:30 AM"));
        QCOMPARE(rows[0].icon, QString("calendar.badge.clock"));
        QCOMPARE(rows[0].tint, AttentionRowData::Tint::red);
        QCOMPARE(rows[0].projectId, QString("p1"));
        // This row carries a project id and refuses deletion; the next one has no project and
        // allows it.
        QVERIFY(!rows[0].canDelete());
        // A bare day has no clock to show, so the year is written instead.
        QCOMPARE(rows[1].dueDate, QString("Mar 9, 2025"));
        QVERIFY(rows[1].canDelete());
        // With no due value there is no date to write: the text reads Open, and the icon and tint
        // change from calendar and red to checkbox and yellow.
        QCOMPARE(rows[2].dueDate, QString("Open"));
        QCOMPARE(rows[2].icon, QString("checkmark.square"));
        QCOMPARE(rows[2].tint, AttentionRowData::Tint::yellow);
        // The title is lowered so that case does not affect the order. Keys compare as text:
        // "2025-..." sorts before "9999-apple", and "Friday" after both, because letters follow
        // digits.
        QCOMPARE(rows[2].sortKey, QString("9999-apple"));
        // The wording survives unparsed, and it still counts as a due value for the tint.
        QCOMPARE(rows[4].dueRaw, QString("Friday"));
        QCOMPARE(rows[4].tint, AttentionRowData::Tint::red);
        // Fresh ids on every mapping.
        QVERIFY(rows[0].id != items({task("d1", "Soon", {{"dueAt", "2025-03-06T08:30:00Z"}})})[0].id);
    }

    void duplicatesCollapse()
    {
        // Same id: the later update fills the first position; equal stamps: the later row.
        QList<AttentionRowData> rows = items({
            task("a", "Old title", {{"updatedAt", "2025-03-04T10:00:00Z"}}),
            task("b", "Other"),
            task("a", "New title", {{"updatedAt", "2025-03-04T11:00:00Z"}}),
            task("a", "Stale", {{"updatedAt", "2025-03-01T11:00:00Z"}}),
        });
        // The 11:00 update beats the 10:00 one before it and the 1 March one after it, so the
        // stamp decides and not the order of arrival.
        QCOMPARE(titles(rows), (QStringList{"New title", "Other"}));
        // A newer duplicate that is not the user's removes the deadline.
        rows = items({task("a", "Mine", {{"updatedAt", "2025-03-04T10:00:00Z"}}),
                      task("a", "Ann's", {{"updatedAt", "2025-03-04T11:00:00Z"}, {"assignedMember", "Ann"}})});
        // Duplicates must therefore be collapsed before ownership is checked. The other way round,
        // Ann's newer row would be dropped first and the outdated "Mine" would stay listed.
        QVERIFY(rows.isEmpty());

        // Insight tasks of one session: titles differing in case and punctuation on one local day.
        const ProjectRowsByTable sessions{{"tovrin_sessions", {QJsonObject{{"id", "s1"}, {"data", QJsonObject{{"transcript", "We agreed to send it."}}}}}}};
        // The ids differ, so the id rule does not join these two. 09:00Z and 15:00Z both fall on 6
        // March in Berlin, and the titles agree once case and the exclamation mark are ignored.
        // The session's transcript is the evidence that lets insight tasks through.
        rows = items({task("i1", "Send budget!", {{"source", "insight"}, {"sourceSessionId", "s1"}, {"dueAt", "2025-03-06T09:00:00Z"}}),
                      task("i2", "send budget", {{"source", "insight"}, {"sourceSessionId", "s1"}, {"dueAt", "2025-03-06T15:00:00Z"}})},
                     sessions);
        // Neither row has an update stamp, so the later one stays.
        QCOMPARE(titles(rows), (QStringList{"send budget"}));
    }

    // A task that came from an insight needs backing from a session that exists: a transcript of
    // at least 8 characters, or a deadline with a time cue, saved either in the session or in the
    // insights table.
    void insightTasksNeedEvidence_data()
    {
        QTest::addColumn<QString>("sessionId");
        QTest::addColumn<QJsonObject>("sessionData");
        QTest::addColumn<QJsonArray>("insightDeadlines");
        QTest::addColumn<bool>("listed");
        // The list is not empty, but its entry says there is no deadline, so having entries is not
        // enough.
        const QJsonObject refused{{"insights", QJsonObject{{"deadlines", QJsonArray{"No deadline mentioned"}}}}};
        QTest::newRow("no session id") << QString() << QJsonObject{} << QJsonArray{} << false;
        QTest::newRow("unknown session") << "s9" << QJsonObject{} << QJsonArray{} << false;
        // "Hi, all" has 7 characters and "Hi there" has 8, which puts the two rows on either side
        // of the limit.
        QTest::newRow("refused, 7-character transcript")
            << "s1" << QJsonObject{{"insights", refused["insights"]}, {"transcript", "Hi, all"}} << QJsonArray{} << false;
        QTest::newRow("refused, 8-character transcript")
            << "s1" << QJsonObject{{"insights", refused["insights"]}, {"transcript", "Hi there"}} << QJsonArray{} << true;
        QTest::newRow("saved deadline with a cue")
            << "s1" << QJsonObject{{"insights", QJsonObject{{"deadlines", QJsonArray{"Submit by Friday"}}}}} << QJsonArray{} << true;
        QTest::newRow("insight row's deadline") << "s1" << QJsonObject{} << QJsonArray{"in 3 days"} << true;
    }
    void insightTasksNeedEvidence()
    {
        QFETCH(QString, sessionId);
        QFETCH(QJsonObject, sessionData);
        QFETCH(QJsonArray, insightDeadlines);
        QFETCH(bool, listed);
        // Session s1 and its insight row exist in each case; the task's own session id, empty or
        // s9, is what makes the first two cases fail.
        const ProjectRowsByTable more{
            {"tovrin_sessions", {QJsonObject{{"id", "s1"}, {"data", sessionData}}}},
            {"tovrin_insights", {QJsonObject{{"session_id", "s1"}, {"data", QJsonObject{{"deadlines", insightDeadlines}}}}}},
        };
        // The capital in "Insight" shows that the source is matched without regard to case. The
        // task has no dates or owner, so nothing else can hide it.
        QCOMPARE(items({task("i1", "Send it", {{"source", "Insight"}, {"sourceSessionId", sessionId}})}, more).size(),
                 listed ? 1 : 0);
    }

    void deadlineCues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cue");
        for (const char *yes : {"Submit by Friday", "Due 5pm", "in 3 days", "Mar 12", "3/14", "tomorrow", "2025-03-07"})
            QTest::newRow(yes) << QString::fromLatin1(yes) << true;
        // The first text contains "by Friday", yet the refusal in front of it wins over the
        // weekday.
        for (const char *no : {"No deadline mentioned by Friday", "Discuss pricing", ""})
            QTest::newRow(no[0] ? no : "empty") << QString::fromLatin1(no) << false;
    }
    void deadlineCues()
    {
        QFETCH(QString, text);
        QFETCH(bool, cue);
        QCOMPARE(ProjectAttention::hasExplicitDeadlineCue(text), cue);
    }

    // The made-up 17:00 rule, through the due columns (Berlin: 16:00Z in March is 17:00 local).
    void syntheticDueTimes_data()
    {
        // The whole row is passed because the rule also reads the title and dueText to see whether
        // the wording supports the time.
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("dueAt");
        QTest::addColumn<QString>("dueDate");
        QTest::addColumn<QString>("label");
        // 17:00 local with no clock in the title: the time is dropped and its local day, Friday 7
        // March, is kept.
        QTest::newRow("17:00, weekday wording")
            << task("t", "Send the report Friday", {}, {{"due_at", "2025-03-07T16:00:00Z"}})
            << QString() << "2025-03-07" << "Mar 7, 2025";
        // "5pm" backs the stored time, so the instant stays and no separate day is given.
        QTest::newRow("17:00, clock in wording")
            << task("t", "Send the report by 5pm Friday", {}, {{"due_at", "2025-03-07T16:00:00Z"}})
            << "2025-03-07T16:00:00Z" << QString() << "Mar 7, 5:00 PM";
        // This wording names no particular day, so neither time nor day survives and the label
        // falls back to dueText.
        QTest::newRow("17:00, next week wording")
            << task("t", "Send the report", {{"dueText", "early next week"}}, {{"due_at", "2025-03-07T16:00:00Z"}})
            << QString() << QString() << "early next week";
        QTest::newRow("17:30 stays")
            << task("t", "Send", {{"dueAt", "2025-03-07T16:30:00Z"}}) << "2025-03-07T16:30:00Z" << QString() << "Mar 7, 5:30 PM";
        // 17:00Z is 18:00 in Berlin; the rule looks at the local clock and not at the stored
        // digits.
        QTest::newRow("17:00 elsewhere is not 17:00 here")
            << task("t", "Send", {{"dueAt", "2025-03-07T17:00:00Z"}}) << "2025-03-07T17:00:00Z" << QString() << "Mar 7, 6:00 PM";
        // The dropped time lies on 7 March, but the stored 8 March is what remains.
        QTest::newRow("stored day wins, synthetic time dropped")
            << task("t", "Send", {{"dueDate", "2025-03-08"}, {"dueAt", "2025-03-07T16:00:00Z"}})
            << QString() << "2025-03-08" << "Mar 8, 2025";
    }
    void syntheticDueTimes()
    {
        QFETCH(QJsonObject, row);
        QFETCH(QString, dueAt);
        QFETCH(QString, dueDate);
        QFETCH(QString, label);
        const QJsonObject data = row.value("data").toObject();
        QCOMPARE(ProjectCloudMapper::storedTaskDueAt(row, data, berlin), dueAt);
        QCOMPARE(ProjectCloudMapper::storedTaskDueDate(row, data, berlin), dueDate);
        // The expected values are passed in, which the two comparisons above have just shown to
        // equal the mapper's own.
        QCOMPARE(ProjectCloudMapper::friendlyDueLabel(dueAt, dueDate, data.value("dueText").toString()), label);
    }

    void explicitClocks()
    {
        QVERIFY(ProjectCloudMapper::hasExplicitClock("call at 17:05"));
        QVERIFY(ProjectCloudMapper::hasExplicitClock("at 9:15"));
        QVERIFY(ProjectCloudMapper::hasExplicitClock("10 a.m. sharp"));
        // A bare number is not a clock; it needs minutes or an a.m. or p.m. marker.
        QVERIFY(!ProjectCloudMapper::hasExplicitClock("room 12"));
        // Minutes must stay below 60, so 2:75 is refused although it has the right form.
        QVERIFY(!ProjectCloudMapper::hasExplicitClock("2:75"));
    }
};

// Starts the tests under a QCoreApplication, with no GUI. The moc file is included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestProjectAttention)
#include "tst_projectattention.moc"
