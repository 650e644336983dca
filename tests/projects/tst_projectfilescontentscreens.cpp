// The project timeline tabs drawn offscreen: the Sessions and Files tabs empty and full (badges,
// a stored image's thumbnail, remove controls), the compact "Add meeting" button, the meeting
// picker (list, no matches, saving), the removal confirmation, and the `all` mode with its insert
// points, add menu and note sheet.
#include "FakeAccount.h"
#include "support/Gate.h"
#include "ScreenHarness.h"
#include "TempFolders.h"
#include "support/WaitTask.h"

#include "backend/stores/NativeSessionStore.h"
#include "chat/NativeChatAttachmentStore.h"
#include "projects/ProjectFilesContentModel.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudStore.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QQuickItem>
#include <QTest>

using namespace Qt::StringLiterals;
using Model = ProjectFilesContentModel;
using Filter = ProjectFilesContentModel::ProjectLibraryFilter;

namespace {

// The path serves twice: initTestCase() stores the painted board in the image cache under it, and
// serve() gives it to file f2 as its storagePath. The two must stay identical, or the whiteboard
// row finds no cached picture.
const QString boardPath = u"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0/project-files/board.jpg"_s;

// Six entries in a fixed order: meeting, file, note, meeting, file, decision. The tests count on
// it: two rows for the Meetings filter, two for Files, six for All, and index 2 being the note.
// The second meeting's detail is its own title in lower case, which is why sessionsTab() expects
// one detail line for two rows. The fileId values f1 and f2 must match the file rows built in
// serve().
QJsonArray fullTimeline()
{
    return QJsonArray{
        QJsonObject{{"title", "Launch kick-off"}, {"sourceType", "meeting"}, {"sessionId", "s1"}, {"badge", "M"},
                    {"subtitle", "Mar 2, 2026"}, {"detail", "Scope, owners and the June launch window agreed."},
                    {"contributedByUserId", "me"}},
        QJsonObject{{"title", "Launch brief.pdf"}, {"sourceType", "file"}, {"badge", "F"}, {"fileId", "f1"},
                    {"subtitle", "PDF"}, {"detail", "Positioning, channels and the launch calendar."}},
        QJsonObject{{"title", "Customers ask about moving data"}, {"sourceType", "note"}, {"id", "n1"}, {"badge", "N"},
                    {"subtitle", "Note · Mar 3, 2026"}, {"detail", "Support heard it in 14 of 20 beta calls.\n\nThe FAQ answers it first."},
                    {"contributedByUserId", "priya"}},
        QJsonObject{{"title", "Press plan with Priya"}, {"sourceType", "meeting"}, {"sessionId", "s2"}, {"badge", "M"},
                    {"subtitle", "Mar 4, 2026"}, {"detail", "press plan with priya"}, {"contributedByUserId", "priya"}},
        QJsonObject{{"title", "Launch whiteboard.jpg"}, {"sourceType", "file"}, {"badge", "F"}, {"fileId", "f2"},
                    {"subtitle", "Image"}, {"detail", "Sticky notes from the planning session."}},
        QJsonObject{{"title", "Launch on a Tuesday"}, {"sourceType", "decision"}, {"id", "d1"}, {"badge", "D"},
                    {"subtitle", "Decision · Mar 5, 2026"}, {"detail", "Support is fully staffed then."},
                    {"contributedByUserId", "me"}},
    };
}

} // namespace

