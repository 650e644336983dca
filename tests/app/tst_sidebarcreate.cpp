// The sidebar's "New folder" flow over a scripted server: the draft and its resets, the refused
// blank name, one creation at a time, the trimmed name with the goal as typed, the hand-over of
// the new project before the list is read again, and failures shown in the sheet. The sheet
// itself is shown offscreen in its states (<build>/screenshots/app-create-<state>.png).
#include "BundleKeys.h"
#include "FakeAccount.h"
#include "ScreenHarness.h"

#include "app/shell/SidebarCreateModel.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudStore.h"
#include "support/FakeServer.h"
#include "support/WaitTask.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Two groups of tests share this fixture. The creation tests drive SidebarCreateModel through a
// real ProjectCloudStore to the scripted server, with no screen loaded; the sheet tests load
// CreateProjectSheet with plain properties and never touch the model. Server, folder, defaults,
// store and model are made anew for each test, while the clock, the account and the screen harness
// live as long as the test object.
class TestSidebarCreate : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Defaults> defaults;
    ManualClock clock;
    FakeAccount account;
    // Holds pointers to the clock, the defaults and the account, so it is declared after them and
    // is destroyed before them.
    std::unique_ptr<ProjectCloudStore> projects;
    std::unique_ptr<SidebarCreateModel> model;
    ScreenHarness screens{QStringLiteral("app")};

