// The home screen's needs-attention list: the dated sections and their order, the due fields and
// text of a new task (with an injected now and time zone), and the add, delete and open
// operations over a project store whose reads the test scripts.
#include "FakeAccount.h"
#include "WaitTask.h"
#include "app/home/HomeNeedsAttention.h"
#include "backend/NativeCaptureError.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudStore.h"
#include "support/TempFolders.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <ctime>

namespace {

// Tokyo keeps UTC+9 all year, so an expected UTC string in these tests is the local time minus
// nine hours: 09:30 on March 4 becomes 2026-03-04T00:30:00Z.
const QTimeZone tokyo("Asia/Tokyo");
// Wednesday 2026-03-04, 09:30 in Tokyo (00:30 UTC).
const QDateTime tokyoNow(QDate(2026, 3, 4), QTime(9, 30), tokyo);

// The title doubles as the id, so rows that go into one list need different titles. dueRaw is
// passed on as written, blanks included.
AttentionRowData row(const QString &title, const QString &dueRaw, const QString &taskId = {})
{
    AttentionRowData r;
    r.id = title;
    r.title = title;
    r.dueRaw = dueRaw;
    r.taskId = taskId;
    return r;
}

} // namespace

// The grouping and due-text tests call static functions with a fixed now and zone. The add, delete
// and open tests build a World of their own, so no list, draft or recorded call carries over
// between them.
class TestHomeAttention : public QObject
{
    Q_OBJECT

    // Sections as "Title: a, b | Title: c".
    static QString layout(const QList<NeedsAttentionSection> &sections)
    {
        // An empty list of sections gives an empty string. Titles keep the order they have in the
        // section, so one string comparison checks sections and rows together.
        QStringList parts;
        for (const NeedsAttentionSection &section : sections) {
            QStringList titles;
            for (const AttentionRowData &r : section.rows)
                titles << r.title;
            parts << section.title + ": " + titles.join(", ");
        }
        return parts.join(" | ");
    }

    // The operations' world: an account, a project store answering with `payload`, a session
    // store, a clock, and the two backend calls recorded.
    struct World
    {
        // The order of these members matters. Later ones take paths inside temp and pointers or
        // references to the clock, the defaults and the account, and destruction runs in reverse,
        // so needs goes before the stores it points to and the folder goes last.
        TempFolders temp;
        ManualClock clock{tokyoNow};
        Defaults defaults{temp.path("defaults.ini")};
        FakeAccount account;
        ProjectCloudStore projects{&clock, &defaults, temp.path("ListCache")};
        NativeSessionStore sessions{clock, defaults, temp.path("ListCache")};
        // Stands in for the backend's tables, keyed by table name. A successful save or remove
        // edits it, so the next reload sees the result.
        ProjectRowsByTable payload;
        QList<NativeTaskFields> saved;
        QStringList deleted;
        // A null pointer means the call succeeds. A failure that is set stays in force for later
        // calls until the test clears it.
        std::exception_ptr saveFailure, deleteFailure;
        std::unique_ptr<HomeNeedsAttention> needs;
        QStringList status;
        int uuid = 0;

