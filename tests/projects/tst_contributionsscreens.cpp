// The contributions tab drawn offscreen over a fake backend: loading, empty, full (with the
// archived group open and a past week chosen), failed with a saved copy shown, and the
// assign-work sheet new, editing and after a refused save. Each state goes to
// <build>/screenshots/projects-contributions-<state>.png.
#include "projects/ContributionFixture.h"
#include "support/BundleKeys.h"
#include "support/FakeServer.h"
#include "support/ScreenHarness.h"
#include "support/TempFolders.h"
#include "support/WaitTask.h"

#include "projects/NativeProjectContributionViewModel.h"

#include <QQuickItem>
#include <QQuickStyle>
#include <QTest>

using namespace contribution_fixture;

// Draws the contributions tab offscreen in each of its states and checks what is visible, enabled
// and written before taking a screenshot. A test first sets the fake server's reply for the
// workspace, then calls show(), which builds a fresh view model over the shared World and loads
// the view on it, and then polls until the reply has reached the screen. init() builds the server,
// folders and world anew for each test, and cleanup() takes them down from the view inwards. Later
// steps act through clicks or on the model that the view itself holds.
class TestContributionsScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{QStringLiteral("projects")};
    std::unique_ptr<FakeServer> server;
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    std::unique_ptr<TempFolders> folders;
    std::unique_ptr<World> world;

    // Owned here, while the view gets only a plain pointer to it, so the view has to go before
    // this is reset or replaced.
    std::unique_ptr<NativeProjectContributionViewModel> tab;

    // Replaces the tab's model and loads the view on it at a width of 720. A second call in one
    // test needs screens.reset() first, because assigning the new model destroys the one a loaded
    // view still points to.
    bool show(int height = 900)
    {
        NativeProjectContributionViewModel::Dependencies deps;
        deps.account = &world->account;
        deps.projects = world->store.get();
        tab = std::make_unique<NativeProjectContributionViewModel>(deps, QStringLiteral("p1"));
        return screens.load("Tovrin.Projects", "NativeProjectContributionView",
                            {{"model", QVariant::fromValue<QObject *>(tab.get())}}, {720, height});
    }
    // Reads the model back from the loaded root object, so calls made through it also show that
    // the view received the model. Valid only after show() has succeeded.
    NativeProjectContributionViewModel *vm()
    {
        return screens.rootObject()->property("model").value<NativeProjectContributionViewModel *>();
    }
    bool shown(const QString &name) { return screens.isShown(name); }
    // The item has to exist, since the result of find() is used without a null check.
    QString textOf(const QString &name) { return screens.find(name)->property("text").toString(); }

    // Six tasks spread over time. In the week of Monday 2026-03-09 fall t3, t4 and the first
    // history entry of t6, which makes 3 completed; t1, t2 and t6 are open, which makes 3 in
    // progress. t5, done in February, fills the archived group, and the second entry of t6 gives
    // the week of 2026-03-02 something to show.
    static QJsonObject fullWorkspace()
    {
        const auto done = [](const QString &id, const QString &title, const QString &member, const QString &when) {
            return QJsonObject{{"id", id}, {"title", title}, {"member", member}, {"memberId", member}, {"completedAt", when}};
        };
        return workspace({task("t1", "Draft the launch e-mail", "open",
                               {{"assignedEmail", "me@example.com"}, {"assignedMember", "Me"},
                                {"sourceSessionId", "s1"}, {"sourceSessionTitle", "Launch review"}}),
                          task("t2", "Collect beta quotes", "open"),
                          task("t3", "Review the pricing page", "done", {{"completedAt", "2026-03-10T15:00:00Z"}}),
                          task("t4", "Set up the checklist", "done",
                               {{"completedAt", "2026-03-11T08:00:00Z"}, {"assignedEmail", "me@example.com"},
                                {"assignedMember", "Me"}}),
                          task("t5", "Sketch the landing page", "done", {{"completedAt", "2026-02-10T08:00:00Z"}}),
                          task("t6", "Weekly metrics check", "open",
                               {{"contributionHistory", QJsonArray{done("h1", "Weekly metrics check", "Priya", "2026-03-09T09:00:00Z"),
                                                                  done("h2", "Weekly metrics check", "Priya", "2026-03-02T09:00:00Z")}}})});
    }

