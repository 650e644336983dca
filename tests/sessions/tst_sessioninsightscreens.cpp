// The overview and decisions tabs as a user sees them, in each of their states.
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/stores/NativeSessionStore.h"
#include "backend/projects/ProjectCloudStore.h"
#include "support/FakeAccount.h"
#include "support/ScreenHarness.h"
#include "support/WaitTask.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The owner is the id that initTestCase signs in with, so these records belong to the account. The
// start time falls on a Monday, which puts "Friday 5pm" four days later, the due time of the
// stored open task.
NativeSessionRecord meeting(const QString &id, const QString &title)
{
    NativeSessionRecord record;
    record.id = id;
    record.title = title;
    record.ownerUserId = QStringLiteral("user-1");
    record.occurredAt = QStringLiteral("2025-03-03T10:00:00Z");
    return record;
}

// An empty summary or owner is allowed; the test data uses both an empty summary and the owner
// "team".
NativeInsightAction action(const QString &title, const QString &summary, const QString &owner)
{
    NativeInsightAction a;
    a.title = title;
    a.summary = summary;
    a.owner = owner;
    return a;
}

} // namespace

// The stores are filled once in initTestCase, and the tests then load one tab at a time over them.
// The session id passed in picks the state to show: a full recap, sections, pending, failed,
// stored tasks or no record. Items are looked up by name and their properties compared, so
// renaming one in the interface breaks the tests that use it. A new state needs its own record in
// initTestCase, added before the reload.
class TestSessionInsightScreens : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Members are destroyed in reverse order, so the stores declared below go before the clock,
    // the defaults and the account they point to, and the temporary directory above goes last.
    ManualClock clock;
    std::unique_ptr<Defaults> defaults;
    FakeAccount account;
    std::unique_ptr<NativeSessionStore> sessions;
    std::unique_ptr<ProjectCloudStore> projects;
    // The session hook answers from this member whenever it is called, so it has to last as long
    // as the store.
    QList<NativeSessionRecord> records;
    ScreenHarness screens{QStringLiteral("sessions")};

    // The store is handed over as a plain pointer and stays owned by this class. The two flags
    // describe what the surrounding screen would say about retrying.
    bool showOverview(const QString &id, bool canRetry = false, bool retrying = false)
    {
        return screens.load("Tovrin.Sessions", "SessionOverviewContent",
                            {{"sessionStore", QVariant::fromValue(sessions.get())},
                             {"sessionId", id},
                             {"canRetry", canRetry},
                             {"retrying", retrying}},
                            {720, 900});
    }
    bool showDecisions(const QString &id)
    {
        // QVariant::fromValue records the static type of its argument, so the cast hands the
        // screen an AccountSession pointer and not a FakeAccount one.
        return screens.load("Tovrin.Sessions", "SessionDecisionsContent",
                            {{"sessionStore", QVariant::fromValue(sessions.get())},
                             {"projectStore", QVariant::fromValue(projects.get())},
                             {"account", QVariant::fromValue(static_cast<AccountSession *>(&account))},
                             {"sessionId", id}},
                            {720, 900});
    }
    // Hidden items are left out, because an item that exists but is not visible is nothing the
    // user sees. An item without a text property would add an empty string.
    QStringList texts(const QString &name) const
    {
        QStringList out;
        for (QQuickItem *item : screens.findAll(name))
            if (item->isVisible())
                out.append(item->property("text").toString());
        return out;
    }

