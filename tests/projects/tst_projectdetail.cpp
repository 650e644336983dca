// The project screen's rules as tables: the live row, admin rule and shown texts, the
// options menu, the tabs, the information sheet's figures and heights, the member rules and
// texts; the view models it makes for its tabs and panels; opening a meeting (found, reloaded,
// missing) with its jump.
#include "backend/stores/NativeSessionStore.h"
#include "navigation/Navigator.h"
#include "backend/projects/ProjectCloudStore.h"
#include "backend/projects/ProjectAsksStore.h"
#include "design/NotificationCenter.h"
#include "projects/NativeProjectContributionViewModel.h"
#include "projects/ProjectAskEditSheetModel.h"
#include "projects/ProjectAskViewModel.h"
#include "chat/SessionAskViewModel.h"
#include "projects/ProjectDiscussionViewModel.h"
#include "projects/ProjectFilesContentModel.h"
#include "projects/ProjectDetailViewModel.h"
#include "projects/ProjectScreenContext.h"
#include "projects/ProjectScreens.h"
#include "projects/ProjectWeeklyWorkspaceViewModel.h"
#include "projects/ProjectInfoSheetModel.h"
#include "projects/ProjectMembersViewModel.h"
#include "support/FakeAccount.h"
#include "support/WaitTask.h"
#include "design/TovrinClick.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "services/RecentActivityStore.h"
#include "services/ScreenContext.h"

#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QTest>

