// The projects page's rules without a window: the busy flag and status text, the side padding,
// the browser's search and kind filter, its detail lines and empty states, the status card's
// error test, and the page over a scripted store: the sync order, loading, signed out, load
// failures, opening a row and the created project opening.
#include "FakeAccount.h"
#include "support/Gate.h"

#include "navigation/Navigator.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/TovrinError.h"
#include "backend/projects/ProjectCloudStore.h"
#include "projects/ProjectStatusCardModel.h"
#include "projects/ProjectsBrowserModel.h"
#include "projects/ProjectsViewModel.h"
#include "support/WaitTask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <qcorosignal.h>

using Filter = ProjectsBrowserModel::ProjectListFilter;

namespace {

// A row shaped as the server sends it, with the type nested in "data" and not beside the name. The
// user is fixed to user-1, the account that init() signs in.
QJsonObject projectRow(const QString &id, const QString &name, const QString &type = "research")
{
    return QJsonObject{{"id", id}, {"name", name}, {"user_id", "user-1"}, {"data", QJsonObject{{"projectType", type}}}};
}

// A row as the browser receives it, with the title doubling as the id. It has no cloud snapshot
// and an empty subtitle, which is itself a case in rowDetail_data().
ProjectRowData row(const QString &title, const QString &type = "research")
{
    ProjectRowData r;
    r.id = title;
    r.title = title;
    r.projectType = type;
    return r;
}

// The lists are filled with default-made entries, since their lengths are all that matters. The
// subtitle is set to a text that no case expects, so a detail line taken from it instead of the
// counts would fail.
ProjectRowData counted(const QString &type, int sessions, int files, int members)
{
    ProjectRowData r = row("p", type);
    r.subtitle = "stored subtitle";
    ProjectCloudSnapshot cloud;
    cloud.sessions.resize(sessions);
    cloud.files.resize(files);
    cloud.members.resize(members);
    r.cloud = cloud;
    return r;
}

} // namespace

