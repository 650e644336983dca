// The home screen without a window: what it shows, read from the navigator's stack after every
// operation (home keeping its key, fresh pages and pages changed in place), the class already
// shown, a deep link's tab, the tutor router, a stopped recording, and the sync's order.
#include "FakeAccount.h"
#include "app/NavigationRoutes.h"
#include "app/home/HomeViewModel.h"
#include "classes/MacClassLectures.h"
#include "backend/stores/NativeSessionStore.h"
#include "design/NotificationCenter.h"
#include "navigation/Navigator.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudStore.h"
#include "recorder/RecordingLibrary.h"
#include "services/TutorStudyRouter.h"
#include "support/FakeServer.h"
#include "support/TempFolders.h"
#include "support/WaitTask.h"
#include "uploads/AppModel.h"

#include <QCoroSignal>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

// The title is built from the id, so session("s2") is titled "Session s2". The checks compare ids,
// and the row's other fields keep their defaults.
SessionRowData session(const QString &id)
{
    SessionRowData row;
    row.id = id;
    row.title = "Session " + id;
    return row;
}

// The class mark is the project type: with isClass left false the type keeps its default and the
// row is a plain project. Rows for the class operations must pass true.
ProjectRowData project(const QString &id, bool isClass = false)
{
    ProjectRowData row;
    row.id = id;
    row.title = "Project " + id;
    if (isClass)
        row.projectType = "class_series";
    return row;
}

// What the home screen reads from the stack, in one line.
QString fields(const HomeViewModel &m)
{
    // Parts are added in a fixed order and a field that is unset adds nothing, so one exact
    // comparison also proves that nothing else is selected. An open exam sheet of class c1 reads
    // "tab=0 project=c1 exams=c1"; a leftover lecture would add "lecture=" and fail the row.
    QStringList out;
    out << QStringLiteral("tab=%1").arg(int(m.selectedTab()));
    if (m.showMeetings())
        out << "meetings";
    if (m.showTutor())
        out << "tutor";
    if (m.selectedSession())
        out << "session=" + m.selectedSession()->id;
    if (m.selectedProject())
        out << "project=" + m.selectedProject()->id;
    if (m.examsProjectID())
        out << "exams=" + *m.examsProjectID();
    if (!m.classLectureID().isEmpty())
        out << "lecture=" + m.classLectureID();
    if (!m.linkedTab().isEmpty())
        out << "linked=" + m.linkedTab();
    return out.join(' ');
}

// The navigator's pages, bottom first: "Kind:id#tab".
QString pages(const Navigator &navigator)
{
    // A page with a parent is written parent first, so lecture l2 of class c1 gives
    // "Lecture:c1/l2". A class with a tab gives "Class:c1#exams", and a page with neither ids nor
    // tab is its kind alone, as "Home".
    QStringList out;
    for (const Destination &d : navigator.stack()) {
        // The kind is written with the enumerator's own name, so renaming a Destination::Kind
        // value changes the strings the tables must expect. The navigator request test reads the
        // same names back into values.
        QString page = QString::fromLatin1(QMetaEnum::fromType<Destination::Kind>().valueToKey(int(d.kind)));
        if (!d.parentId.isEmpty())
            page += ':' + d.parentId + '/' + d.id;
        else if (!d.id.isEmpty())
            page += ':' + d.id;
        if (!d.tab.isEmpty())
            page += '#' + d.tab;
        out << page;
    }
    return out.join(" > ");
}

// The model holds pointers to the members above it. Members are destroyed in reverse order, so the
// model, declared last, goes first, while the navigator, router, account and class store it points
// to still exist. Keep it last when adding a dependency.
struct Nav
{
    Navigator navigator;
    TutorStudyRouter router{nullptr};
    FakeAccount account;
    // One entry for each visit, as "id@time" with the time in ISO form. The recording test's route
    // callback writes to the same list, so a comparison with the whole list also catches a second
    // visit.
    QStringList visits;
    QList<QStringList> clearedWith;
    // The sidebar's class store, where the class add requests go.
    QTemporaryDir classFolder;
    ManualClock classClock;
    // The path is taken from classFolder during construction, so the folder must be declared
    // before these settings, and both the clock and the settings before the class store that is
    // built from them.
    Defaults classDefaults{classFolder.filePath("defaults.ini")};
    MacClassLectures classes{classClock, classDefaults};
    // Held by pointer so that it can be built in the constructor body, once the account is signed
    // in, and dropped alone while the navigator lives on.
    std::unique_ptr<HomeViewModel> model;