namespace {

// The defaults give a plain active member, so a test spells out a role or status just where its
// rule depends on one. Both strings go in unchanged, which lets the rows further down try other
// cases such as "OWNER" or "INVITED".
ProjectCloudMember member(const QString &id, const QString &name, const QString &email, const QString &role = "member",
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

// Builds the project "p1" in one of three states. Admin true or false attaches a cloud snapshot
// owned by "owner-1" with that flag, and std::nullopt leaves the row with no snapshot, in which
// case the members argument is dropped too. Since the default is false, a bare row("A") does have
// a snapshot and is seen by a plain member.
ProjectRowData row(const QString &title, const QString &type = "research", std::optional<bool> admin = false,
                   QList<ProjectCloudMember> members = {})
{
    ProjectRowData r;
    r.id = "p1";
    r.title = title;
    r.projectType = type;
    if (admin) {
        ProjectCloudSnapshot s;
        s.id = "p1";
        s.ownerUserId = "owner-1";
        s.viewerIsAdmin = *admin;
        s.members = members;
        r.cloud = s;
    }
    return r;
}

// Flattens a menu model into strings that can be compared in one go. A separator becomes "-", and
// an entry with a submenu gets its children in brackets, so an entry "Move" holding "A" and "B"
// would read "Move[A,B]".
QStringList titles(const QVariantList &items)
{
    QStringList out;
    for (const QVariant &entry : items) {
        // Separators are null entries. They are caught before toMap(), which would turn them into
        // an empty map and so into an entry with a blank title.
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

} // namespace

// Lets manageRule_data carry a whole member as a table column. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(ProjectCloudMember)

class TestProjectDetail : public QObject
{
    Q_OBJECT

    FakeAccount account;

private slots:
    // Qt Test runs this before every test function and every data row. The account object is
    // shared by the whole class, so signing in again here undoes the signOut() of an earlier row.
    // The id and address are the ones the leave and manage rules compare with.
    void init() { account.signIn("me-id", "tok", "me@example.com"); }

    void shownTexts_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        // The replacement needs the exact title. The next two rows differ from it by case and by
        // one trailing blank, and both come back untouched, blank included.
        QTest::newRow("exact") << "Q2 Launch" << "ECG";
        QTest::newRow("case") << "q2 launch" << "q2 launch";
        QTest::newRow("trailing blank") << "Q2 Launch " << "Q2 Launch ";
        QTest::newRow("other") << "Atlas" << "Atlas";
    }
    void shownTexts()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        QCOMPARE(ProjectDetailViewModel::shownTitle(title), shown);
        // Icons follow the same exact matching: "rocket" is replaced, while "Rocket" passes
        // through as given.
        QCOMPARE(ProjectDetailViewModel::shownIcon("rocket"), QString("paperplane"));
        QCOMPARE(ProjectDetailViewModel::shownIcon("Rocket"), QString("Rocket"));
    }

    void tabs()
    {
        // The raw values are the words shown on the tabs, not the enumerator names: "Sessions"
        // stands for Meetings and "Overview" for Brain.
        QCOMPARE(ProjectDetailTab::fromRawValue("Sessions"), std::optional(ProjectDetailTab::Meetings));
        QCOMPARE(ProjectDetailTab::fromRawValue("Overview"), std::optional(ProjectDetailTab::Brain));
        // A near miss gives no value instead of a default tab, so the caller has to choose what to
        // fall back to.
        for (const char *wrong : {"sessions", "Session", "Overview ", ""})
            QCOMPARE(ProjectDetailTab::fromRawValue(wrong), std::nullopt);
        // The tab name given on opening is lower case here, unlike the raw values above, where
        // "sessions" is refused. The two spellings are separate inputs, so changing one lookup
        // does not cover the other.
        ProjectDetailViewModel model({}, row("A"), "discussion");
        QCOMPARE(model.tabTitles(), (QStringList{"Overview", "Contribution", "Sessions", "Files", "Discussion"}));
        QCOMPARE(model.selectedTab(), int(ProjectDetailTab::Discussion));
        QCOMPARE(ProjectDetailViewModel({}, row("A"), "").selectedTab(), int(ProjectDetailTab::Brain));
    }

    // The store's row wins while it holds the project; the opened row stays when it goes.
    // The screen's tabs and sheets take the account and the stores from the screen's one context.
    void childrenTakeTheScreensContext()
    {
        // The stores are declared before the screen, so they are destroyed after it. The screen
        // and its context hold plain pointers to them and must not outlive them.
        ProjectCloudStore projects;
        ProjectAsksStore asks(ProjectAsksStore::Dependencies{&account, nullptr, {}});
        NotificationCenter notices;
        ProjectDetailViewModel::Dependencies deps;
        deps.account = &account;
        deps.projects = &projects;
        deps.asks = &asks;
        deps.notices = &notices;
        ProjectDetailViewModel screen(deps, row("A"), {});
        ProjectScreenContext *context = screen.context();
        QVERIFY(context);
        QCOMPARE(context->account(), &account);
        QCOMPARE(context->projects(), &projects);
        QCOMPARE(context->asks(), &asks);
        QCOMPARE(context->notices(), &notices);
        // No session store was put into the dependencies, and the context passes that on as null
        // instead of making one of its own.
        QCOMPARE(context->sessions(), nullptr);
        // Without the application's client the tabs speak for the screen's account; with it, through it.
        QCOMPARE(context->client().account(), &account);
        // A second account makes the source of the client visible. The dependencies still name the
        // first account, so getting the other one back from the client proves that the
        // application's client was used and not one built from deps.account.
        FakeAccount other;
        ProjectsClient application(&other);
        deps.client = &application;
        ProjectDetailViewModel served(deps, row("A"), {});
        QCOMPARE(served.context()->client().account(), &other);

        // These three models are created with no dependencies at all. Whatever they return after
        // setContext() can have come from nowhere but the context, so a store left out of the
        // context would show here as a mismatch.
        NativeProjectContributionViewModel contributions;
        contributions.setContext(context);
        QCOMPARE(contributions.account(), &account);
        QCOMPARE(contributions.projectStore(), &projects);
        QCOMPARE(contributions.asksStore(), &asks);
        QCOMPARE(contributions.notices(), &notices);
        ProjectWeeklyWorkspaceViewModel weekly;
        weekly.setContext(context);
        QCOMPARE(weekly.account(), &account);
        QCOMPARE(weekly.notices(), &notices);
        ProjectAskEditSheetModel sheet;
        sheet.setContext(context);
        QCOMPARE(sheet.account(), &account);
        QCOMPARE(sheet.projects(), &projects);
        QCOMPARE(sheet.asks(), &asks);
    }

    // The screen makes its tabs' and panel's view models itself: each takes the screen's context,
    // follows the screen's live row as the store changes it, goes with its owner, and a session
    // the discussion opens is pushed over the screen.
    void childrenAreMadeByTheScreen()
    {
        // Settings, session data and the list cache all live under this folder, which keeps the
        // test away from the user's own files. It is declared first so that it is removed last,
        // after the stores using it are gone.
        QTemporaryDir dir;
        ManualClock clock;
        Defaults defaults(dir.filePath("defaults.ini"));
        NativeSessionStore sessions(clock, defaults, dir.path());
        ProjectCloudStore projects(&clock, &defaults, dir.filePath("ListCache"));
        projects.setAccount(&account);
        // The scripted backend holds this by reference and reads it when a reload runs. Assigning
        // a new name and reloading is therefore all it takes to make the store's row change.
        QString served = "Before";
        // With the fallback emptied, the rows come from the scripted function below.
        projects.services().fallbackRows = nullptr;
        projects.services().backendRows = [&served](QString) -> QCoro::Task<ProjectRowsByTable> {
            ProjectRowsByTable rows;
            rows["tovrin_projects"].append(QJsonObject{{"id", "p1"}, {"name", served}, {"user_id", "me-id"},
                                                       {"data", QJsonObject{{"projectType", "research"}}}});
            co_return rows;
        };
        // The store is filled before the screen is made, so the screen finds a row for "p1" from
        // its first moment.
        waitTask(projects.reload("tok", "me@example.com", true));
        ProjectAsksStore asks(ProjectAsksStore::Dependencies{&account, nullptr, {}});
        NotificationCenter notices;
        Navigator navigator;
        ProjectDetailViewModel::Dependencies deps;
        deps.account = &account;
        deps.projects = &projects;
        deps.sessions = &sessions;
        deps.asks = &asks;
        deps.notices = &notices;
        deps.navigator = &navigator;
        ProjectDetailViewModel screen(deps, row("Opened"), {});
        // The screen was opened with a row titled "Opened", but the store holds the same id under
        // "Before". The store's row is the one in force, even before any change signal.
        QCOMPARE(screen.currentProject().title, QString("Before"));
        // Stands in for whatever owns the tabs in the real screen. It is on the heap so that the
        // test can destroy it while the screen itself lives on.
        auto owner = std::make_unique<QObject>();

        // QPointer becomes null when its object is deleted. That is what makes the ownership check
        // at the end possible without touching freed memory.
        QPointer<ProjectWeeklyWorkspaceViewModel> weekly = screen.weeklyWorkspace(owner.get());
        QPointer<ProjectFilesContentModel> files =
            screen.files(int(ProjectFilesContentModel::ProjectLibraryFilter::Files), owner.get());
        QPointer<ProjectDiscussionViewModel> discussion = screen.discussion(owner.get());
        QPointer<ProjectAskViewModel> ask = screen.ask(owner.get());
        QPointer<ProjectMembersViewModel> members = screen.members(owner.get());
        QVERIFY(weekly && files && discussion && ask && members);
        QCOMPARE(weekly->context(), screen.context());
        QCOMPARE(weekly->notices(), &notices);
        QCOMPARE(files->account(), &account);
        QCOMPARE(files->sessionStore(), &sessions);
        QCOMPARE(files->filter(), ProjectFilesContentModel::ProjectLibraryFilter::Files);
        QCOMPARE(discussion->sessionStore(), &sessions);
        QCOMPARE(ask->asksStore(), &asks);
        QCOMPARE(ask->context(), screen.context()); // what the chat hands its cards and sheets
        QCOMPARE(ask->projectId(), QString("p1"));
        QCOMPARE(discussion->projectId(), QString("p1"));
        QCOMPARE(weekly->project().title, QString("Before"));
        QCOMPARE(files->project().title, QString("Before"));
        // Compared with the screen's own answer and not with a literal, because the point is that
        // the discussion agrees with the screen, both now and after the reload.
        QCOMPARE(discussion->ownerUserId(), screen.ownerUserId());

        // The store's new row reaches every child.
        served = "After";
        // The reload is the sole trigger here. None of the children is told about the new row by
        // the test, so a child that copied the row once when it was made would still say "Before".
        waitTask(projects.reload("tok", "me@example.com", true));
        QCOMPARE(weekly->project().title, QString("After"));
        QCOMPARE(files->project().title, QString("After"));
        QCOMPARE(discussion->ownerUserId(), screen.ownerUserId());

        SessionRowData meeting;
        meeting.id = "s7";
        meeting.title = "Kick-off";
        // Raises the signal directly, without building a discussion that contains a session. The
        // screen must have connected it when it made the model, or the navigator would stay where
        // it was.
        emit discussion->openSession(meeting);
        QCOMPARE(navigator.current().kind, Destination::Kind::Session);
        QCOMPARE(navigator.current().id, QString("s7"));

        // Deleting the owner must take all five models along. One parented to the screen instead
        // would survive here and pile up each time its tab was opened again.
        owner.reset();
        QVERIFY(!weekly && !files && !discussion && !ask && !members);
    }

    // The screens' factory reads the context at each call, so a screen opened later takes what
    // is there then.
    void screensTakeWhatTheContextHasAtEachCall()
    {
        QTemporaryDir dir;
        ManualClock clock(QDateTime::fromString("2026-03-02T12:00:00Z", Qt::ISODate));
        Defaults firstDefaults(dir.filePath("first.ini"));
        Defaults laterDefaults(dir.filePath("later.ini"));
        // Two visit stores with separate settings files, so a visit written to one cannot show up
        // in the other.
        RecentActivityStore firstVisits(firstDefaults, clock, QTimeZone::utc());
        RecentActivityStore laterVisits(laterDefaults, clock, QTimeZone::utc());
        ScreenContext::Parts parts;
        parts.account = &account;
        parts.recent = &firstVisits;
        ScreenContext context(parts);
        ProjectScreens screens(&context);

        QObject owner;
        ProjectDetailViewModel *project = screens.open("p1", "discussion", "Launch", &owner);
        QCOMPARE(project->parent(), &owner);
        QCOMPARE(project->selectedTab(), int(ProjectDetailTab::Discussion));
        QCOMPARE(project->shownTitle(), QString("Launch"));
        // Swaps the visit store between the two openings. The first screen already exists at this
        // point and must keep the store it was given, while the second must get the new one.
        context.edit([&](ScreenContext::Parts &p) { p.recent = &laterVisits; });
        ProjectDetailViewModel *later = screens.open("p2", "", "Biology", &owner);
        QCOMPARE(later->selectedTab(), int(ProjectDetailTab::Brain));
        // Both screens report their appearance after the swap. If a screen looked the store up at
        // that moment, "p1" would land in laterVisits as well, so the two checks below tell apart
        // reading at opening and reading at use.
        project->appeared();
        later->appeared();
        QCOMPARE(firstVisits.projectVisits().keys(), QStringList{"p1"});
        QCOMPARE(laterVisits.projectVisits().keys(), QStringList{"p2"});
        // With no project screen to take a row and context from, the factory gives back null, so
        // callers have to be ready for that.
        QVERIFY(screens.members(nullptr, &owner) == nullptr);
        QCOMPARE(screens.members(project, &owner)->parent(), &owner);
    }

    void liveRowAndMode()
    {
        // The opened row and the live row share the id "p1" and differ in everything else, so the
        // lookup has to go by id. The unrelated row comes first in the list to rule out a match by
        // position.
        const ProjectRowData opened = row("Opened");
        ProjectRowData live = row("Q2 Launch", "class_series", true, {member("m1", "Ada B", "a@x.io")});
        ProjectRowData other = row("Other");
        other.id = "p2";
        QCOMPARE(ProjectDetailViewModel::liveRow({other, live}, opened), live);
        // When the list no longer holds the project, the row the screen was opened with is kept,
        // so the screen does not go blank.
        QCOMPARE(ProjectDetailViewModel::liveRow({other}, opened), opened);
        ProjectDetailViewModel::Dependencies deps;
        deps.account = &account;
        ProjectDetailViewModel model(deps, live, {});
        QCOMPARE(model.shownTitle(), QString("ECG"));
        QVERIFY(model.isAdmin());
        QVERIFY(model.canInvite());
        // The snapshot names an owner, "owner-1", who is not in the member list. The count is
        // still 1, so it follows the list and does not add the owner.
        QCOMPARE(model.memberCount(), 1);
        QCOMPARE(model.firstMemberInitials(), QString("AB"));
        ProjectDetailViewModel project(deps, opened, {});
        // This row does have a snapshot, but with no members and without the admin flag, which is
        // why the count is 0 and inviting is refused.
        QCOMPARE(project.memberCount(), 0);
        QVERIFY(!project.canInvite());
    }

    void optionsMenus_data()
    {
        QTest::addColumn<ProjectRowData>("project");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("items");
        // Delete takes both an admin snapshot and a signed-in account. Each of the other rows
        // takes one of these away, and the separator has to vanish together with the entry it sets
        // off.
        QTest::newRow("project admin") << row("A", "research", true) << true
                                       << QStringList{"Project info", "-", "Delete project"};
        QTest::newRow("project member") << row("A", "research", false) << true << QStringList{"Project info"};
        QTest::newRow("no snapshot") << row("A", "research", std::nullopt) << true << QStringList{"Project info"};
        QTest::newRow("signed out admin") << row("A", "research", true) << false << QStringList{"Project info"};
    }
    void optionsMenus()
    {
        QFETCH(ProjectRowData, project);
        QFETCH(bool, signedIn);
        QFETCH(QStringList, items);
        if (!signedIn)
            account.signOut();
        ProjectDetailViewModel::Dependencies deps;
        deps.account = &account;
        ProjectDetailViewModel model(deps, project, {});
        QCOMPARE(titles(model.optionsItems()), items);
        // Options are run by key. The two flags are checked in every row, so running "delete"
        // raises the confirmation whether or not the menu lists it, and the rule about who sees
        // the entry lives in optionsItems().
        model.runOption("info");
        QVERIFY(model.showProjectInfo());
        model.runOption("delete");
        QVERIFY(model.showDeleteProjectConfirm());
    }

    // The back button leaves the screen.
    void back()
    {
        // Made without an account or stores: leaving must work even when nothing else is
        // available.
        ProjectDetailViewModel project({}, row("P"), {});
        QSignalSpy dismissed(&project, &ProjectDetailViewModel::dismissRequested);
        project.back();
        QCOMPARE(dismissed.size(), 1);
    }

    void alertMessage()
    {
        ProjectDetailViewModel::Dependencies deps;
        deps.account = &account;
        ProjectDetailViewModel model(deps, row("P"), {});
        // Signing out after the model was built shows that the account is looked at when the
        // deletion runs. A check made in the constructor would have seen a signed-in user and let
        // it go on.
        account.signOut();
        QSignalSpy dismissed(&model, &ProjectDetailViewModel::dismissRequested);
        waitTask(model.deleteProject());
        // A refused deletion must keep the screen open, since the message explaining it is shown
        // there.
        QCOMPARE(dismissed.size(), 0);
        QCOMPARE(model.projectActionMessage(), QString("Sign in before changing the project."));
        model.dismissAlert();
        QCOMPARE(model.projectActionMessage(), QString());
    }

    // ---- Opening a meeting

    void openMeeting_data()
    {
        QTest::addColumn<QStringList>("held");   // sessions in the list before
        QTest::addColumn<QStringList>("served"); // what a reload brings
        QTest::addColumn<bool>("withJump");
        QTest::addColumn<QString>("pushed");     // "" when nothing is pushed
        QTest::addColumn<int>("reloads");
        // The expected push is written as id, tab and time joined by bars. "s1||" is a session
        // opened with neither tab nor time, and "s1|Transcript|42" is one opened at second 42 of
        // its transcript.
        QTest::newRow("held, no network") << QStringList{"s1"} << QStringList{"s1"} << false << "s1||" << 0;
        QTest::newRow("held, jump") << QStringList{"s1"} << QStringList{"s1"} << true << "s1|Transcript|42" << 0;
        QTest::newRow("brought by the reload") << QStringList{} << QStringList{"s1"} << false << "s1||" << 1;
        // Given a jump on purpose: it shows that the jump is stored even when the meeting is not
        // found, and that exactly one reload is tried before giving up.
        QTest::newRow("missing") << QStringList{} << QStringList{} << true << "" << 1;
    }
    void openMeeting()
    {
        QFETCH(QStringList, held);
        QFETCH(QStringList, served);
        QFETCH(bool, withJump);
        QFETCH(QString, pushed);
        QFETCH(int, reloads);
        QTemporaryDir dir;
        ManualClock clock;
        Defaults defaults(dir.filePath("defaults.ini"));
        Navigator navigator;
        NativeSessionStore sessions(clock, defaults, dir.path());
        const auto records = [](const QStringList &ids) {
            QList<NativeSessionRecord> list;
            for (const QString &id : ids) {
                NativeSessionRecord r;
                r.id = id;
                r.title = "T " + id;
                list.append(r);
            }
            return list;
        };
        // The scripted loader returns whatever this list holds at the time of the call. It starts
        // as the sessions already held and is switched afterwards to what a later reload should
        // bring.
        QList<NativeSessionRecord> serving = records(held);
        int loads = 0;
        sessions.services().loadSessions = [&](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            ++loads;
            co_return serving;
        };
        waitTask(sessions.reload("tok", true));
        serving = records(served);
        // The reload that filled the store has been counted too. Starting again from zero leaves
        // just the reloads that openMeeting() makes itself.
        loads = 0;
        QList<int> pauses;
        ProjectDetailViewModel::Dependencies deps;
        deps.account = &account;
        deps.sessions = &sessions;
        deps.navigator = &navigator;
        // Replaces the real wait, so the test does not sit through it, and notes the length asked
        // for so that it can be checked.
        deps.pause = [&](int ms) -> QCoro::Task<> {
            pauses.append(ms);
            co_return;
        };
        ProjectDetailViewModel model(deps, row("P"), {});
        const QString open = "s1";
        std::optional<TranscriptJump> jump;
        if (withJump)
            jump = TranscriptJump::make(open, 42);
        waitTask(model.openMeeting(open, jump));
        QCOMPARE(loads, reloads);
        QCOMPARE(model.selectedSessionJump(), jump);
        if (pushed.isEmpty()) {
            // Depth 1 is the screen the navigator starts with. A missing meeting must neither push
            // anything nor ask for the pause.
            QCOMPARE(navigator.depth(), 1);
            QCOMPARE(pauses, QList<int>{});
            return;
        }
        QCOMPARE(pauses, QList<int>{350});
        const Destination top = navigator.current();
        QCOMPARE(top.kind, Destination::Kind::Session);
        QCOMPARE(QStringList({top.id, top.tab, top.timeOffset ? QString::number(*top.timeOffset) : QString()}).join("|"),
                 pushed);
        // The same session again pushes nothing more.
        waitTask(model.openMeeting(open, jump));
        // Depth 2 is the starting screen plus the single session. A repeated tap must not stack a
        // copy that the user would have to go back through.
        QCOMPARE(navigator.depth(), 2);
        // A row opened after a jump for another session opens on its first tab.
        model.openSession("s9", "Other");
        // The model still had a jump for "s1". Had it been applied to "s9" as well, the tab here
        // would be "Transcript".
        QCOMPARE(navigator.current().tab, QString());
    }

    // The weekly overview opens a meeting by id, at a time of its transcript when it gives one
    // (fractions of a second kept).
    void openMeetingByIdKeepsTheTime_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("pushed");
        QTest::newRow("a time") << 75.5 << "s1|Transcript|75.5";
        // Zero is a real time, the start of the transcript, and differs from the negative value
        // below that means no time. A test for "greater than zero" would lose this case.
        QTest::newRow("the start") << 0.0 << "s1|Transcript|0";
        QTest::newRow("no time") << -1.0 << "s1||";
    }
    void openMeetingByIdKeepsTheTime()
    {
        QFETCH(double, seconds);
        QFETCH(QString, pushed);
        QTemporaryDir dir;
        ManualClock clock;
        Defaults defaults(dir.filePath("defaults.ini"));
        Navigator navigator;
        NativeSessionStore sessions(clock, defaults, dir.path());
        sessions.services().loadSessions = [](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            NativeSessionRecord r;
            r.id = "s1";
            r.title = "Standup";
            co_return QList<NativeSessionRecord>{r};
        };
        waitTask(sessions.reload("tok", true));
        ProjectDetailViewModel::Dependencies deps;
        deps.account = &account;
        deps.sessions = &sessions;
        deps.navigator = &navigator;
        deps.pause = [](int) -> QCoro::Task<> { co_return; };
        ProjectDetailViewModel model(deps, row("P"), {});
        model.openMeetingById("s1", seconds);
        // openMeetingById() gives the test nothing to wait on, so the navigator is polled until
        // the push has happened.
        QTRY_COMPARE(navigator.depth(), 2);
        const Destination top = navigator.current();
        QCOMPARE(QStringList({top.id, top.tab, top.timeOffset ? QString::number(*top.timeOffset) : QString()}).join("|"),
                 pushed);
    }

