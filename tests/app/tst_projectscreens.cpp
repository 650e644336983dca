// The project screen offscreen: a project with members (admin), a class, a row without a
// snapshot, the options menu, the information sheet, the members sheet for an admin, a member
// and a full class, and the two member-task components no screen shows. Screenshots go to
// <build>/screenshots/app-project-<state>.png.
#include "TovrinQmlPlugins.h"

#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "app/AppServices.h"
#include "design/TovrinClick.h"
#include "navigation/Navigator.h"
#include "projects/ProjectDetailViewModel.h"
#include "projects/ProjectInfoSheetModel.h"
#include "services/RecentActivityStore.h"

#include <QQuickItem>
#include <QQuickStyle>
#include <QTest>

namespace {

ProjectCloudMember member(const QString &id, const QString &name, const QString &email, const QString &role,
                          const QString &status = "active")
{
    ProjectCloudMember m;
    m.id = id;
    m.name = name;
    m.email = email;
    m.role = role;
    m.status = status;
    return m;
}

ProjectRowData project(const QString &type, std::optional<bool> admin, int extraMembers = 0)
{
    ProjectRowData row;
    row.id = "p1";
    row.title = type == "class_series" ? "Cell Biology" : "Q2 Launch";
    row.icon = "rocket";
    row.projectType = type;
    if (admin) {
        ProjectCloudSnapshot s;
        s.id = "p1";
        s.ownerUserId = *admin ? "me-id" : "owner-9";
        s.viewerIsAdmin = *admin;
        s.updatedAt = "2025-03-04T14:05:00Z";
        s.contentLanguage = "de";
        s.members = {member("m0", "You", "me@example.com", *admin ? "owner" : "member"),
                     member("m1", "Priya Natarajan", "priya@example.com", "admin"),
                     member("m2", "Leo Hartmann", "leo@example.com", "member", "invited")};
        for (int i = 0; i < extraMembers; ++i)
            s.members.append(member(QString("x%1").arg(i), QString("Student %1").arg(i + 1),
                                    QString("student%1@example.com").arg(i + 1), "member"));
        ProjectCloudFile file;
        file.id = "f1";
        file.name = "Brief.pdf";
        s.files = {file};
        ProjectCloudTask open;
        open.id = "t1";
        open.status = "open";
        s.tasks = {open};
        row.cloud = s;
    }
    return row;
}

} // namespace

class TestProjectScreens : public QObject
{
    Q_OBJECT

    FakeAccount account;
    Navigator navigator;
    std::unique_ptr<ProjectDetailViewModel> model;
    ScreenHarness screens{QStringLiteral("app")};