// Each test first sets the rows and sessions the fake server returns, then builds a model over
// real stores with make(), loads the QML component with show(), and checks both the model and the
// visible items. The stores are rebuilt for each test, while the account, clock, gate and screen
// harness live as long as the test object, so init() puts the mutable ones back to their starting
// state.
class TestProjectFilesContentScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{QStringLiteral("chat")};
    // A fixed instant, so nothing drawn from this clock changes between runs. It lies 30 seconds
    // after the newest session in meetingPicker().
    ManualClock clock{QDateTime::fromString("2026-03-05T16:00:00Z", Qt::ISODate)};
    std::unique_ptr<TempFolders> folders;
    std::unique_ptr<Defaults> defaults;
    FakeAccount account;
    std::unique_ptr<ProjectCloudStore> projects;
    std::unique_ptr<NativeSessionStore> sessions;
    ProjectRowsByTable rows;
    QList<NativeSessionRecord> serverSessions;
    // Together with holdWrites this freezes a save halfway: a write started while holdWrites is
    // true and the gate is closed stays pending until the gate opens.
    TestGate gate;
    bool holdWrites = false;
    // The model outlives its screen: it goes after the screen in cleanup().
    std::unique_ptr<Model> model;

    // Only the rows held here change. A store or model that is already loaded sees nothing of it
    // until the next make() reloads, so call this first. The admin flag decides the project's
    // owner: "me", the signed-in account, or "priya". File f1 is contributed by "me" and f2 by
    // "priya", so a non-admin still has one file of their own.
    void serve(const QJsonArray &timeline, bool admin)
    {
        rows.clear();
        rows["tovrin_projects"] = {QJsonObject{
            {"id", "p1"}, {"user_id", admin ? "me" : "priya"}, {"name", "Product launch"},
            {"data", QJsonObject{{"display", QJsonObject{{"timeline", timeline}}}}}}};
        rows["tovrin_project_files"] = {
            QJsonObject{{"id", "f1"}, {"project_id", "p1"}, {"name", "Launch brief.pdf"}, {"file_type", "pdf"},
                        {"data", QJsonObject{{"contributedByUserId", "me"}}}},
            QJsonObject{{"id", "f2"}, {"project_id", "p1"}, {"name", "Launch whiteboard.jpg"}, {"file_type", "image/jpeg"},
                        {"data", QJsonObject{{"contributedByUserId", "priya"}, {"storagePath", boardPath}}}}};
    }

    // Reloads the projects from the current rows and builds a new model on the first one. The
    // previous model is destroyed here, so a screen still showing it must be reset beforehand, and
    // references returned by earlier calls dangle afterwards.
    Model &make(Filter filter)
    {
        waitTask(projects->reload(account.accessToken, account.email, true));
        Model::Dependencies d;
        d.account = &account;
        d.projects = projects.get();
        d.sessions = sessions.get();
        d.clock = &clock;
        // Stands in for the three timeline writes. It changes no rows, so a successful save shows
        // in messages and closed sheets, not in new or missing entries. With holdWrites false it
        // finishes without suspending. isOpen is tested before waiting because a signal emitted
        // earlier would not arrive again.
        auto write = [this]() -> QCoro::Task<> {
            if (holdWrites && !gate.isOpen)
                co_await qCoro(&gate, &TestGate::opened);
        };
        // The write lambda is captured by value here and below, since the local one ends with
        // make().
        d.services.insertMeetings = [write](const ProjectsClient &, ProjectRowData, QList<NativeSessionRecord>, int) { return write(); };
        d.services.insertText = [write](const ProjectsClient &, ProjectRowData, QString, int, QString) { return write(); };
        d.services.removeMeeting = [write](const ProjectsClient &, ProjectRowData, QString) { return write(); };
        // Does nothing, so no system file dialog can block the run.
        d.services.chooseFiles = [](QStringList, QString, QString, std::function<void(QList<QUrl>)>) {};
        // Runs the action at once and ignores the delay, so tests do not wait on timers.
        d.services.later = [](int, std::function<void()> action) { action(); };
        // Fixed labels keep the text independent of locale and time zone: a time of
        // 2026-03-05T15:59:30Z gives "Now", one of 2026-03-01T09:00:00Z gives "Mar 1".
        d.services.shortDate = [](const QString &text, const QDateTime &) {
            return text.startsWith("2026-03-05") ? u"Now"_s : u"Mar 1"_s;
        };
        model = std::make_unique<Model>(std::move(d), projects->projects().value(0), filter);
        return *model;
    }

    // Hands the model over as a plain QObject pointer, which carries no ownership: the fixture
    // keeps it alive while the screen exists. Check the result with QVERIFY, as later lookups need
    // a loaded screen.
    bool show(Model &m, bool showsAddButton, bool showsList, bool compact, QSize size = {620, 560})
    {
        return screens.load(u"Tovrin.Projects"_s, u"ProjectFilesContent"_s,
                            {{"model", QVariant::fromValue<QObject *>(&m)},
                             {"showsAddButton", showsAddButton},
                             {"showsList", showsList},
                             {"compactButton", compact}},
                            size);
    }

    // Filters by isVisible(), which also takes hidden parents into account. The list is a snapshot
    // taken at the call, so wait for the expected count before indexing into it with at().
    QList<QQuickItem *> shown(const QString &name)
    {
        QList<QQuickItem *> items;
        for (QQuickItem *item : screens.findAll(name))
            if (item->isVisible())
                items << item;
        return items;
    }
    // A missing item gives an empty string rather than a crash, so comparing with a non-empty text
    // also proves that the item exists. Visibility is not checked here.
    QString text(const QString &name) { return screens.find(name) ? screens.find(name)->property("text").toString() : QString(); }