    // ---- The information sheet

    void infoHeights_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("updatedDisplay");
        QTest::addColumn<QString>("updatedAt");
        QTest::addColumn<QString>("updated");
        QTest::addColumn<int>("height");
        // The heights add up from two parts: the updated line takes 34 and being an admin adds 56.
        // From the member's 268 with no updated line, 268 + 34 is 302, 268 + 56 is 324, and both
        // together give 358.
        QTest::newRow("admin, display wins") << true << "Yesterday" << "2025-03-04T14:05:00Z" << "Yesterday" << 358;
        QTest::newRow("admin, date") << true << "" << "2025-03-04T14:05:00Z" << "Mar 4, 2:05 PM" << 358;
        QTest::newRow("admin, nothing") << true << "" << "" << "" << 324;
        // Text that cannot be read as a date is shown as it stands, and it still takes up a line,
        // so the height grows as it would for a real date.
        QTest::newRow("member, no date text") << false << "" << "soon" << "soon" << 302;
        QTest::newRow("member, nothing") << false << "" << "" << "" << 268;
    }
    void infoHeights()
    {
        QFETCH(bool, admin);
        QFETCH(QString, updatedDisplay);
        QFETCH(QString, updatedAt);
        QFETCH(QString, updated);
        QFETCH(int, height);
        ProjectRowData project = row("Q2 Launch", "research", admin);
        project.cloud->updatedDisplay = updatedDisplay;
        project.cloud->updatedAt = updatedAt;
        // A language code the sheet has no name for, so the row falls back to the general text
        // checked below.
        project.cloud->contentLanguage = "zz";
        ProjectInfoSheetModel sheet(&RecentActivityStore::parseDate);
        // The time zone is passed in to keep the result the same on every machine: 14:05 UTC has
        // to read 2:05 PM wherever the test runs.
        QCOMPARE(sheet.updatedText(project.cloud, QTimeZone::utc()), updated);
        sheet.load(project, admin);
        QCOMPARE(sheet.sheetHeight(), height);
        QCOMPARE(sheet.title(), QString("ECG"));
        QCOMPARE(sheet.rows().size(), updated.isEmpty() ? 5 : 6);
        // The language row is at index 4 with five rows and with six, so the optional updated row
        // must come after it.
        const QVariantMap language = sheet.rows().at(4).toMap();
        QCOMPARE(language.value("value").toString(), QString("Same as the recording"));
        QCOMPARE(language.value("chevron").toBool(), admin);
    }

    // Picking the language shown sends nothing; another one is handed on once, with clicks.
    void infoLanguage()
    {
        int clicks = 0;
        // The click player is shared by the whole process and this one refers to a local counter.
        // It has to be taken out again before the function returns, or a later click would write
        // to a variable that is gone.
        TovrinClick::setPlayer([&] { ++clicks; });
        ProjectInfoSheetModel sheet;
        ProjectRowData project = row("C", "class_series", true);
        project.cloud->contentLanguage = "de";
        sheet.load(project, true);
        QSignalSpy chosen(&sheet, &ProjectInfoSheetModel::languageChosen);
        sheet.tapLanguage();
        QVERIFY(sheet.showLanguage());
        sheet.pickLanguage("de");
        QCOMPARE(chosen.size(), 0);
        sheet.pickLanguage("");
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toString(), QString());
        // One click each for opening the picker, for picking the language already set and for
        // picking another. The second pick is heard although nothing is sent for it.
        QCOMPARE(clicks, 3);
        QTRY_VERIFY(!sheet.showLanguage());
        // For a project of type "class_series" the sheet changes its wording, both in the first
        // row and in the delete button.
        QCOMPARE(sheet.rows().first().toMap().value("title").toString(), QString("Lectures"));
        QCOMPARE(sheet.deleteTitle(), QString("Delete class"));
        TovrinClick::setPlayer({});
    }

    // ---- Members

    void memberTexts()
    {
        // Initials are the capitalised first characters of at most two words. Blanks around the
        // name are ignored, a third word is dropped ("ada lovelace king" gives "AL"), and a blank
        // name falls back to the address.
        QCOMPARE(ProjectMembersViewModel::initials(member("1", "  ada  ", "z@x.io")), QString("A"));
        QCOMPARE(ProjectMembersViewModel::initials(member("1", "ada lovelace king", "z@x.io")), QString("AL"));
        QCOMPARE(ProjectMembersViewModel::initials(member("1", " ", "zed@x.io")), QString("Z"));
        // The second word must come back byte for byte as one initial, so the first character has
        // to be taken as a user sees it. Taking a single QChar or code unit would cut it apart.
        QCOMPARE(ProjectMembersViewModel::initials(member("1", QString::fromUtf8("\xC3\xA9mile \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"), "")),
                 QString::fromUtf8("\xC3\x89\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"));
        QCOMPARE(ProjectMembersViewModel::detail(member("1", "A", "a@x.io", "member", "active")), QString("a@x.io"));
        // Role and status are compared without regard to case. The plain role and the active
        // status are left out, as in the line above, and the remaining parts are joined by a
        // bullet.
        QCOMPARE(ProjectMembersViewModel::detail(member("1", "A", "a@x.io", "Admin", "INVITED")),
                 QString::fromUtf8("a@x.io  \xE2\x80\xA2  Admin  \xE2\x80\xA2  Invitation pending"));
        // With no address the text starts at the role, without a leading bullet. A status the code
        // has no wording for is shown with its words capitalised.
        QCOMPARE(ProjectMembersViewModel::detail(member("1", "A", "", "owner", "invited by email")),
                 QString::fromUtf8("Owner  \xE2\x80\xA2  Invited By Email"));
        // A name is made from the part before the at sign: dots, underscores and hyphens split it
        // into words, and each word is capitalised with the rest in lower case. If nothing but
        // separators is left, the result is "Member".
        QCOMPARE(ProjectMembersViewModel::displayName("ada.lovelace@x.io"), QString("Ada Lovelace"));
        QCOMPARE(ProjectMembersViewModel::displayName("j_DOE-smith@x.io"), QString("J Doe Smith"));
        QCOMPARE(ProjectMembersViewModel::displayName("...@x.io"), QString("Member"));
        QCOMPARE(ProjectMembersViewModel::flippedRole("ADMIN"), QString("member"));
        // Anything that is not an admin flips to admin, so a role such as "viewer" is not restored
        // by flipping twice: it ends as "member".
        QCOMPARE(ProjectMembersViewModel::flippedRole("viewer"), QString("admin"));
        QCOMPARE(ProjectMembersViewModel::flippedRole(""), QString("admin"));
    }

    void manageRule_data()
    {
        QTest::addColumn<ProjectCloudMember>("target");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("manages");
        // The one row where managing is allowed. Each row after it breaks a single condition, so a
        // failure points at the rule concerned.
        QTest::newRow("member") << member("1", "Ann", "ann@x.io") << true << true << true;
        QTest::newRow("viewer's own entry") << member("1", "You", "other@x.io") << true << true << false;
        QTest::newRow("owner") << member("1", "Olu", "olu@x.io", "Owner") << true << true << false;
        QTest::newRow("own address, other case") << member("1", "Me", "ME@Example.com") << true << true << false;
        QTest::newRow("not admin") << member("1", "Ann", "ann@x.io") << false << true << false;
        QTest::newRow("signed out") << member("1", "Ann", "ann@x.io") << true << false << false;
    }
    void manageRule()
    {
        QFETCH(ProjectCloudMember, target);
        QFETCH(bool, admin);
        QFETCH(bool, signedIn);
        QFETCH(bool, manages);
        QCOMPARE(ProjectMembersViewModel::canManageMember(row("P", "research", admin), signedIn, "me@example.com", target),
                 manages);
        // Without a snapshot nobody can be managed, not even the target that the first row allows.
        QVERIFY(!ProjectMembersViewModel::canManageMember(row("P", "research", std::nullopt), true, "me@example.com", target));
    }

    void leaveAndFull()
    {
        QVERIFY(ProjectMembersViewModel::canLeave(row("P", "research", false), true, "me-id"));
        // An admin cannot leave, and in the next line neither can the owner, who is recognised by
        // the id "owner-1" even though the admin flag is false.
        QVERIFY(!ProjectMembersViewModel::canLeave(row("P", "research", true), true, "me-id"));
        QVERIFY(!ProjectMembersViewModel::canLeave(row("P", "research", false), true, "owner-1"));
        QVERIFY(!ProjectMembersViewModel::canLeave(row("P", "research", false), false, "me-id"));
        QVERIFY(!ProjectMembersViewModel::canLeave(row("P", "research", std::nullopt), true, "me-id"));

        // Named for the entries besides the owner: there are four in all, one of them still just
        // invited, and the class has room left.
        QList<ProjectCloudMember> three{member("o", "O", "o@x.io", "OWNER"), member("1", "A", "a@x.io"),
                                        member("2", "B", "b@x.io", "admin", "invited"), member("3", "You", "me@x.io")};
        QVERIFY(!ProjectMembersViewModel::isFull(row("C", "class_series", true, three)));
        QList<ProjectCloudMember> four = three;
        // One more entry fills the class although its status is "removed", so that status does not
        // free a place. The same list in a "research" project is not full, because the limit
        // belongs to classes.
        four.append(member("4", "D", "d@x.io", "member", "removed"));
        QVERIFY(ProjectMembersViewModel::isFull(row("C", "class_series", true, four)));
        QVERIFY(!ProjectMembersViewModel::isFull(row("P", "research", true, four)));
    }

    // The form's local checks stop before anything is busy and keep the fields.
    void inviteFormChecks_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("status");
        QTest::newRow("no dot") << "ann@host" << "Use a valid member email address.";
        QTest::newRow("space inside") << "ann b@x.io" << "Use a valid member email address.";
        QTest::newRow("two at signs") << "a@b@x.io" << "Use a valid member email address.";
        // The part before the line break would pass as an address by itself, so the check has to
        // cover the whole text and not just its first line.
        QTest::newRow("trailing newline inside") << "ann@x.io\nx" << "Use a valid member email address.";
        QTest::newRow("already, other case") << "  ANN@X.io " << "That member is already in this project.";
    }
    void inviteFormChecks()
    {
        QFETCH(QString, email);
        QFETCH(QString, status);
        ProjectMembersViewModel::Dependencies deps;
        deps.account = &account;
        ProjectMembersViewModel model(deps, row("P", "research", true, {member("1", "Ann", "Ann@x.io")}));
        model.setInviteEmail(email);
        model.setInviteName("N");
        waitTask(model.inviteMember());
        QCOMPARE(model.status(), status);
        QVERIFY(!model.isInvitingMember());
        // The field keeps exactly what was typed, outer blanks included. Trimming serves the
        // comparison and is not written back, so the user can correct the entry in place.
        QCOMPARE(model.inviteEmail(), email);
    }
};

// The view models here draw nothing, so the test runs on a core application and needs no display.
QTEST_GUILESS_MAIN(TestProjectDetail)
#include "tst_projectdetail.moc"