private slots:
    void initTestCase()
    {
        // Settings and both caches live in the temporary directory, so a run neither reads nor
        // changes the user's own.
        defaults = std::make_unique<Defaults>(dir.filePath("defaults.ini"));
        account.signIn(QStringLiteral("user-1"), QStringLiteral("tok"), QStringLiteral("ann@example.com"));
        sessions = std::make_unique<NativeSessionStore>(clock, *defaults, dir.filePath("ListCache"));
        sessions->setAccount(&account);
        projects = std::make_unique<ProjectCloudStore>(&clock, defaults.get(), dir.filePath("ProjectCache"));
        projects->setAccount(&account);

        NativeSessionRecord recap = meeting("recap", "Weekly product sync");
        recap.startHere = QStringLiteral("Speaker 1 walked through the launch plan and the budget for May.");
        // Maps the label used in the stored texts to a name. The recap, the action owner and the
        // decisions are expected to show Ann wherever they say Speaker 1.
        recap.speakerNames = QMap<QString, QString>{{"Speaker 1", "Ann"}};
        recap.summary = {"The beta opens to 200 teams.", "Budget: cut by 10% for the quarter",
                         "Speaker 1 owns the launch checklist.", "Support hours stay the same.",
                         "Launch: moved from April to May", "Design review happens weekly."};
        // Two of the six summary lines are marked as changes, which leaves 6 - 2 = 4 takeaways.
        // They are listed with 4 before 1, and the screen is expected to keep this order.
        recap.summaryChanges = QList<NativeSummaryChange>{{4, "New direction"}, {1, "Added"}};
        // Of these two owners the overview is expected to show Ann alone, so the owner "team"
        // stays hidden.
        recap.actions = {action("Send the deck to Speaker 1", "Before Thursday's review", "Speaker 1"),
                         action("Book the venue", "", "team")};
        // The repeated decision is deliberate: the tab must show both and not merge equal texts.
        recap.decisions = {"Ship the beta on May 6.", "Speaker 1 owns the checklist.", "Ship the beta on May 6."};
        recap.unresolvedQuestions = {"Who pays for the venue?"};
        recap.deadlines = {"Send the revised slides by Friday 5pm", "Book the venue next week",
                           "Finish the budget draft"};
        NativeSessionRecord stored = meeting("stored", "Budget review");
        // Has the same text as the open task stored below. The tab must show two deadlines for
        // this session, the stored tasks, and not add this one as a third.
        stored.deadlines = {"Send the revised slides by Friday 5pm"};

        NativeSessionRecord sections = meeting("sections", "Planning");
        // The three lists are ideas, changes of plan and updates, in that order. The middle one is
        // empty, so its section must not appear.
        sections.overviewSections = NativeOverviewSections{{"Pricing: try a yearly plan"}, {},
                                                           {"Hiring: two offers out", "The office moves in June."}};
        sections.actions = {action("Draft the pricing page", "", "Ben")};

        NativeSessionRecord pending = meeting("pending", "Just recorded");
        pending.pendingLiveInsights = true;
        // An error text is all that sets this record apart from a plain one, and it is enough to
        // bring up the failed state.
        NativeSessionRecord failed = meeting("failed", "Notes failed");
        failed.insightError = QStringLiteral("model timed out");

        // No record is called "nowhere", the id that the tests for a missing record use.
        records = {recap, sections, pending, failed, stored};
        sessions->services().loadSessions = [this](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            co_return records;
        };
        waitTask(sessions->reload(QStringLiteral("tok"), true));

        // Two stored deadline tasks of "stored", one of them done.
        const auto row = [](const QString &id, const QString &title, const QString &status, const QString &dueAt) {
            return QJsonObject{{"id", id}, {"title", title}, {"status", status}, {"source", "insight"},
                               {"due_at", dueAt},
                               {"data", QJsonObject{{"sourceSessionId", "stored"}, {"dueText", title},
                                                    {"sourceSessionDate", "2025-03-03T10:00:00Z"}}}};
        };
        const QList<QJsonObject> taskRows{
            row("t-open", "Send the revised slides by Friday 5pm", "open", "2025-03-07T17:00:00Z"),
            row("t-done", "Book the venue by March 5", "done", "")};
        // The rows are captured by value because the hook stays in the store after this function
        // has returned. A reference to the local list would dangle.
        projects->services().backendRows = [taskRows](QString) -> QCoro::Task<ProjectRowsByTable> {
            co_return ProjectRowsByTable{{QStringLiteral("tovrin_projects"), {}}, {QStringLiteral("tovrin_tasks"), taskRows}};
        };
        waitTask(projects->reload(QStringLiteral("tok"), "ann@example.com", true));
        // Signed out from here on, so the checklist neither refreshes nor saves on its own.
        account.accessToken.clear();
    }

    // Runs after each test, so a warning raised while a screen was shown fails that test even when
    // all its own checks passed.
    void cleanup() { QVERIFY2(screens.reset(), "warnings while showing the screens (listed above)"); }

    void recap()
    {
        QVERIFY(showOverview("recap"));
        QCOMPARE(texts("recapText"), QStringList{"Ann walked through the launch plan and the budget for May."});
        // Four takeaways fold to three until asked.
        QCOMPARE(texts("takeaway").size(), 3);
        QQuickItem *expand = screens.find("session-summary-expand");
        QVERIFY(expand && expand->isVisible());
        QCOMPARE(expand->property("text").toString(), "Show all 4 takeaways");
        QCOMPARE(texts("changeKind"), (QStringList{"New direction", "Added"}));
        QCOMPARE(texts("actionOwner"), QStringList{"Ann"});
        QVERIFY(screens.screenshot("overview-recap"));
        // Clicks the button found earlier and goes on reading the same item, so its label has to
        // change in place from "Show all 4 takeaways" to "Show fewer".
        QVERIFY(screens.click(expand));
        QTRY_COMPARE(texts("takeaway").size(), 4);
        QCOMPARE(expand->property("text").toString(), "Show fewer");
    }

    void sectioned()
    {
        QVERIFY(showOverview("sections"));
        QVERIFY(screens.isShown("overviewSection_Ideas to think about"));
        QVERIFY(!screens.isShown("overviewSection_Change of plan"));
        QVERIFY(screens.isShown("overviewSection_Updates"));
        // Sections take the place of the plain summary; the two must not be shown together.
        QVERIFY(!screens.isShown("summaryCard"));
        QVERIFY(screens.screenshot("overview-sections"));
    }

    void pendingAndFailed()
    {
        // A retry is on offer here, yet the button must stay hidden while the notes are still
        // being written.
        QVERIFY(showOverview("pending", true));
        QVERIFY(screens.isShown("overviewStatus"));
        QVERIFY(!screens.isShown("overviewRetry"));
        QVERIFY(screens.screenshot("overview-pending"));
        // Checks the first screen for warnings before the second is loaded, since cleanup runs
        // once at the end of the test.
        QVERIFY(screens.reset());

        QVERIFY(showOverview("failed", true));
        QQuickItem *retry = screens.find("overviewRetry");
        QVERIFY(retry && retry->isVisible());
        QCOMPARE(retry->property("text").toString(), "Try again");
        // The root item's type is defined in QML, so there is no C++ signal to point to and the
        // spy has to use the string form.
        QSignalSpy asked(screens.rootObject(), SIGNAL(retryRequested()));
        QVERIFY(screens.click(retry));
        QCOMPARE(asked.size(), 1);
        QVERIFY(screens.screenshot("overview-failed"));
        // Changes the flag on the screen already shown, as a parent would after the request. The
        // button must follow at once and refuse further clicks.
        screens.rootObject()->setProperty("retrying", true);
        QCOMPARE(retry->property("text").toString(), "Trying again…");
        QVERIFY(!retry->isEnabled());
        QVERIFY(screens.reset());

        // Without a retry on offer the two texts stand alone.
        QVERIFY(showOverview("failed", false));
        QVERIFY(!screens.isShown("overviewRetry"));
    }

    void noRecord()
    {
        QVERIFY(showOverview("nowhere"));
        // An unknown id shows a placeholder instead of failing, and the changes card disappears.
        QCOMPARE(texts("recapText"), QStringList{"No recap yet"});
        QVERIFY(!screens.isShown("changesCard"));
        QVERIFY(screens.screenshot("overview-norecord"));
    }

    void decisionsWithTheRecordsDeadlines()
    {
        QVERIFY(showDecisions("recap"));
        // Open questions follow the decisions in the same kind of row, which gives 3 + 1 = 4 rows.
        QCOMPARE(texts("decisionRow"), (QStringList{"Ship the beta on May 6.", "Ann owns the checklist.",
                                                    "Ship the beta on May 6.", "Who pays for the venue?"}));
        QCOMPARE(texts("deadlineTitle").size(), 3);
        QVERIFY(!screens.isShown("noDeadlines"));
        QVERIFY(screens.screenshot("decisions-fallback"));
    }

    void decisionsWithStoredDeadlines()
    {
        QVERIFY(showDecisions("stored"));
        QCOMPARE(texts("deadlineTitle").size(), 2);
        QList<QQuickItem *> rows = screens.findAll("deadlineRow");
        QCOMPARE(rows.size(), 2);
        // Counts the finished rows and not which one is finished, so the test does not depend on
        // their order.
        int done = 0;
        for (QQuickItem *row : rows)
            done += row->property("isCompleted").toBool() ? 1 : 0;
        QCOMPARE(done, 1);
        QVERIFY(screens.screenshot("decisions-stored"));
    }

    void decisionsWithoutARecord()
    {
        QVERIFY(showDecisions("nowhere"));
        QVERIFY(screens.isShown("noDeadlines"));
        // The add button stays; the rows have no toggle.
        QVERIFY(screens.isShown("addDeadlineButton"));
        QVERIFY(screens.screenshot("decisions-norecord"));
    }
};

// These tests show and click real items and therefore need a GUI application, unlike the
// view-model tests, which run with the guiless main.
QTEST_MAIN(TestSessionInsightScreens)
#include "tst_sessioninsightscreens.moc"
