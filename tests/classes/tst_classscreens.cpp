// The class screen offscreen, made by the class screens from parts a test fills (no
// application services): the header and the class page, the page's members sheet, the host's
// lecture, the stack kept in step, the class tutor beside a lecture, the transcript and the
// lecture panel, and a lecture destination opening its class.
// Screenshots go to <build>/screenshots/classes-class-<state>.png.
#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "TempFolders.h"
#include "backend/api/NativeResponseCache.h"
#include "backend/classes/ClassesClient.h"
#include "backend/classes/NativeClassSeries.h"
#include "chat/SessionAskViewModel.h"
#include "classes/ClassDetailViewModel.h"
#include "classes/ClassScreens.h"
#include "classes/ClassSeriesWorkspaceModel.h"
#include "classes/LectureResourcesModel.h"
#include "classes/MacLectureMaterials.h"
#include "classes/MacLecturePanelTab.h"
#include "design/NotificationCenter.h"
#include "design/TovrinClick.h"
#include "design/TranscriptTime.h"
#include "navigation/Navigator.h"
#include "projects/ProjectDetailViewModel.h"
#include "projects/ProjectScreens.h"
#include "services/ScreenContext.h"
#include "services/TutorStudyRouter.h"

#include <QAccessible>
#include <QPointer>
#include <QQuickItem>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTest>

namespace {

ProjectCloudMember member(const QString &id, const QString &name, const QString &role)
{
    ProjectCloudMember m;
    m.id = id;
    m.name = name;
    m.email = id + "@example.com";
    m.role = role;
    m.status = "active";
    return m;
}

// Class p1 with a snapshot (the viewer is its owner when `admin`) and `extraMembers` students.
ProjectRowData project(bool admin, int extraMembers = 0)
{
    ProjectRowData row;
    row.id = "p1";
    row.title = "Cell Biology";
    row.projectType = "class_series";
    ProjectCloudSnapshot s;
    s.id = "p1";
    s.ownerUserId = admin ? "me-id" : "owner-9";
    s.viewerIsAdmin = admin;
    s.members = {member("m0", "You", admin ? "owner" : "member"), member("m1", "Priya Natarajan", "admin")};
    for (int i = 0; i < extraMembers; ++i)
        s.members.append(member(QString("x%1").arg(i), QString("Student %1").arg(i + 1), "member"));
    row.cloud = s;
    return row;
}

} // namespace

class TestClassScreens : public QObject
{
    Q_OBJECT

    // Each test's saved copies (the project list, the class) and user defaults.
    std::optional<TempFolders> folders;
    FakeAccount account;
    Navigator navigator;
    TutorStudyRouter tutor{nullptr};
    ScreenHarness screens{QStringLiteral("classes")};
    // What the screens are made from, as the composition root fills it; a test may add to it
    // before it shows the screen.
    ScreenContext context;
    ClassScreens classScreens{&context};
    QPointer<ClassDetailViewModel> model;
    QObject owner;

    // The class screen of `row`, as the class screens make it.
    bool show(const ProjectRowData &row, const QString &tab = {})
    {
        model = classScreens.open(row, tab, &owner);
        return screens.load(QStringLiteral("Tovrin.Classes"), QStringLiteral("ClassDetailView"),
                            {{QStringLiteral("navigator"), QVariant::fromValue<QObject *>(&navigator)},
                             {QStringLiteral("model"), QVariant::fromValue<QObject *>(model.data())}},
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
    // The saved copy of class p1 with two lectures, which the class page shows first.
    static void saveTwoLectureClass()
    {
        const QByteArray reply = R"({"workspace": {"revision": 3, "lectures": {}},
            "permissions": {"canEdit": true, "canManage": true},
            "sessions": [{"id": "lec-1", "title": "Membranes", "date": "2025-03-01T09:00:00Z"},
                         {"id": "lec-2", "title": "Mitosis", "date": "2025-03-08T09:00:00Z"}]})";
        NativeResponseCache::write(reply, NativeClassSeriesAPI::cacheKey(QStringLiteral("p1"), QStringLiteral("me-id")));
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        TovrinClick::setPlayer([] {});
    }
    void cleanupTestCase() { TovrinClick::setPlayer({}); }
    void init()
    {
        folders.emplace();
        account.signIn(QStringLiteral("me-id"), QStringLiteral("token-1"), QStringLiteral("me@example.com"));
        ScreenContext::Parts parts;
        parts.account = &account;
        parts.navigator = &navigator;
        parts.notices = &NotificationCenter::shared();
        parts.tutor = &tutor;
        context.set(std::move(parts));
    }
    void cleanup()
    {
        const bool clean = screens.reset();
        delete model;
        navigator.reset();
        folders.reset();
        QVERIFY2(clean, "warnings while showing the screen (listed above)");
    }

