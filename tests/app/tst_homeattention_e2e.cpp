// The needs-attention list against the real local backend: the seeded tasks in their sections,
// a task added through the list and deleted again, refused deletions (another owner; a task
// gone meanwhile, shown in the sheet's alert).
#include "FakeAccount.h"
#include "app/home/HomeNeedsAttention.h"
#include "backend/stores/NativeSessionStore.h"
#include "LocalBackendFixture.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudStore.h"
#include "support/TempFolders.h"
#include "support/WaitTask.h"

#include <QSignalSpy>
#include <QTest>

class TestHomeAttentionEndToEnd : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend;
    TempFolders temp;
    // The backend seeds relative to its own clock: read "today" from the same one.
    ManualClock clock{QDateTime::currentDateTimeUtc()};
    Defaults defaults{temp.path("defaults.ini")};
    FakeAccount account;
    std::unique_ptr<ProjectCloudStore> projects;
    std::unique_ptr<NativeSessionStore> sessions;
    std::unique_ptr<HomeNeedsAttention> needs;
    QString annToken;
    QStringList status;

    QString sectionOf(const QString &title) const
    {
        for (const NeedsAttentionListRow &row : needs->rowsModel()->records()) {
            if (row.row.title == title)
                return row.section;
        }
        return {};
    }
    QString keyOf(const QString &title) const
    {
        for (const NeedsAttentionListRow &row : needs->rowsModel()->records()) {
            if (row.row.title == title)
                return row.key;
        }
        return {};
    }
    // The sheet's delete as a user confirms it; the alert's text or "".
    QString deleteInSheet(const QString &title)
    {
        QSignalSpy ended(needs.get(), &HomeNeedsAttention::deleteEnded);
        needs->requestDelete(keyOf(title));
        if (needs->pendingDeleteTitle() != title)
            return QStringLiteral("(no confirmation)");
        needs->confirmDelete();
        if (!ended.wait(30000))
            return QStringLiteral("(no answer)");
        return needs->deleteFailure();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(backend.start());
        backend.signIn(account);
        annToken = backend.signUp("ann@example.com").accessToken;
        QVERIFY(!annToken.isEmpty());

        projects = std::make_unique<ProjectCloudStore>(&clock, &defaults, temp.path("ListCache"));
        projects->setAccount(&account);
        sessions = std::make_unique<NativeSessionStore>(clock, defaults, temp.path("ListCache"));
        needs = std::make_unique<HomeNeedsAttention>(&account, projects.get(), sessions.get(), &clock);
        connect(needs.get(), &HomeNeedsAttention::statusReported, this, [this](const QString &t) { status << t; });
        waitTask(projects->reload(account.accessToken, account.email, true));
        needs->open();
    }

    void seededTasksInTheirSections()
    {
        QCOMPARE(sectionOf("Renew the parking permit"), QString("In 7 days"));
        QCOMPARE(sectionOf("Book a dentist appointment"), QString("No deadline"));
        QCOMPARE(sectionOf("Send the follow-up notes"), QString("In 7 days"));
        QCOMPARE(sectionOf("Review the launch checklist"), QString("In 7 days"));
        QVERIFY(!sectionOf("Call the bank about the card").isEmpty());
        // The project's deadline is not deletable here; a personal one is.
        for (const NeedsAttentionListRow &row : needs->rowsModel()->records()) {
            if (row.row.title == "Review the launch checklist")
                QVERIFY(!row.row.canDelete());
            if (row.row.title == "Book a dentist appointment")
                QVERIFY(row.row.canDelete());
        }
    }

    void addGroupAndDelete()
    {
        needs->beginAdd();
        needs->setDraftNeedsAttentionTask("  File   the\ttaxes ");
        needs->setDraftNeedsAttentionDueDate(clock.now().addDays(30));
        needs->setDraftNeedsAttentionIncludesTime(false);
        waitTask(needs->addNeedsAttentionTask());
        QCOMPARE(status.last(), QString("Needs attention task added."));
        QCOMPARE(sectionOf("File the taxes"), QString("Later"));
        QVERIFY(!needs->showAddNeedsAttention());

        QCOMPARE(deleteInSheet("File the taxes"), QString());
        QCOMPARE(status.last(), QString("Deadline deleted."));
        QVERIFY(sectionOf("File the taxes").isEmpty());
    }

    void refusedDeletions()
    {
        // Only the owner changes or deletes a task: Ann cannot touch the demo account's.
        QString dentist;
        for (const NeedsAttentionListRow &row : needs->rowsModel()->records()) {
            if (row.row.title == "Book a dentist appointment")
                dentist = row.row.taskId;
        }
        QVERIFY(!dentist.isEmpty());
        const QByteArray ann = "Bearer " + annToken.toUtf8();
        QCOMPARE(backend.request("DELETE", "/api/attention-task",
                                 QJsonDocument(QJsonObject{{"taskId", dentist}}).toJson(), {{"Authorization", ann}}).status, 403);
        QCOMPARE(backend.request("POST", "/api/attention-task",
                                 QJsonDocument(QJsonObject{{"task", QJsonObject{{"id", dentist}, {"title", "Mine now"}}}}).toJson(),
                                 {{"Authorization", ann}}).status, 403);

        // Deleted elsewhere meanwhile: the sheet's deletion is refused in its alert, the row stays
        // until the next read, and the status line is untouched.
        QCOMPARE(backend.request("DELETE", "/api/attention-task", QJsonDocument(QJsonObject{{"taskId", dentist}}).toJson(),
                                 {{"Authorization", "Bearer " + account.accessToken.toUtf8()}}).status, 200);
        const int before = status.size();
        QCOMPARE(deleteInSheet("Book a dentist appointment"), QString("Task not found."));
        QCOMPARE(sectionOf("Book a dentist appointment"), QString("No deadline"));
        QCOMPARE(status.size(), before);
        needs->dismissDeleteFailure();
        waitTask(projects->reload(account.accessToken, account.email, true));
        QVERIFY(sectionOf("Book a dentist appointment").isEmpty());
        projects->waitForCacheWrites();
    }
};

QTEST_GUILESS_MAIN(TestHomeAttentionEndToEnd)
#include "tst_homeattention_e2e.moc"