private slots:
    // Runs once, before the first test. The signed-in account and the cached image are then shared
    // by all tests.
    void initTestCase()
    {
        account.signIn("me", unsignedToken("me"), "me@example.com");
        // The whiteboard is already in the image cache: its thumbnail shows at once.
        QImage board(240, 160, QImage::Format_RGB32);
        board.fill(QColor(246, 244, 236));
        QPainter painter(&board);
        painter.fillRect(20, 25, 60, 55, QColor(250, 216, 90));
        painter.fillRect(95, 40, 60, 55, QColor(140, 200, 240));
        painter.fillRect(165, 25, 55, 60, QColor(170, 220, 140));
        // Ends painting before the image is handed to the cache.
        painter.end();
        NativeChatAttachmentStore::imageCache().insert(boardPath, board);
    }
    // Runs before each test. The temporary folders come first because the defaults file and both
    // stores take their paths from them, and the defaults must exist before the stores that use
    // them.
    void init()
    {
        folders = std::make_unique<TempFolders>();
        defaults = std::make_unique<Defaults>(folders->path("defaults.ini"));
        projects = std::make_unique<ProjectCloudStore>(&clock, defaults.get(), folders->path("ListCache"));
        projects->setAccount(&account);
        projects->services().backendRows = [this](QString) -> QCoro::Task<ProjectRowsByTable> {
            ProjectRowsByTable served = rows; // a copy: the rows are served again
            co_return served;
        };
        projects->services().fallbackRows = nullptr;
        sessions = std::make_unique<NativeSessionStore>(clock, *defaults, folders->path("ListCache"));
        sessions->setAccount(&account);
        NativeSessionStore::Services ss;
        ss.loadSessions = [this](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            QList<NativeSessionRecord> served = serverSessions;
            co_return served;
        };
        sessions->setServices(ss);
        // These members outlive a single test, so they are set back here. Clearing isOpen closes
        // the gate again after a test that opened it.
        serverSessions.clear();
        holdWrites = false;
        gate.isOpen = false;
        // The starting point for tests that do not call serve() themselves: the full timeline,
        // seen by the project's admin.
        serve(fullTimeline(), true);
    }
    // The check comes last because a failing QVERIFY2 returns at once and would leave the model
    // alive for the next test.
    void cleanup()
    {
        const bool clean = screens.reset();
        model.reset();
        QVERIFY2(clean, "warnings while showing the screen (listed above)");
    }

    void sessionsTab()
    {
        serve(QJsonArray{}, true);
        Model &m = make(Filter::Meetings);
        QVERIFY(show(m, false, true, false));
        QCOMPARE(text("timelineEmptyLine"), u"No meetings yet"_s);
        QVERIFY(!screens.isShown("timelineAddButton"));
        QVERIFY(shown("timelineRail").isEmpty());
        QVERIFY(screens.screenshot("timeline-sessions-empty"));
        // The screen must go before the next make() destroys the model it shows.
        screens.reset();

        serve(fullTimeline(), true);
        Model &full = make(Filter::Meetings);
        QVERIFY(show(full, false, true, false));
        QTRY_COMPARE(shown("timelineRow").size(), 2);
        QCOMPARE(shown("timelineRowChevron").size(), 2);
        QCOMPARE(shown("timelineRowRemove").size(), 2); // the admin removes every meeting
        // A detail that repeats the title is left out.
        QCOMPARE(shown("timelineRowDetail").size(), 1);
        QVERIFY(!screens.isShown("timelineEmptyLine"));
        QVERIFY(screens.screenshot("timeline-sessions-full"));
    }

    void filesTab()
    {
        serve(QJsonArray{}, true);
        Model &m = make(Filter::Files);
        QVERIFY(show(m, true, true, false));
        QCOMPARE(text("timelineAddButton"), u"Upload file"_s);
        QCOMPARE(text("timelineEmptyLine"), u"No files yet"_s);
        QVERIFY(screens.screenshot("timeline-files-empty"));
        screens.reset();

        // A member who is not an admin: only the file they added can be removed.
        serve(fullTimeline(), false);
        Model &full = make(Filter::Files);
        QVERIFY(show(full, true, true, false));
        QTRY_COMPARE(shown("timelineRow").size(), 2);
        // Of the two files, f1 was contributed by "me" and f2 by "priya", so one remove control is
        // left.
        QCOMPARE(shown("timelineRowRemove").size(), 1);
        QCOMPARE(shown("timelineBadge").size(), 1); // the image shows its thumbnail instead
        QCOMPARE(shown("projectFileImagePicture").size(), 1);
        QTRY_VERIFY(shown("projectFileImagePicture").at(0)->property("hasImage").toBool());
        full.pressAddButton();
        QVERIFY(full.showFileChoice());
        QTRY_VERIFY(screens.isShown("discussionChoice-photos"));
        QVERIFY(screens.screenshot("timeline-files-full-choice"));
    }

    void compactButton()
    {
        Model &m = make(Filter::Meetings);
        // An entry of type "memory" with no ids leaves a message in the model. It is set before
        // the screen loads, so the hidden status line below proves that compact mode hides it, not
        // that there was nothing to say.
        waitTask(m.removeTimelineItem(ProjectCloudTimelineItem{"", "x", "", "", "memory", "", "", "", ""}));
        QVERIFY(!m.timelineMessage().isEmpty());
        // The empty braces pass an invalid QSize, not the default of 620 by 560.
        QVERIFY(show(m, true, false, true, {}));
        QCOMPARE(text("timelineAddButton"), u"Add meeting"_s);
        QVERIFY(!screens.isShown("timelineList"));
        QVERIFY(!screens.isShown("timelineStatus"));
        QVERIFY(screens.root()->implicitHeight() < 40);
        QVERIFY(screens.screenshot("timeline-compact"));
    }

    void meetingPicker()
    {
        serverSessions = {NativeSessionRecord{}, NativeSessionRecord{}, NativeSessionRecord{}};
        const QStringList titles{"Weekly product sync", "", "Design review"};
        for (int i = 0; i < 3; ++i) {
            serverSessions[i].id = u"new%1"_s.arg(i);
            serverSessions[i].title = titles[i];
            // Only new0 falls on the clock's day, so the picker gets both date labels.
            serverSessions[i].createdAt = i == 0 ? u"2026-03-05T15:59:30Z"_s : u"2026-03-01T09:00:00Z"_s;
        }
        Model &m = make(Filter::Meetings);
        QVERIFY(show(m, true, false, true, {720, 640}));
        // The test does not load the sessions itself; it waits until they have reached the store.
        QTRY_COMPARE(sessions->sessions().size(), 3);
        m.pressAddButton();
        QTRY_VERIFY(screens.isShown("timelineMeetingPicker"));
        QTRY_COMPARE(shown("pickerRow").size(), 3);
        m.toggleMeeting("new0");
        m.toggleMeeting("new2");
        QTRY_COMPARE(text("pickerAdd"), u"Add 2"_s);
        QVERIFY(screens.screenshot("timeline-picker-list"));

        m.picker()->setQuery("zzz");
        QTRY_COMPARE(shown("pickerRow").size(), 0);
        QCOMPARE(text("pickerEmpty"), u"No matches"_s);
        // The search hides the rows but keeps the selection, so the two chosen meetings still
        // count.
        QCOMPARE(text("pickerAdd"), u"Add 2"_s);
        QVERIFY(screens.screenshot("timeline-picker-nomatch"));

        m.picker()->setQuery(QString());
        // Must be set before addMeetings(); otherwise the fake write finishes straight away and
        // the saving state cannot be observed.
        holdWrites = true;
        m.addMeetings();
        QVERIFY(m.isSavingTimeline());
        QTRY_COMPARE(text("pickerFooterText"), u"Adding\u2026"_s);
        QVERIFY(!screens.find("pickerAdd")->isEnabled());
        QVERIFY(!screens.find("pickerRefresh")->isEnabled());
        QVERIFY(screens.screenshot("timeline-picker-saving"));
        gate.open();
        QTRY_VERIFY(!m.isSavingTimeline());
        QTRY_VERIFY(!screens.isShown("timelineMeetingPicker"));
    }

    void removalDialog()
    {
        Model &m = make(Filter::Meetings);
        QVERIFY(show(m, false, true, false));
        QTRY_COMPARE(shown("timelineRow").size(), 2);
        // Row 0 is the first meeting of the timeline, "Launch kick-off", which the message below
        // names.
        QVERIFY(screens.click(shown("timelineRowRemove").at(0)));
        QTRY_VERIFY(screens.isShown("discussionChoice-remove"));
        QCOMPARE(m.pendingRemoveMessage(), u"\"Launch kick-off\" leaves this project. The meeting itself stays in Sessions."_s);
        QVERIFY(screens.screenshot("timeline-remove-dialog"));
        QVERIFY(screens.click(screens.find("discussionChoice-remove")));
        QTRY_COMPARE(m.timelineMessage(), u"Meeting removed from project."_s);
        QTRY_VERIFY(screens.isShown("timelineStatus"));
        QVERIFY(!m.hasPendingRemove());
    }

    void allModeAndSheets()
    {
        Model &m = make(Filter::All);
        QVERIFY(show(m, true, true, false, {620, 760}));
        QTRY_COMPARE(shown("timelineRow").size(), 6);
        QCOMPARE(text("timelineAddButton"), u"Add to project"_s);
        QCOMPARE(shown("timelineInsertPoint").size(), 6);
        QVERIFY(screens.screenshot("timeline-all"));

        // The point below the second entry names position 3 and opens the menu there.
        QVERIFY(screens.click(shown("timelineInsertPoint").at(1)));
        QTRY_VERIFY(screens.isShown("timelineAddMenu"));
        QCOMPARE(text("addMenuPosition"), u"Position 3"_s);
        QVERIFY(screens.screenshot("timeline-add-menu"));

        QVERIFY(screens.click(screens.find("addMenuNote")));
        QTRY_VERIFY(screens.isShown("timelineTextSheet"));
        QTRY_VERIFY(!screens.isShown("timelineAddMenu"));
        QCOMPARE(text("textInsertHeading"), u"Add note"_s);
        // An empty draft cannot be saved; the button becomes enabled once the model has text.
        QVERIFY(!screens.find("textInsertSave")->isEnabled());
        m.setTextDraft("Move the beta review to Thursday.");
        QTRY_VERIFY(screens.find("textInsertSave")->isEnabled());
        QVERIFY(screens.screenshot("timeline-note-sheet"));

        // Holds the note's write open so that the disabled controls can be checked before the gate
        // lets it finish.
        holdWrites = true;
        QVERIFY(screens.click(screens.find("textInsertSave")));
        QTRY_COMPARE(text("textInsertSave"), u"Saving..."_s);
        QVERIFY(!screens.find("textInsertCancel")->isEnabled());
        // While saving every insert point is off and faded.
        for (QQuickItem *point : shown("timelineInsertPoint"))
            QVERIFY(!point->isEnabled() && point->opacity() == 0.5);
        gate.open();
        QTRY_VERIFY(!screens.isShown("timelineTextSheet"));
        QCOMPARE(m.timelineMessage(), u"Project timeline updated."_s);

        // A decision's sheet is headed as one.
        holdWrites = false;
        QVERIFY(screens.click(shown("timelineInsertPoint").at(0)));
        QTRY_VERIFY(screens.isShown("timelineAddMenu"));
        QVERIFY(screens.click(screens.find("addMenuDecision")));
        QTRY_VERIFY(screens.isShown("timelineTextSheet"));
        QCOMPARE(text("textInsertHeading"), u"Add decision"_s);
        QVERIFY(screens.click(screens.find("textInsertCancel")));
        QTRY_VERIFY(!screens.isShown("timelineTextSheet"));

        // A note's content sheet shows its text as written.
        QList<QQuickItem *> mains = shown("timelineRowMain");
        // Index 2 is still the note from fullTimeline(), because the fake save above added no
        // entry. Its detail has a blank line, which the sheet must keep.
        QVERIFY(screens.click(mains.at(2)));
        QTRY_VERIFY(screens.isShown("timelineContentSheet"));
        QVERIFY(text("timelineContentText").contains("\n\nThe FAQ"));
        QVERIFY(screens.screenshot("timeline-content-sheet"));
    }
};

QTEST_MAIN(TestProjectFilesContentScreens)
#include "tst_projectfilescontentscreens.moc"