    void classScreen()
    {
        QVERIFY(show(project(true, 4)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classTitle")));
        QCOMPARE(textOf(QStringLiteral("classTitle")), QString("Cell Biology"));
        QCOMPARE(accessibleName(screens.root()), QString("Class: Cell Biology"));
        QVERIFY(screens.isShown(QStringLiteral("class-header-members")));
        QVERIFY(screens.isShown(QStringLiteral("classTutorHint")));
        QVERIFY(screens.isShown(QStringLiteral("classWorkspace")));
        QCOMPARE(screens.find(QStringLiteral("classSidePanel"))->width(), 420.0);
        QVERIFY(screens.screenshot(QStringLiteral("class")));
        // The class page takes the members command and shows the class's members.
        QVERIFY(screens.click(screens.find(QStringLiteral("class-header-members"))));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classMembersSheet")));
        QVERIFY(model->page()->sheets()->showMembers());
        QTRY_VERIFY(screens.isShown(QStringLiteral("memberRow-m1")));
        QVERIFY(screens.screenshot(QStringLiteral("class-members")));
    }

    // A lecture row opens its class's page with that lecture chosen, before the class is read.
    void classPageTakesTheHostsLecture()
    {
        QVERIFY(show(project(true, 4)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classWorkspace")));
        ClassSeriesWorkspaceModel *page = model->page();
        QCOMPARE(page->focus()->property("selected").toString(), QString());
        screens.root()->setProperty("openLecture", QStringLiteral("lecture-9"));
        QCOMPARE(page->focus()->property("selected").toString(), QStringLiteral("lecture-9"));
    }

    // The class page's own moves reach its place on the stack, so the sidebar marks what the
    // page shows; the sidebar's exam sheet and lecture rows move the page in place.
    void classPageKeepsTheStackInStep()
    {
        saveTwoLectureClass();
        navigator.open(Destination::lecture(QStringLiteral("p1"), QStringLiteral("lec-1")));
        const int key = navigator.entries().constLast().key;
        QVERIFY(show(project(true)));
        screens.root()->setProperty("pageKey", key);
        screens.root()->setProperty("openLecture", QStringLiteral("lec-1"));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classWorkspace")));
        ClassSeriesWorkspaceModel *page = model->page();
        QTRY_COMPARE(page->property("lectureTitle").toString(), QStringLiteral("Membranes"));
        QSignalSpy reopened(&navigator, &Navigator::reopened);

        QVERIFY(QMetaObject::invokeMethod(page->focus(), "openLecture", Q_ARG(QString, QStringLiteral("lec-2"))));
        QCOMPARE(navigator.depth(), 2);
        QCOMPARE(navigator.entries().constLast().key, key);
        QCOMPARE(navigator.current().kind, Destination::Kind::Lecture);
        QCOMPARE(navigator.current().id, QStringLiteral("lec-2"));
        QCOMPARE(navigator.current().title, QStringLiteral("Mitosis"));
        QVERIFY(page->focus()->setProperty("showingExams", true));
        QCOMPARE(navigator.current().kind, Destination::Kind::Class);
        QCOMPARE(navigator.current().tab, QStringLiteral("exams"));
        QCOMPARE(reopened.count(), 0);

        // The sidebar's lecture row for the lecture shown before the sheet closes the sheet.
        QList<Navigator::Entry> entries = navigator.entries();
        entries.last().destination = Destination::lecture(QStringLiteral("p1"), QStringLiteral("lec-2"));
        navigator.setStack(entries);
        QCOMPARE(page->focus()->property("showingExams").toBool(), false);
        QCOMPARE(page->focus()->property("selected").toString(), QStringLiteral("lec-2"));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classWorkspace")));
        // Its exam sheet row opens the sheet on the page already shown.
        entries.last().destination = Destination::of(Destination::Kind::Class, QStringLiteral("p1"), QStringLiteral("exams"));
        navigator.setStack(entries);
        QCOMPARE(page->focus()->property("showingExams").toBool(), true);
        QCOMPARE(model->page()->focus()->showingExams(), true);
        QCOMPARE(model->backLabel(), QString("Back to lectures"));
    }

    // The side panel's class tutor works on the lecture the class page shows: each lecture gets
    // its own chat with the class context, and a question handed over lands in its composer.
    void classTutorFollowsTheLecture()
    {
        saveTwoLectureClass();
        QVERIFY(show(project(true)));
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
        QVERIFY(screens.screenshot(QStringLiteral("class-tutor")));

        ClassSeriesWorkspaceModel *page = model->page();
        QVERIFY(QMetaObject::invokeMethod(page->focus(), "openLecture", Q_ARG(QString, QStringLiteral("lec-2"))));
        QTRY_VERIFY(chat() && chat()->lectureId() == QStringLiteral("lec-2"));
        QCOMPARE(chat()->classContext()->lectureId, QStringLiteral("lec-2"));
        QCOMPARE(chat()->draft(), QString());

        // The study view's "ask" hands the question over twice; each time it reaches the composer
        // of the same chat (a hand-over for the lecture in focus makes no new one).
        QPointer<SessionAskViewModel> lectureChat = chat();
        auto *study = page->property("study").value<QObject *>();
        QVERIFY(study);
        const QString question = QStringLiteral("Which phase comes after metaphase?");
        QVERIFY(QMetaObject::invokeMethod(study, "askRequested", Q_ARG(QString, question)));
        QTRY_COMPARE(chat()->draft(), question);
        chat()->setDraft(QString());
        QVERIFY(QMetaObject::invokeMethod(study, "askRequested", Q_ARG(QString, question)));
        QTRY_COMPARE(chat()->draft(), question);
        QCOMPARE(chat()->lectureId(), QStringLiteral("lec-2"));
        QVERIFY(lectureChat);
        QCOMPARE(chat(), lectureChat.data());
    }

    // A tutor target whose row carries no lecture record gets the tutor chat alone, without the
    // lecture side panel or its tabs; the page's own target, with its record, brings the panel back.
    void classTutorWithoutARecordIsTheChatAlone()
    {
        saveTwoLectureClass();
        QVERIFY(show(project(true)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classLecturePanel")));
        ClassSeriesWorkspaceModel *page = model->page();
        QVERIFY(page->property("tutorHasRecord").toBool());

        ClassTutorTarget bare;
        bare.lectureId = QStringLiteral("lec-9");
        bare.session.id = QStringLiteral("lec-9");
        bare.session.title = QStringLiteral("Enzymes");
        bare.opens = true;
        page->tutor()->setTarget(bare);
        QTRY_VERIFY(screens.isShown(QStringLiteral("classTutorPanel")));
        QVERIFY(!screens.isShown(QStringLiteral("classLecturePanel")));
        QVERIFY(!screens.isShown(QStringLiteral("classTutorHint")));
        auto *chat = screens.find(QStringLiteral("classTutorPanel"))->property("chat").value<SessionAskViewModel *>();
        QVERIFY(chat);
        QCOMPARE(chat->lectureId(), QStringLiteral("lec-9"));
        QCOMPARE(chat->classContext()->project.id, QStringLiteral("p1"));
        QVERIFY(screens.screenshot(QStringLiteral("class-tutor-alone")));

        QVERIFY(QMetaObject::invokeMethod(page->focus(), "openLecture", Q_ARG(QString, QStringLiteral("lec-2"))));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classLecturePanel")));
        QCOMPARE(page->tutor()->lectureId(), QStringLiteral("lec-2"));
    }

    // The class page's Transcript tab shows the chosen lecture's transcript card as the session
    // screen does; a time link of the other lecture opens that lecture's card at its row.
    void classTranscript()
    {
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
        QVERIFY(show(project(true)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classTab-Transcript")));
        QVERIFY(screens.click(screens.find(QStringLiteral("classTab-Transcript"))));
        QTRY_VERIFY(screens.isShown(QStringLiteral("transcriptCard")));
        QVERIFY(!screens.isShown(QStringLiteral("classTranscript")));
        QTRY_VERIFY(hasText(QStringLiteral("Today we look at the cell membrane.")));
        // The card gets a real height inside the scrolling page: its list shows rows.
        QQuickItem *pane = screens.find(QStringLiteral("classLectureTranscriptPane"));
        QVERIFY(pane && pane->height() >= 360);
        QVERIFY(screens.screenshot(QStringLiteral("class-transcript")));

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
        saveTwoLectureClass();
        LectureResourcesModel::Services services;
        services.list = [](QString, QString) -> QCoro::Task<NativeLectureResources> {
            co_return NativeLectureResources::empty();
        };
        ClassesClient client(&account);
        LectureResourcesRegistry registry(&client, [services] { return services; });
        MacLectureMaterials requests(NotificationCenter::shared(), &account);
        context.edit([&](ScreenContext::Parts &parts) {
            parts.lectureResources = &registry;
            parts.lectureMaterials = &requests;
        });

        QVERIFY(show(project(true)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classTutorPanel")));
        ClassSeriesWorkspaceModel *page = model->page();
        QCOMPARE(page->tutor()->property("lectureId").toString(), QStringLiteral("lec-1"));
        auto panelTab = [page] { return page->tutor()->property("panelTab").toInt(); };
        auto showsTutor = [this] {
            QQuickItem *panel = screens.find(QStringLiteral("classLecturePanel"));
            return panel && panel->property("showsTutor").toBool();
        };
        QCOMPARE(panelTab(), int(MacLecturePanelTab::Tutor));
        QVERIFY(showsTutor());
        QVERIFY(screens.screenshot(QStringLiteral("class-panel-tutor")));

        // Only the tutor's own lecture counts.
        emit NotificationCenter::shared().showLectureMaterials(QStringLiteral("lec-2"));
        emit NotificationCenter::shared().showLectureMaterials(QString());
        QCOMPARE(panelTab(), int(MacLecturePanelTab::Tutor));
        emit NotificationCenter::shared().showLectureMaterials(QStringLiteral("lec-1"));
        QCOMPARE(panelTab(), int(MacLecturePanelTab::Materials));
        QTRY_VERIFY(!showsTutor());
        QTRY_VERIFY(screens.isShown(QStringLiteral("lectureMaterialsPanel")));
        QVERIFY(screens.screenshot(QStringLiteral("class-panel-materials")));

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

    // The navigator's lecture destination opens the class screen of its class, at that lecture,
    // as the stack's page; the back button leaves it.
    void lectureDestinationOpensItsClass()
    {
        navigator.open(Destination::lecture(QStringLiteral("p1"), QStringLiteral("lec-2")));
        const int key = navigator.entries().constLast().key;
        QVERIFY(screens.load(QStringLiteral("Tovrin.Classes"), QStringLiteral("ClassDetailPage"),
                             {{QStringLiteral("navigator"), QVariant::fromValue<QObject *>(&navigator)},
                              {QStringLiteral("pageKey"), key},
                              {QStringLiteral("destination"), QVariant::fromValue(navigator.current())},
                              {QStringLiteral("screens"), QVariant::fromValue<QObject *>(&classScreens)}},
                             {1320, 820}));
        auto *shown = screens.rootObject()->findChild<ClassDetailViewModel *>();
        QVERIFY(shown);
        QCOMPARE(shown->projectScreen()->projectId(), QStringLiteral("p1"));
        QVERIFY(shown->page()->project().isClass());
        QCOMPARE(shown->page()->focus()->selected(), QStringLiteral("lec-2"));
        QVERIFY(screens.isShown(QStringLiteral("classWorkspace")));
        QVERIFY(screens.click(screens.find(QStringLiteral("classBack"))));
        QTRY_COMPARE(navigator.depth(), 1);
    }
};

QTEST_MAIN(TestClassScreens)
#include "tst_classscreens.moc"