// Tests the page's static rules with data tables, and the whole page over a store whose backend
// calls are replaced by coroutines. Those coroutines read serverProjects, readFailure and gate
// from this object when they run, so a test scripts the server by changing the fields before the
// read, or holds the read by putting in a closed gate. steps and visited record what the page did,
// and in which order.
class TestProjectsPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Defaults> defaults;
    ManualClock clock;
    std::unique_ptr<FakeAccount> account;
    std::unique_ptr<ProjectCloudStore> store;
    std::unique_ptr<Navigator> navigator;
    // Open by default, so reads pass straight through. A test that wants to look at the loading
    // state replaces it with a new, closed gate before the page appears, when no read is waiting
    // on the old one.
    std::unique_ptr<TestGate> gate;
    QJsonArray serverProjects;
    QString readFailure;
    // Holds "bootstrap" and "read" in the order they began. A read is noted before it waits at the
    // gate, so its entry means started and not finished.
    QStringList steps;
    QStringList visited;

    // Makes a page over the current store, account and navigator, with a bootstrap that just notes
    // its turn. Nothing is synced until the test calls appear().
    std::unique_ptr<ProjectsViewModel> page(bool isRootTab = true)
    {
        ProjectsViewModel::Dependencies d;
        d.account = account.get();
        d.projects = store.get();
        d.navigator = navigator.get();
        d.bootstrap = [this]() -> QCoro::Task<> {
            steps << "bootstrap";
            co_return;
        };
        d.markVisited = [this](const QString &id) { visited << id; };
        return std::make_unique<ProjectsViewModel>(std::move(d), isRootTab);
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        defaults = std::make_unique<Defaults>(dir->filePath("defaults.ini"));
        account = std::make_unique<FakeAccount>();
        account->signIn("user-1", unsignedToken("user-1"), "me@example.com");
        store = std::make_unique<ProjectCloudStore>(&clock, defaults.get(), dir->filePath("ListCache"));
        store->setAccount(account.get());
        navigator = std::make_unique<Navigator>();
        gate = std::make_unique<TestGate>();
        gate->open();
        serverProjects = {};
        readFailure.clear();
        steps.clear();
        visited.clear();
        // With no fallback set, the rows come from the scripted backendRows below.
        store->services().fallbackRows = nullptr;
        store->services().backendRows = [this](QString) -> QCoro::Task<ProjectRowsByTable> {
            steps << "read";
            co_await gate->wait();
            // Tested after the gate, so a test may still choose the failure while a read is being
            // held.
            if (!readFailure.isEmpty())
                throw TovrinError(readFailure);
            ProjectRowsByTable rows;
            // An empty serverProjects leaves the map without even the table's entry, which is the
            // form in which "no projects" reaches the store.
            for (const QJsonValue &p : std::as_const(serverProjects))
                rows["tovrin_projects"].append(p.toObject());
            co_return rows;
        };
    }
    void cleanup()
    {
        // The store holds plain pointers to the account and the defaults and writes into the
        // directory. It is drained and dropped here, before the next init() replaces them.
        store->waitForCacheWrites();
        store.reset();
    }

    // The rows describe this rule: signed in, nothing to show, and one of three reasons, namely no
    // sync requested yet, loading, or not loaded with no message. "Failed." with loaded false is
    // therefore not busy, since the message itself explains the empty page. With rows on screen,
    // loading true still gives false.
    void busyFlag_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("requested");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("busy");
        QTest::newRow("before the first sync") << true << true << false << false << true << "x" << true;
        QTest::newRow("loading") << true << true << true << true << true << "x" << true;
        QTest::newRow("not loaded, no message") << true << true << true << false << false << "" << true;
        QTest::newRow("not loaded, a message") << true << true << true << false << false << "Failed." << false;
        QTest::newRow("loaded, empty") << true << true << true << false << true << "" << false;
        QTest::newRow("rows shown") << true << false << false << true << false << "" << false;
        QTest::newRow("signed out") << false << true << false << true << false << "" << false;
    }
    // Calls the static rule with plain values; the arguments stand in the same order as the
    // table's columns.
    void busyFlag()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, empty);
        QFETCH(bool, requested);
        QFETCH(bool, loading);
        QFETCH(bool, loaded);
        QFETCH(QString, message);
        QFETCH(bool, busy);
        QCOMPARE(ProjectsViewModel::busy(signedIn, empty, requested, loading, loaded, message), busy);
    }

    // Busy comes first, then signed out, which wins even with rows and a message of "Projects
    // synced.". When signed in, rows on screen hide a failure. "No projects found for this
    // account." also gives no status, because the browser has its own empty state for that.
    void statusText_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("status"); // "-" for none
        QTest::newRow("busy") << true << true << true << "" << QString::fromUtf8("Loading your projects\u2026");
        QTest::newRow("signed out with rows") << false << false << false << "Projects synced."
                                              << "Sign in to see your projects.";
        QTest::newRow("rows hide a failure") << false << true << false << "Using saved projects. Refresh failed." << "-";
        QTest::newRow("nothing found") << false << true << true << "No projects found for this account." << "-";
        QTest::newRow("no message") << false << true << true << "" << "-";
        QTest::newRow("expired") << false << true << true << "Session expired. Sign in again to refresh your projects."
                                 << "Session expired. Sign in again to refresh your projects.";
    }
    void statusText()
    {
        QFETCH(bool, busy);
        QFETCH(bool, signedIn);
        QFETCH(bool, empty);
        QFETCH(QString, message);
        QFETCH(QString, status);
        // The "-" separates no status at all from a status with an empty text, which a fallback of
        // "" would blur.
        QCOMPARE(ProjectsViewModel::status(busy, signedIn, empty, message).value_or("-"), status);
    }

    // The expected values fit the width times 25/430, held between 22 and 25. 387 gives 22.5
    // exactly; 300 would give about 17.4 and is raised to 22; 1200 would give about 69.8 and is
    // lowered to 25.
    void sidePadding()
    {
        QCOMPARE(ProjectsViewModel::horizontalPadding(300), 22.0);
        QCOMPARE(ProjectsViewModel::horizontalPadding(200), 22.0);
        QCOMPARE(ProjectsViewModel::horizontalPadding(387), 22.5);
        QCOMPARE(ProjectsViewModel::horizontalPadding(430), 25.0);
        QCOMPARE(ProjectsViewModel::horizontalPadding(1200), 25.0);
    }

    // Case and accents are ignored on both sides, and the trimmed query may stand anywhere in the
    // title: "Café Ölmühle" compares like "cafe olmuhle", which contains "cafe olm". A query of
    // spaces becomes empty and matches. The kind filter applies in addition, so a class is dropped
    // under Projects even with an empty query.
    void filterMatches_data()
    {
        QTest::addColumn<Filter>("filter");
        QTest::addColumn<bool>("isClass");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        QTest::newRow("bio in Biology") << Filter::All << false << "Biology" << "bio" << true;
        QTest::newRow("bio in BIO lab") << Filter::All << false << "BIO lab" << "bio" << true;
        QTest::newRow("bio in Microbiology") << Filter::All << false << "Microbiology" << "bio" << true;
        QTest::newRow("bio not in Physics") << Filter::All << false << "Physics" << "bio" << false;
        QTest::newRow("accents ignored") << Filter::All << false << QString::fromUtf8("Café Ölmühle") << "cafe olm" << true;
        QTest::newRow("accented query") << Filter::All << false << "Resume draft" << QString::fromUtf8("résumé") << true;
        QTest::newRow("query trimmed") << Filter::All << false << "Biology" << "  bio \n" << true;
        QTest::newRow("spaces only") << Filter::Projects << false << "Physics" << "   " << true;
        QTest::newRow("projects drop classes") << Filter::Projects << true << "Biology" << "" << false;
        QTest::newRow("classes drop projects") << Filter::Classes << false << "Biology" << "" << false;
        QTest::newRow("classes keep classes") << Filter::Classes << true << "Biology" << "bio" << true;
    }
    void filterMatches()
    {
        QFETCH(Filter, filter);
        QFETCH(bool, isClass);
        QFETCH(QString, title);
        QFETCH(QString, query);
        QFETCH(bool, matches);
        QCOMPARE(ProjectsBrowserModel::matches(filter, isClass, title, query), matches);
    }

    // A class shows its lectures and nothing else, even with 3 files and 4 members. Other types
    // join the parts that are not zero, and members count from two up: 1 session, 0 files and 2
    // members give "1 session · 2 members". With 0, 0 and 1 no part is left, so "No sessions yet"
    // stands in.
    void rowDetail_data()
    {
        QTest::addColumn<ProjectRowData>("row");
        QTest::addColumn<QString>("detail");
        QTest::newRow("class, one lecture") << counted("class_series", 1, 3, 4) << "1 lecture";
        QTest::newRow("class, none") << counted("class_series", 0, 0, 0) << "0 lectures";
        QTest::newRow("all parts") << counted("research", 2, 1, 3) << QString::fromUtf8("2 sessions \u00B7 1 file \u00B7 3 members");
        QTest::newRow("one member only") << counted("research", 0, 0, 1) << "No sessions yet";
        QTest::newRow("one session, two members") << counted("research", 1, 0, 2)
                                                  << QString::fromUtf8("1 session \u00B7 2 members");
        QTest::newRow("files only") << counted("", 0, 2, 0) << "2 files";
        // Without a snapshot the counts are unknown, so the stored subtitle is used as it is, even
        // when empty. "No sessions yet" would claim something that is not known.
        QTest::newRow("no snapshot") << row("p") << "";
        ProjectRowData stored = row("p");
        stored.subtitle = "0 meetings";
        QTest::newRow("subtitle without snapshot") << stored << "0 meetings";
    }
    void rowDetail()
    {
        QFETCH(ProjectRowData, row);
        QFETCH(QString, detail);
        QCOMPARE(ProjectsBrowserModel::detail(row), detail);
    }

    // One icon name is exchanged for another, and "folder" passes through unchanged. The titles
    // are compared as a list, so their order is fixed too.
    void rocketIsDrawnAsPaperplane()
    {
        QCOMPARE(ProjectsBrowserModel::displayIcon("rocket"), QString("paperplane"));
        QCOMPARE(ProjectsBrowserModel::displayIcon("folder"), QString("folder"));
        QCOMPARE(ProjectsBrowserModel::filterTitles(), (QStringList{"All", "Projects", "Classes"}));
    }

    void browserFiltersAndEmptyStates()
    {
        ProjectsBrowserModel browser;
        QCOMPARE(browser.emptyTitle(), QString("No projects yet"));
        QCOMPARE(browser.emptyIcon(), QString("folder"));
        QCOMPARE(browser.emptyActionTitle(), QString("Create project"));
        // The title follows the filter, with "classes" under Classes and "projects" under the
        // other two. No rows have been set so far, so these texts do not depend on any.
        browser.setFilter(Filter::Classes);
        QCOMPARE(browser.emptyTitle(), QString("No classes yet"));
        browser.setFilter(Filter::Projects);
        QCOMPARE(browser.emptyTitle(), QString("No projects yet"));
        // Spaces alone still count as a search in the empty state.
        browser.setQuery("   ");
        QCOMPARE(browser.emptyTitle(), QString("No matching projects"));
        QCOMPARE(browser.emptyIcon(), QString("magnifyingglass"));
        QCOMPARE(browser.emptyActionTitle(), QString("Clear search"));

        browser.setFilter(Filter::All);
        browser.setSourceRows({row("Biology 101", "class_series"), row("Physics"), row("Microbiology")});
        QCOMPARE(browser.rows()->count(), 3); // the spaces are trimmed for matching
        // Upper case on purpose: it finds "Biology 101" and "Microbiology" but not "Physics".
        // Switching to Projects then drops the first, which is a class_series.
        browser.setQuery("BIO");
        QCOMPARE(browser.rows()->count(), 2);
        QCOMPARE(browser.filteredRows().first().title, QString("Biology 101"));
        browser.setFilter(Filter::Projects);
        QCOMPARE(browser.rows()->count(), 1);
        QCOMPARE(browser.filteredRows().first().title, QString("Microbiology"));
        browser.setQuery("chem");
        QCOMPARE(browser.rows()->count(), 0);
        browser.clearQuery();
        // Clearing the query leaves the filter at Projects, so "Physics" and "Microbiology" come
        // back and the class stays hidden.
        QCOMPARE(browser.rows()->count(), 2);
        // The role is addressed by its number, so a change in the order of the model's roles has
        // to be carried over to this line.
        QCOMPARE(browser.rows()->data(browser.rows()->index(0), Qt::UserRole + 4).toString(), QString(""));
    }

    // A text counts as an error unless the card is busy, the text is empty, or it is one of the
    // two ordinary sentences. The position and case of "Sign in" matter: "Session expired. Sign in
    // again..." has it in the middle and "sign in again" begins in lower case, and both are
    // errors. While busy there is no icon at all.
    void statusCardError_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("icon");
        QTest::newRow("busy") << QString::fromUtf8("Loading your projects\u2026") << true << false << "";
        QTest::newRow("busy with a failure text") << "Projects could not load." << true << false << "";
        QTest::newRow("signed out") << "Sign in to see your projects." << false << false << "folder";
        QTest::newRow("nothing found") << "No projects found for this account." << false << false << "folder";
        QTest::newRow("empty") << "" << false << false << "folder";
        QTest::newRow("expired") << "Session expired. Sign in again to refresh your projects." << false << true
                                 << "exclamationmark.triangle";
        QTest::newRow("failure") << "Projects could not load. Try again." << false << true << "exclamationmark.triangle";
        QTest::newRow("lower-case sign in") << "sign in again" << false << true << "exclamationmark.triangle";
    }
    void statusCardError()
    {
        QFETCH(QString, text);
        QFETCH(bool, busy);
        QFETCH(bool, error);
        QFETCH(QString, icon);
        ProjectStatusCardModel card;
        card.setText(text);
        card.setBusy(busy);
        QCOMPARE(card.isError(), error);
        QCOMPARE(card.iconName(), icon);
        // An empty text is not shown as a blank card; the sentence for an account without projects
        // takes its place.
        QCOMPARE(card.shownText(), text.isEmpty() ? QString("No projects found for this account.") : text);
    }

    void syncRestoresThenReadsInOrder()
    {
        serverProjects = {projectRow("p1", "Launch plan"), projectRow("c1", "Biology", "class_series")};
        // A closed gate, put in before appear(), holds the read so that the loading state can be
        // looked at.
        gate = std::make_unique<TestGate>();
        auto vm = page();
        // Signed in with nothing shown yet: loading until the first sync has run.
        QVERIFY(vm->isBusy());
        QCOMPARE(vm->statusText(), ProjectsViewModel::loadingText);
        vm->appear();
        // The bootstrap has to come before the read. As the read is now held at the gate, the page
        // must still be busy.
        QTRY_COMPARE(steps, (QStringList{"bootstrap", "read"}));
        QVERIFY(vm->isBusy());
        QVERIFY(vm->hasStatus());
        gate->open();
        QTRY_VERIFY(!vm->isBusy());
        QVERIFY(!vm->hasStatus());
        QCOMPARE(vm->browser()->rows()->count(), 2);
        vm->browser()->setFilter(Filter::Classes);
        QCOMPARE(vm->browser()->filteredRows().first().id, QString("c1"));

        // Opening a row: recorded and pushed as the class it is.
        vm->openProject("c1");
        // Just the id is passed in; the kind and the title on the navigator are found from the
        // listed row, whose type is class_series.
        QCOMPARE(visited, QStringList{"c1"});
        QCOMPARE(navigator->current().kind, Destination::Kind::Class);
        QCOMPARE(navigator->current().id, QString("c1"));
        QCOMPARE(navigator->current().title, QString("Biology"));

        // Signing out: the prompt, whatever the store still holds.
        QSignalSpy changed(vm.get(), &ProjectsViewModel::stateChanged);
        // The flag is set directly and the signal sent by hand, while the store's rows are left in
        // place. The prompt must therefore win over rows that could still be shown.
        account->signedIn = false;
        emit account->changed();
        QVERIFY(changed.size() > 0);
        QCOMPARE(vm->statusText(), QString("Sign in to see your projects."));
        QVERIFY(!vm->isBusy());
    }

    void emptyListAndFailures()
    {
        auto vm = page();
        vm->appear();
        QTRY_VERIFY(store->hasLoaded());
        QCOMPARE(store->message(), QString("No projects found for this account."));
        QVERIFY(!vm->hasStatus()); // the browser's own empty state shows
        QVERIFY(!vm->isBusy());

        // A failed read with nothing to show is the status; the card calls it an error.
        readFailure = "Projects could not load. Try again.";
        // The failure is set first, because the change of account by itself starts the next read;
        // appear() is not called again. A different user is signed in, and with no rows to show
        // the failure becomes the status.
        account->signIn("user-2", unsignedToken("user-2"), "two@example.com");
        QTRY_COMPARE(vm->statusText(), readFailure);
        QVERIFY(ProjectStatusCardModel::isError(vm->statusText(), vm->isBusy()));
    }

    void createdProjectOpensAndTheListIsReadAgain()
    {
        // The scripted create refers to these two locals, so it has to be finished before the test
        // returns. The gate holds it half-way, and the counter goes up before the wait, so a
        // second call would be counted even while the first is held.
        int creates = 0;
        auto created = std::make_unique<TestGate>();
        store->services().createProject = [&](QString name, QString goal, QString type, QString, QString userId,
                                              QString) -> QCoro::Task<QJsonObject> {
            ++creates;
            co_await created->wait();
            QJsonObject row = projectRow("project-new", name, type);
            row["current_goal"] = goal;
            row["user_id"] = userId;
            co_return row;
        };
        auto vm = page(false);
        vm->appear();
        QTRY_VERIFY(store->hasLoaded());
        // appear() has already caused a read, so the later check compares with this number and not
        // with a fixed one.
        const int readsBefore = steps.count("read");

        vm->browser()->setFilter(Filter::Classes);
        vm->beginCreateProject();
        ProjectCreateFlow *flow = vm->creator();
        QVERIFY(flow->showCreate());
        QCOMPARE(flow->draftType(), QString("research")); // a project, also under Classes
        flow->setDraftName("  Thesis ");
        // The second call arrives while the first is still held. It must do nothing, which creates
        // == 1 confirms further down.
        flow->confirmCreate();
        flow->confirmCreate(); // a second press while one runs
        QTRY_VERIFY(flow->isCreating());
        QCOMPARE(flow->createMessage(), QString("Creating project..."));
        QVERIFY(!flow->canCreate());
        created->open();
        QTRY_VERIFY(!flow->isCreating());
        QCOMPARE(creates, 1);
        QVERIFY(!flow->showCreate());
        // The draft type was research, so the destination is a Project, where the class_series row
        // in the sync test opened as a Class.
        QCOMPARE(navigator->current().kind, Destination::Kind::Project);
        QCOMPARE(navigator->current().id, QString("project-new"));
        QCOMPARE(visited, QStringList{"project-new"});
        QTRY_COMPARE(steps.count("read"), readsBefore + 1); // forced, within the 15 s of the last read
        // serverProjects is empty throughout, so this row can come just from what the create
        // returned. The script hands back the name it was given, so the spaces around "  Thesis "
        // were removed outside it.
        QCOMPARE(store->projects().first().title, QString("Thesis"));
    }
};

QTEST_MAIN(TestProjectsPage)
#include "tst_projectspage.moc"