private slots:
    // Qt Quick Controls takes its style only before the first Controls type is loaded, so this
    // runs once ahead of every test.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

    // The order matters: the bundle keys need the address of a running server, the defaults need
    // the folder, and the model needs a store that already has its account.
    void init()
    {
        server = std::make_unique<FakeServer>();
        bundleKeys.emplace(server->baseUrl());
        dir = std::make_unique<QTemporaryDir>();
        defaults = std::make_unique<Defaults>(dir->filePath("defaults.ini"));
        account.accessToken = unsignedToken("user-1");
        account.id = "user-1";
        account.email = "me@example.com";
        projects = std::make_unique<ProjectCloudStore>(&clock, defaults.get(), dir->filePath("ListCache"));
        projects->setAccount(&account);
        model = std::make_unique<SidebarCreateModel>(account, *projects);
        // Default answers: an empty project list and an accepted save. A test that needs another
        // answer registers the same method and path again, and the later registration is the one
        // used.
        server->on("GET", "/api/cloud-rows",
                   FakeReply::json(QJsonObject{{"rowsByTable", QJsonObject{{"tovrin_projects", QJsonArray{}}}}}));
        server->on("POST", "/api/project-sync-rows", FakeReply::json(QJsonObject{{"ok", true}}));
    }
    void cleanup()
    {
        QVERIFY2(screens.reset(), "warnings while showing the sheet (listed above)");
        // The model was built on a reference to the store, so it goes first.
        model.reset();
        projects.reset();
    }

    void blankNameIsRefusedLocally()
    {
        model->beginCreate();
        model->setDraftName(" \n\t ");
        waitTask(model->create());
        QCOMPARE(model->createMessage(), QString("Add a project name."));
        QVERIFY(!model->isCreating());
        QVERIFY(model->showCreate());
        // The name is only a space, a newline and a tab, so the refusal must come before anything
        // is sent.
        QVERIFY(server->requests().isEmpty());
    }

    void createsOpensThenReloads()
    {
        model->beginCreate();
        model->setDraftName("  Thesis \n");
        model->setDraftGoal("  as typed ");
        model->setDraftType("class_series");
        // Holds the server's request count at each projectCreated. The expected {1} means the
        // signal came once, when the save had been sent but the list had not been asked for.
        QList<int> requestsWhenOpened;
        connect(model.get(), &SidebarCreateModel::projectCreated, this, [&](const ProjectRowData &row) {
            QCOMPARE(row.title, QString("Thesis"));
            requestsWhenOpened << server->requests().size();
        });
        // Holding back the reply keeps the creation in flight, so the busy state and the second
        // confirmation can be checked without racing the server.
        auto gate = std::make_shared<ReplyGate>();
        server->on("POST", "/api/project-sync-rows", FakeReply::json(QJsonObject{{"ok", true}}).heldBy(gate));
        model->confirmCreate();
        QTRY_COMPARE(server->requests().size(), 1);
        QVERIFY(model->isCreating());
        QCOMPARE(model->createMessage(), QString("Creating project..."));
        // A second confirmation while one runs does nothing.
        model->confirmCreate();
        gate->open();
        QTRY_VERIFY(!model->isCreating());
        QCOMPARE(requestsWhenOpened, QList<int>{1}); // opened before the list was read again
        QVERIFY(!model->showCreate());
        // Success closes the sheet but leaves the progress text in the model; the next beginCreate
        // clears it, as checked at the end.
        QCOMPARE(model->createMessage(), QString("Creating project..."));
        // The creation counts as finished before the list is read again, so this request has to be
        // waited for separately.
        QTRY_COMPARE(server->requestsTo("GET", "/api/cloud-rows").size(), 1);
        QCOMPARE(server->requestsTo("POST", "/api/project-sync-rows").size(), 1);

        const QJsonObject row = server->requestsTo("POST", "/api/project-sync-rows").first().json().object()
                                    .value("rows").toArray().first().toObject();
        QCOMPARE(row.value("name").toString(), QString("Thesis"));
        QCOMPARE(row.value("data").toObject().value("projectType").toString(), QString("class_series"));
        // The scripted list is empty, so this title can only come from the creation itself.
        QCOMPARE(projects->projects().first().title, QString("Thesis"));

        // Reopening starts a fresh draft of a project.
        model->beginCreate();
        QCOMPARE(model->draftType(), QString("research"));
        QCOMPARE(model->draftName(), QString());
        QCOMPARE(model->createMessage(), QString());
    }

    // The text of the sheet is the "message" field of the 409 reply. The draft survives, so the
    // user can correct it and try again.
    void failureStaysInTheSheet()
    {
        server->on("POST", "/api/project-sync-rows", FakeReply::json(QJsonObject{{"message", "Name taken."}}, 409));
        QSignalSpy opened(model.get(), &SidebarCreateModel::projectCreated);
        model->beginCreate();
        model->setDraftName("Plan");
        model->setDraftGoal("Ship");
        waitTask(model->create());
        QCOMPARE(model->createMessage(), QString("Name taken."));
        QVERIFY(model->showCreate());
        QVERIFY(!model->isCreating());
        QCOMPARE(model->draftName(), QString("Plan"));
        QCOMPARE(model->draftGoal(), QString("Ship"));
        QCOMPARE(opened.size(), 0);
    }

    void cancelKeepsTheDraftAndTheRunningCreation()
    {
        auto gate = std::make_shared<ReplyGate>();
        server->on("POST", "/api/project-sync-rows", FakeReply::json(QJsonObject{{"ok", true}}).heldBy(gate));
        QSignalSpy opened(model.get(), &SidebarCreateModel::projectCreated);
        model->beginCreate();
        model->setDraftName("Plan");
        model->confirmCreate();
        QTRY_COMPARE(server->requests().size(), 1);
        // Cancelling between request and reply only hides the sheet: the save goes on, and
        // projectCreated is still emitted once the gate opens.
        model->cancelCreate();
        QVERIFY(!model->showCreate());
        QCOMPARE(model->draftName(), QString("Plan"));
        gate->open();
        QTRY_COMPARE(opened.size(), 1);
    }

    // canCreate needs a name and no creation under way: "class" and "message" meet both, "empty"
    // and "other" have no name, and "creating" has a name but is busy.
    void sheetStates_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<bool>("canCreate");
        QTest::newRow("empty") << "empty" << QVariantMap{} << "Project name" << false;
        QTest::newRow("class") << "class" << QVariantMap{{"projectType", "class_series"}, {"name", "Biology 101"}}
                               << "Class name" << true;
        // The kind is compared with its case as given: "Research" is not a class, so the prompt
        // stays "Project name".
        QTest::newRow("other kind") << "other" << QVariantMap{{"projectType", "Research"}} << "Project name" << false;
        QTest::newRow("message") << "message"
                                 << QVariantMap{{"name", "Plan"}, {"goal", "Ship it"}, {"message", "Name taken."}}
                                 << "Project name" << true;
        QTest::newRow("creating") << "creating"
                                  << QVariantMap{{"name", "Plan"}, {"message", "Creating project..."}, {"isCreating", true}}
                                  << "Project name" << false;
    }
    void sheetStates()
    {
        QFETCH(QString, state);
        QFETCH(QVariantMap, properties);
        QFETCH(QString, prompt);
        QFETCH(bool, canCreate);
        QVERIFY(screens.load("Tovrin.Projects", "CreateProjectSheet", properties));
        QObject *sheet = screens.rootObject();
        QCOMPARE(sheet->property("canCreate").toBool(), canCreate);
        QCOMPARE(screens.find("createNameField")->property("prompt").toString(), prompt);
        const bool creating = properties.value("isCreating").toBool();
        // While creating, the progress indicator takes the place of the status text, so the
        // "creating" row has a message yet must not show it.
        QCOMPARE(screens.isShown("createStatus"), !properties.value("message").toString().isEmpty() && !creating);
        QCOMPARE(screens.find("createButton")->property("text").toString(), QString(creating ? "Creating" : "Create"));
        QCOMPARE(screens.isShown("createProgress"), creating);
        QVERIFY(screens.screenshot("create-" + state));

        // Return in the name field creates only when creating is allowed.
        QSignalSpy created(sheet, SIGNAL(create()));
        QQuickItem *field = screens.find("createNameField");
        // Key events go to the item with focus, so Return must wait for the editor to have it.
        // While creating, focus is not required, since Return must do nothing anyway.
        QTRY_VERIFY(field->property("editor").value<QQuickItem *>()->hasActiveFocus() || creating);
        QTest::keyClick(screens.window(), Qt::Key_Return);
        QCOMPARE(created.size(), canCreate ? 1 : 0);
    }

    void choosingAKindKeepsTheName()
    {
        QVERIFY(screens.load("Tovrin.Projects", "CreateProjectSheet", {{"name", "Plan"}}));
        QVERIFY(screens.click(screens.find("kindChip_class_series")));
        QCOMPARE(screens.rootObject()->property("projectType").toString(), QString("class_series"));
        QCOMPARE(screens.find("createNameField")->property("prompt").toString(), QString("Class name"));
        QCOMPARE(screens.rootObject()->property("name").toString(), QString("Plan"));
    }
};

// The sheet tests open a Qt Quick window, which needs a GUI application object.
QTEST_MAIN(TestSidebarCreate)
#include "tst_sidebarcreate.moc"
