// The class screen's rules without a window: the "Class options" menu and where each entry
// goes, the back button over the exam sheet, the class's delete texts, the page following the
// store's row and opening a lecture's session over the screen, a time link left to the page,
// and the class tutor's chat.
#include "FakeAccount.h"
#include "WaitTask.h"
#include "backend/projects/ProjectCloudMapper.h"
#include "backend/projects/ProjectCloudStore.h"
#include "chat/SessionAskViewModel.h"
#include "classes/ClassDetailViewModel.h"
#include "classes/ClassScreens.h"
#include "services/ScreenContext.h"
#include "design/NotificationCenter.h"
#include "design/TranscriptTime.h"
#include "navigation/Navigator.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "projects/ProjectDetailViewModel.h"
#include "projects/ProjectScreens.h"

#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

namespace {

ProjectRowData classRow(const QString &title, std::optional<bool> admin)
{
    ProjectRowData r;
    r.id = "c1";
    r.title = title;
    r.projectType = "class_series";
    if (admin) {
        ProjectCloudSnapshot s;
        s.id = "c1";
        s.ownerUserId = "owner-1";
        s.viewerIsAdmin = *admin;
        ProjectCloudMember m;
        m.id = "m1";
        m.name = "Ada B";
        s.members = {m};
        r.cloud = s;
    }
    return r;
}

QStringList titles(const QVariantList &items)
{
    QStringList out;
    for (const QVariant &entry : items) {
        if (entry.isNull()) {
            out.append("-");
            continue;
        }
        const QVariantMap map = entry.toMap();
        QString text = map.value("title").toString();
        if (map.contains("children")) {
            QStringList children;
            for (const QVariant &child : map.value("children").toList())
                children.append(child.toMap().value("title").toString());
            text += "[" + children.join(",") + "]";
        }
        out.append(text);
    }
    return out;
}

// A project store whose reload brings class c1 under the title `served` holds.
void serve(ProjectCloudStore &projects, const QString &served)
{
    projects.services().fallbackRows = nullptr;
    projects.services().backendRows = [served](QString) -> QCoro::Task<ProjectRowsByTable> {
        ProjectRowsByTable rows;
        rows["tovrin_projects"].append(QJsonObject{{"id", "c1"}, {"name", served}, {"user_id", "me-id"},
                                                   {"data", QJsonObject{{"projectType", "class_series"}}}});
        co_return rows;
    };
    waitTask(projects.reload("tok", "me@example.com", true));
}

} // namespace

class TestClassDetail : public QObject
{
    Q_OBJECT

    FakeAccount account;
    Navigator navigator;
    NotificationCenter notices;
    bool addsLectures = false;
    ScreenContext context{[this] {
        ScreenContext::Parts parts;
        parts.account = &account;
        parts.navigator = &navigator;
        parts.notices = &notices;
        return parts;
    }()};
    ProjectScreens projectScreens{&context};

    // A class screen over `row` as its opened row (no store).
    std::unique_ptr<ClassDetailViewModel> open(const ProjectRowData &row, const QString &tab = {})
    {
        ProjectDetailViewModel::Dependencies deps = projectScreens.screenDependencies();
        ClassDetailViewModel::Dependencies classDeps;
        classDeps.canAddLectures = [this](const QString &id) { return addsLectures && id == "c1"; };
        return std::make_unique<ClassDetailViewModel>(new ProjectDetailViewModel(deps, row, {}), classDeps, tab);
    }

private slots:
    void init()
    {
        account.signIn("me-id", "token-1", "me@example.com");
        addsLectures = false;
        navigator.reset();
    }

    void optionsMenu_data()
    {
        QTest::addColumn<ProjectRowData>("row");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("addsLectures");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("admin, lectures can be added")
            << classRow("C", true) << true << true
            << QStringList{"Add lecture[Add saved lecture,Record lecture,Upload audio]", "-", "Refresh class", "Class info", "-",
                           "Delete class"};
        QTest::newRow("admin, not loaded yet") << classRow("C", true) << true << false
                                               << QStringList{"Refresh class", "Class info", "-", "Delete class"};
        QTest::newRow("member") << classRow("C", false) << true << true
                                << QStringList{"Add lecture[Add saved lecture,Record lecture,Upload audio]", "-",
                                               "Refresh class", "Class info"};
        QTest::newRow("no snapshot") << classRow("C", std::nullopt) << true << false
                                     << QStringList{"Refresh class", "Class info"};
        QTest::newRow("signed out admin") << classRow("C", true) << false << false
                                          << QStringList{"Refresh class", "Class info"};
    }
    void optionsMenu()
    {
        QFETCH(ProjectRowData, row);
        QFETCH(bool, signedIn);
        QFETCH(bool, addsLectures);
        if (!signedIn)
            account.signOut();
        this->addsLectures = addsLectures;
        const auto screen = open(row);
        QTEST(titles(screen->optionsItems()), "items");
    }

    // The sheets are the project screen's; the class commands reach the page.
    void optionsReachTheirOwners()
    {
        const auto screen = open(classRow("C", true));
        ProjectDetailViewModel *frame = screen->projectScreen();
        screen->runOption("info");
        QVERIFY(frame->showProjectInfo());
        frame->setShowProjectInfo(false);
        screen->runOption("delete");
        QVERIFY(frame->showDeleteProjectConfirm());
        screen->runOption("members");
        QVERIFY(screen->page()->sheets()->showMembers());
        QVERIFY(!frame->showProjectMembers());
        QCOMPARE(screen->deleteTitle(), QString("Delete this class?"));
        QCOMPARE(screen->deleteButton(), QString("Delete class"));
        QCOMPARE(screen->deleteMessage(),
                 QString("Its lectures stay saved in Sessions. Exam hints and every member's class chat are removed."));
        QCOMPARE(screen->projectScreen()->memberCount(), 1);
    }