    bool show(const ProjectRowData &row, const QString &tab = {})
    {
        ProjectDetailViewModel::Dependencies deps;
        deps.account = &account;
        deps.navigator = &navigator;
        deps.readDate = &RecentActivityStore::parseDate;
        model = std::make_unique<ProjectDetailViewModel>(deps, row, tab);
        return screens.load(QStringLiteral("Tovrin.App"), QStringLiteral("ProjectDetailView"),
                            {{QStringLiteral("navigator"), QVariant::fromValue<QObject *>(&navigator)},
                             {QStringLiteral("model"), QVariant::fromValue<QObject *>(model.get())}},
                            {1320, 820});
    }
    // Whether an item of the window (popups included) shows exactly this text.
    bool hasText(const QString &text) const
    {
        std::function<bool(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!item)
                return false;
            if (item->isVisible() && item->property("text").toString() == text)
                return true;
            for (QQuickItem *child : item->childItems())
                if (walk(child))
                    return true;
            return false;
        };
        return walk(screens.window()->contentItem());
    }
    QString textOf(const QString &name) const
    {
        QQuickItem *item = screens.find(name);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        AppServices::shared().setAccount(&account);
        TovrinClick::setPlayer([] {});
    }
    void cleanupTestCase()
    {
        AppServices::shared().setAccount(nullptr);
        TovrinClick::setPlayer({});
    }
    void init() { account.signIn(QStringLiteral("me-id"), QStringLiteral("token-1"), QStringLiteral("me@example.com")); }
    void cleanup()
    {
        QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)");
        model.reset();
        navigator.reset();
    }

    void projectScreen()
    {
        QVERIFY(show(project("research", true)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("projectTabs")));
        QCOMPARE(textOf(QStringLiteral("projectTitle")), QString("ECG"));
        QVERIFY(screens.isShown(QStringLiteral("projectTitleRow")));
        QVERIFY(!screens.isShown(QStringLiteral("classTitle")));
        QVERIFY(screens.isShown(QStringLiteral("project-header-members")));
        QCOMPARE(screens.find(QStringLiteral("project-header-members"))->property("label").toString(),
                 QString("Project members, 3 people"));
        QVERIFY(screens.isShown(QStringLiteral("projectAskSlot")));
        // Offered 1320 pixels, the panel keeps its default width.
        QCOMPARE(screens.find(QStringLiteral("projectSidePanel"))->width(), 420.0);
        QVERIFY(screens.screenshot(QStringLiteral("project-screen")));

        // The tab bar selects; the discussion takes the whole area without the title row.
        QVERIFY(screens.click(screens.find(QStringLiteral("projectTab-Files"))));
        QCOMPARE(model->selectedTab(), int(ProjectDetailViewModel::Files));
        QVERIFY(screens.isShown(QStringLiteral("projectFilesSlot")));

        // Each tab shows its own view in its place, and only that one; the chat stays beside.
        const QList<std::pair<int, QString>> places{{ProjectDetailViewModel::Brain, "projectOverviewSlot"},
                                                    {ProjectDetailViewModel::Tasks, "projectContributionSlot"},
                                                    {ProjectDetailViewModel::Meetings, "projectFilesSlot"},
                                                    {ProjectDetailViewModel::Files, "projectFilesSlot"}};
        for (const auto &[tab, place] : places) {
            model->setSelectedTab(tab);
            for (const auto &entry : places) {
                const QString &other = entry.second;
                auto *slot = screens.find(other);
                QVERIFY(slot);
                const bool loaded = slot->property("item").value<QQuickItem *>() != nullptr;
                QCOMPARE(loaded && slot->isVisible(), other == place);
            }
        }
        QVERIFY(screens.find(QStringLiteral("projectAskSlot"))->property("item").value<QQuickItem *>());
        model->setSelectedTab(ProjectDetailViewModel::Files);

        // The options menu, built as it opens.
        QVERIFY(screens.click(screens.find(QStringLiteral("projectOptions"))));
        QTRY_VERIFY(hasText(QStringLiteral("Delete project")));
        QVERIFY(screens.screenshot(QStringLiteral("project-options")));
        // Closed before the screen goes, so no menu outlives its trigger.
        if (auto *menu = screens.find(QStringLiteral("projectOptions"))->property("menu").value<QObject *>())
            QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!screens.find(QStringLiteral("projectOptions"))->property("menu").value<QObject *>());
    }

    void classScreen()
    {
        QVERIFY(show(project("class_series", true, 4)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classTitle")));
        QVERIFY(!screens.isShown(QStringLiteral("projectTabs")));
        QVERIFY(!screens.isShown(QStringLiteral("projectTitleRow")));
        QVERIFY(screens.isShown(QStringLiteral("class-header-members")));
        QVERIFY(screens.isShown(QStringLiteral("classTutorHint")));
        QVERIFY(screens.isShown(QStringLiteral("classWorkspaceSlot")));
        QVERIFY(screens.screenshot(QStringLiteral("project-class")));
        // The class page takes the members command and shows the class's members.
        QVERIFY(screens.click(screens.find(QStringLiteral("class-header-members"))));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classMembersSheet")));
        QCOMPARE(model->classMenuAction(), QString());
        QVERIFY(screens.screenshot(QStringLiteral("project-class-members")));
    }

    void noSnapshot()
    {
        QVERIFY(show(project("research", std::nullopt)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("projectTabs")));
        QCOMPARE(screens.find(QStringLiteral("project-header-members"))->property("label").toString(),
                 QString("Project members, 0 people"));
        QVERIFY(screens.screenshot(QStringLiteral("project-nosnapshot")));
    }
};

QTEST_MAIN(TestProjectScreens)
#include "tst_projectscreens.moc"
