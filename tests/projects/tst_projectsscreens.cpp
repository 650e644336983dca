// The projects page drawn offscreen over a scripted store: loading, signed out, empty, a failed
// load, the full list (as the home tab and pushed with Back and the tab bar), the browser's
// empty states, and the create sheet idle, creating and with a message. Each state goes to
// <build>/screenshots/projects-<state>.png.
#include "FakeAccount.h"
#include "support/Gate.h"
#include "ScreenHarness.h"

#include "navigation/Navigator.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/TovrinError.h"
#include "backend/projects/ProjectCloudStore.h"
#include "projects/ProjectsViewModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QTest>
#include <qcorosignal.h>

namespace {

QJsonObject projectRow(const QString &id, const QString &name, const QString &type = "research")
{
    return QJsonObject{{"id", id}, {"name", name}, {"user_id", "user-1"}, {"data", QJsonObject{{"projectType", type}}}};
}

} // namespace

class TestProjectsScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{QStringLiteral("projects")};
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Defaults> defaults;
    ManualClock clock;
    std::unique_ptr<FakeAccount> account;
    std::unique_ptr<ProjectCloudStore> store;
    std::unique_ptr<Navigator> navigator;
    std::unique_ptr<ProjectsViewModel> vm;
    TestGate reads{true};
    TestGate creates{true};
    QJsonArray serverProjects;
    QString readFailure;
    QString createFailure;

    bool show(bool isRootTab = true)
    {
        ProjectsViewModel::Dependencies d;
        d.account = account.get();
        d.projects = store.get();
        d.navigator = navigator.get();
        vm = std::make_unique<ProjectsViewModel>(std::move(d), isRootTab);
        // The root tab, or pushed over home as the sessions list's button once did.
        if (isRootTab) {
            navigator->open(Destination::of(Destination::Kind::Projects));
        } else {
            navigator->reset();
            navigator->setStack({navigator->entries().constFirst(),
                                 {navigator->newKey(), Destination::of(Destination::Kind::Projects)}});
        }
        const int key = navigator->entries().constLast().key;
        return screens.load("Tovrin.Projects", "ProjectsView",
                            {{"model", QVariant::fromValue(vm.get())},
                             {"navigator", QVariant::fromValue(navigator.get())},
                             {"pageKey", key}},
                            {600, 760});
    }
    bool shown(const QString &name) { return screens.isShown(name); }
    QString textOf(const QString &name) { return screens.find(name)->property("text").toString(); }
    int visibleCount(const QString &name)
    {
        int n = 0;
        for (QQuickItem *item : screens.findAll(name))
            n += item->isVisible() ? 1 : 0;
        return n;
    }

