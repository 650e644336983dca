// The project screen offscreen: a project with members (admin), a class, a row without a
// snapshot, the options menu, the information sheet, the members sheet for an admin, a member
// and a full class, and the two member-task components no screen shows. Screenshots go to
// <build>/screenshots/app-project-<state>.png.
#include "TovrinQmlPlugins.h"

#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "TempFolders.h"
#include "backend/api/NativeResponseCache.h"
#include "chat/SessionAskViewModel.h"
#include "backend/classes/ClassesClient.h"
#include "classes/ClassSeriesWorkspaceModel.h"
#include "classes/LectureResourcesModel.h"
#include "classes/MacLectureMaterials.h"
#include "classes/MacLecturePanelTab.h"
#include "backend/classes/NativeClassSeries.h"
#include "app/AppServices.h"
#include "app/ClassPageWiring.h"
#include "backend/stores/NativeSessionStore.h"
#include "design/TovrinClick.h"
#include "WaitTask.h"
#include "design/NotificationCenter.h"
#include "design/TranscriptTime.h"
#include "navigation/Navigator.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "projects/ProjectDetailViewModel.h"
#include "projects/ProjectInfoSheetModel.h"
#include "projects/ProjectMembersViewModel.h"
#include "services/RecentActivityStore.h"

#include <QAccessible>
#include <QScopeGuard>
#include <QPointer>
#include <QQuickItem>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTemporaryDir>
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

    bool show(const ProjectRowData &row, const QString &tab = {},
              std::function<void(ProjectDetailViewModel::Dependencies &)> more = {})
    {
        ProjectDetailViewModel::Dependencies deps;
        deps.account = &account;
        deps.navigator = &navigator;
        deps.readDate = &RecentActivityStore::parseDate;
        if (more)
            more(deps);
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
    static QString accessibleName(QQuickItem *item)
    {
        QAccessibleInterface *face = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        return face ? face->text(QAccessible::Name) : QStringLiteral("<none>");
    }
    bool isEnabled(const QString &name) const
    {
        QQuickItem *item = screens.find(name);
        return item && item->isEnabled();
    }
    // The saved copy of class p1 with two lectures, which the class page shows first.
    static void saveTwoLectureClass()
    {
        const QByteArray reply = R"({"workspace": {"revision": 3, "lectures": {}},
            "permissions": {"canEdit": true, "canManage": true},
            "sessions": [{"id": "lec-1", "title": "Membranes", "date": "2025-03-01T09:00:00Z"},
                         {"id": "lec-2", "title": "Mitosis", "date": "2025-03-08T09:00:00Z"}]})";
        NativeResponseCache::write(reply, NativeClassSeriesAPI::cacheKey(QStringLiteral("p1"), QStringLiteral("me-id")));
    }
    // A component of the screen shown alone, filling a window of its own size.
    bool showAlone(const QString &type, const QVariantMap &properties, QSize size)
    {
        return screens.load(QStringLiteral("Tovrin.App"), type, properties, size);
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        // The "Updated" row is written in the user's zone.
        qputenv("TZ", "UTC");
        AppServices::shared().setAccount(&account);
        ClassPageWiring::install();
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
        QCOMPARE(model->selectedTab(), int(ProjectDetailTab::Files));
        QVERIFY(screens.isShown(QStringLiteral("projectFilesSlot")));

        // Each tab shows its own view in its place, and only that one; the chat stays beside.
        const QList<std::pair<int, QString>> places{{ProjectDetailTab::Brain, "projectOverviewSlot"},
                                                    {ProjectDetailTab::Tasks, "projectContributionSlot"},
                                                    {ProjectDetailTab::Meetings, "projectFilesSlot"},
                                                    {ProjectDetailTab::Files, "projectFilesSlot"}};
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

        // Sessions and Files share a place but never an instance: each switch makes the list
        // afresh, so no status line, sheet or selection of the other tab stays.
        const auto listShown = [this] {
            return screens.find(QStringLiteral("projectFilesSlot"))->property("item").value<QQuickItem *>();
        };
        model->setSelectedTab(ProjectDetailTab::Meetings);
        QPointer<QQuickItem> meetings = listShown();
        QVERIFY(meetings);
        model->setSelectedTab(ProjectDetailTab::Files);
        QVERIFY(listShown() && listShown() != meetings.data());
        QCOMPARE(listShown()->property("showsAddButton").toBool(), true);
        QPointer<QQuickItem> files = listShown();
        model->setSelectedTab(ProjectDetailTab::Meetings);
        QVERIFY(listShown() && listShown() != files.data());
        QCOMPARE(listShown()->property("showsAddButton").toBool(), false);
        model->setSelectedTab(ProjectDetailTab::Files);

        // The options menu, built as it opens.
        QVERIFY(screens.click(screens.find(QStringLiteral("projectOptions"))));
        QTRY_VERIFY(hasText(QStringLiteral("Delete project")));
        QVERIFY(screens.screenshot(QStringLiteral("project-options")));
        // Closed before the screen goes, so no menu outlives its trigger.
        if (auto *menu = screens.find(QStringLiteral("projectOptions"))->property("menu").value<QObject *>())
            QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!screens.find(QStringLiteral("projectOptions"))->property("menu").value<QObject *>());
    }

    // A time link clicked in the project's Ask chat opens its meeting once, at that time.
    void transcriptTimeLinkOpensTheMeetingAtItsTime()
    {
        QTemporaryDir dir;
        ManualClock clock;
        Defaults defaults(dir.filePath("defaults.ini"));
        NativeSessionStore sessions(clock, defaults, dir.path());
        sessions.services().loadSessions = [](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            NativeSessionRecord r;
            r.id = "s1";
            r.title = "Kickoff";
            co_return QList<NativeSessionRecord>{r};
        };
        waitTask(sessions.reload("token-1", true));
        QList<int> pauses;
        QVERIFY(show(project("research", true), {}, [&](ProjectDetailViewModel::Dependencies &deps) {
            deps.sessions = &sessions;
            deps.notices = &NotificationCenter::shared();
            deps.pause = [&](int ms) -> QCoro::Task<> {
                pauses.append(ms);
                co_return;
            };
        }));
        QTRY_VERIFY(screens.find(QStringLiteral("projectAskSlot"))->property("item").value<QQuickItem *>());
        QSignalSpy stack(&navigator, &Navigator::stackChanged);
        QSignalSpy reopened(&navigator, &Navigator::reopened);
        emit NotificationCenter::shared().transcriptTimeLinkTapped(TranscriptJump::make("s1", 42));
        QTRY_COMPARE(navigator.depth(), 2);
        QCOMPARE(pauses, QList<int>{350});
        QCOMPARE(stack.size(), 1);
        QCOMPARE(reopened.size(), 0);
        const Destination top = navigator.current();
        QCOMPARE(top.id, QString("s1"));
        QCOMPARE(top.tab, QString("Transcript"));
        QCOMPARE(top.timeOffset, std::optional<double>(42));
    }

    // A meeting of the Sessions tab that the session list holds opens at once, without the
    // pause of a meeting looked up by id only.
    void aFoundTimelineMeetingOpensAtOnce()
    {
        QTemporaryDir dir;
        ManualClock clock;
        Defaults defaults(dir.filePath("defaults.ini"));
        NativeSessionStore sessions(clock, defaults, dir.path());
        int reloads = 0;
        sessions.services().loadSessions = [&](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            ++reloads;
            NativeSessionRecord kickoff;
            kickoff.id = "s1";
            kickoff.title = "Kickoff";
            co_return QList<NativeSessionRecord>{kickoff};
        };
        waitTask(sessions.reload("token-1", true));
        ProjectRowData row = project("research", true);
        ProjectCloudTimelineItem meeting;
        meeting.title = "Kickoff";
        meeting.sourceType = "meeting";
        meeting.sessionId = "s1";
        row.cloud->fileTimelineData = {meeting};
        QList<int> pauses;
        QVERIFY(show(row, {}, [&](ProjectDetailViewModel::Dependencies &deps) {
            deps.sessions = &sessions;
            deps.pause = [&](int ms) -> QCoro::Task<> {
                pauses.append(ms);
                co_return;
            };
        }));
        model->setSelectedTab(ProjectDetailTab::Meetings);
        QQuickItem *slot = screens.find(QStringLiteral("projectFilesSlot"));
        QTRY_VERIFY(slot->property("item").value<QQuickItem *>());
        QObject *files = slot->property("item").value<QQuickItem *>()->property("model").value<QObject *>();
        QVERIFY(files);
        QVERIFY(QMetaObject::invokeMethod(files, "openEntry", Q_ARG(int, 0)));
        QCOMPARE(navigator.depth(), 2);
        QCOMPARE(navigator.current().id, QString("s1"));
        QCOMPARE(navigator.current().title, QString("Kickoff"));
        QCOMPARE(pauses, QList<int>());
        QCOMPARE(reloads, 1); // no reload for a record the list holds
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

    // A lecture row opens its class's page with that lecture chosen, before the class is read.
    void classPageTakesTheHostsLecture()
    {
        QVERIFY(show(project("class_series", true, 4)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classWorkspaceSlot")));
        auto *slot = screens.find(QStringLiteral("classWorkspaceSlot"));
        QTRY_VERIFY(slot->property("item").value<QQuickItem *>());
        auto *page = slot->property("item").value<QQuickItem *>()->property("model").value<QObject *>();
        QVERIFY(page);
        QCOMPARE(page->property("selected").toString(), QString());
        screens.root()->setProperty("openLecture", QStringLiteral("lecture-9"));
        QCOMPARE(page->property("selected").toString(), QStringLiteral("lecture-9"));
    }

    // The class page's own moves reach its place on the stack, so the sidebar marks what the
    // page shows; the sidebar's exam sheet and lecture rows move the page in place.
    void classPageKeepsTheStackInStep()
    {
        TempFolders folders;
        saveTwoLectureClass();
        navigator.open(Destination::lecture(QStringLiteral("p1"), QStringLiteral("lec-1")));
        const int key = navigator.entries().constLast().key;
        QVERIFY(show(project("class_series", true)));
        screens.root()->setProperty("pageKey", key);
        screens.root()->setProperty("openLecture", QStringLiteral("lec-1"));
        auto *slot = screens.find(QStringLiteral("classWorkspaceSlot"));
        QTRY_VERIFY(slot && slot->property("item").value<QQuickItem *>());
        auto *page = slot->property("item").value<QQuickItem *>()->property("model").value<QObject *>();
        QVERIFY(page);
        QTRY_COMPARE(page->property("lectureTitle").toString(), QStringLiteral("Membranes"));
        QSignalSpy reopened(&navigator, &Navigator::reopened);

        QVERIFY(QMetaObject::invokeMethod(page, "openLecture", Q_ARG(QString, QStringLiteral("lec-2"))));
        QCOMPARE(navigator.depth(), 2);
        QCOMPARE(navigator.entries().constLast().key, key);
        QCOMPARE(navigator.current().kind, Destination::Kind::Lecture);
        QCOMPARE(navigator.current().id, QStringLiteral("lec-2"));
        QCOMPARE(navigator.current().title, QStringLiteral("Mitosis"));
        QVERIFY(page->setProperty("showingExams", true));
        QCOMPARE(navigator.current().kind, Destination::Kind::Class);
        QCOMPARE(navigator.current().tab, QStringLiteral("exams"));
        QCOMPARE(reopened.count(), 0);

        // The sidebar's lecture row for the lecture shown before the sheet closes the sheet.
        QList<Navigator::Entry> entries = navigator.entries();
        entries.last().destination = Destination::lecture(QStringLiteral("p1"), QStringLiteral("lec-2"));
        navigator.setStack(entries);
        QCOMPARE(page->property("showingExams").toBool(), false);
        QCOMPARE(page->property("selected").toString(), QStringLiteral("lec-2"));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classWorkspaceSlot")));
        // Its exam sheet row opens the sheet on the page already shown.
        entries.last().destination = Destination::of(Destination::Kind::Class, QStringLiteral("p1"), QStringLiteral("exams"));
        navigator.setStack(entries);
        QCOMPARE(page->property("showingExams").toBool(), true);
        QCOMPARE(model->onExamHints(), true);
    }

    // The side panel's class tutor works on the lecture the class page shows: each lecture gets
    // its own chat with the class context, and a question handed over lands in its composer.
    void classTutorFollowsTheLecture()
    {
        TempFolders folders;
        saveTwoLectureClass();
        QVERIFY(show(project("class_series", true)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classTutorPanel")));
        QVERIFY(!screens.isShown(QStringLiteral("classTutorHint")));
        auto chat = [this] {
            QQuickItem *panel = screens.find(QStringLiteral("classTutorPanel"));
            return panel ? panel->property("chat").value<SessionAskViewModel *>() : nullptr;
        };
        QVERIFY(chat());
        QVERIFY(chat()->classContext());
        QCOMPARE(chat()->classContext()->project.id, QStringLiteral("p1"));
        QCOMPARE(chat()->classContext()->lectureId, QStringLiteral("lec-1"));
        QCOMPARE(chat()->sessionId(), QStringLiteral("lec-1"));
        QCOMPARE(chat()->rowTitle(), QStringLiteral("Membranes"));
        QVERIFY(screens.screenshot(QStringLiteral("project-class-tutor")));

        auto *slot = screens.find(QStringLiteral("classWorkspaceSlot"));
        auto *page = slot->property("item").value<QQuickItem *>()->property("model").value<QObject *>();
        QVERIFY(page);
        QVERIFY(QMetaObject::invokeMethod(page, "openLecture", Q_ARG(QString, QStringLiteral("lec-2"))));
        QTRY_VERIFY(chat() && chat()->lectureId() == QStringLiteral("lec-2"));
        QCOMPARE(chat()->classContext()->lectureId, QStringLiteral("lec-2"));
        QCOMPARE(chat()->draft(), QString());

        // The study view's "ask" hands the question over twice; each time it reaches the composer.
        auto *study = page->property("study").value<QObject *>();
        QVERIFY(study);
        const QString question = QStringLiteral("Which phase comes after metaphase?");
        QVERIFY(QMetaObject::invokeMethod(study, "askRequested", Q_ARG(QString, question)));
        QTRY_COMPARE(chat()->draft(), question);
        chat()->setDraft(QString());
        QVERIFY(QMetaObject::invokeMethod(study, "askRequested", Q_ARG(QString, question)));
        QTRY_COMPARE(chat()->draft(), question);
        QCOMPARE(chat()->lectureId(), QStringLiteral("lec-2"));
    }

    // A tutor target whose row carries no lecture record gets the tutor chat alone, without the
    // lecture side panel or its tabs; the page's own target, with its record, brings the panel back.
    void classTutorWithoutARecordIsTheChatAlone()
    {
        TempFolders folders;
        saveTwoLectureClass();
        QVERIFY(show(project("class_series", true)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classLecturePanel")));
        auto *slot = screens.find(QStringLiteral("classWorkspaceSlot"));
        auto *page = qobject_cast<ClassSeriesWorkspaceModel *>(
            slot->property("item").value<QQuickItem *>()->property("model").value<QObject *>());
        QVERIFY(page);
        QVERIFY(page->property("tutorHasRecord").toBool());

        ClassTutorTarget bare;
        bare.lectureId = QStringLiteral("lec-9");
        bare.session.id = QStringLiteral("lec-9");
        bare.session.title = QStringLiteral("Enzymes");
        bare.opens = true;
        page->setTutorTarget(bare);
        QTRY_VERIFY(screens.isShown(QStringLiteral("classTutorPanel")));
        QVERIFY(!screens.isShown(QStringLiteral("classLecturePanel")));
        QVERIFY(!screens.isShown(QStringLiteral("classTutorHint")));
        auto *chat = screens.find(QStringLiteral("classTutorPanel"))->property("chat").value<SessionAskViewModel *>();
        QVERIFY(chat);
        QCOMPARE(chat->lectureId(), QStringLiteral("lec-9"));
        QCOMPARE(chat->classContext()->project.id, QStringLiteral("p1"));
        QVERIFY(screens.screenshot(QStringLiteral("project-class-tutor-alone")));

        QVERIFY(QMetaObject::invokeMethod(page, "openLecture", Q_ARG(QString, QStringLiteral("lec-2"))));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classLecturePanel")));
        QCOMPARE(page->tutorLectureId(), QStringLiteral("lec-2"));
    }

    // The class page's Transcript tab shows the chosen lecture's transcript card as the session
    // screen does; a time link of the other lecture opens that lecture's card at its row.
    void classTranscript()
    {
        TempFolders folders;
        const QByteArray reply = R"({"workspace": {"revision": 3, "lectures": {}},
            "permissions": {"canEdit": true, "canManage": true},
            "sessions": [{"id": "lec-1", "title": "Membranes", "date": "2025-03-01T09:00:00Z",
                          "capturePurpose": "lecture", "transcriptSegments": [
                {"speaker": "Speaker 1", "start": 0, "end": 12, "text": "Today we look at the cell membrane."},
                {"speaker": "Speaker 1", "start": 12, "end": 30, "text": "It is a bilayer of phospholipids with their tails facing inwards."},
                {"speaker": "Speaker 2", "start": 30, "end": 41, "text": "Does cholesterol sit between the tails?"},
                {"speaker": "Speaker 1", "start": 41, "end": 60, "text": "Yes, and it keeps the membrane fluid when it gets cold."}]},
                         {"id": "lec-2", "title": "Mitosis", "date": "2025-03-08T09:00:00Z",
                          "capturePurpose": "lecture", "transcriptSegments": [
                {"speaker": "Speaker 1", "start": 0, "end": 20, "text": "Mitosis has four phases."},
                {"speaker": "Speaker 1", "start": 20, "end": 40, "text": "Metaphase lines the chromosomes up."}]}]})";
        NativeResponseCache::write(reply, NativeClassSeriesAPI::cacheKey(QStringLiteral("p1"), QStringLiteral("me-id")));
        QVERIFY(show(project("class_series", true)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classTab-Transcript")));
        QVERIFY(screens.click(screens.find(QStringLiteral("classTab-Transcript"))));
        QTRY_VERIFY(screens.isShown(QStringLiteral("transcriptCard")));
        QVERIFY(!screens.isShown(QStringLiteral("classTranscript")));
        QTRY_VERIFY(hasText(QStringLiteral("Today we look at the cell membrane.")));
        // The card gets a real height inside the scrolling page: its list shows rows.
        QQuickItem *pane = screens.find(QStringLiteral("classLectureTranscriptPane"));
        QVERIFY(pane && pane->height() >= 360);
        QVERIFY(screens.screenshot(QStringLiteral("project-class-transcript")));

        emit NotificationCenter::shared().transcriptTimeLinkTapped(TranscriptJump::make(QStringLiteral("lec-2"), 25));
        QTRY_VERIFY(hasText(QStringLiteral("Metaphase lines the chromosomes up.")));
        QVERIFY(!hasText(QStringLiteral("Today we look at the cell membrane.")));
        auto *transcript = pane->property("model").value<QObject *>();
        QVERIFY(transcript);
        QCOMPARE(transcript->property("sessionId").toString(), QStringLiteral("lec-2"));
        auto *card = transcript->property("card").value<QObject *>();
        QVERIFY(card && !card->property("foundRowId").toString().isEmpty());
    }

    // The class tutor sits in the lecture side panel: a request to show the lecture's materials
    // turns the panel to them, and a slide tapped on the class page waits there for the reader
    // without leaving the page.
    void classLecturePanel()
    {
        TempFolders folders;
        saveTwoLectureClass();
        LectureResourcesModel::Services services;
        services.list = [](QString, QString) -> QCoro::Task<NativeLectureResources> {
            co_return NativeLectureResources::empty();
        };
        ClassesClient client(&account);
        LectureResourcesRegistry registry(&client, [services] { return services; });
        MacLectureMaterials requests(NotificationCenter::shared(), &account);
        AppServices::shared().setLectureMaterials(&registry, &requests);
        const auto restore = qScopeGuard([] { AppServices::shared().setLectureMaterials(nullptr, nullptr); });

        QVERIFY(show(project("class_series", true)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classTutorPanel")));
        auto *slot = screens.find(QStringLiteral("classWorkspaceSlot"));
        auto *page = slot->property("item").value<QQuickItem *>()->property("model").value<QObject *>();
        QVERIFY(page);
        QCOMPARE(page->property("tutorLectureId").toString(), QStringLiteral("lec-1"));
        auto panelTab = [page] { return page->property("classPanelTab").toInt(); };
        auto showsTutor = [this] {
            QQuickItem *panel = screens.find(QStringLiteral("classLecturePanel"));
            return panel && panel->property("showsTutor").toBool();
        };
        QCOMPARE(panelTab(), int(MacLecturePanelTab::Tutor));
        QVERIFY(showsTutor());
        QVERIFY(screens.screenshot(QStringLiteral("project-class-panel-tutor")));

        // Only the tutor's own lecture counts.
        emit NotificationCenter::shared().showLectureMaterials(QStringLiteral("lec-2"));
        emit NotificationCenter::shared().showLectureMaterials(QString());
        QCOMPARE(panelTab(), int(MacLecturePanelTab::Tutor));
        emit NotificationCenter::shared().showLectureMaterials(QStringLiteral("lec-1"));
        QCOMPARE(panelTab(), int(MacLecturePanelTab::Materials));
        QTRY_VERIFY(!showsTutor());
        QTRY_VERIFY(screens.isShown(QStringLiteral("lectureMaterialsPanel")));
        QVERIFY(screens.screenshot(QStringLiteral("project-class-panel-materials")));

        // A question handed to the tutor turns the panel back to the chat.
        auto *study = page->property("study").value<QObject *>();
        QVERIFY(QMetaObject::invokeMethod(study, "askRequested", Q_ARG(QString, QStringLiteral("Why?"))));
        QCOMPARE(panelTab(), int(MacLecturePanelTab::Tutor));
        QTRY_VERIFY(showsTutor());

        // A slide tap: the page's forwarder keeps the request for the lecture (its materials do
        // not list the document, so it waits) and turns the panel to the materials; nothing is
        // pushed over the class page.
        QSignalSpy stack(&navigator, &Navigator::stackChanged);
        LectureSlideLink link;
        link.sessionId = QStringLiteral("lec-1");
        link.documentId = QStringLiteral("doc-9");
        link.page = 3;
        LectureSlideNavigator::open(link);
        QCOMPARE(panelTab(), int(MacLecturePanelTab::Materials));
        QTRY_VERIFY(!showsTutor());
        QVERIFY(requests.hasSlide(QStringLiteral("lec-1")));
        const MacSlideRequest waiting = requests.takeSlide(QStringLiteral("lec-1"));
        QCOMPARE(waiting.documentId, QStringLiteral("doc-9"));
        QCOMPARE(waiting.page, 3);
        QCOMPARE(stack.size(), 0);
        QCOMPARE(navigator.depth(), 1);
    }

    void noSnapshot()
    {
        QVERIFY(show(project("research", std::nullopt)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("projectTabs")));
        QCOMPARE(screens.find(QStringLiteral("project-header-members"))->property("label").toString(),
                 QString("Project members, 0 people"));
        QVERIFY(screens.screenshot(QStringLiteral("project-nosnapshot")));
    }

    void infoSheet_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<qreal>("height");
        QTest::newRow("admin") << true << 358.0;
        QTest::newRow("member") << false << 302.0;
    }
    void infoSheet()
    {
        QFETCH(bool, admin);
        QFETCH(qreal, height);
        QVERIFY(show(project("research", admin)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("projectTabs")));
        model->setShowProjectInfo(true);
        QTRY_VERIFY(screens.isShown(QStringLiteral("infoRow-Meetings")));
        // The sheet's rows take their places when the window polishes.
        QVERIFY(!screens.grab().isNull());
        QQuickItem *sheet = screens.find(QStringLiteral("projectInfoSheet"))->property("item").value<QQuickItem *>();
        QVERIFY(sheet);
        QCOMPARE(sheet->height(), height);
        QCOMPARE(sheet->property("title").toString(), QString("ECG"));

        // Counts, the language and the update time in the user's zone, in the Part's order.
        const QList<std::pair<QString, QString>> rows{{"Meetings", "Meetings, 0"},   {"Files", "Files, 1"},
                                                      {"Members", "Members, 3"},     {"Contributions", "Contributions, 1"},
                                                      {"Updated", "Updated, Mar 4, 2:05 PM"}};
        qreal above = -1;
        for (const auto &[title, name] : rows) {
            QQuickItem *row = screens.find("infoRow-" + title);
            QVERIFY2(row && row->isVisible(), qPrintable(title));
            QCOMPARE(accessibleName(row), name);
            QVERIFY(!row->isEnabled());
            QCOMPARE(row->height(), 34.0);
            QVERIFY(row->mapToScene({}).y() > above);
            above = row->mapToScene({}).y();
        }
        // Only an administrator chooses the language and deletes.
        QQuickItem *language = screens.find(QStringLiteral("infoRow-Language"));
        QCOMPARE(language->isEnabled(), admin);
        QCOMPARE(accessibleName(language), admin ? QString("Content language, Deutsch") : QString("Language, Deutsch"));
        QCOMPARE(screens.isShown(QStringLiteral("infoChevron-Language")), admin);
        QCOMPARE(screens.isShown(QStringLiteral("project-delete")), admin);
        QVERIFY(screens.screenshot(admin ? QStringLiteral("project-info-admin") : QStringLiteral("project-info-member")));
        if (!admin)
            return;
        QCOMPARE(textOf(QStringLiteral("project-delete")), QString("Delete project"));

        // The language menu hangs from the row with the current language marked. The screen's
        // save is left out here: what the sheet hands over is what is checked.
        QObject::disconnect(model->info(), &ProjectInfoSheetModel::languageChosen, model.get(), nullptr);
        QSignalSpy chosen(model->info(), &ProjectInfoSheetModel::languageChosen);
        QVERIFY(screens.click(language));
        QTRY_VERIFY(screens.isShown(QStringLiteral("languagePopover")));
        QVERIFY(screens.isShown(QStringLiteral("contentLanguageMenu")));
        // The whole list stays inside the window, even where the room below the row is short.
        QQuickItem *popover = screens.find(QStringLiteral("languagePopover"));
        const QRectF area = popover->mapRectToScene(QRectF(0, 0, popover->width(), popover->height()));
        QVERIFY2(QRectF(QPointF(), screens.window()->size()).contains(area), "the language menu leaves the window");
        QCOMPARE(screens.find(QStringLiteral("languageCheck"), screens.find(QStringLiteral("language-de")))->opacity(), 1.0);
        QCOMPARE(screens.find(QStringLiteral("languageCheck"), screens.find(QStringLiteral("language-fr")))->opacity(), 0.0);
        QVERIFY(screens.screenshot(QStringLiteral("project-info-language")));

        // The language already shown only closes the menu.
        QVERIFY(screens.click(screens.find(QStringLiteral("language-de"))));
        QTRY_VERIFY(!screens.isShown(QStringLiteral("languagePopover")));
        QCOMPARE(chosen.count(), 0);

        // Another is handed on and shown at once.
        QVERIFY(screens.click(screens.find(QStringLiteral("infoRow-Language"))));
        QTRY_VERIFY(screens.isShown(QStringLiteral("languagePopover")));
        QVERIFY(screens.click(screens.find(QStringLiteral("language-fr"))));
        QTRY_VERIFY(!screens.isShown(QStringLiteral("languagePopover")));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().toString(), QString("fr"));
        QCOMPARE(accessibleName(screens.find(QStringLiteral("infoRow-Language"))), QString("Content language, Français"));

        // The footer's delete closes the sheet and asks on the screen.
        QVERIFY(screens.click(screens.find(QStringLiteral("project-delete"))));
        QVERIFY(!model->showProjectInfo());
        QTRY_VERIFY(screens.isShown(QStringLiteral("deleteProjectConfirm")));
        QVERIFY(screens.screenshot(QStringLiteral("project-info-delete")));
        model->setShowDeleteProjectConfirm(false);
        QTRY_VERIFY(!screens.isShown(QStringLiteral("deleteProjectConfirm")));
    }

    void membersSheet_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<int>("extra");
        QTest::addColumn<bool>("full");
        QTest::newRow("admin") << "research" << true << 0 << false;
        QTest::newRow("member") << "research" << false << 0 << false;
        // Three members besides the owner still take one more; four fill the class.
        QTest::newRow("class with room") << "class_series" << true << 1 << false;
        QTest::newRow("full class") << "class_series" << true << 2 << true;
    }
    void membersSheet()
    {
        QFETCH(QString, type);
        QFETCH(bool, admin);
        QFETCH(int, extra);
        QFETCH(bool, full);
        const bool isClass = type == "class_series";
        QVERIFY(show(project(type, admin, extra)));
        if (isClass)
            QTRY_VERIFY(screens.isShown(QStringLiteral("classTitle")));
        else
            QTRY_VERIFY(screens.isShown(QStringLiteral("projectTabs")));
        model->setShowProjectMembers(true);
        QTRY_VERIFY(screens.isShown(QStringLiteral("memberRow-m1")));
        QVERIFY(screens.isShown(QStringLiteral("memberRow-m2")));
        QCOMPARE(screens.findAll(QStringLiteral("memberRow-x0")).size(), extra > 0 ? 1 : 0);

        // An administrator invites and manages everyone but themself; a member may only leave.
        QCOMPARE(screens.isShown(QStringLiteral("memberInviteRow")), admin);
        QCOMPARE(screens.isShown(QStringLiteral("manageMember-m0")), false);
        QCOMPARE(screens.isShown(QStringLiteral("manageMember-m1")), admin);
        QCOMPARE(screens.isShown(QStringLiteral("manageMember-m2")), admin);
        QCOMPARE(screens.isShown(QStringLiteral("project-leave")), !admin);
        if (!admin)
            QCOMPARE(textOf(QStringLiteral("project-leave")), QString("Leave project"));
        QCOMPARE(screens.isShown(QStringLiteral("memberLimitLine")), isClass);
        if (isClass)
            QCOMPARE(textOf(QStringLiteral("memberLimitLine")), QString("4 people at most"));
        if (admin) {
            // A full class takes no e-mail and no invitation; the name stays editable.
            QCOMPARE(isEnabled(QStringLiteral("memberEmailField")), !full);
            QVERIFY(isEnabled(QStringLiteral("memberNameField")));
            QVERIFY(!isEnabled(QStringLiteral("memberInviteButton"))); // nothing typed yet
        }
        QVERIFY(screens.screenshot("project-members-" + QString(QTest::currentDataTag()).replace(' ', '-')));

        // The sheet's model goes with the sheet: each opening leaves none behind on the screen.
        QCOMPARE(screens.rootObject()->findChildren<ProjectMembersViewModel *>().size(), 1);
        model->setShowProjectMembers(false);
        QTRY_COMPARE(screens.rootObject()->findChildren<ProjectMembersViewModel *>().size(), 0);
    }

    void memberTaskSheet()
    {
        const QVariantMap priya{{"id", "a"}, {"name", "Priya Natarajan"}, {"email", "  priya@example.com"}};
        const QVariantMap ada{{"id", "b"}, {"name", "Ada Lovelace"}, {"email", ""}};
        const QVariantMap nobody{{"id", "c"}, {"name", ""}, {"email", ""}};
        QVERIFY(showAlone(QStringLiteral("ProjectMemberTaskSheet"), {{"members", QVariantList{priya, ada, nobody}}},
                          {460, 560}));
        QObject *sheet = screens.rootObject();
        QQuickItem *picker = screens.find(QStringLiteral("pickerHeader"));
        QTRY_VERIFY(picker && picker->isVisible());
        QCOMPARE(screens.find(QStringLiteral("headerTitle"), picker)->property("text").toString(), QString("Task owner"));
        QVERIFY(!screens.find(QStringLiteral("headerBack"), picker)->isVisible());
        QVERIFY(!screens.isShown(QStringLiteral("composerHeader")));

        // A row per member in order: the e-mail as stored (else the name) over the name, and
        // the initial of the trimmed e-mail, else of the name, else "M".
        const QList<QQuickItem *> rows = screens.findAll(QStringLiteral("taskMemberRow"));
        QCOMPARE(rows.size(), 3);
        const QList<QStringList> shown{{"P", "  priya@example.com", "Priya Natarajan"},
                                       {"A", "Ada Lovelace", "Ada Lovelace"},
                                       {"M", "", ""}};
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(screens.find(QStringLiteral("memberInitial"), rows[i])->property("text").toString(), shown[i][0]);
            QCOMPARE(screens.find(QStringLiteral("memberTitle"), rows[i])->property("text").toString(), shown[i][1]);
            QCOMPARE(screens.find(QStringLiteral("memberName"), rows[i])->property("text").toString(), shown[i][2]);
        }
        QVERIFY(!screens.isShown(QStringLiteral("noTaskMembers")));
        QVERIFY(screens.screenshot(QStringLiteral("project-membertask-picker")));

        // Choosing only reports the member: the owner moves the sheet on.
        QSignalSpy selected(sheet, SIGNAL(selectMember(QVariant)));
        QVERIFY(screens.click(rows[1]));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.first().first().toMap().value("id").toString(), QString("b"));
        QVERIFY(picker->isVisible());

        sheet->setProperty("selectedMember", ada);
        QQuickItem *composer = screens.find(QStringLiteral("composerHeader"));
        QTRY_VERIFY(composer->isVisible());
        QVERIFY(!picker->isVisible());
        QCOMPARE(screens.find(QStringLiteral("headerTitle"), composer)->property("text").toString(),
                 QString("Task for Ada Lovelace"));

        // Save waits for text that is more than blanks; what is typed reaches the owner.
        QQuickItem *save = screens.find(QStringLiteral("taskSave"));
        QVERIFY(!save->isEnabled());
        QCOMPARE(save->opacity(), 0.55);
        sheet->setProperty("taskText", " \n ");
        QVERIFY(!save->isEnabled());
        QQuickItem *editor = screens.find(QStringLiteral("taskEditor"));
        editor->setProperty("text", QString());
        QVERIFY(screens.click(editor));
        for (const char key : QByteArrayLiteral("Draft the brief"))
            QTest::keyClick(screens.window(), key);
        QTRY_COMPARE(sheet->property("taskText").toString(), QString("Draft the brief"));
        QVERIFY(save->isEnabled());
        QCOMPARE(save->opacity(), 1.0);
        QCOMPARE(save->property("text").toString(), QString("Save"));
        QVERIFY(screens.screenshot(QStringLiteral("project-membertask-composer")));

        QSignalSpy saved(sheet, SIGNAL(save()));
        QSignalSpy back(sheet, SIGNAL(backToMembers()));
        QSignalSpy mic(sheet, SIGNAL(micToggle()));
        QVERIFY(screens.click(save));
        QVERIFY(screens.click(screens.find(QStringLiteral("headerBack"), composer)));
        QCOMPARE(saved.count(), 1);
        QCOMPARE(back.count(), 1);
        QVERIFY(composer->isVisible()); // going back is the owner's to do

        // Saving: nothing but a running dictation can be pressed.
        QQuickItem *micButton = screens.find(QStringLiteral("taskMic"));
        QQuickItem *cancel = screens.find(QStringLiteral("headerCancel"), composer);
        sheet->setProperty("isBusy", true);
        QVERIFY(!cancel->isEnabled());
        QVERIFY(!micButton->isEnabled());
        QCOMPARE(micButton->opacity(), 0.55);
        QVERIFY(!save->isEnabled());
        QCOMPARE(save->property("text").toString(), QString("Saving..."));
        sheet->setProperty("isRecording", true);
        sheet->setProperty("elapsed", 75.9);
        QVERIFY(micButton->isEnabled());
        QCOMPARE(micButton->opacity(), 1.0);
        QCOMPARE(textOf(QStringLiteral("taskMicText")), QString("01:15"));
        sheet->setProperty("elapsed", 3725);
        QCOMPARE(textOf(QStringLiteral("taskMicText")), QString("1:02:05"));
        QVERIFY(screens.click(micButton));
        QCOMPARE(mic.count(), 1);

        // The message is the last line of the step shown, and goes when emptied.
        sheet->setProperty("message", QStringLiteral("The task could not be saved."));
        QQuickItem *message = screens.find(QStringLiteral("taskMessage"));
        QTRY_VERIFY(message->isVisible());
        QTRY_VERIFY(message->mapToScene({}).y() > save->mapToScene({0, save->height()}).y());
        QVERIFY(screens.screenshot(QStringLiteral("project-membertask-recording")));
        sheet->setProperty("message", QString());
        QVERIFY(!message->isVisible());

        // No members: the empty card and no rows.
        sheet->setProperty("selectedMember", QVariant::fromValue(nullptr));
        sheet->setProperty("isBusy", false);
        sheet->setProperty("isRecording", false);
        sheet->setProperty("members", QVariantList());
        QTRY_VERIFY(screens.isShown(QStringLiteral("noTaskMembers")));
        QVERIFY(screens.findAll(QStringLiteral("taskMemberRow")).isEmpty());
        QVERIFY(hasText(QStringLiteral("No project members found.")));
        QVERIFY(screens.screenshot(QStringLiteral("project-membertask-empty")));
    }

    void taskOwnerCard_data()
    {
        QTest::addColumn<QString>("busy");
        QTest::addColumn<int>("dimmed"); // the row drawn at 52%, or -1
        QTest::newRow("idle") << QString() << -1;
        QTest::newRow("second busy") << QString("t2") << 1;
        QTest::newRow("unknown busy") << QString("zzz") << -1;
    }
    void taskOwnerCard()
    {
        QFETCH(QString, busy);
        QFETCH(int, dimmed);
        // Ten tasks; the third may not be completed and the fourth not deleted.
        QVariantList tasks{
            QVariantMap{{"id", "t1"}, {"title", "Draft the brief"}, {"owner", "Ada"}, {"status", " Done "}, {"dueLabel", "Fri"}},
            QVariantMap{{"id", "t2"}, {"title", "Book the venue"}, {"owner", "Ada"}, {"status", "in progress"}, {"dueLabel", ""}},
            QVariantMap{{"id", "t3"}, {"title", "Print flyers"}, {"owner", ""}, {"status", "open"}, {"dueLabel", ""}}};
        for (int i = 4; i <= 10; ++i)
            tasks.append(QVariantMap{{"id", QString("t%1").arg(i)}, {"title", QString("Task %1").arg(i)},
                                     {"owner", "Ada"}, {"status", "open"}, {"dueLabel", ""}});
        QVERIFY(screens.loadQml(R"(
            import QtQuick
            import Tovrin.App
            ProjectTaskOwnerCard {
                width: 560
                canComplete: function (task) { return task.id !== "t3" }
                canDelete: function (task) { return task.id !== "t4" }
            })",
                                {{"tasks", tasks}, {"busyTaskId", busy}}));
        QObject *card = screens.rootObject();

        // Eight rows in list order, a divider under all but the last.
        QList<QQuickItem *> rows;
        QTRY_COMPARE((rows = screens.findAll(QStringLiteral("taskRow"))).size(), 8);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QString title = tasks[i].toMap().value("title").toString();
            QCOMPARE(screens.find(QStringLiteral("taskTitle"), rows[i])->property("text").toString(), title);
            QCOMPARE(screens.find(QStringLiteral("taskDivider"), rows[i])->isVisible(), i < 7);
            if (i > 0)
                QVERIFY(rows[i]->mapToScene({}).y() > rows[i - 1]->mapToScene({}).y());
        }
        const auto in = [&](int row, const char *name) { return screens.find(QString::fromLatin1(name), rows[row]); };

        // A done task, however its status is spaced, against one in progress.
        QVERIFY(in(0, "taskCheck")->isVisible());
        QVERIFY(in(0, "taskTitle")->property("font").value<QFont>().strikeOut());
        QCOMPARE(accessibleName(in(0, "taskToggle")), QString("Mark Draft the brief as not done"));
        QCOMPARE(in(0, "taskStatus")->property("text").toString(), QString("Done"));
        QCOMPARE(in(0, "taskOwnerLine")->property("text").toString(), QString("Ada  \u2022  Fri"));
        QVERIFY(!in(1, "taskCheck")->isVisible());
        QVERIFY(!in(1, "taskTitle")->property("font").value<QFont>().strikeOut());
        QCOMPARE(accessibleName(in(1, "taskToggle")), QString("Mark Book the venue as done"));
        QCOMPARE(in(1, "taskStatus")->property("text").toString(), QString("In Progress"));
        QCOMPARE(in(1, "taskOwnerLine")->property("text").toString(), QString("Ada"));
        QCOMPARE(in(2, "taskOwnerLine")->property("text").toString(), QString());
        QCOMPARE(accessibleName(in(0, "taskDelete")), QString("Delete Draft the brief"));

        // Rights and the busy task: any busy id disables every control; only the busy row dims,
        // and a task that may not be completed stays at 42% whatever is busy.
        const bool idle = busy.isEmpty();
        for (int i = 0; i < 8; ++i) {
            QQuickItem *toggle = in(i, "taskToggle");
            QQuickItem *remove = in(i, "taskDelete");
            QCOMPARE(toggle->isEnabled(), idle && i != 2);
            QCOMPARE(toggle->opacity(), i == 2 ? 0.42 : (i == dimmed ? 0.52 : 1.0));
            QCOMPARE(remove->isVisible(), i != 3);
            if (i != 3) {
                QCOMPARE(remove->isEnabled(), idle);
                QCOMPARE(remove->opacity(), i == dimmed ? 0.52 : 1.0);
            }
        }
        QVERIFY(screens.screenshot("project-taskcard-" + QString(QTest::currentDataTag()).replace(' ', '-')));

        // Clicks hand the row's task back and change nothing in the card.
        QSignalSpy toggled(card, SIGNAL(toggle(QVariant)));
        QSignalSpy removed(card, SIGNAL(remove(QVariant)));
        QVERIFY(screens.click(in(1, "taskToggle")));
        QVERIFY(screens.click(in(4, "taskDelete")));
        QCOMPARE(toggled.count(), idle ? 1 : 0);
        QCOMPARE(removed.count(), idle ? 1 : 0);
        if (idle) {
            QCOMPARE(toggled.first().first().toMap().value("id").toString(), QString("t2"));
            QCOMPARE(removed.first().first().toMap().value("id").toString(), QString("t5"));
            QVERIFY(!in(1, "taskCheck")->isVisible());
        }
        QCOMPARE(card->property("busyTaskId").toString(), busy);

        if (!idle)
            return;
        // Fewer tasks: one row and no divider; none: the empty line.
        card->setProperty("tasks", QVariantList{tasks[1]});
        QTRY_COMPARE(screens.findAll(QStringLiteral("taskRow")).size(), 1);
        QVERIFY(!screens.find(QStringLiteral("taskDivider"))->isVisible());
        card->setProperty("tasks", QVariantList());
        QTRY_VERIFY(screens.isShown(QStringLiteral("noTasks")));
        QCOMPARE(textOf(QStringLiteral("noTasks")), QString("No tasks yet"));
        QVERIFY(screens.findAll(QStringLiteral("taskRow")).isEmpty());
        QVERIFY(screens.screenshot(QStringLiteral("project-taskcard-empty")));
    }
};

QTEST_MAIN(TestProjectScreens)
#include "tst_projectscreens.moc"