    Nav()
    {
        account.signIn("user-1", "tok", "a@example.com");
        // Only what the screen tests need is filled in. The session and project stores and the
        // sync callbacks stay unset here; the sync tests build their own dependencies without a
        // navigator.
        HomeViewModel::Dependencies d;
        d.navigator = &navigator;
        d.account = &account;
        d.tutorRouter = &router;
        d.classes = &classes;
        d.markSessionVisit = [this](const SessionRowData &row, const QDateTime &at) {
            visits << row.id + "@" + at.toString(Qt::ISODate);
        };
        model = std::make_unique<HomeViewModel>(d);
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot it is named after. The tests build their own objects, so their order does not
// matter to the selections and stacks they check.
class TestHomeViewModel : public QObject
{
    Q_OBJECT

private slots:
    // Each operation from a few starting states: what the home screen then reads, whether the
    // page on top is a fresh one, and the pages the navigator then holds. The root page keeps its
    // key while its kind stays: home keeps its place under everything.
    void operations_data()
    {
        // "start" names a branch in operations() that prepares the screen, and "operation" is a
        // verb with an optional argument after a colon. freshTop is 1 when the key of the top page
        // was nowhere in the stack before the operation.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("expectedFields");
        QTest::addColumn<int>("freshTop");
        QTest::addColumn<QString>("expectedPages");

        // The root page itself changes kind from Home to Sessions, so the only page left is also a
        // fresh one.
        QTest::newRow("select from a session") << "session" << "select:sessions" << "tab=1" << 1 << "Sessions";
        // Home is uncovered, not remade: its key was already at the bottom of the stack, so
        // freshTop is 0 although the page on top has changed.
        QTest::newRow("select leaves the root page alone, the same home")
            << "linkedClassLecture" << "select:home" << "tab=0" << 0 << "Home";
        QTest::newRow("calendar over a project") << "project" << "calendar" << "tab=0 meetings" << 1 << "Home > Calendar";
        QTest::newRow("calendar keeps the tab") << "sessionsTab" << "calendar" << "tab=1 meetings" << 1
                                                << "Sessions > Calendar";
        QTest::newRow("sidebar session over the tutor")
            << "tutor" << "sidebarSession:s2" << "tab=0 session=s2" << 1 << "Home > Session:s2";
        QTest::newRow("sidebar project clears a link's tab")
            << "linkedSession" << "sidebarProject:p1" << "tab=0 project=p1" << 1 << "Home > Project:p1";
        // An opening from the sidebar makes a new page even for the id already shown. The fields
        // and pages read the same as before, and only the key tells the two apart.
        QTest::newRow("same session again rebuilds")
            << "session" << "sidebarSession:s1" << "tab=0 session=s1" << 1 << "Home > Session:s1";
        QTest::newRow("tutor over a session") << "session" << "tutor" << "tab=0 tutor" << 1 << "Home > Tutor";
        // The change is made in place only when the class is the page on top. The next three rows
        // fix the limits: another class, or the same class under a calendar or a session, gets a
        // fresh page and whatever covered it is dropped.
        QTest::newRow("exams of the class shown: in place")
            << "class" << "exams:c1" << "tab=0 project=c1 exams=c1" << 0 << "Home > Class:c1#exams";
        QTest::newRow("exams of another class") << "class" << "exams:c2" << "tab=0 project=c2 exams=c2" << 1
                                                << "Home > Class:c2#exams";
        QTest::newRow("exams with the calendar in front")
            << "classUnderCalendar" << "exams:c1" << "tab=0 project=c1 exams=c1" << 1 << "Home > Class:c1#exams";
        QTest::newRow("exams with a session pushed over the class")
            << "classUnderSession" << "exams:c1" << "tab=0 project=c1 exams=c1" << 1 << "Home > Class:c1#exams";
        QTest::newRow("lecture of the class shown leaves the exam sheet")
            << "classExams" << "lecture:c1/l2" << "tab=0 project=c1 lecture=l2" << 0 << "Home > Lecture:c1/l2";
        QTest::newRow("lecture of another class")
            << "classLecture" << "lecture:c2/l9" << "tab=0 project=c2 lecture=l9" << 1 << "Home > Lecture:c2/l9";
        // The add leaves the exam sheet but keeps the class page and its key. The request itself
        // does not show in the page's tab; it is checked in the class store.
        QTest::newRow("add to the class shown") << "classExams" << "add:c1" << "tab=0 project=c1" << 0
                                                << "Home > Class:c1";
        QTest::newRow("delete the open session") << "session" << "delete:s1" << "tab=0" << 0 << "Home";
        QTest::newRow("delete the open class")
            << "classLecture" << "delete:c1" << "tab=0" << 0 << "Home";
        // Deleting a lecture clears only the lecture and leaves its class open on the same page,
        // while deleting the class in the row above clears the project and its lecture together.
        QTest::newRow("delete the open lecture")
            << "classLecture" << "delete:l1" << "tab=0 project=c1" << 0 << "Home > Class:c1";
        QTest::newRow("delete something else") << "session" << "delete:zz" << "tab=0 session=s1" << 0
                                               << "Home > Session:s1";
        // The direct setter adds a page over what is open, unlike the sidebar opening, which
        // replaces everything over home. Both "meetings" and the session are therefore read
        // afterwards.
        QTest::newRow("direct session over the calendar")
            << "calendar" << "showSession:s3" << "tab=0 meetings session=s3" << 1 << "Home > Calendar > Session:s3";
        // The model holds one linked tab, not one for each page, so both the project and the
        // session pushed over it carry "#discussion".
        QTest::newRow("a link's tab reaches a session pushed later")
            << "linkedProject" << "showSession:s3" << "tab=0 session=s3 project=p1 linked=discussion" << 1
            << "Home > Project:p1#discussion > Session:s3#discussion";
        // The calendar is taken out from under the session. The session's key was in the stack
        // before, so its page is not remade and freshTop is 0.
        QTest::newRow("back from the calendar under a session")
            << "sessionOverCalendar" << "backCalendar" << "tab=0 session=s1" << 0 << "Home > Session:s1";
    }
    void operations()
    {
        QFETCH(QString, start);
        QFETCH(QString, operation);
        QFETCH(QString, expectedFields);
        QFETCH(int, freshTop);
        QFETCH(QString, expectedPages);

        Nav nav;
        HomeViewModel &m = *nav.model;
        if (start == "session")
            m.openFromSidebar(session("s1"), std::nullopt);
        else if (start == "project")
            m.openFromSidebar(std::nullopt, project("p1"));
        else if (start == "sessionsTab")
            m.select(AppTab::Sessions);
        else if (start == "tutor")
            m.openTutor();
        else if (start == "calendar")
            m.openCalendar();
        else if (start == "class")
            m.openFromSidebar(std::nullopt, project("c1", true));
        else if (start == "classExams")
            m.openClassExams(project("c1", true));
        else if (start == "classLecture")
            m.openClassLecture(project("c1", true), "l1");
        else if (start == "classUnderCalendar") {
            // The calendar is set through the property because openCalendar() replaces the pages
            // over home, and the class would no longer lie under it.
            m.openFromSidebar(std::nullopt, project("c1", true));
            m.setShowMeetings(true);
        } else if (start == "classUnderSession") {
            // Here too the setter is needed: opening the session from the sidebar would remove the
            // class instead of covering it.
            m.openFromSidebar(std::nullopt, project("c1", true));
            m.setSelectedSession(session("s1"));
        } else if (start == "linkedSession")
            m.openLinked(session("s1"), std::nullopt, "discussion");
        else if (start == "linkedProject")
            m.openLinked(std::nullopt, project("p1"), "discussion");
        else if (start == "linkedClassLecture") {
            m.openLinked(std::nullopt, project("c1", true), "discussion");
            m.openClassLecture(project("c1", true), "l1");
        } else if (start == "sessionOverCalendar") {
            // The order decides what lies on top: the session is set second and covers the
            // calendar.
            m.openCalendar();
            m.setSelectedSession(session("s1"));
        }

        // The root entry and the keys are copied now, because the operation below changes the
        // navigator's own list.
        const Navigator::Entry rootBefore = nav.navigator.entries().first();
        // All keys are kept, not only the top one. When the open session is deleted the top page
        // becomes Home, whose key is in this list, so it counts as an old page.
        const QVariantList keysBefore = nav.navigator.keysVariant();
        // "lecture:c1/l2" splits into the verb "lecture" and the argument "c1/l2", which the
        // lecture branch splits again at the slash. A verb without a colon, such as "calendar",
        // gets an empty argument.
        const QString verb = operation.section(':', 0, 0);
        const QString arg = operation.section(':', 1);
        if (verb == "select")
            m.select(arg == "sessions" ? AppTab::Sessions : AppTab::Home);
        else if (verb == "calendar")
            m.openCalendar();
        else if (verb == "sidebarSession")
            m.openFromSidebar(session(arg), std::nullopt);
        else if (verb == "sidebarProject")
            m.openFromSidebar(std::nullopt, project(arg));
        else if (verb == "tutor")
            m.openTutor();
        else if (verb == "exams")
            m.openClassExams(project(arg, true));
        else if (verb == "lecture")
            m.openClassLecture(project(arg.section('/', 0, 0), true), arg.section('/', 1));
        else if (verb == "add")
            m.openClassAdd(project(arg, true), ClassMenuAction::recordLecture);
        else if (verb == "delete")
            m.closeDeleted(arg);
        else if (verb == "showSession")
            m.setSelectedSession(session(arg));
        else if (verb == "backCalendar")
            m.setShowMeetings(false);
        else
            QFAIL("unknown operation");

        // The fields are read straight after the call with no turn of the event loop, so an
        // operation must have taken full effect when it returns.
        QCOMPARE(fields(m), expectedFields);
        // An add request waits in the class store for the class page; nothing else posts one.
        const auto request = nav.classes.addRequest();
        if (verb == "add")
            QCOMPARE(request, std::optional(MacClassLectures::AddRequest{arg, ClassMenuAction::recordLecture}));
        else
            QVERIFY(!request);
        QCOMPARE(int(!keysBefore.contains(nav.navigator.topKey())), freshTop);
        // The root's key is compared only when its kind stayed the same. Going from Home to
        // Sessions replaces the root page, and this check then does not apply.
        if (nav.navigator.entries().first().destination.kind == rootBefore.destination.kind)
            QCOMPARE(nav.navigator.entries().first().key, rootBefore.key);
        QCOMPARE(pages(nav.navigator), expectedPages);
    }

    // An opening gives the page over home a fresh key (the stack view makes it anew) and keeps
    // home's; a change in place keeps the page and tells it; a direct push keeps the pages under it.
    void keysFollowTheOpenings()
    {
        Nav nav;
        HomeViewModel &m = *nav.model;
        m.openFromSidebar(std::nullopt, project("c1", true));
        const QVariantList first = nav.navigator.keysVariant();

        // The spy is made after the first opening, so the count of one below belongs to the change
        // in place alone. Equal keys with one reopened signal mean the page was kept and told of
        // its new tab.
        QSignalSpy reopened(&nav.navigator, &Navigator::reopened);
        m.openClassExams(project("c1", true));
        QCOMPARE(nav.navigator.keysVariant(), first);
        QCOMPARE(reopened.size(), 1);
        QCOMPARE(m.classPage(), ClassWorkspacePage::examHints);

        // The push must leave the first two keys, home and the class, untouched and add a third
        // one for the session.
        m.setSelectedSession(session("s1"));
        const QVariantList pushed = nav.navigator.keysVariant();
        QCOMPARE(pushed.mid(0, 2), first);
        QCOMPARE(pushed.size(), 3);

        // The class is already open, but under a session, and a sidebar opening starts over in any
        // case: the session goes, home keeps its key and the class gets a new one.
        m.openFromSidebar(std::nullopt, project("c1", true));
        const QVariantList rebuilt = nav.navigator.keysVariant();
        QCOMPARE(rebuilt.size(), 2);
        QCOMPARE(rebuilt[0], first[0]);
        QVERIFY(rebuilt[1] != first[1]);
    }

    // The class page binding reads the exam sheet only for the selected class, and the opened
    // ids handed to the sidebar follow the selection.
    void classPageAndOpenedIds()
    {
        Nav nav;
        HomeViewModel &m = *nav.model;
        // With no project selected there is no class to store the exam choice for, so the write
        // has no effect and the page still reads as lectures.
        m.setClassPage(ClassWorkspacePage::examHints);
        QVERIFY(!m.examsProjectID());
        QCOMPARE(m.classPage(), ClassWorkspacePage::lectures);
        QVERIFY(!m.openedClassLectureID());

        m.openClassLecture(project("c1", true), "l1");
        QCOMPARE(m.openedProjectID(), std::optional<QString>("c1"));
        QCOMPARE(m.openedClassLectureID(), std::optional<QString>("l1"));
        QVERIFY(!m.openedClassExamsID());
        // The sheet is stored as the id of the class it belongs to, not as a flag. That is what
        // lets the model tell later whether it belongs to the class now selected.
        m.setClassPage(ClassWorkspacePage::examHints);
        QCOMPARE(m.examsProjectID(), std::optional<QString>("c1"));
        QCOMPARE(m.openedClassExamsID(), std::optional<QString>("c1"));

        // Another class selected directly: the stored exam id no longer matches it.
        m.setSelectedProject(project("c2", true));
        QCOMPARE(m.classPage(), ClassWorkspacePage::lectures);
        // Writing "lectures" clears the stored id even though it is c1's and c2 is selected, so
        // c1's sheet cannot come back by selecting c1 again.
        m.setClassPage(ClassWorkspacePage::lectures);
        QVERIFY(!m.examsProjectID());

        // With no project selected the lecture id is not handed on, whatever is stored.
        m.setClassLectureID("l5");
        QCOMPARE(m.openedClassLectureID(), std::optional<QString>("l5"));
        m.setSelectedProject(std::nullopt);
        QVERIFY(!m.openedClassLectureID());
        QVERIFY(!m.openedProjectID());
    }

    // The navigator's requests (sidebar, links, other screens) as the home screen reads them.
    void navigatorRequestsBecomeOperations_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("expectedFields");
        QTest::addColumn<QString>("expectedPages");
        QTest::newRow("link to a session's discussion")
            << "root Session:s1#discussion" << "tab=0 session=s1 linked=discussion" << "Home > Session:s1#discussion";
        QTest::newRow("link to a project's discussion")
            << "root Project:p1#discussion" << "tab=0 project=p1 linked=discussion" << "Home > Project:p1#discussion";
        // Only the discussion tab is kept from a link to a session or project. "summary" is
        // dropped, so neither the fields nor the page shows a tab.
        QTest::newRow("link with another tab") << "root Session:s1#summary" << "tab=0 session=s1"
                                               << "Home > Session:s1";
        QTest::newRow("link to a project, no tab") << "root Project:p1" << "tab=0 project=p1" << "Home > Project:p1";
        QTest::newRow("sidebar exam sheet") << "root Class:c1#exams" << "tab=0 project=c1 exams=c1"
                                            << "Home > Class:c1#exams";
        QTest::newRow("sidebar lecture") << "root Lecture:c1/l1" << "tab=0 project=c1 lecture=l1"
                                         << "Home > Lecture:c1/l1";
        // The tab here names an add action, not a part of the page. The class opens plainly and
        // "#uploadAudio" does not stay on it.
        QTest::newRow("sidebar add to class") << "root Class:c1#uploadAudio" << "tab=0 project=c1"
                                              << "Home > Class:c1";
        QTest::newRow("sidebar calendar") << "root Calendar" << "tab=0 meetings" << "Home > Calendar";
        QTest::newRow("home") << "root Home" << "tab=0" << "Home";
        // A pushed session keeps its tab on the page, though it is not read as a linked tab. The
        // project p0 is opened by the test first, so that the push has a page to cover.
        QTest::newRow("a screen pushes a transcript time")
            << "push Session:s1#Transcript" << "tab=0 session=s1 project=p0" << "Home > Project:p0 > Session:s1#Transcript";
    }
    void navigatorRequestsBecomeOperations()
    {
        QFETCH(QString, request);
        QFETCH(QString, expectedFields);
        QFETCH(QString, expectedPages);
        Nav nav;
        const bool push = request.startsWith("push");
        if (push)
            nav.model->openFromSidebar(std::nullopt, project("p0"));
        // "root Class:c1#exams" becomes kind "Class", ids "c1" and tab "exams". The kind is also
        // cut at '#', so a spec with a tab but no ids would still give a bare kind name.
        const QString spec = request.section(' ', 1);
        QString kind = spec.section(':', 0, 0).section('#', 0, 0);
        const QString ids = spec.section(':', 1).section('#', 0, 0);
        Destination d;
        bool ok = false;
        // An unknown name sets ok to false, so a misspelt kind in the table fails at the check
        // below instead of running with a meaningless value.
        d.kind = Destination::Kind(QMetaEnum::fromType<Destination::Kind>().keyToValue(kind.toLatin1(), &ok));
        QVERIFY(ok);
        d.tab = spec.section('#', 1);
        if (ids.contains('/')) {
            d.parentId = ids.section('/', 0, 0);
            d.id = ids.section('/', 1);
        } else {
            d.id = ids;
        }
        // Every request but home's pushes a page.
        QCOMPARE(push ? nav.navigator.open(d) : nav.navigator.openAtRoot(d), d.kind != Destination::Kind::Home);
        QCOMPARE(fields(*nav.model), expectedFields);
        QCOMPARE(pages(nav.navigator), expectedPages);
    }

    // The class page's own moves (another lecture, its exam sheet, no lecture left) become the
    // class field's lecture and exam choice, on the same page: the sidebar marks what it shows.
    void classPageMovesAreRecorded()
    {
        Nav nav;
        HomeViewModel &m = *nav.model;
        nav.navigator.openAtRoot(Destination::lecture("c1", "l1"));
        nav.navigator.open(Destination::session("s1"));
        // Entry 0 is home, 1 the class page and 2 the session over it. The retargets below
        // therefore act on a covered page, which is found by its key and not by being on top.
        const int classKey = nav.navigator.entries()[1].key;
        QSignalSpy reopened(&nav.navigator, &Navigator::reopened);
        // The title does not appear in fields() or pages(), so it is checked on its own after the
        // first move.
        auto lecture = [](const QString &id, const QString &title) {
            Destination d = Destination::lecture("c1", id);
            d.title = title;
            return d;
        };

        nav.navigator.retarget(classKey, lecture("l2", "Week 2"));
        QCOMPARE(fields(m), QString("tab=0 session=s1 project=c1 lecture=l2"));
        QCOMPARE(pages(nav.navigator), QString("Home > Lecture:c1/l2 > Session:s1"));
        QCOMPARE(nav.navigator.entries()[1].key, classKey);
        QCOMPARE(nav.navigator.stack()[1].title, QString("Week 2"));
        // The lecture and the exam sheet exclude each other: moving to the sheet opens it for c1,
        // and the move to l3 after it closes it again.
        nav.navigator.retarget(classKey, Destination::of(Destination::Kind::Class, "c1", "exams"));
        QCOMPARE(m.openedClassExamsID(), std::optional<QString>("c1"));
        nav.navigator.retarget(classKey, lecture("l3", "Week 3"));
        QVERIFY(!m.openedClassExamsID());
        QCOMPARE(m.openedClassLectureID(), std::optional<QString>("l3"));
        // Another class's place, or another page's key, changes nothing.
        nav.navigator.retarget(classKey, Destination::lecture("c2", "x"));
        nav.navigator.retarget(nav.navigator.entries()[2].key, lecture("l9", "Week 9"));
        QCOMPARE(fields(m), QString("tab=0 session=s1 project=c1 lecture=l3"));
        // The class with no lecture left.
        nav.navigator.retarget(classKey, Destination::of(Destination::Kind::Class, "c1"));
        QCOMPARE(fields(m), QString("tab=0 session=s1 project=c1"));
        QCOMPARE(pages(nav.navigator), QString("Home > Class:c1 > Session:s1"));
        // These moves come from the page itself, so it is not told to reopen. That differs from
        // openClassExams() on the class shown, which sends the signal once.
        QCOMPARE(reopened.count(), 0);

        // A plain project is no class page.
        nav.navigator.openAtRoot(Destination::project("p1"));
        // The key is right and the id matches p1, but the open page is a plain project, so the
        // lecture is not recorded.
        nav.navigator.retarget(nav.navigator.entries()[1].key, Destination::lecture("p1", "l1"));
        QCOMPARE(fields(m), QString("tab=0 project=p1"));
    }

    // A page's Back (the navigator's dismiss by key) clears its own field only; the pages over
    // it keep their keys (and so their screens).
    void dismissClearsTheField()
    {
        Nav nav;
        HomeViewModel &m = *nav.model;
        m.openFromSidebar(std::nullopt, project("p1"));
        // The setters stack the calendar and then the session over the project, giving four keys:
        // home, project, calendar, session. Index 2 below is the calendar, a page in the middle.
        m.setShowMeetings(true);
        m.setSelectedSession(session("s1"));
        const QVariantList keys = nav.navigator.keysVariant();
        QCOMPARE(keys.size(), 4);

        QVERIFY(nav.navigator.dismiss(keys[2].toInt()));
        QCOMPARE(fields(m), QString("tab=0 session=s1 project=p1"));
        QCOMPARE(pages(nav.navigator), QString("Home > Project:p1 > Session:s1"));
        QCOMPARE(nav.navigator.keysVariant(), (QVariantList{keys[0], keys[1], keys[3]}));
        // The same key a second time finds no page and returns false, and so does home's key,
        // since the root page cannot be dismissed.
        QVERIFY(!nav.navigator.dismiss(keys[2].toInt()));
        QVERIFY(!nav.navigator.dismiss(keys[0].toInt()));
        QVERIFY(nav.navigator.back());
        QCOMPARE(fields(m), QString("tab=0 project=p1"));
        QVERIFY(nav.navigator.back());
        QCOMPARE(fields(m), QString("tab=0"));
        // back() returns false once only home is left, after taking off the session and the
        // project one at a time.
        QVERIFY(!nav.navigator.back());
    }

    // The router's request is taken at once; the tutor page keeps its study until it goes away.
    void tutorRequests()
    {
        Nav nav;
        HomeViewModel &m = *nav.model;
        // A request made before the screen was shown is taken when it appears.
        nav.router.askClass("c1", "", "Biology");
        m.appear();
        QVERIFY(!nav.router.hasRequest());
        QVERIFY(m.showTutor());
        QCOMPARE(m.tutorStudy()->targetID, QString("c1"));

        // Opening another page from the sidebar takes the tutor page away, and its study must go
        // with it, or the next tutor page could start on the old one.
        m.openFromSidebar(session("s1"), std::nullopt);
        QVERIFY(!m.tutorStudy());
        // No second appear() is needed: once the screen has appeared, a request is taken as soon
        // as it is made and opens the tutor over home in place of the session.
        nav.router.askLecture("s1", "u1", "Cells");
        QVERIFY(!nav.router.hasRequest());
        QCOMPARE(fields(m), QString("tab=0 tutor"));
        QCOMPARE(m.tutorStudy()->targetID, QString("s1"));

        // Ending the tutor page clears the flag and then the study.
        m.setShowTutor(false);
        QVERIFY(!m.showTutor());
        QVERIFY(!m.tutorStudy());
        QCOMPARE(pages(nav.navigator), QString("Home"));
    }

    // The tutor page's end action leaves only the tutor: its page, or a tutor session in place
    // of the session screen; the pages below stay as they are.
    void tutorEnd()
    {
        Nav nav;
        HomeViewModel &m = *nav.model;
        m.openFromSidebar(std::nullopt, project("p1"));
        // The setter puts the tutor over the project. openTutor() would replace the project,
        // leaving nothing beneath to check.
        m.setShowTutor(true);
        // The keys of home and the project are kept to compare at the end: equal keys show that
        // neither page was remade by the two endings.
        const QVariantList below = nav.navigator.keysVariant().mid(0, 2);
        QCOMPARE(pages(nav.navigator), QString("Home > Project:p1 > Tutor"));
        m.endTutor();
        QCOMPARE(fields(m), QString("tab=0 project=p1"));
        QCOMPARE(pages(nav.navigator), QString("Home > Project:p1"));

        m.setSelectedSession(session("tutor-abc"));
        QCOMPARE(pages(nav.navigator), QString("Home > Project:p1 > Session:tutor-abc"));
        m.endTutorSession();
        QCOMPARE(fields(m), QString("tab=0 project=p1"));
        QCOMPARE(pages(nav.navigator), QString("Home > Project:p1"));
        QCOMPARE(nav.navigator.keysVariant(), below);
    }

    // A finished recording opens its session and records the visit, unless the tutor or a tutor
    // session is in front; the request is consumed either way. It comes through the routes, the
    // one road a finished recording takes to the navigator.
    void stoppedRecording_data()
    {
        // "inFront" picks the page open when the recording ends, and an empty name leaves home
        // alone. "opens" says whether the new session may take over the screen.
        QTest::addColumn<QString>("inFront");
        QTest::addColumn<bool>("opens");
        QTest::newRow("home") << "" << true;
        QTest::newRow("a session") << "session" << true;
        QTest::newRow("tutor page") << "tutor" << false;
        QTest::newRow("tutor session") << "tutorSession" << false;
    }
    void stoppedRecording()
    {
        QFETCH(QString, inFront);
        QFETCH(bool, opens);

        TempFolders temp;
        ManualClock clock;
        // The fixed UTC time makes the visit stamp exact: 9:30 on this date is written as
        // "2026-03-02T09:30:00Z" in the expected entry.
        clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 30), QTimeZone::utc()));
        Defaults defaults{temp.path("defaults.ini")};
        RecordingLibrary library{temp.path("Recordings")};
        NativeSessionStore sessions{clock, defaults, temp.path("ListCache")};
        FakeServer server;
        server.on("POST", "/api/uploads/complete", FakeReply::withStatus(503));
        CaptureUploader uploader{server.baseUrl()};
        // The uploader's waits end at once, so the 503 answer above cannot slow the test down with
        // real delays between tries.
        uploader.sleeper = [](double, CaptureUploadCancel) -> QCoro::Task<> { co_return; };
        FakeAccount appAccount;
        appAccount.signIn("user-1", "tok", "a@example.com");
        sessions.setAccount(&appAccount);
        // These are plain pointers to the locals above, which must outlive the model. Declaring
        // the model after them makes sure it is destroyed first.
        AppModel::Dependencies deps;
        deps.library = &library;
        deps.uploader = &uploader;
        deps.sessions = &sessions;
        deps.clock = &clock;
        deps.backendURL = QUrl("https://tovrin.example/app");
        deps.account = &appAccount;
        deps.jitter = [] { return 1.0; };
        AppModel model(deps);

        Nav nav;
        NavigationRoutes::connect(nav.navigator, model, NotificationCenter::shared(), [&](const QString &id) {
            nav.visits << id + "@" + clock.now().toString(Qt::ISODate);
        });
        HomeViewModel &m = *nav.model;
        if (inFront == "session")
            m.openFromSidebar(session("s1"), std::nullopt);
        else if (inFront == "tutor")
            m.openTutor();
        else if (inFront == "tutorSession")
            m.openFromSidebar(session("tutor-abc"), std::nullopt);
        const QString before = fields(m);

        RecordingManifest manifest(QUuid::createUuid().toString(QUuid::WithoutBraces), RecordingMode::microphone, false,
                                   "Planning", clock.now(), "user-1", "a@example.com");
        manifest.state = RecordingState::ready;
        manifest.durationMs = 5000;
        // The recording must be in the library, and its audio file written and closed, before
        // recordingFinished() is called. QFile makes no missing folders, so the file can be opened
        // only once its folder exists.
        library.create(manifest);
        QFile audio(library.audioURL(manifest.id));
        QVERIFY(audio.open(QIODevice::WriteOnly));
        audio.write(QByteArray(4096, 'x'));
        audio.close();
        model.recordingFinished(manifest);

        // The request is waited for in both cases, so the checks for a recording that must not
        // open run after the decision and not before it.
        QTRY_VERIFY(!model.recordingToOpen());
        if (opens) {
            QVERIFY(m.selectedSession());
            // The new session's id is not known beforehand. It is only required to differ from s1,
            // the session that may have been in front, and is then used to build the expected
            // visit.
            QVERIFY(m.selectedSession()->id != "s1");
            QCOMPARE(nav.visits, QStringList{m.selectedSession()->id + "@2026-03-02T09:30:00Z"});
            // A depth of two is home and the new session: the session that was in front is
            // replaced, not left underneath.
            QCOMPARE(nav.navigator.depth(), 2);
        } else {
            QCOMPARE(fields(m), before);
            QVERIFY(nav.visits.isEmpty());
        }
    }

    // The alert's "Sign in" asks the navigator for the account page (the settings present it).
    void signInRequiredAlert()
    {
        Nav nav;
        HomeViewModel &m = *nav.model;
        QSignalSpy presented(&nav.navigator, &Navigator::presented);
        // The standard text can be read before anything has asked for a sign-in; requireSignIn()
        // without an argument uses it, and a text passed in replaces it.
        QCOMPARE(m.signInRequiredMessage(), QString("Sign in before recording or uploading audio."));
        m.requireSignIn();
        QVERIFY(m.showSignInRequired());
        m.dismissSignInRequired();
        QVERIFY(!m.showSignInRequired());
        // Dismissing the alert closes it without asking for the account page. Only
        // signInFromAlert() does both.
        QCOMPARE(presented.count(), 0);

        m.requireSignIn("Sign in to upload audio.");
        QCOMPARE(m.signInRequiredMessage(), QString("Sign in to upload audio."));
        m.signInFromAlert();
        QVERIFY(!m.showSignInRequired());
        QCOMPARE(presented.count(), 1);
        QCOMPARE(presented[0][0].value<Destination>(), Destination::of(Destination::Kind::SettingsPage, "account"));
        // The settings page is presented, not pushed, so the stack still holds home alone.
        QCOMPARE(nav.navigator.depth(), 1);
    }

    // The language button: home tab and signed in only.
    void languageButton()
    {
        Nav nav;
        HomeViewModel &m = *nav.model;
        QVERIFY(m.showsLanguageButton());
        m.select(AppTab::Projects);
        QVERIFY(!m.showsLanguageButton());
        m.select(AppTab::Home);
        // The spy starts after the return to Home, so a recorded signal can come only from the
        // sign-out and not from the tab changes.
        QSignalSpy changed(&m, &HomeViewModel::languageButtonChanged);
        nav.account.signOut();
        QVERIFY(!changed.isEmpty());
        QVERIFY(!m.showsLanguageButton());
    }

    // Signed out: the cached lists are asked for, the start-up runs, the account is not
    // refreshed, both stores empty themselves with their sign-in texts, and the routine ends
    // only when the meetings load, which runs beside the reloads, has ended.
    void syncSignedOut()
    {
        TempFolders temp;
        ManualClock clock;
        Defaults defaults{temp.path("defaults.ini")};
        FakeAccount account;
        NativeSessionStore sessions{clock, defaults, temp.path("ListCache")};
        sessions.setAccount(&account);
        ProjectCloudStore projects{&clock, &defaults, temp.path("ProjectCache")};
        projects.setAccount(&account);
        // A gate for the meetings load: the coroutine waits for this object's name to change,
        // which lets the test choose the moment the load ends.
        QObject meetingsGate;
        QStringList log;
        HomeViewModel::Dependencies d;
        d.account = &account;
        d.sessions = &sessions;
        d.projects = &projects;
        d.bootstrapAccount = [&log]() -> QCoro::Task<> {
            log << "bootstrap";
            co_return;
        };
        d.refreshAccount = [&log]() -> QCoro::Task<> {
            log << "refresh";
            co_return;
        };
        d.restoreMeetings = [&log](const AccountGrant &grant) { log << "restoreMeetings:" + AccountCalls::tokenOf(grant); };
        bool meetingsDone = false;
        // A coroutine lambda reads its captures through the closure, not from its own frame. The
        // closure and the locals it refers to must therefore stay alive until the wait on the gate
        // is over.
        d.loadMeetings = [&](AccountGrant grant, bool force) -> QCoro::Task<> {
            log << QStringLiteral("loadMeetings:%1:%2").arg(AccountCalls::tokenOf(grant)).arg(force);
            co_await qCoro(&meetingsGate, &QObject::objectNameChanged);
            meetingsDone = true;
        };
        HomeViewModel model(d);
        model.refresh();
        QVERIFY(model.isSyncing());
        // The stores' texts arrive after refresh() has returned, so they are polled for while the
        // event loop runs.
        QTRY_COMPARE(sessions.message(), QString("Sign in to load your sessions."));
        QTRY_COMPARE(projects.message(), QString("Sign in to see your projects."));
        // Signed out, the token is empty, so nothing follows "restoreMeetings:" and
        // "loadMeetings::0" has an empty place before the force flag, where false prints as 0.
        // "refresh" must be missing.
        QCOMPARE(log, (QStringList{"restoreMeetings:", "bootstrap", "loadMeetings::0"}));
        QVERIFY(sessions.sessions().isEmpty());
        QVERIFY(projects.projects().isEmpty());
        // The reloads are done; the meetings load still holds the routine.
        QTest::qWait(0);
        // The event loop has had a turn to finish the routine, so still syncing here means it is
        // really waiting for the meetings load.
        QVERIFY(model.isSyncing());
        // The signal is sent only when the name really changes; from the empty name to "go" it
        // does, and the load goes on.
        meetingsGate.setObjectName("go");
        QTRY_VERIFY(!model.isSyncing());
        QVERIFY(meetingsDone);
    }

    // Signed in: the account is refreshed after the start-up, and each step reads the token held
    // at that moment (a renewal during the start-up reaches the meetings load).
    void syncReadsTheTokenAtEachStep()
    {
        FakeAccount account;
        account.signIn("user-1", "old", "a@example.com");
        QStringList log;
        HomeViewModel::Dependencies d;
        d.account = &account;
        // The start-up stands in for a token renewal by signing the same user in again. A grant
        // read once at the beginning would send "old" to the meetings load and fail the comparison
        // below.
        d.bootstrapAccount = [&]() -> QCoro::Task<> {
            log << "bootstrap";
            account.signIn("user-1", "renewed", "a@example.com");
            co_return;
        };
        d.refreshAccount = [&log]() -> QCoro::Task<> {
            log << "refresh";
            co_return;
        };
        d.restoreMeetings = [&log](const AccountGrant &grant) { log << "restoreMeetings:" + AccountCalls::tokenOf(grant); };
        d.loadMeetings = [&log](AccountGrant grant, bool) -> QCoro::Task<> {
            log << "loadMeetings:" + AccountCalls::tokenOf(grant);
            co_return;
        };
        HomeViewModel model(d);
        // The routine is awaited directly here, so the log is complete and the syncing flag must
        // be down when the call returns.
        waitTask(model.syncSessionsFromAccount());
        QCOMPARE(log, (QStringList{"restoreMeetings:old", "bootstrap", "refresh", "loadMeetings:renewed"}));
        QVERIFY(!model.isSyncing());

        // A change of the sign-in state runs it again.
        log.clear();
        // This call is not awaited, so the log is polled. It was emptied just before, and four new
        // entries mean that all four steps ran again.
        model.accountStateChanged();
        QTRY_COMPARE(log.size(), 4);
    }

    // Without the model the window's navigator starts again from home.
    void navigatorOutlivesTheModel()
    {
        Nav nav;
        nav.model->openFromSidebar(session("s1"), std::nullopt);
        // Destroying the model must take its session page off the stack, leaving the one root
        // page. The navigator then has to open s2 by itself, with no model to answer for it.
        nav.model.reset();
        QCOMPARE(nav.navigator.depth(), 1);
        QVERIFY(nav.navigator.open(Destination::session("s2")));
        QCOMPARE(pages(nav.navigator), QString("Home > Session:s2"));
    }
};

// The guiless main creates a core application only, so the event loop needed by the waits and
// coroutines runs without a display.
QTEST_GUILESS_MAIN(TestHomeViewModel)
#include "tst_homeviewmodel.moc"