private slots:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        defaults = std::make_unique<Defaults>(dir->filePath("defaults.ini"));
        account = std::make_unique<FakeAccount>();
        account->signIn("user-1", unsignedToken("user-1"), "me@example.com");
        store = std::make_unique<ProjectCloudStore>(&clock, defaults.get(), dir->filePath("ListCache"));
        store->setAccount(account.get());
        navigator = std::make_unique<Navigator>();
        reads.isOpen = true;
        creates.isOpen = true;
        serverProjects = {projectRow("p1", "Launch plan"), projectRow("p2", "Website redesign"),
                          projectRow("p3", "Customer research interviews"),
                          projectRow("c1", "Biology 101", "class_series")};
        readFailure.clear();
        createFailure.clear();
        store->services().fallbackRows = nullptr;
        store->services().backendRows = [this](QString) -> QCoro::Task<ProjectRowsByTable> {
            co_await reads.wait();
            if (!readFailure.isEmpty())
                throw TovrinError(readFailure);
            ProjectRowsByTable rows;
            for (const QJsonValue &p : std::as_const(serverProjects))
                rows["tovrin_projects"].append(p.toObject());
            co_return rows;
        };
        store->services().createProject = [this](QString name, QString, QString type, QString, QString,
                                                 QString) -> QCoro::Task<QJsonObject> {
            co_await creates.wait();
            if (!createFailure.isEmpty())
                throw TovrinError(createFailure);
            co_return projectRow("project-new", name, type);
        };
    }
    void cleanup()
    {
        QVERIFY2(screens.reset(), "warnings while showing the page (listed above)");
        vm.reset();
        store->waitForCacheWrites();
        store.reset();
    }

    void loading()
    {
        reads.isOpen = false;
        QVERIFY(show());
        QVERIFY(shown("projectStatusCard"));
        QVERIFY(shown("projectStatusSpinner"));
        QVERIFY(!shown("projectStatusIcon"));
        QCOMPARE(textOf("projectStatusText"), QString::fromUtf8("Loading your projects\u2026"));
        QVERIFY(!shown("projectsBack"));
        QVERIFY(!shown("projectsBottomBar"));
        QVERIFY(screens.screenshot("loading"));
        reads.open();
        QTRY_VERIFY(!shown("projectStatusCard"));
    }

    void signedOut()
    {
        account->signOut();
        QVERIFY(show());
        QVERIFY(shown("projectStatusIcon"));
        QCOMPARE(screens.find("projectStatusIcon")->property("name").toString(), QString("folder"));
        QCOMPARE(textOf("projectStatusText"), QString("Sign in to see your projects."));
        QVERIFY(!shown("projectsEmptyState"));
        QVERIFY(screens.screenshot("signedout"));
    }

    void emptyList()
    {
        serverProjects = {};
        QVERIFY(show());
        QTRY_VERIFY(shown("projectsEmptyState"));
        QVERIFY(!shown("projectStatusCard"));
        QCOMPARE(textOf("projectsEmptyTitle"), QString("No projects yet"));
        QCOMPARE(textOf("projectsEmptyAction"), QString("Create project"));
        QVERIFY(screens.screenshot("empty"));
        // Its button opens the create sheet.
        QVERIFY(screens.click(screens.find("projectsEmptyAction")));
        QTRY_VERIFY(vm->creator()->showCreate());
    }

    void failedLoad()
    {
        readFailure = "Session expired. Sign in again to refresh your projects.";
        QVERIFY(show());
        QTRY_COMPARE(textOf("projectStatusText"), readFailure);
        QCOMPARE(screens.find("projectStatusIcon")->property("name").toString(), QString("exclamationmark.triangle"));
        QVERIFY(screens.screenshot("error"));
    }

    void fullListAndItsEmptyStates()
    {
        QVERIFY(show());
        QTRY_COMPARE(visibleCount("projectListRow"), 4);
        QCOMPARE(visibleCount("projectRowDivider"), 3); // none under the last row
        QVERIFY(!shown("projectsEmptyState"));
        QVERIFY(screens.screenshot("full"));

        // Classes: the one class; a search that finds nothing offers to clear it.
        QVERIFY(screens.click(screens.find("projectsFilter_Classes")));
        QTRY_COMPARE(visibleCount("projectListRow"), 1);
        vm->browser()->setQuery("zzz");
        QTRY_VERIFY(shown("projectsEmptyState"));
        QCOMPARE(textOf("projectsEmptyTitle"), QString("No matching projects"));
        QCOMPARE(screens.find("projectsEmptyIcon")->property("name").toString(), QString("magnifyingglass"));
        QVERIFY(shown("projectsSearchClear"));
        QVERIFY(screens.screenshot("nomatch"));
        QVERIFY(screens.click(screens.find("projectsEmptyAction")));
        QTRY_COMPARE(visibleCount("projectListRow"), 1);
        QCOMPARE(screens.find("projectsSearchField")->property("text").toString(), QString());
        QVERIFY(!shown("projectsSearchClear"));

        // With no class among the rows.
        QList<ProjectRowData> projectsOnly;
        for (const ProjectRowData &row : store->projects()) {
            if (!row.isClass())
                projectsOnly << row;
        }
        vm->browser()->setSourceRows(projectsOnly);
        QTRY_VERIFY(shown("projectsEmptyState"));
        QCOMPARE(textOf("projectsEmptyTitle"), QString("No classes yet"));
        QVERIFY(screens.screenshot("noclasses"));

        // A row opens its project.
        QVERIFY(screens.click(screens.find("projectsFilter_All")));
        QTRY_COMPARE(visibleCount("projectListRow"), 3);
        QVERIFY(screens.click(screens.find("projectListRow")));
        QCOMPARE(navigator->current().kind, Destination::Kind::Project);
    }

    void pushedFromSessions()
    {
        QVERIFY(show(false));
        QTRY_COMPARE(visibleCount("projectListRow"), 4);
        QVERIFY(shown("projectsBack"));
        QVERIFY(shown("projectsBottomBar"));
        QVERIFY(screens.screenshot("pushed"));
        QVERIFY(screens.click(screens.find("projectsBack")));
        QCOMPARE(navigator->current().kind, Destination::Kind::Home);
        QVERIFY(screens.click(screens.find("sessionsTab")));
        QCOMPARE(navigator->current().kind, Destination::Kind::Sessions);
    }

    // The project screen's tab bar, narrower than its tabs: the selected tab is centred in the
    // width the bar ends up with, the first tab starting at the bar's edge, and the bar goes back
    // to its start once it is wide enough for every tab. It is made at no width at all, as in a
    // header not laid out yet.
    void tabBarCentresTheSelectedTabInItsFinalWidth()
    {
        QVERIFY(screens.loadQml(R"(
import QtQuick
import Tovrin.Projects
Item {
    width: 600; height: 60
    property real barWidth: 0
    property alias tabs: bar
    ProjectDetailTabs {
        id: bar
        objectName: "tabs"
        width: parent.barWidth
        titles: ["Overview", "Contribution", "Sessions", "Files", "Discussion"]
    }
}
)", {}, QSize(600, 60)));
        auto *bar = screens.find("tabs");
        QVERIFY(bar);
        QTRY_VERIFY(bar->property("contentWidth").toReal() > 200);
        const qreal content = bar->property("contentWidth").toReal();
        QCoreApplication::processEvents(); // the centring queued when the bar was made
        const auto tab = [&](const QString &title) { return screens.find("projectTab-" + title); };

        const auto contentX = [bar] { return bar->property("contentX").toReal(); };
        const auto rightEdge = [&](const QString &title) {
            return tab(title)->mapToItem(bar, QPointF(tab(title)->width(), 0)).x();
        };

        screens.root()->setProperty("barWidth", content - 80);
        QTRY_COMPARE(contentX(), 0.0);
        QCOMPARE(tab("Overview")->mapToItem(bar, QPointF()).x(), 0.0);

        // The last tab chosen: the bar ends at its right edge, its bolder label included.
        bar->setProperty("selectedTab", 4);
        screens.root()->setProperty("barWidth", content - 60);
        QTRY_COMPARE(contentX(), bar->property("contentWidth").toReal() - bar->width());
        QTRY_COMPARE(rightEdge("Discussion"), bar->width());

        screens.root()->setProperty("barWidth", bar->property("contentWidth").toReal() + 20);
        QTRY_COMPARE(contentX(), 0.0);
    }

    void createSheet()
    {
        QVERIFY(show());
        QTRY_COMPARE(visibleCount("projectListRow"), 4);
        QVERIFY(screens.click(screens.find("projectsCreate")));
        QTRY_VERIFY(shown("createProjectSheet"));
        QCOMPARE(screens.find("createButton")->property("enabled").toBool(), false);
        QVERIFY(screens.screenshot("create-idle"));

        createFailure = "The project could not be created. Try again.";
        creates.isOpen = false;
        for (const char c : QByteArray("Thesis"))
            QTest::keyClick(screens.window(), c);
        QCOMPARE(vm->creator()->draftName(), QString("Thesis"));
        QVERIFY(screens.click(screens.find("createButton")));
        QTRY_VERIFY(vm->creator()->isCreating());
        QCOMPARE(textOf("createButton"), QString("Creating"));
        QVERIFY(shown("createProgress"));
        QVERIFY(screens.screenshot("create-creating"));

        creates.open();
        QTRY_VERIFY(!vm->creator()->isCreating());
        QVERIFY(shown("createStatus"));
        QCOMPARE(textOf("createStatus"), createFailure);
        QVERIFY(screens.screenshot("create-message"));

        // Again without the failure: the sheet closes and the project opens.
        createFailure.clear();
        QVERIFY(screens.click(screens.find("createButton")));
        QTRY_VERIFY(!shown("createProjectSheet"));
        QCOMPARE(navigator->current().id, QString("project-new"));
    }
};

QTEST_MAIN(TestProjectsScreens)
#include "tst_projectsscreens.moc"