        World()
        {
            account.signIn("user-1", unsignedToken("user-1"), "Me@Example.com");
            ProjectCloudStore::Services s;
            // A copy: GCC 12 moves from a member named in a lambda coroutine's co_return.
            s.backendRows = [this](QString) -> QCoro::Task<ProjectRowsByTable> { co_return ProjectRowsByTable(payload); };
            projects.setServices(s);
            projects.setAccount(&account);
            sessions.setAccount(&account);
            HomeNeedsAttention::Services services;
            // These lambdas are not coroutines themselves. They hand back the task of a member
            // coroutine, whose frame keeps its own copies of the arguments and of the World
            // pointer while it is suspended.
            services.saveTask = [this](NativeTaskFields task, QString) { return save(task); };
            services.deleteTask = [this](QString id) { return remove(id); };
            // The counter goes up before it is used, so the first id begins with 00000001. The
            // pattern leaves room for one digit, which keeps the usual eight characters up to nine
            // ids.
            services.newUuid = [this] { return QStringLiteral("0000000%1-aaaa-4bbb-8ccc-dddddddddddd").arg(++uuid); };
            needs = std::make_unique<HomeNeedsAttention>(&account, &projects, &sessions, &clock, services);
            needs->setTimeZone(tokyo);
            QObject::connect(needs.get(), &HomeNeedsAttention::statusReported, [this](const QString &t) { status << t; });
        }
        ~World()
        {
            // The stores write their device copies on a thread of their own.
            projects.waitForCacheWrites();
            // This body runs before any member is destroyed, so no cache write is still under way
            // when the stores and their temporary folder go.
            sessions.waitForCacheWrites();
        }
        // Both answer on a later turn of the event loop, as the network does.
        QCoro::Task<std::optional<QJsonObject>> save(NativeTaskFields task)
        {
            // Recorded before the wait and before a possible failure, so saved counts attempts,
            // not successes.
            saved.append(task);
            QTimer turn;
            turn.start(0);
            co_await turn;
            if (saveFailure)
                std::rethrow_exception(saveFailure);
            // Reached just when no failure is set, so a failed save leaves the tables as they
            // were. Of the due fields the row carries dueDate alone, which is then what decides
            // its section after a reload.
            payload[QStringLiteral("tovrin_tasks")].append(
                QJsonObject{{"id", task.id}, {"title", task.title},
                            {"data", QJsonObject{{"dueDate", task.dueDate}, {"createdByEmail", task.createdByEmail}}}});
            // The answer carries no object. The new row reaches the list through payload.
            co_return std::nullopt;
        }
        QCoro::Task<> remove(QString id)
        {
            // As in save, the attempt is recorded first: a refused deletion followed by a
            // successful one leaves the id here twice.
            deleted.append(id);
            QTimer turn;
            turn.start(0);
            co_await turn;
            if (deleteFailure)
                std::rethrow_exception(deleteFailure);
            payload[QStringLiteral("tovrin_tasks")].removeIf([&id](const QJsonObject &r) { return r.value("id").toString() == id; });
        }
        void load(QList<QJsonObject> tasks)
        {
            // Replaces the task table and leaves the others alone, so a test can fill
            // tovrin_projects first and have both read by the same reload.
            payload[QStringLiteral("tovrin_tasks")] = std::move(tasks);
            waitTask(projects.reload(account.accessToken, account.email, true));
        }
    };

private slots:
    void initTestCase()
    {
        // The store's labels follow the process's zone and locale.
        qputenv("TZ", "Asia/Tokyo");
        // Setting the variable changes just the environment. tzset makes the C library read it
        // again.
        tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Now is 09:30 on March 4 in Tokyo. What counts is the local calendar day, not the hours
    // between: 22:30 UTC on March 3 is 07:30 on March 4, already past yet still Today.
    void sectionsByLocalDay_data()
    {
        QTest::addColumn<QString>("dueRaw");
        QTest::addColumn<QString>("section");
        QTest::newRow("empty") << "" << "No deadline";
        QTest::newRow("spaces") << "   " << "No deadline";
        // Text that is not a date is treated like an empty field, not as an error.
        QTest::newRow("free wording") << "next Friday" << "No deadline";
        QTest::newRow("plain day today") << "2026-03-04" << "Today";
        QTest::newRow("plain day tomorrow") << "2026-03-05" << "In 7 days";
        QTest::newRow("two hours ago today") << "2026-03-03T22:30:00Z" << "Today";
        // 14:59:00.500 UTC is 23:59:00.500 in Tokyo, the last minute of March 3. The fraction of a
        // second must parse too, or the row would land in No deadline.
        QTest::newRow("late yesterday") << "2026-03-03T14:59:00.500Z" << "Past 3 days";
        // The edge of the range: March 11 is seven days after March 4 and still belongs to it,
        // while March 12 in the next row does not.
        QTest::newRow("seven days ahead") << "2026-03-11" << "In 7 days";
        QTest::newRow("eight days ahead") << "2026-03-12" << "Later";
        // 20:00 UTC on the 4th is already the 5th in Tokyo.
        QTest::newRow("UTC evening is tomorrow here") << "2026-03-04T20:00:00Z" << "In 7 days";
        // 23:00 at +09:00 is 14:00 UTC, the same day in both. The offset in the text has to be
        // read for the moment to come out right.
        QTest::newRow("offset form") << "2026-03-04T23:00:00+09:00" << "Today";
    }
    void sectionsByLocalDay()
    {
        QFETCH(QString, dueRaw);
        QFETCH(QString, section);
        QCOMPARE(NeedsAttentionGrouping::sectionTitle(row("t", dueRaw), tokyoNow, tokyo), section);
    }

    void sectionAndRowOrder()
    {
        // Early comes first by time. alpha and Beta are due at the same moment, so the title
        // decides, ignoring case: a plain character comparison would put Beta before alpha, and
        // Echo before charlie.
        const QList<AttentionRowData> rows{
            row("zulu", ""),
            row("Beta", "2026-03-04T05:00:00Z"),
            row("Overdue", "2026-03-02"),
            row("alpha", "2026-03-04T05:00:00Z"),
            row("Early", "2026-03-04T01:00:00Z"),
            row("Echo", ""),
            row("charlie", "  "),
        };
        QCOMPARE(layout(NeedsAttentionGrouping::sections(rows, tokyoNow, tokyo)),
                 QString("Today: Early, alpha, Beta | Past 3 days: Overdue | No deadline: charlie, Echo, zulu"));
        // Sections without rows are left out, so no rows means no sections at all, not a set of
        // empty headings.
        QVERIFY(NeedsAttentionGrouping::sections({}, tokyoNow, tokyo).isEmpty());
        // The rows go in with the later one first, which shows that the section order does not
        // follow the input.
        QCOMPARE(layout(NeedsAttentionGrouping::sections({row("Later", "2026-04-01"), row("Soon", "2026-03-06")}, tokyoNow, tokyo)),
                 QString("In 7 days: Soon | Later: Later"));
    }

    void dueFieldsAndText_data()
    {
        QTest::addColumn<QDateTime>("picked");
        QTest::addColumn<bool>("includesTime");
        QTest::addColumn<QString>("dueAt");
        QTest::addColumn<QString>("dueDate");
        QTest::addColumn<QString>("precision");
        QTest::addColumn<QString>("text");
        // The 42 seconds stay in dueAt but are dropped from the text, which stops at the minute.
        QTest::newRow("timed")
            << QDateTime(QDate(2026, 3, 4), QTime(9, 30, 42), tokyo) << true << "2026-03-04T00:30:42Z" << "2026-03-04"
            << "datetime" << "Call the bank due Mar 4, 2026, 9:30 AM";
        // Early morning in Tokyo is the day before in UTC: the two fields name different days.
        QTest::newRow("timed, days apart")
            << QDateTime(QDate(2026, 3, 5), QTime(7, 15), tokyo) << true << "2026-03-04T22:15:00Z" << "2026-03-05"
            << "datetime" << "Call the bank due Mar 5, 2026, 7:15 AM";
        // Without a time dueAt stays empty. The date is the local one: 07:15 on March 5 in Tokyo
        // is 22:15 UTC on March 4, so going through UTC would name the wrong day.
        QTest::newRow("date only keeps the local day")
            << QDateTime(QDate(2026, 3, 5), QTime(7, 15), tokyo) << false << "" << "2026-03-05" << "date"
            << "Call the bank due Mar 5, 2026";
        QTest::newRow("afternoon")
            << QDateTime(QDate(2026, 12, 24), QTime(15, 5), tokyo) << true << "2026-12-24T06:05:00Z" << "2026-12-24"
            << "datetime" << "Call the bank due Dec 24, 2026, 3:05 PM";
    }
    void dueFieldsAndText()
    {
        QFETCH(QDateTime, picked);
        QFETCH(bool, includesTime);
        QFETCH(QString, dueAt);
        QFETCH(QString, dueDate);
        QFETCH(QString, precision);
        QFETCH(QString, text);
        // The parentheses around the expected value keep the commas inside its braces from
        // splitting the macro's arguments.
        QCOMPARE(NeedsAttentionDue::info(picked, includesTime, tokyo), (NeedsAttentionDueInfo{dueAt, dueDate, precision}));
        QCOMPARE(NeedsAttentionDue::text("Call the bank", picked, includesTime, tokyo), text);
    }

    void addSavesTheCleanedTask()
    {
        World w;
        QCOMPARE(w.needs->draftNeedsAttentionDueDate(), tokyoNow.addDays(1)); // tomorrow, same time of day
        w.needs->beginAdd();
        QVERIFY(w.needs->showAddNeedsAttention());
        w.needs->setDraftNeedsAttentionTask("  Call   the\nbank  ");
        w.needs->setDraftNeedsAttentionDueDate(QDateTime(QDate(2026, 3, 5), QTime(7, 15), tokyo));
        w.needs->setDraftNeedsAttentionIncludesTime(true);
        QSignalSpy saving(w.needs.get(), &HomeNeedsAttention::isSavingNeedsAttentionChanged);
        // A second press during the save sends nothing more.
        w.needs->add();
        // The flag is already up when add returns, before the event loop has run. That is what
        // lets the second press be ignored.
        QVERIFY(w.needs->isSavingNeedsAttention());
        QCOMPARE(w.needs->addLabel(), QString("Saving..."));
        w.needs->add();
        QTRY_VERIFY(!w.needs->isSavingNeedsAttention());

        // Two presses, one request.
        QCOMPARE(w.saved.size(), 1);
        const NativeTaskFields &t = w.saved[0];
        QCOMPARE(t.id, QString("attention-task-00000001-aaaa-4bbb-8ccc-dddddddddddd"));
        // Runs of spaces and line breaks shrink to one space and the ends are trimmed.
        QCOMPARE(t.title, QString("Call the bank"));
        QCOMPARE(t.owner, QString("You"));
        // 07:15 on March 5 minus nine hours is 22:15 on March 4 in UTC, while dueDate below keeps
        // the day that was picked.
        QCOMPARE(t.dueAt, QString("2026-03-04T22:15:00Z"));
        QCOMPARE(t.dueDate, QString("2026-03-05"));
        QCOMPARE(t.duePrecision, QString("datetime"));
        QCOMPARE(t.dueLabel, QString("Call the bank due Mar 5, 2026, 7:15 AM"));
        QCOMPARE(t.dueText, t.dueLabel);
        QCOMPARE(t.assignedEmail, QString("me@example.com"));
        QCOMPARE(t.createdByEmail, QString("me@example.com"));
        QCOMPARE(t.ownerUserId, QString("user-1"));
        QCOMPARE(t.source, QString("attention-manual"));
        // Taken from the injected clock, 09:30 in Tokyo, so the value does not depend on when the
        // test runs.
        QCOMPARE(t.createdAt, QString("2026-03-04T00:30:00Z"));
        QVERIFY(t.projectId.isEmpty() && t.sourceSessionId.isEmpty());

        QCOMPARE(w.status, (QStringList{"Saving needs attention task.", "Needs attention task added."}));
        QVERIFY(!w.needs->showAddNeedsAttention());
        QCOMPARE(w.needs->draftNeedsAttentionTask(), QString());
        QVERIFY(!w.needs->draftNeedsAttentionIncludesTime());
        // The reload shows the new task in its section.
        QCOMPARE(layout(w.needs->sections()), QString("In 7 days: Call the bank"));
        QCOMPARE(w.needs->rowsModel()->count(), 1);
    }

    void addThatCannotSaveKeepsTheDraft()
    {
        World w;
        w.needs->beginAdd();
        // Blank: nothing happens at all.
        w.needs->setDraftNeedsAttentionTask(" \n ");
        // The task is awaited directly here, so the outcome is settled when waitTask returns and
        // the checks need no polling.
        waitTask(w.needs->addNeedsAttentionTask());
        QVERIFY(w.status.isEmpty() && w.saved.isEmpty());

        w.needs->setDraftNeedsAttentionTask("Pay rent");
        // The text of a server error is expected in the status line word for word.
        w.saveFailure = std::make_exception_ptr(NativeCaptureError::server("Needs attention task could not be saved."));
        waitTask(w.needs->addNeedsAttentionTask());
        QCOMPARE(w.status.last(), QString("Needs attention task could not be saved."));
        QVERIFY(w.needs->showAddNeedsAttention());
        QCOMPARE(w.needs->draftNeedsAttentionTask(), QString("Pay rent"));
        QVERIFY(!w.needs->isSavingNeedsAttention());

        w.account.signOut();
        waitTask(w.needs->addNeedsAttentionTask());
        QCOMPARE(w.status.last(), QString("Sign in before adding needs attention tasks."));
        // The one entry is the refused attempt from before, since save records first. The
        // signed-out attempt added none.
        QCOMPARE(w.saved.size(), 1);
        QCOMPARE(w.needs->draftNeedsAttentionTask(), QString("Pay rent"));
    }

    // The draft can be cleared by the closing sheet or by a successful save. While a save runs,
    // closing must leave it alone, or a save that then failed would have no text left to keep.
    void closingTheAddSheetDuringASave()
    {
        World w;
        w.needs->beginAdd();
        w.needs->setDraftNeedsAttentionTask("Pay rent");
        w.needs->add();
        QVERIFY(w.needs->isSavingNeedsAttention());
        w.needs->addSheetClosed();
        QCOMPARE(w.needs->draftNeedsAttentionTask(), QString("Pay rent")); // kept while the save runs
        QTRY_VERIFY(!w.needs->isSavingNeedsAttention());
        QCOMPARE(w.needs->draftNeedsAttentionTask(), QString()); // reset by the save's success
        // Closed with no save running: the draft starts over.
        w.needs->setDraftNeedsAttentionTask("Something");
        w.needs->addSheetClosed();
        QCOMPARE(w.needs->draftNeedsAttentionTask(), QString());
    }

    void deleteFromTheSheet()
    {
        World w;
        // Neither task has a due date, so both fall into No deadline, sorted by title: Pay rent is
        // record 0 and Team goal record 1. The project_id is what bars the second from deletion.
        w.load({QJsonObject{{"id", "t1"}, {"title", "Pay rent"}},
                QJsonObject{{"id", "t2"}, {"title", "Team goal"}, {"project_id", "p1"}}});
        w.needs->open();
        QCOMPARE(w.needs->rowsModel()->count(), 2);
        // requestDelete takes the row's key, while deletingId and the backend call use the task's
        // own id, t1.
        const QString rent = w.needs->rowsModel()->records().at(0).key;
        const QString goal = w.needs->rowsModel()->records().at(1).key;
        // A project's task cannot be deleted here.
        w.needs->requestDelete(goal);
        QCOMPARE(w.needs->pendingDeleteTitle(), QString());
        // Cancel leaves everything as it was.
        w.needs->requestDelete(rent);
        QCOMPARE(w.needs->pendingDeleteTitle(), QString("Pay rent"));
        w.needs->cancelDelete();
        QCOMPARE(w.needs->pendingDeleteTitle(), QString());
        QVERIFY(w.deleted.isEmpty());

        // A refused deletion: the alert text, the row still listed, the status line untouched.
        w.deleteFailure = std::make_exception_ptr(NativeCaptureError::server("The deadline could not be deleted."));
        w.needs->requestDelete(rent);
        // The spy is made before the deletion starts so that its end cannot be missed. It serves
        // both attempts, as wait looks for a new emission and not an earlier one.
        QSignalSpy ended(w.needs.get(), &HomeNeedsAttention::deleteEnded);
        w.needs->confirmDelete();
        QCOMPARE(w.needs->deletingId(), QString("t1"));
        w.needs->requestDelete(rent); // every delete button is disabled meanwhile
        // Confirming has already emptied the pending title, and the request made during the
        // deletion must not fill it again.
        QCOMPARE(w.needs->pendingDeleteTitle(), QString());
        QVERIFY(ended.wait());
        QCOMPARE(w.needs->deleteFailure(), QString("The deadline could not be deleted."));
        QCOMPARE(w.needs->deletingId(), QString());
        QCOMPARE(w.needs->rowsModel()->count(), 2);
        QVERIFY(w.status.isEmpty());
        w.needs->dismissDeleteFailure();
        QCOMPARE(w.needs->deleteFailure(), QString());

        // Without this reset the second attempt would be refused as well.
        w.deleteFailure = nullptr;
        w.needs->requestDelete(rent);
        w.needs->confirmDelete();
        QVERIFY(ended.wait());
        QCOMPARE(w.deleted, (QStringList{"t1", "t1"}));
        QCOMPARE(w.needs->deleteFailure(), QString());
        // The single entry comes from the second attempt. The refused one spoke through
        // deleteFailure alone.
        QCOMPARE(w.status, (QStringList{"Deadline deleted."}));
        QCOMPARE(w.needs->rowsModel()->count(), 1);
        QVERIFY(w.needs->showNeedsAttention()); // the sheet stays open

        // Signed out: the alert says so and no request goes out.
        w.account.signOut();
        // Called directly with a row that is not in the list. The returned text is the alert's
        // message.
        QCOMPARE(waitTask(w.needs->deleteNeedsAttentionTask(row("Team goal", "", "t9"))),
                 std::optional<QString>("Sign in before deleting deadlines."));
        QCOMPARE(w.deleted.size(), 2);
    }

    void openWhatATaskComesFrom_data()
    {
        QTest::addColumn<QString>("sessionId");
        QTest::addColumn<QString>("projectId");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("status");
        // The spaces around s1 are trimmed before the lookup. A session that is found wins over
        // the project.
        QTest::newRow("session and project: the session") << " s1 " << "p1" << "session s1" << "";
        QTest::newRow("session gone, project there") << "gone" << "p1" << "project p1" << "";
        QTest::newRow("project only") << "" << "p1" << "project p1" << "";
        // With both ids given and neither found, the message speaks of the session. The project's
        // message needs an empty session id, as in the next row.
        QTest::newRow("neither found, session id decides") << "gone" << "p-gone" << ""
                                                          << "This task's source session is not available here.";
        QTest::newRow("project not found") << "" << "p-gone" << "" << "This task's project is not available here.";
        QTest::newRow("not linked") << "" << "" << "" << "This task is not linked to a session or project.";
    }
    void openWhatATaskComesFrom()
    {
        QFETCH(QString, sessionId);
        QFETCH(QString, projectId);
        QFETCH(QString, opened);
        QFETCH(QString, status);
        World w;
        NativeSessionRecord session;
        session.id = "s1";
        session.title = "Budget review";
        w.sessions.upsert(session);
        // Must be in place before load, which reads the tables. The user_id is that of the
        // signed-in account.
        w.payload["tovrin_projects"] = {QJsonObject{{"id", "p1"}, {"name", "Launch"}, {"user_id", "user-1"}}};
        w.load({});
        // Checks the setup: without the project, the rows that expect it to open would fail for an
        // unrelated reason.
        QCOMPARE(w.projects.projects().size(), 1);

        QString got;
        connect(w.needs.get(), &HomeNeedsAttention::openSession, this, [&](const QString &id) { got = "session " + id; });
        connect(w.needs.get(), &HomeNeedsAttention::openProject, this, [&](const QString &id) { got = "project " + id; });
        w.needs->open();
        AttentionRowData r = row("Task", "");
        r.sourceSessionId = sessionId;
        r.projectId = projectId;
        w.needs->openNeedsAttention(r);
        QVERIFY(!w.needs->showNeedsAttention()); // the sheet closes at once
        QVERIFY(got.isEmpty() && w.status.isEmpty()); // the rest comes after the pause
        // Either outcome ends the wait. Both are compared afterwards, so a case that opened the
        // right thing but also reported a status would fail.
        QTRY_VERIFY(!got.isEmpty() || !w.status.isEmpty());
        QCOMPARE(got, opened);
        QCOMPARE(w.status.join(""), status);
    }
};

// Supplies main with an application object, whose event loop drives the zero-length timers and the
// waits above.
QTEST_MAIN(TestHomeAttention)
#include "tst_homeattention.moc"
