// The signed-in window (the home view over its view model) offscreen: the shell's layout, its
// stack view follows the navigator, home keeps its page and its scroll under every page opened
// over it, an opening makes a fresh page, a stand-in page shows its title and its Back removes
// only that page, the sign-in-required alert, and nothing warns on the way.
#include "FakeAccount.h"
#include "ScreenHarness.h"

#include "app/AppServices.h"
#include "app/home/HomeViewModel.h"
#include "app/shell/TovrinMacSidebarModel.h"
#include "navigation/Navigator.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudStore.h"
#include "projects/ProjectWeeklyWorkspaceViewModel.h"
#include "services/RecentActivityStore.h"

#include <QDir>
#include <QImage>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QMutex messagesMutex;
QStringList warnings;
QtMessageHandler previousHandler = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The font database's report of installed fonts without shaping tables for a script is noise.
    if (type != QtDebugMsg && type != QtInfoMsg && !message.contains("does not support")
        && !message.trimmed().startsWith(QLatin1String("OpenType support missing for"))) {
        QMutexLocker lock(&messagesMutex);
        warnings.append(message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

// Runs a step once, when the signal it is connected to first fires.
class Once : public QObject
{
    Q_OBJECT
public:
    std::function<void()> step;
public slots:
    void fire()
    {
        if (step)
            std::exchange(step, {})();
    }
};

} // namespace

class TestNavigationShell : public QObject
{
    Q_OBJECT

    QQuickItem *stackView() const { return shell->findChild<QQuickItem *>("navigationStack"); }
    int depth() const { return stackView()->property("depth").toInt(); }
    QQuickItem *shown() const { return stackView()->property("currentItem").value<QQuickItem *>(); }
    QString shownTitle() const
    {
        auto *title = shown()->findChild<QQuickItem *>("standInTitle");
        if (title)
            return title->property("text").toString();
        // A session opens its own screen, titled by the session; the sessions page and the
        // calendar are titled too.
        if (shown()->property("destination").isValid() || shown()->property("isRootTab").isValid()
            || shown()->property("title").isValid())
            return shown()->property("title").toString();
        return QStringLiteral("<home>");
    }
    // The page's Back, pressed.
    static void pressBack(QQuickItem *page)
    {
        if (auto *sessionBack = page->findChild<QQuickItem *>("sessionBack")) {
            QMetaObject::invokeMethod(sessionBack, "clicked");
            return;
        }
        auto *back = page->findChild<QQuickItem *>("standInBack");
        QVERIFY(back);
        QCOMPARE(back->property("text").toString(), QString("Back"));
        QMetaObject::invokeMethod(back, "clicked");
    }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> shell;
    Navigator navigator;
    std::unique_ptr<HomeViewModel> model;
    // The account the pages read (the calendar reads its token when made), in place of the
    // secret store's.
    FakeAccount account;

    static SessionRowData kickoff()
    {
        SessionRowData row;
        row.id = "s1";
        row.title = "Kickoff";
        return row;
    }
    QQuickItem *named(const char *name) const { return shell->findChild<QQuickItem *>(name); }
    bool saveScreenshot(const QString &state)
    {
        QDir().mkpath(QStringLiteral(TOVRIN_BINARY_DIR "/screenshots"));
        return window->grabWindow().save(QStringLiteral(TOVRIN_BINARY_DIR "/screenshots/app-%1.png").arg(state));
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        settleSceneGraphBackend();
        account.signIn(QStringLiteral("user-1"), QStringLiteral("token-1"), QStringLiteral("a@example.com"));
        AppServices::shared().setAccount(&account);
        previousHandler = qInstallMessageHandler(collect);
        engine.addImportPath(QStringLiteral("qrc:/"));
        // The sidebar reads what is shown from the same navigator.
        TovrinMacSidebarModel::setApplicationDependencies([this] {
            TovrinMacSidebarModel::Dependencies d;
            d.navigator = &navigator;
            return d;
        });
        HomeViewModel::Dependencies deps;
        deps.navigator = &navigator;
        model = std::make_unique<HomeViewModel>(deps);
        QQmlComponent component(&engine, QUrl("qrc:/Tovrin/App/HomeView.qml"));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        window = std::make_unique<QQuickWindow>();
        window->resize(1320, 880);
        shell.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{"navigator", QVariant::fromValue<QObject *>(&navigator)},
             {"model", QVariant::fromValue<QObject *>(model.get())},
             {"loadsInbox", false}})));
        QVERIFY2(shell, qPrintable(component.errorString()));
        shell->setParentItem(window->contentItem());
        shell->setSize(window->size());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), hangGuardMs));
    }
    void cleanupTestCase()
    {
        shell.reset();
        window.reset();
        model.reset();
        AppServices::shared().setAccount(nullptr);
        qInstallMessageHandler(previousHandler);
        QMutexLocker lock(&messagesMutex);
        for (const QString &w : std::as_const(warnings))
            qInfo("unexpected message: %s", qPrintable(w));
        QVERIFY2(warnings.isEmpty(), "warnings while showing the shell (listed above)");
    }

    void followsTheNavigator()
    {
        QVERIFY(stackView());
        QCOMPARE(depth(), 1);
        QCOMPARE(shownTitle(), QString("<home>"));

        navigator.open(Destination::session("s1", {}, "Kickoff"));
        QCOMPARE(depth(), 2);
        QCOMPARE(shownTitle(), QString("Kickoff"));
        QQuickItem *session = shown();
        // The sidebar's Home row lets go while a session is shown.
        auto *sidebarModel = named("sidebar")->property("model").value<TovrinMacSidebarModel *>();
        QVERIFY(sidebarModel && !sidebarModel->homeSelected());
        QTRY_VERIFY(session->isVisible() && session->opacity() == 1 && session->x() == 0);
        QVERIFY(saveScreenshot("navigation-standin"));
        const QImage image = window->grabWindow();
        // The page is drawn, not only on the stack: its title's dark pixels in the detail, below
        // the title-bar inset.
        bool drawn = false;
        for (int y = 28; y < 90 && !drawn; ++y)
            for (int x = 300; x < 700 && !drawn; ++x)
                drawn = qGray(image.pixel(x, y)) < 100;
        QVERIFY(drawn);

        // Without a title of its own a page is named after its kind.
        navigator.open(Destination::of(Destination::Kind::Calendar));
        QCOMPARE(depth(), 3);
        QCOMPARE(shownTitle(), QString("Calendar"));
        QQuickItem *calendar = shown();

        // The session's Back, pressed late: only its own page goes.
        pressBack(session);
        QCOMPARE(navigator.depth(), 2);
        QCOMPARE(navigator.current().kind, Destination::Kind::Calendar);
        QTRY_COMPARE(depth(), 2);
        QCOMPARE(shownTitle(), QString("Calendar"));

        // The calendar has no Back of its own (the sidebar leaves it): the navigator's back.
        QVERIFY(calendar->findChild<QQuickItem *>("upcomingMeetingsPage"));
        QVERIFY(!calendar->findChild<QQuickItem *>("standInBack"));
        QVERIFY(navigator.back());
        QCOMPARE(navigator.depth(), 1);
        QTRY_COMPARE(depth(), 1);
        QCOMPARE(shownTitle(), QString("<home>"));
    }

    void rebuildsAndReopens()
    {
        navigator.open(Destination::project("p1"));
        navigator.open(Destination::session("s1"));
        QCOMPARE(depth(), 3);
        navigator.openAtRoot(Destination::project("p2", {}, "Launch"));
        QTRY_COMPARE(depth(), 2);
        QCOMPARE(shownTitle(), QString("Launch"));
        QQuickItem *project = shown();

        // The same project again: the page stays and takes the new title.
        navigator.open(Destination::project("p2", "Files", "Launch plan"));
        QCOMPARE(depth(), 2);
        QCOMPARE(shown(), project);
        QCOMPARE(shownTitle(), QString("Launch plan"));

        navigator.reset();
        QTRY_COMPARE(depth(), 1);
    }

    // A class page that moves to another lecture by itself keeps its screen: the stack records
    // the lecture and its title, and the sidebar marks that lecture.
    void aPagesOwnMoveKeepsItsScreen()
    {
        Destination lecture = Destination::lecture("c1", "l1");
        lecture.title = "Membranes";
        navigator.openAtRoot(lecture);
        QTRY_COMPARE(depth(), 2);
        QQuickItem *page = shown();
        Destination next = Destination::lecture("c1", "l2");
        next.title = "Mitosis";
        navigator.retarget(navigator.entries().constLast().key, next);
        QCOMPARE(depth(), 2);
        QCOMPARE(shown(), page);
        QCOMPARE(shownTitle(), QString("Mitosis"));
        QCOMPARE(model->openedClassLectureID(), std::optional<QString>("l2"));
        navigator.reset();
        QTRY_COMPARE(depth(), 1);
    }

    // A move of the navigator while the stack view is still making a page (a click handled then,
    // or the new page's own move) is followed once that page is made: not refused, not lost.
    void aMoveDuringAPushIsFollowed()
    {
        Once during;
        during.step = [this] { navigator.open(Destination::of(Destination::Kind::Calendar)); };
        // The stack view tells its new depth from inside its push.
        QVERIFY(connect(stackView(), SIGNAL(depthChanged()), &during, SLOT(fire())));
        navigator.open(Destination::session("s1", {}, "Kickoff"));
        QVERIFY(!during.step);
        QCOMPARE(navigator.current().kind, Destination::Kind::Calendar);
        QTRY_COMPARE(depth(), navigator.depth());
        QCOMPARE(shownTitle(), QString("Calendar"));
        QCOMPARE(shown()->property("pageKey").toInt(), navigator.topKey());
        navigator.reset();
        QTRY_COMPARE(depth(), 1);
    }

    // Each showing of a project (opened, uncovered when its meeting goes, the window back from
    // hidden) marks the visit and reads the projects again even within the store's 15 seconds;
    // a meeting pushed over it stops the Overview's polling, which starts again on return.
    void projectShownMarksTheVisitAndRefreshes()
    {
        QTemporaryDir dir;
        ManualClock clock;
        Defaults defaults(dir.filePath("defaults.ini"));
        RecentActivityStore recent(defaults, clock);
        ProjectCloudStore projects(&clock, &defaults, dir.filePath("ListCache"));
        projects.setAccount(&account);
        int reads = 0;
        projects.services().backendRows = [&](QString) -> QCoro::Task<ProjectRowsByTable> {
            ++reads;
            ProjectRowsByTable rows;
            rows["tovrin_projects"].append(QJsonObject{{"id", "p1"}, {"name", "Launch"}, {"user_id", "user-1"}});
            co_return rows;
        };
        AppServices::shared().setRecentActivity(&recent);
        AppServices::shared().setProjectStore(&projects);
        const auto restore = qScopeGuard([&] {
            navigator.reset();
            AppServices::shared().setRecentActivity(nullptr);
            AppServices::shared().setProjectStore(nullptr);
        });
        // The project's visits; the meeting shown over it marks its own in the same store.
        QList<int> visits;
        QHash<QString, QDateTime> sessionVisits = recent.sessionVisits();
        QObject watching;
        connect(&recent, &RecentActivityStore::visitsChanged, &watching, [&] {
            if (recent.sessionVisits() != sessionVisits)
                sessionVisits = recent.sessionVisits();
            else
                visits.append(0);
        });
        const auto overviewLoops = [this] {
            auto *overview = shown()->findChild<QQuickItem *>("projectWeeklyWorkspace");
            auto *weekly = overview ? overview->property("model").value<ProjectWeeklyWorkspaceViewModel *>() : nullptr;
            return weekly ? weekly->loopsStarted() : -1;
        };

        navigator.open(Destination::project("p1", {}, "Launch"));
        QTRY_COMPARE(reads, 1);
        QCOMPARE(visits.count(), 1);
        QVERIFY(recent.projectVisit("p1"));
        QTRY_COMPARE(overviewLoops(), 1);
        QQuickItem *project = shown();

        // Covered by a meeting: no visit, no read.
        navigator.open(Destination::session("s1", {}, "Kickoff"));
        QTRY_COMPARE(depth(), 3);
        QCOMPARE(visits.count(), 1);
        QCOMPARE(reads, 1);

        // Back to the project: its second showing.
        QVERIFY(navigator.back());
        QTRY_COMPARE(depth(), 2);
        QCOMPARE(shown(), project);
        QTRY_COMPARE(reads, 2);
        QCOMPARE(visits.count(), 2);
        QCOMPARE(overviewLoops(), 2);

        // The window hidden and shown again with the project on top: its third.
        window->hide();
        QCOMPARE(visits.count(), 2);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), hangGuardMs));
        QTRY_COMPARE(reads, 3);
        QCOMPARE(visits.count(), 3);
        QCOMPARE(overviewLoops(), 3);
    }

    // Sidebar 292 wide, a 1-pixel separator from the window's top edge, the detail 28 pixels
    // below it, root pages in a centred column at most 728 wide; a resize changes only the detail.
    void shellLayout()
    {
        model->select(AppTab::Projects);
        QTRY_COMPARE(shownTitle(), QString("Projects"));
        QQuickItem *sidebar = named("sidebar");
        QQuickItem *separator = named("shellSeparator");
        QVERIFY(sidebar && separator);
        for (const int width : {1320, 1000}) {
            window->resize(width, 880);
            shell->setSize(window->size());
            QTRY_COMPARE(stackView()->width(), width - 293.0);
            QCOMPARE(sidebar->width(), 292.0);
            QCOMPARE(separator->width(), 1.0);
            QCOMPARE(separator->mapToScene({0, 0}), QPointF(292, 0));
            QCOMPARE(separator->height(), 880.0);
            QCOMPARE(stackView()->mapToScene({0, 0}).y(), 28.0);
            auto *page = shown()->findChild<QQuickItem *>("projectsView");
            QVERIFY(page);
            QCOMPARE(page->width(), std::min(728.0, stackView()->width()));
            // Centred, to the pixel.
            QVERIFY(std::abs(page->mapToScene({0, 0}).x() - (293 + (stackView()->width() - page->width()) / 2)) <= 0.5);
        }
        // A root page has nothing to go back to.
        QVERIFY(shown()->findChild<QQuickItem *>("projectsView")->property("model").value<QObject *>()->property("isRootTab").toBool());
        model->select(AppTab::Home);
        QTRY_COMPARE(shownTitle(), QString("<home>"));
        QVERIFY(saveScreenshot("home-signedin"));
    }

    // Each kind of place opened over home, opened at the root over another page, and left with
    // back: the stack view shows the navigator's top page, and home stays the same page, with
    // its key and where its dashboard was scrolled to.
    void homeKeepsItsPlace_data()
    {
        QTest::addColumn<Destination>("destination");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("title");
        Destination lecture = Destination::lecture("c1", "l1");
        lecture.title = "Membranes";
        const QList<std::pair<const char *, Destination>> kinds{
            {"session", Destination::session("s1", {}, "Kickoff")},
            {"project", Destination::project("p1", {}, "Launch")},
            {"class", Destination::of(Destination::Kind::Class, "c1", {}, "Biology")},
            {"class exam sheet", Destination::of(Destination::Kind::Class, "c1", "exams", "Biology")},
            {"lecture", lecture},
            {"calendar", Destination::of(Destination::Kind::Calendar, {}, {}, "Calendar")},
        };
        for (const auto &[name, d] : kinds) {
            // A class page with no lectures here moves on to the class by itself: its title is
            // its own.
            const QString title = d.kind == Destination::Kind::Lecture ? QString() : d.title;
            QTest::addRow("%s: open", name) << d << "open" << title;
            QTest::addRow("%s: open at root", name) << d << "root" << title;
            QTest::addRow("%s: back", name) << d << "back" << QString("<home>");
        }
    }
    void homeKeepsItsPlace()
    {
        QFETCH(Destination, destination);
        QFETCH(QString, step);
        QFETCH(QString, title);
        // A window low enough for the dashboard to scroll.
        window->resize(1320, 420);
        shell->setSize(window->size());
        const auto restore = qScopeGuard([this] {
            navigator.reset();
            window->resize(1320, 880);
            shell->setSize(window->size());
        });
        navigator.reset();
        QTRY_COMPARE(depth(), 1);
        QQuickItem *home = shown();
        const int homeKey = navigator.topKey();
        auto *scroll = home->findChild<QQuickItem *>("dashboardScroll");
        QVERIFY(scroll);
        QTRY_VERIFY(scroll->property("contentHeight").toReal() > scroll->height() + 40);
        scroll->setProperty("contentY", 40);

        if (step == "root") {
            // Over another page, which the opening takes away.
            navigator.open(Destination::session("s9", {}, "Standup"));
            QVERIFY(navigator.openAtRoot(destination));
            QCOMPARE(navigator.depth(), 2);
        } else {
            QVERIFY(navigator.open(destination));
            if (step == "back")
                QVERIFY(navigator.back());
        }
        QTRY_COMPARE(depth(), navigator.depth());
        if (!title.isNull())
            QCOMPARE(shownTitle(), title);
        if (step != "back")
            QCOMPARE(shown()->property("pageKey").toInt(), navigator.topKey());
        QCOMPARE(navigator.entries().first().key, homeKey);
        QQuickItem *bottom = nullptr;
        QVERIFY(QMetaObject::invokeMethod(stackView(), "get", Q_RETURN_ARG(QQuickItem *, bottom), Q_ARG(int, 0)));
        QCOMPARE(bottom, home);
        QCOMPARE(scroll->property("contentY").toReal(), 40.0);
        if (step == "back")
            QCOMPARE(shown(), home);
    }

    // An opening from the sidebar makes a fresh page, also of the session already shown; a
    // direct assignment pushes over the current stack and keeps the page under it.
    void epochRebuildsDirectPushes()
    {
        model->openFromSidebar(kickoff(), std::nullopt);
        QTRY_COMPARE(shownTitle(), QString("Kickoff"));
        QQuickItem *first = shown();
        model->openFromSidebar(kickoff(), std::nullopt);
        QTRY_VERIFY(shown() != first);
        QCOMPARE(depth(), 2);
        QQuickItem *second = shown();

        model->setShowMeetings(true);
        QCOMPARE(depth(), 3);
        QCOMPARE(shownTitle(), QString("Calendar"));
        QQuickItem *under = nullptr;
        QVERIFY(QMetaObject::invokeMethod(stackView(), "get", Q_RETURN_ARG(QQuickItem *, under), Q_ARG(int, 1)));
        QCOMPARE(under, second);
        model->select(AppTab::Home);
        QTRY_COMPARE(depth(), 1);
    }

    // The alert's texts and buttons; "Cancel" only closes it.
    void signInRequiredAlert()
    {
        model->requireSignIn();
        auto *alert = shell->findChild<QObject *>("signInRequiredAlert");
        QVERIFY(alert);
        QTRY_VERIFY(alert->property("opened").toBool());
        auto *message = qobject_cast<QQuickItem *>(alert->property("contentItem").value<QObject *>())
                            ->findChild<QQuickItem *>("signInRequiredMessage");
        QCOMPARE(message->property("text").toString(), QString("Sign in before recording or uploading audio."));
        QVERIFY(saveScreenshot("home-signin-required"));
        auto *cancel = qobject_cast<QQuickItem *>(alert->property("contentItem").value<QObject *>())
                           ->findChild<QQuickItem *>("signInRequiredCancel");
        QSignalSpy presented(&navigator, &Navigator::presented);
        QMetaObject::invokeMethod(cancel, "clicked");
        QTRY_VERIFY(!alert->property("visible").toBool());
        QVERIFY(!model->showSignInRequired());
        QCOMPARE(presented.count(), 0);
    }
};

QTEST_MAIN(TestNavigationShell)
#include "tst_navigationshell.moc"