private slots:
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded, hence
    // once, ahead of the tests.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

    void init()
    {
        server = std::make_unique<FakeServer>();
        // The server is new for each test, so the keys are set again from its current address.
        bundleKeys.emplace(server->baseUrl());
        folders = std::make_unique<TempFolders>();
        world = std::make_unique<World>();
        world->start();
        // The shared clock is a plain pointer into the world, so cleanup() has to clear it before
        // the world goes.
        Clock::setShared(&world->clock);
        waitTask(world->store->reload(world->account.accessToken, "me@example.com", true));
    }
    void cleanup()
    {
        // First, because the view still reads the model; it also fails the test if showing the tab
        // gave warnings.
        QVERIFY2(screens.reset(), "warnings while showing the tab (listed above)");
        tab.reset();
        Clock::setShared(nullptr);
        // Pending writes are waited for while both the store and the temporary folders still
        // exist.
        world->store->waitForCacheWrites();
        world.reset();
        folders.reset();
        server.reset();
    }

    void loading()
    {
        auto gate = std::make_shared<ReplyGate>();
        // The gate holds the reply back, so the loading state lasts until gate->open() instead of
        // passing before it can be checked.
        server->on("GET", "/api/project-workspace", FakeReply::json(workspace({})).heldBy(gate));
        QVERIFY(show());
        QTRY_VERIFY(shown("contributionsSpinner"));
        QVERIFY(!shown("workingOnSection"));
        QVERIFY(!screens.find("assignWorkButton")->isEnabled());
        QVERIFY(screens.screenshot("contributions-loading"));
        gate->open();
        QTRY_VERIFY(shown("workingOnSection"));
        QVERIFY(!shown("contributionsSpinner"));
    }

    void empty()
    {
        server->on("GET", "/api/project-workspace", FakeReply::json(workspace({})));
        QVERIFY(show());
        QTRY_VERIFY(shown("workingOnSection"));
        QVERIFY(shown("recentSection"));
        QVERIFY(shown("historyEmpty"));
        QVERIFY(!shown("archivedGroup"));
        QVERIFY(!shown("contributionsMessage"));
        QCOMPARE(textOf("historyHeading"), QString::fromUtf8("This week\u2019s contributions"));
        QCOMPARE(textOf("historySummary"), QString::fromUtf8("0 completed \u00b7 0 in progress"));
        QVERIFY(screens.find("assignWorkButton")->isEnabled());
        QVERIFY(screens.screenshot("contributions-empty"));
    }

    void full()
    {
        server->on("GET", "/api/project-workspace", FakeReply::json(fullWorkspace()));
        // Taller than the default 900, to give the full list and the history room in one picture.
        QVERIFY(show(1500));
        QTRY_VERIFY(shown("taskRow_t1"));
        QVERIFY(shown("taskRow_t3"));
        QVERIFY(shown("archivedGroup"));
        QVERIFY(!shown("taskRow_t5")); // archived rows start collapsed
        QVERIFY(screens.find("taskCheck_t1")->isEnabled());
        QVERIFY(!screens.find("taskCheck_t2")->isEnabled()); // not the user's
        QVERIFY(shown("taskEdit_t1"));
        QVERIFY(!shown("taskEdit_t3")); // done work is not edited
        QCOMPARE(textOf("historySummary"), QString::fromUtf8("3 completed \u00b7 3 in progress"));
        QVERIFY(screens.screenshot("contributions-full"));

        QVERIFY(screens.click(screens.find("archivedToggle")));
        QTRY_VERIFY(shown("taskRow_t5"));
        // A Monday, the first day of the week that holds only the entry h2.
        vm()->chooseWeek("2026-03-02");
        QTRY_COMPARE(textOf("historyHeading"), QString("Contribution history"));
        QVERIFY(screens.screenshot("contributions-full-past-week"));
    }

    void failedWithASavedCopy()
    {
        server->on("GET", "/api/project-workspace", FakeReply::json(fullWorkspace()));
        QVERIFY(show());
        QTRY_VERIFY(shown("taskRow_t1"));
        // Takes the first view down but keeps the world, so the copy saved by the first load is
        // there for the second.
        QVERIFY(screens.reset());
        server->on("GET", "/api/project-workspace", FakeReply::json(QJsonObject{{"error", "The workspace is busy."}}, 503));
        QVERIFY(show());
        // Checked without polling: the row has to be there as soon as the view is loaded, before
        // the 503 is handled.
        QVERIFY(shown("taskRow_t1")); // the saved copy at once
        QTRY_VERIFY(shown("contributionsMessage"));
        // The line joins a fixed sentence with the error text from the server's reply.
        QCOMPARE(textOf("contributionsMessageText"), QString("Showing the last saved copy. The workspace is busy."));
        QVERIFY(screens.find("contributionsRefresh")->isEnabled());
        QVERIFY(screens.screenshot("contributions-failed-saved-copy"));
    }

    void composer()
    {
        server->on("GET", "/api/project-workspace", FakeReply::json(fullWorkspace()));
        QVERIFY(show());
        QTRY_VERIFY(shown("taskRow_t1"));
        QVERIFY(screens.click(screens.find("assignWorkButton")));
        QTRY_VERIFY(shown("contributionComposer"));
        QVERIFY(!screens.find("composerSave")->isEnabled());
        QCOMPARE(textOf("composerSave"), QString("Assign"));
        QVERIFY(shown("composerMember_m-ann@example.com"));
        // New work has no source session; t1 has one, so its title appears when that task is
        // edited below.
        QVERIFY(!shown("composerSessionTitle"));
        QVERIFY(screens.screenshot("contributions-composer-new"));

        vm()->closeComposer();
        QTRY_VERIFY(!shown("contributionComposer"));
        QVERIFY(screens.click(screens.find("taskEdit_t1")));
        QTRY_VERIFY(shown("contributionComposer"));
        QCOMPARE(textOf("composerSave"), QString("Save"));
        QCOMPARE(textOf("composerSessionTitle"), QString("Launch review"));
        QVERIFY(screens.find("composerSave")->isEnabled());
        // Set only now, so that the refusal meets the save of an edit that was otherwise ready to
        // go.
        server->on("POST", "/api/project-member-task",
                   FakeReply::json(QJsonObject{{"error", "Someone changed this work meanwhile. Refresh and try again."}}, 409));
        QVERIFY(screens.click(screens.find("composerSave")));
        QTRY_VERIFY(shown("composerError"));
        QVERIFY(screens.screenshot("contributions-composer-failed"));
        // Done after the screenshot, so the picture of the refused save shows the unfiltered list.
        vm()->composer()->setSearch("nobody");
        QTRY_VERIFY(shown("composerEmpty"));
        QCOMPARE(textOf("composerEmpty"), QString("No matches"));
    }
};

// Qt Quick needs a GUI application object, which this macro creates.
QTEST_MAIN(TestContributionsScreens)
#include "tst_contributionsscreens.moc"
