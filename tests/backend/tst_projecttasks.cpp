// Task rows: the reader of `tovrin_tasks` rows, the due values that come from them, and the
// stored deadline tasks of one session as the project store answers them.
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudMapper.h"
#include "backend/projects/ProjectCloudStore.h"
#include "backend/projects/ProjectDueValues.h"
#include "support/FakeAccount.h"
#include "support/WaitTask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

// QJsonDocument gives a null document on a parse error, and its object() is empty, so a typo in a
// row's text shows up below as missing fields rather than as a parse failure.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Puts the row into a one-element list and takes the first result. first() needs a non-empty list,
// so this relies on the mapper answering even an empty object with a task.
ProjectCloudTask one(const QJsonObject &row)
{
    return ProjectCloudMapper::tasks({row}).first();
}

} // namespace

// Qt Test runs the private slots as tests and feeds each one from the slot of the same name ending
// in _data, where there is one. initMain is called before the application object exists, so the
// zone is set before any date is converted.
class TestProjectTasks : public QObject
{
    Q_OBJECT
public:
    // Due values depend on the local time zone: pin one with a daylight-saving rule.
    static void initMain() { qputenv("TZ", "America/New_York"); }

private slots:
    // The row has no columns beside "data", so each value checked here must have come from the
    // nested object.
    void everyFieldFromTheDataObject()
    {
        const ProjectCloudTask task = one(json(R"({"data": {
            "id": "t1", "title": "Send notes", "assignedMember": "Ann", "status": "Done",
            "dueAt": "2025-03-07T14:30:00Z", "duePrecision": "datetime", "projectId": "p1",
            "ownerUserId": "u1", "assignedEmail": "Ann@Example.com", "assignedUserId": "u1",
            "createdByUserId": "u2", "createdByEmail": "BOB@example.com", "source": "insight",
            "sourceSessionId": "s1", "sourceSessionTitle": "Sync", "sourceSessionDate": "2025-03-01T10:00:00Z",
            "dueText": "by Friday 9:30am", "createdAt": "c1", "updatedAt": "u-data", "completedAt": "done-at",
            "overviewStepRef": "step-1",
            "contributionHistory": [{"id": "k1", "title": "Did it", "completedAt": "2025-03-04T10:00:00Z"}, "bare text",
                                    {"id": "k2", "member": "Ann", "completedAt": "2025-03-05T10:00:00.5Z"},
                                    {"id": "k3", "member": "Ann"}]}})"));
        QCOMPARE(task.id, "t1");
        QCOMPARE(task.title, "Send notes");
        QCOMPARE(task.owner, "Ann");
        QCOMPARE(task.status, "Done"); // letter case kept
        QCOMPARE(task.dueAt, "2025-03-07T14:30:00Z");
        // dueAt and dueDate exclude each other: this task keeps its time, so the day stays empty.
        QCOMPARE(task.dueDate, "");
        // 14:30 UTC is 9:30 in New York, still five hours behind on March 7 because daylight
        // saving starts on March 9 in 2025. A label with a time leaves the year out.
        QCOMPARE(task.dueLabel, "Mar 7, 9:30 AM");
        QCOMPARE(task.assignedEmail, "ann@example.com");
        QCOMPARE(task.createdByEmail, "bob@example.com");
        QCOMPARE(task.sourceSessionId, "s1");
        QCOMPARE(task.updatedAt, "u-data");
        QCOMPARE(task.contributionVersion, "u-data");
        // Two of the four entries remain: the bare text is no object, and k3 has no completedAt. A
        // missing member does not drop an entry (k1), and neither does a fraction in the time
        // (k2).
        QCOMPARE(task.contributionHistory.size(), 2);
        QCOMPARE(task.contributionHistory.at(1).member, "Ann");
        QVERIFY(task.isDone());
        // Neither the id "t1" nor the source "insight" makes a member task by the cases in
        // memberTasks_data, so another field of this row decides here.
        QVERIFY(ProjectCloudMapper::isProjectMemberTask(task));
    }

    void columnsWinAndFallbacksFill()
    {
        const ProjectCloudTask task = one(json(R"({"id": 42, "title": "  ", "user_id": "u9", "updated_at": "col",
            "data": {"title": "Plan", "updatedAt": "data", "sessionId": "s2", "source_session_id": "s3"}})"));
        // A numeric id becomes text.
        QCOMPARE(task.id, "42");
        // The title column holds just blanks, which counts as missing, so the title inside "data"
        // is used.
        QCOMPARE(task.title, "Plan");
        QCOMPARE(task.owner, "Unassigned");
        QCOMPARE(task.status, "open");
        QCOMPARE(task.ownerUserId, "u9");
        QCOMPARE(task.updatedAt, "col");
        // updatedAt prefers the column, while contributionVersion keeps the value from "data". The
        // two agree in the first test because that row has no column, so one cannot replace the
        // other.
        QCOMPARE(task.contributionVersion, "data");
        // Inside "data", sessionId comes before source_session_id; the next check shows the latter
        // filling in when it stands alone.
        QCOMPARE(task.sourceSessionId, "s2");
        QCOMPARE(one(json(R"({"data": {"source_session_id": "s3"}})")).sourceSessionId, "s3");

        const QJsonObject bare;
        // A row without an id gets a fresh one on each mapping, so two readings of the same row
        // cannot be matched by id.
        const QString first = one(bare).id, second = one(bare).id;
        QCOMPARE(one(bare).title, "Untitled task");
        QVERIFY(first != second);
        QCOMPARE(first, first.toUpper());
        // 36 characters is a UUID without braces: 32 hexadecimal digits and 4 hyphens.
        QCOMPARE(first.size(), 36);
    }

    void memberTasks_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("member");
        // The source is trimmed and compared without regard to case, and it is enough without the
        // id prefix.
        QTest::newRow("voice, spaced and capitals") << "x" << "  Member-Voice " << true;
        QTest::newRow("member id, no source") << "member-task-1" << "" << true;
        QTest::newRow("member id, manual") << "member-task-1" << "MANUAL" << true;
        // With the member prefix, an empty or manual source passes, but "insight" overrules the
        // prefix.
        QTest::newRow("member id, insight") << "member-task-1" << "insight" << false;
        // Unlike the source, the id prefix is compared with its letter case.
        QTest::newRow("capital prefix") << "MEMBER-TASK-1" << "" << false;
        QTest::newRow("deadline") << "deadline-s-1" << "insight" << false;
    }
    void memberTasks()
    {
        QFETCH(QString, id);
        QFETCH(QString, source);
        // The other fields keep their defaults, so id and source alone decide the result.
        ProjectCloudTask task;
        task.id = id;
        task.source = source;
        QFETCH(bool, member);
        QCOMPARE(ProjectCloudMapper::isProjectMemberTask(task), member);
    }

    // 2025-03-07 17:00 in New York is 22:00 UTC; 17:30 and a 17:00 of another zone stay times.
    void syntheticDueTimes_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("dueAt");
        QTest::addColumn<QString>("dueDate");
        QTest::addColumn<QString>("label");
        // No clock time in the wording, so the 17:00 is dropped and the local day is kept. A label
        // for a day carries the year.
        QTest::newRow("five o'clock, weekday wording")
            << R"({"title": "Send the report Friday", "due_at": "2025-03-07T22:00:00Z"})" << "" << "2025-03-07"
            << "Mar 7, 2025";
        QTest::newRow("clock time in the wording")
            << R"({"title": "Send the report by 5pm Friday", "due_at": "2025-03-07T22:00:00Z"})"
            << "2025-03-07T22:00:00Z" << "" << "Mar 7, 5:00 PM";
        // This wording names no day, so both due fields end up empty and the label is the wording
        // itself.
        QTest::newRow("next week drops the day")
            << R"({"title": "Send", "due_at": "2025-03-07T22:00:00Z", "data": {"dueText": "early next week"}})" << ""
            << "" << "early next week";
        QTest::newRow("half past five")
            << R"({"title": "Send", "due_at": "2025-03-07T22:30:00Z"})" << "2025-03-07T22:30:00Z" << ""
            << "Mar 7, 5:30 PM";
        // 17:00 UTC is noon in New York: the hour is tested after conversion to local time, not as
        // written.
        QTest::newRow("five o'clock of another zone")
            << R"({"title": "Send", "due_at": "2025-03-07T17:00:00Z"})" << "2025-03-07T17:00:00Z" << ""
            << "Mar 7, 12:00 PM";
        // By itself this dueAt would give March 7; the stored dueDate replaces it and the time is
        // dropped.
        QTest::newRow("stored day wins")
            << R"({"title": "Send", "data": {"dueAt": "2025-03-07T22:00:00Z", "dueDate": "2025-03-09"}})" << ""
            << "2025-03-09" << "Mar 9, 2025";
    }
    void syntheticDueTimes()
    {
        QFETCH(QString, row);
        const ProjectCloudTask task = one(json(row.toUtf8().constData()));
        QFETCH(QString, dueAt);
        QFETCH(QString, dueDate);
        QFETCH(QString, label);
        QCOMPARE(task.dueAt, dueAt);
        QCOMPARE(task.dueDate, dueDate);
        QCOMPARE(task.dueLabel, label);
    }

    void explicitClocks()
    {
        // A 24-hour time needs minutes; an hour alone needs am or pm, with or without dots and a
        // space.
        for (const char *yes : {"call at 17:05", "at 9:15", "10 a.m.", "5pm"})
            QVERIFY2(ProjectCloudMapper::hasExplicitClock(QString::fromUtf8(yes)), yes);
        // A number by itself is no clock time, and 75 is out of range for minutes.
        for (const char *no : {"room 12", "2:75", "next Friday"})
            QVERIFY2(!ProjectCloudMapper::hasExplicitClock(QString::fromUtf8(no)), no);
    }

    void deadlineTasksOfOneSession()
    {
        // Declared first and so destroyed last: the store goes before the account, defaults and
        // clock it was given pointers to, and the directory goes after them.
        QTemporaryDir dir;
        ManualClock clock;
        Defaults defaults(dir.filePath("defaults.ini"));
        FakeAccount account;
        account.accessToken = unsignedToken("user-1");
        account.id = QStringLiteral("user-1");
        ProjectCloudStore store(&clock, &defaults, dir.filePath("ListCache"));
        store.setAccount(&account);
        // The list is out of order on purpose: the done task has an early date yet comes first
        // here, and undated b stands before the older a.
        const QJsonArray rows = QJsonDocument::fromJson(R"([
            {"id": "done-early", "status": "done", "data": {"sourceSessionId": "s1", "dueDate": "2025-01-01"}},
            {"id": "open-undated-b", "created_at": "2025-02-02", "data": {"sourceSessionId": "s1"}},
            {"id": "other", "data": {"sourceSessionId": "s2", "dueDate": "2025-01-01"}},
            {"id": "open-undated-a", "created_at": "2025-02-01", "data": {"sourceSessionId": "s1"}},
            {"id": "open-dated", "data": {"sourceSessionId": "s1", "dueDate": "2025-03-01"}},
            {"id": "open-dated-same", "data": {"sourceSessionId": "s1", "dueDate": "2025-03-01"}}
        ])").array();
        QList<QJsonObject> taskRows;
        for (const QJsonValue &row : rows)
            taskRows.append(row.toObject());
        // The rows are copied into the closure. A coroutine lambda reads its captures from the
        // closure object, so that object has to live until the task has finished.
        store.services().backendRows = [taskRows](QString) -> QCoro::Task<ProjectRowsByTable> {
            co_return ProjectRowsByTable{{QStringLiteral("tovrin_projects"), {}}, {QStringLiteral("tovrin_tasks"), taskRows}};
        };
        // The reload must have finished before deadlineTasks is asked.
        waitTask(store.reload(account.accessToken, "ann@example.com", true));

        QStringList ids;
        // The session id is given with blanks and a newline to show that it is trimmed before
        // matching.
        for (const ProjectCloudTask &task : store.deadlineTasks(QStringLiteral("  s1\n")))
            ids.append(task.id);
        // Open tasks come before done ones, dated before undated, and undated ones by creation
        // time. "other" is missing because it belongs to s2.
        QCOMPARE(ids, QStringList({"open-dated", "open-dated-same", "open-undated-a", "open-undated-b", "done-early"}));
        // A blank session id matches nothing.
        QVERIFY(store.deadlineTasks(QStringLiteral("   ")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestProjectTasks)
#include "tst_projecttasks.moc"