    // The back button: the lectures page from the exam hints, else the screen goes.
    void back()
    {
        const auto exams = open(classRow("C", true), "exams");
        QSignalSpy dismissed(exams->projectScreen(), &ProjectDetailViewModel::dismissRequested);
        QSignalSpy page(exams.get(), &ClassDetailViewModel::classPageChanged);
        QVERIFY(exams->page()->focus()->showingExams());
        QVERIFY(exams->page()->focus()->showingExams());
        QCOMPARE(exams->backLabel(), QString("Back to lectures"));
        exams->back();
        QCOMPARE(dismissed.size(), 0);
        QCOMPARE(page.size(), 1);
        QVERIFY(!exams->page()->focus()->showingExams());
        QCOMPARE(exams->backLabel(), QString("Back to projects"));
        exams->back();
        QCOMPARE(dismissed.size(), 1);
        // The page moving to its exam sheet by itself moves the back button with it.
        exams->page()->focus()->setShowingExams(true);
        QCOMPARE(exams->backLabel(), QString("Back to lectures"));
        QVERIFY(!open(classRow("C", true))->page()->focus()->showingExams());
    }

    // The screen's class row comes from the store as it changes, and reaches the page; a
    // lecture's session the page opens is pushed over the screen; a time link in an answer is
    // the page's to follow, so nothing is pushed for it.
    void pageFollowsTheScreen()
    {
        QTemporaryDir dir;
        ManualClock clock;
        Defaults defaults(dir.filePath("defaults.ini"));
        ProjectCloudStore projects(&clock, &defaults, dir.filePath("ListCache"));
        projects.setAccount(&account);
        serve(projects, "Before");
        ScreenContext::Parts parts;
        parts.account = &account;
        parts.projects = &projects;
        parts.navigator = &navigator;
        parts.notices = &notices;
        ScreenContext context(std::move(parts));
        ClassScreens classes(&context);
        QObject owner;
        ClassDetailViewModel *screen = classes.open("c1", "", "Opened", &owner);
        QCOMPARE(screen->parent(), &owner);
        QCOMPARE(screen->projectScreen()->shownTitle(), QString("Before"));
        QCOMPARE(screen->page()->project().title, QString("Before"));
        QVERIFY(screen->page()->project().isClass());

        QSignalSpy changed(screen, &ClassDetailViewModel::projectChanged);
        serve(projects, "After");
        QVERIFY(changed.size() >= 1);
        QCOMPARE(screen->projectScreen()->shownTitle(), QString("After"));
        QCOMPARE(screen->page()->project().title, QString("After"));

        emit notices.transcriptTimeLinkTapped(TranscriptJump::make("lec-1", 12));
        QCOMPARE(navigator.depth(), 1);
        SessionRowData lecture;
        lecture.id = "lec-1";
        lecture.title = "Membranes";
        emit screen->page()->openSessionRequested(lecture);
        QCOMPARE(navigator.depth(), 2);
        QCOMPARE(navigator.current().kind, Destination::Kind::Session);
        QCOMPARE(navigator.current().id, QString("lec-1"));

        // Opened before the store knows it, a class is still a class.
        ClassDetailViewModel *unknown = classes.open("c9", "exams", "Chemistry", &owner);
        QVERIFY(unknown->page()->project().isClass());
        QCOMPARE(unknown->projectScreen()->shownTitle(), QString("Chemistry"));
        QVERIFY(unknown->page()->focus()->showingExams());
    }

    // The class tutor's chat: the class row comes from the store, and its panel keeps the first
    // chat it was given although what it was made from changes; without a class id it is the
    // lecture's own chat.
    void tutorChat()
    {
        QTemporaryDir dir;
        ManualClock clock;
        Defaults defaults(dir.filePath("defaults.ini"));
        ProjectCloudStore projects(&clock, &defaults, dir.filePath("ListCache"));
        projects.setAccount(&account);
        serve(projects, "Biology");
        ProjectDetailViewModel::Dependencies deps;
        deps.account = &account;
        deps.projects = &projects;
        ClassDetailViewModel screen(new ProjectDetailViewModel(deps, classRow("Biology", true), {}), {}, {});
        auto owner = std::make_unique<QObject>();
        QPointer<SessionAskViewModel> tutor = screen.tutorChat(owner.get(), "c1", "lec-1", "Membranes", "Why?");
        QVERIFY(tutor && tutor->classContext());
        QCOMPARE(tutor->account(), &account);
        QCOMPARE(tutor->classContext()->project.title, QString("Biology"));
        QCOMPARE(tutor->lectureId(), QString("lec-1"));
        QCOMPARE(tutor->rowTitle(), QString("Membranes"));
        QCOMPARE(tutor->draft(), QString("Why?"));
        QCOMPARE(screen.tutorChat(owner.get(), "c1", "lec-1", "Membranes", "Later"), tutor.data());
        QCOMPARE(tutor->draft(), QString("Why?"));
        QObject plainOwner;
        SessionAskViewModel *plain = screen.tutorChat(&plainOwner, QString(), "lec-1", "Membranes", QString());
        QVERIFY(plain && plain != tutor);
        QVERIFY(!plain->classContext());
        QCOMPARE(plain->sessionId(), QString("lec-1"));
        owner.reset();
        QVERIFY(!tutor);
    }
};

QTEST_MAIN(TestClassDetail)
#include "tst_classdetail.moc"
