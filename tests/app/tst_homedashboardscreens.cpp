// The home dashboard on screen, over the application's services with a hand-set clock: empty
// (nothing of today, no meetings, all caught up) and full (status strip busy, an unsaved
// recording, three meetings, open deadlines, Recent); what its rows send to the home host; the
// daypart fading at six in the evening; the small shared controls. Each state goes to
// <build>/screenshots/app-homedash-<state>.png.

#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "app/AppServices.h"
#include "services/MacRecording.h"
#include "backend/stores/NativeSessionStore.h"
#include "meetings/UpcomingMeetingsStore.h"
#include "platform/AudioFake.h"
#include "platform/AudioSleepInhibitor.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudAPI.h"
#include "backend/projects/ProjectCloudStore.h"
#include "recorder/RecorderController.h"
#include "recorder/RecordingLibrary.h"
#include "services/RecentActivityStore.h"
#include "support/FakeServer.h"
#include "support/TempFolders.h"
#include "support/WaitTask.h"
#include "uploads/AppModel.h"
#include "uploads/CaptureUploader.h"
#include "design/TovrinColor.h"
#include "design/TovrinIcon.h"
#include "design/TovrinIconMasks.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QResource>
#include <QSvgRenderer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

namespace {

// A picture drawn as it is without baked pixels: its SVG straight into the item's painter,
// antialiased, proportions kept, centred. Written out here so the program's own code is not its
// own reference.
void drawSvg(QPainter *painter, const QString &source, const QSizeF &size)
{
    // Dropping the three letters "qrc" turns the URL into the ":/" path that QSvgRenderer opens;
    // it takes a file name, not a URL.
    QSvgRenderer svg(source.mid(3));
    // The largest size of the picture's proportions that fits. A 100 by 50 picture in an 84 by 84
    // item becomes 84 by 42 and is then drawn 21 below the top.
    const QSizeF fitted = QSizeF(svg.defaultSize()).scaled(size, Qt::KeepAspectRatio);
    painter->setRenderHint(QPainter::Antialiasing);
    svg.render(painter, QRectF(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted));
}

// Lets a QML scene show the reference drawing beside the program's own picture. The source
// property has no change signal and asks for no repaint, so it has to be set when the item is
// created.
class SvgPicture : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QString source MEMBER m_source)
public:
    void paint(QPainter *painter) override { drawSvg(painter, m_source, size()); }
    QString m_source;
};

} // namespace

// The tests share one set of stores and one clock, and run in the order of declaration. What a
// test leaves behind is there for the next, so the tests that expect an empty dashboard stand
// before full(), which adds a session and a project.
class TestHomeDashboardScreens : public QObject
{
    Q_OBJECT

    TempFolders temp;
    // Noon of a fixed day on this machine's clock face.
    ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(12, 0))};
    // Members are built in the order of declaration, so temp and clock must stay above the stores
    // that take paths and references from them. Destruction runs the other way, which lets the
    // stores go before the folder.
    Defaults defaults{temp.path("defaults.ini")};
    RecordingLibrary library{temp.path("Recordings")};
    NativeSessionStore sessions{clock, defaults, temp.path("ListCache")};
    ProjectCloudStore projects{&clock, &defaults, temp.path("ListCache")};
    // No zone is passed here. The clock is set in the machine's local time, so texts such as
    // "12:25 PM" come out the same in any zone.
    RecentActivityStore recent{defaults, clock};
    FakeServer server;
    CaptureUploader uploader{server.baseUrl()};
    FakeAccount account;
    FakeAudioBackend audio;
    // A D-Bus connection under a name that was never connected is a dead one, so the inhibitor
    // can't reach the desktop's real session bus.
    AudioSleepInhibitor sleep{QDBusConnection(QStringLiteral("none"))};
    std::unique_ptr<UpcomingMeetingsStore> meetings;
    // Counts the calls of the loader installed in initTestCase, to show that the dashboard starts
    // no load by itself.
    int meetingLoads = 0;
    std::unique_ptr<RecorderController> recorder;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<MacRecording> recording;
    std::unique_ptr<AppServices> services;
    ScreenHarness screens{QStringLiteral("app")};

    // A failed QVERIFY returns from this helper alone: the failure is recorded, but the calling
    // test goes on.
    void shot(const QString &state) { QVERIFY(screens.screenshot("homedash-" + state)); }

    // The properties are set as the screen is loaded. The window is wider than the 460 pixel
    // column on purpose, so its centring can be measured.
    bool loadDashboard(const QVariantMap &properties = {})
    {
        return screens.load("Tovrin.App", "HomeDashboard", properties, {760, 1120});
    }

    // Passing the row as `under` matters where rows share item names, as both do with "rowTitle".
    // A missing item gives a text that no check expects, so the failure message shows what went
    // wrong.
    QString textOf(const QString &name, QQuickItem *under = nullptr)
    {
        QQuickItem *item = screens.find(name, under);
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    }

private slots:
    // Builds from the bottom up: clock and account, then the stores, then recorder and model, and
    // last the services that refer to them. The services become the shared ones when they are
    // complete, before any screen is loaded.
    void initTestCase()
    {
        // Code that reads the shared clock now sees the same time as the objects that were handed
        // the clock directly.
        Clock::setShared(&clock);
        account.signIn("user-1", unsignedToken("user-1"), "a@example.com");
        sessions.setAccount(&account);
        projects.setAccount(&account);
        meetings = std::make_unique<UpcomingMeetingsStore>(&account, defaults, clock);
        // The lambda is a coroutine, and its captures live in the lambda object rather than in the
        // coroutine's frame. It must therefore stay in place until a load it started has finished.
        meetings->services().loadMeetings = [this](AccountGrant) -> QCoro::Task<QList<NativeMeetingRecord>> {
            ++meetingLoads;
            co_return {};
        };
        // The calendar sync is answered here with an empty result, so no request goes out for it.
        meetings->services().sync = [](AccountGrant, bool) -> QCoro::Task<TovrinNativeCaptureAPI::ConnectedCalendarsSync> {
            co_return TovrinNativeCaptureAPI::ConnectedCalendarsSync{};
        };
        RecorderController::Dependencies rd;
        rd.library = &library;
        rd.audio = &audio;
        rd.clock = &clock;
        rd.sleep = &sleep;
        rd.timer = false;
        // Returns at once whatever delay it is given, so the recorder's pauses take no real time.
        rd.sleeper = [](double) -> QCoro::Task<> { co_return; };
        recorder = std::make_unique<RecorderController>(rd);
        AppModel::Dependencies deps;
        deps.library = &library;
        deps.uploader = &uploader;
        deps.sessions = &sessions;
        deps.recorder = recorder.get();
        deps.clock = &clock;
        // The model and the uploader both get the fake server's address.
        deps.backendURL = server.baseUrl();
        deps.account = &account;
        model = std::make_unique<AppModel>(deps);
        recording = std::make_unique<MacRecording>(model.get(), &defaults);
        // The services receive plain pointers, and ownership stays with this fixture. They are
        // declared after what they point to, so they are destroyed before it.
        services = std::make_unique<AppServices>(nullptr);
        services->setAccount(&account);
        services->setModel(model.get());
        services->setRecorder(recorder.get());
        services->setMacRecording(recording.get());
        services->setSessionStore(&sessions);
        services->setProjectStore(&projects);
        services->setRecentActivity(&recent);
        services->setMeetingsStore(meetings.get());
        AppServices::setShared(services.get());
    }

    // Runs after each test, passed or failed. It takes the screen down before the next test loads
    // its own, and turns warnings raised while it was shown into a failure.
    void cleanup() { QVERIFY2(screens.reset(), "warnings while showing the screens (listed above)"); }

    void cleanupTestCase()
    {
        // The shared pointers are cleared while their objects still exist, so nothing can reach
        // the fixture's members through them during destruction.
        AppServices::setShared(nullptr);
        Clock::setShared(nullptr);
    }

    // Signed in with nothing yet: no status strip, no unsaved card, no Recent; the meetings
    // entry says there are none and the deadline row is all caught up, still counted aloud.
    // The dashboard loads nothing itself: the home screen's sync loads the meetings after the
    // account refresh, and a pull asks the host for that sync.
    void empty()
    {
        QVERIFY(loadDashboard());
        // The signal is declared in QML and has no C++ member to point to, hence the spy by
        // signature.
        QSignalSpy pulls(screens.rootObject(), SIGNAL(refreshRequested()));
        QTRY_COMPARE(textOf("rowTitle", screens.find("meetingsCard")), QStringLiteral("No upcoming meetings"));
        QCOMPARE(meetingLoads, 0);
        QQuickItem *scroll = screens.find("dashboardScroll");
        // Imitates a pull: the content is moved 80 pixels past the top and the end of the movement
        // is reported by hand. The position has to be set before the call, because the handler can
        // see how far the pull went just at that moment.
        scroll->setProperty("contentY", -80);
        QVERIFY(QMetaObject::invokeMethod(scroll, "movementEnded"));
        scroll->setProperty("contentY", 0);
        QCOMPARE(pulls.size(), 1);
        // Still zero after the pull: the request goes to the host and nothing is loaded from here.
        QCOMPARE(meetingLoads, 0);
        QVERIFY(!screens.isShown("captureStatusStrip"));
        QVERIFY(!screens.isShown("unsavedCardLoader"));
        QVERIFY(!screens.isShown("recentSection"));
        QVERIFY(screens.isShown("homeSun") && !screens.isShown("homeMoon"));
        QQuickItem *attention = screens.find("needsAttentionRow");
        QCOMPARE(textOf("rowTitle", attention), QStringLiteral("All caught up"));
        // At zero the pill must not exist at all, which is stricter than being hidden.
        QVERIFY(!screens.find("countPill", attention));
        // Read through the accessibility interface, so this is the name a screen reader gets.
        QCOMPARE(QAccessible::queryAccessibleInterface(attention)->text(QAccessible::Name),
                 QStringLiteral("Needs attention, 0 open tasks"));
        QVERIFY(screens.isShown("tutorButton"));
        shot("empty");

        // The column keeps to 460 pixels in the middle of a wide window.
        QQuickItem *column = screens.find("dashboardColumn");
        QCOMPARE(column->width(), 460.0);
        // The margin left and right is 150 pixels.
        QCOMPARE(column->x(), (760.0 - 460.0) / 2);
    }

    // A row's count pill, detail line and hover fill are made when they first have something to
    // show; until then, and once the pointer has left, the row draws as it did.
    void rowPartsMadeWhenTheyShow()
    {
        QVERIFY(loadDashboard());
        QQuickItem *meetingsCard = screens.find("meetingsCard");
        QQuickItem *attention = screens.find("needsAttentionRow");
        QTRY_COMPARE(textOf("rowTitle", meetingsCard), QStringLiteral("No upcoming meetings"));
        for (QQuickItem *row : {meetingsCard, attention}) {
            // None of the parts may exist yet in either row; the loop names the part in the
            // failure message.
            for (const char *part : {"countPill", "rowDetail", "rowBackground"})
                QVERIFY2(!screens.find(part, row), part);
        }
        // The reference for the last check, taken before any part has been made.
        const QImage before = screens.grab();

        QObject *dashboard = screens.rootObject();
        dashboard->setProperty("needsAttentionCount", 3);
        // Read without waiting: the count has to reach the pill in the same call that sets the
        // property.
        QCOMPARE(textOf("countText", attention), QStringLiteral("3"));
        QVERIFY(screens.find("countPill", attention)->isVisible());
        // A part that goes is hidden at once and deleted on a later turn of the loop.
        const auto shown = [this](const char *part, QQuickItem *row) {
            QQuickItem *item = screens.find(part, row);
            return item && item->isVisible();
        };
        // Back to zero. The item may still be found for a moment, so the check asks whether it is
        // visible, not whether it is gone.
        dashboard->setProperty("needsAttentionCount", 0);
        QVERIFY(!shown("countPill", attention));

        NativeMeetingRecord next;
        next.id = "m-1";
        next.title = "Design review";
        // 1500 seconds are 25 minutes, so from noon this gives the 12:25 PM expected below.
        next.startsAt = clock.now().addSecs(1500).toUTC().toString(Qt::ISODate);
        next.source = "google-calendar";
        meetings->services().loadMeetings = [next](AccountGrant) -> QCoro::Task<QList<NativeMeetingRecord>> { co_return {next}; };
        waitTask(meetings->load(AccountCalls::grantOf(unsignedToken("user-1")), true));
        QTRY_COMPARE(textOf("rowTitle", meetingsCard), QStringLiteral("Design review"));
        // The detail joins the local start time with a readable form of the source
        // "google-calendar".
        QCOMPARE(textOf("rowDetail", meetingsCard), QStringLiteral("12:25 PM · Google Calendar"));
        QVERIFY(screens.find("rowDetail", meetingsCard)->isVisible());
        // The earlier load has been waited for, so replacing the loader destroys no captures that
        // a running coroutine still needs.
        meetings->services().loadMeetings = [](AccountGrant) -> QCoro::Task<QList<NativeMeetingRecord>> { co_return {}; };
        waitTask(meetings->load(AccountCalls::grantOf(unsignedToken("user-1")), true));
        QTRY_COMPARE(textOf("rowTitle", meetingsCard), QStringLiteral("No upcoming meetings"));
        QVERIFY(!shown("rowDetail", meetingsCard));

        QTest::mouseMove(screens.window(), attention->mapToScene(QPointF(attention->width() / 2, attention->height() / 2)).toPoint());
        QTRY_VERIFY(attention->property("hovered").toBool());
        QQuickItem *fill = screens.find("rowBackground", attention);
        QVERIFY(fill && fill->isVisible());
        // The fill has to cover the whole row, or part of the row would not react to the pointer.
        QCOMPARE(fill->size(), attention->size());
        // Proves that hovering changes the picture; without this, the equality at the end could
        // hold with a fill that never drew.
        QVERIFY(screens.grab() != before);
        // The top left corner of the window lies outside both rows, so the hover ends.
        QTest::mouseMove(screens.window(), QPoint(2, 2));
        QTRY_VERIFY(!attention->property("hovered").toBool());
        QVERIFY(!fill->isVisible());
        // Compared pixel for pixel with the first picture: the pill, the detail and the hover fill
        // must leave no trace once they have gone.
        QCOMPARE(screens.grab(), before);
    }

    // Everything at once, and what the rows send to the home host.
    void full()
    {
        // Today's session and project; three meetings, the nearest first.
        NativeSessionRecord s;
        s.id = "s-today";
        s.title = "Customer interview: Nordlicht";
        // The owner matches the signed-in account.
        s.ownerUserId = "user-1";
        // Two hours before noon, which becomes "Visited 10:00 AM" below, as the session has no
        // visit yet.
        s.occurredAt = clock.now().addSecs(-2 * 3600).toString(Qt::ISODate);
        s.createdAt = s.occurredAt;
        sessions.upsert(s);
        // Answers the creation locally with a fixed id and the hand-set time, so the project
        // counts as today's and the id sent on opening is known in advance.
        projects.services().createProject = [this](QString name, QString goal, QString type, QString, QString userId,
                                                    QString email) -> QCoro::Task<QJsonObject> {
            co_return ProjectCloudAPI::newProjectRow(name, goal, type, userId, email, clock.now(), "project-today");
        };
        waitTask(projects.createProject("Onboarding study", "", "research", unsignedToken("user-1"), "user-1", "a@example.com"));
        QList<NativeMeetingRecord> list;
        for (int i = 0; i < 3; ++i) {
            NativeMeetingRecord m;
            m.id = QString::number(i);
            m.title = QStringList{"Design review", "1:1 with Sam", "Planning"}.at(i);
            // The starts are 12:25, 2:25 and 4:25 PM. The card shows the first, and the other two
            // become the "+2".
            m.startsAt = clock.now().addSecs(1500 + i * 7200).toUTC().toString(Qt::ISODate);
            m.source = "google-calendar";
            list.append(m);
        }
        meetings->services().loadMeetings = [list](AccountGrant) -> QCoro::Task<QList<NativeMeetingRecord>> { co_return list; };
        waitTask(meetings->load(AccountCalls::grantOf(unsignedToken("user-1")), true));
        // The recording belongs to the signed-in user and is marked ready below, so that it
        // appears as unsaved.
        RecordingManifest unsaved(QUuid::createUuid().toString(QUuid::WithoutBraces), RecordingMode::onlineMeeting, false,
                                  "Design review", clock.now(), "user-1", "a@example.com");
        unsaved.state = RecordingState::ready;
        unsaved.durationMs = 754000;
        library.create(unsaved);
        // The recording was written straight to the library, so the model has to read the library
        // again to learn of it.
        model->reloadRecordings();

        QVERIFY(loadDashboard({{"captureStatusText", "Sending interview.m4a to Tovrin…"},
                               {"isUploadingAudio", true},
                               {"needsAttentionCount", 12}}));
        QQuickItem *meetingsCard = screens.find("meetingsCard");
        QTRY_COMPARE(textOf("rowTitle", meetingsCard), QStringLiteral("Design review"));
        QCOMPARE(textOf("rowDetail", meetingsCard), QStringLiteral("12:25 PM · Google Calendar"));
        QCOMPARE(textOf("countText", meetingsCard), QStringLiteral("+2"));
        QCOMPARE(screens.find("countPill", meetingsCard)->isVisible(), true);
        QQuickItem *attention = screens.find("needsAttentionRow");
        QCOMPARE(textOf("rowTitle", attention), QStringLiteral("Needs attention"));
        QVERIFY(screens.find("countPill", attention)->isVisible());
        QVERIFY(screens.isShown("captureStatusStrip"));
        QVERIFY(screens.isShown("captureStatusSpinner") && !screens.isShown("captureStatusCheck"));
        // While the upload runs, the capture controls and the tutor button are locked. The tutor
        // button is clicked further down, after isUploadingAudio has been cleared.
        QVERIFY(!screens.find("homeCaptureControls")->isEnabled());
        QVERIFY(!screens.find("tutorButton")->isEnabled());
        // The unsaved card and the Recent section are waited for, as they may appear after the
        // first frame.
        QTRY_VERIFY(screens.isShown("unsavedCardLoader"));
        QTRY_VERIFY(screens.isShown("recentSection"));
        QCOMPARE(textOf("todayRowTitle", screens.find("todayRow-session")), s.title);
        QCOMPARE(textOf("todayRowVisited", screens.find("todayRow-session")), QStringLiteral("Visited 10:00 AM"));
        QCOMPARE(textOf("todayRowTitle", screens.find("todayRow-project")), QStringLiteral("Onboarding study"));
        shot("full");

        // Hovered in dark, the card's first and last rows keep its rounded corners: just inside
        // the card's bounds at a corner lies the page, not the row's hover.
        TovrinColor::shared().setDark(true);
        QQuickItem *card = screens.find("groupedCard");
        for (QQuickItem *hovered : {meetingsCard, attention}) {
            QTest::mouseMove(screens.window(), hovered->mapToScene(QPointF(hovered->width() / 2, hovered->height() / 2)).toPoint());
            // The picture is taken once the row reports the hover; an earlier grab would show the
            // row at rest and prove nothing.
            QTRY_VERIFY(hovered->property("hovered").toBool());
            const QImage picture = screens.grab();
            // The grabbed image counts device pixels while items count logical ones, so points are
            // multiplied by this ratio before a pixel is read.
            const qreal ratio = picture.devicePixelRatio();
            const QPointF topLeft = card->mapToScene(QPointF(0, 0));
            // The deadline row is last in the card, so its corner is the bottom left one; the
            // meetings row is first and is tested at the top left.
            const QPointF corner = hovered == attention ? topLeft + QPointF(1, card->height() - 2) : topLeft + QPointF(1, 1);
            // Four pixels left of the card at the same height, where the bare page shows.
            const QPointF page = topLeft + QPointF(-4, hovered == attention ? card->height() - 2 : 1);
            QCOMPARE(picture.pixelColor((corner * ratio).toPoint()), picture.pixelColor((page * ratio).toPoint()));
            // Rules out that both points match merely because each has the raised card colour.
            QVERIFY(picture.pixelColor((corner * ratio).toPoint()) != TovrinColor::shared().cardRaised());
        }
        QTest::mouseMove(screens.window(), QPoint(2, 2));
        // The colours are one object shared by all tests, so the light scheme has to be restored
        // for the next ones.
        TovrinColor::shared().setDark(false);

        // The send is over: the check mark replaces the spinner with the same line.
        QObject *dashboard = screens.rootObject();
        dashboard->setProperty("isUploadingAudio", false);
        QVERIFY(screens.isShown("captureStatusCheck") && !screens.isShown("captureStatusSpinner"));
        QCOMPARE(textOf("captureStatusText"), QStringLiteral("Sending interview.m4a to Tovrin…"));

        QSignalSpy calendar(dashboard, SIGNAL(openCalendar()));
        QSignalSpy attentionOpened(dashboard, SIGNAL(openNeedsAttention()));
        QSignalSpy sessionOpened(dashboard, SIGNAL(openSession(QString)));
        QSignalSpy projectOpened(dashboard, SIGNAL(openProject(QString)));
        QSignalSpy tutor(dashboard, SIGNAL(openTutor()));
        QVERIFY(screens.click(meetingsCard));
        QVERIFY(screens.click(attention));
        QVERIFY(screens.click(screens.find("tutorButton")));
        // One minute passes before the rows are clicked, so the new visit reads 12:01 PM and can't
        // be mistaken for the present time at load or the recorded 10:00.
        clock.advance(60'000);
        QVERIFY(screens.click(screens.find("todayRow-session")));
        QVERIFY(screens.click(screens.find("todayRow-project")));
        QCOMPARE(calendar.size(), 1);
        QCOMPARE(attentionOpened.size(), 1);
        QCOMPARE(tutor.size(), 1);
        // value(0) gives an empty result when nothing was sent, so a missing signal fails the
        // comparison instead of reading past the end of the list.
        QCOMPARE(sessionOpened.value(0).value(0).toString(), QStringLiteral("s-today"));
        QCOMPARE(projectOpened.value(0).value(0).toString(), QStringLiteral("project-today"));
        QCOMPARE(recent.sessionVisit("s-today"), std::optional(clock.now()));
        QTRY_COMPARE(textOf("todayRowVisited", screens.find("todayRow-session")), QStringLiteral("Visited 12:01 PM"));

        // The tutor page covers the dashboard: the button keeps still.
        QQuickItem *tutorButton = screens.find("tutorButton");
        // Set by hand because a test window need not have the focus. The button must first be seen
        // breathing, so that covering it is what stops it.
        tutorButton->setProperty("windowActive", true);
        QTRY_VERIFY(!tutorButton->property("isStill").toBool());
        dashboard->setProperty("tutorShown", true);
        QVERIFY(tutorButton->property("isStill").toBool());
        // Stopping has to return the sparkles to full size and opacity, not freeze them in the
        // middle of a pulse.
        QCOMPARE(screens.find("tutorSparkles")->scale(), 1.0);
        QCOMPARE(screens.find("tutorSparkles")->opacity(), 1.0);
        // The timer may be gone or merely stopped; either way it must not keep running behind the
        // tutor page.
        QVERIFY(!screens.find("pulseTimer") || !screens.find("pulseTimer")->property("running").toBool());
        // Removes the recording from the library and the model, so later dashboards don't show its
        // unsaved card. The session and the project stay in their stores.
        library.deleteRecording(unsaved.id);
        model->reloadRecordings();
    }

    // At six in the evening the sun fades into the moon when the minute's check comes.
    void daypartFades()
    {
        // The screen has to be loaded before six, or it would start with the moon and there would
        // be no change to watch.
        clock.setNow(QDateTime(QDate(2026, 3, 4), QTime(17, 59, 30)));
        QVERIFY(loadDashboard());
        QVERIFY(screens.isShown("homeSun"));
        clock.setNow(QDateTime(QDate(2026, 3, 4), QTime(18, 0, 10)));
        // Moving the clock tells the model nothing, so the check that comes every minute is called
        // here directly. The model is reached as a plain QObject, hence the call by name.
        QMetaObject::invokeMethod(screens.rootObject()->property("model").value<QObject *>(), "recheckDaypart");
        // Full opacity marks the end of the fade, and the sun must be hidden by then or soon
        // after. The picture is taken after both, so it shows no half-faded state.
        QTRY_VERIFY(screens.find("homeMoon")->opacity() == 1.0);
        QTRY_VERIFY(!screens.isShown("homeSun"));
        shot("evening");
        // The clock is shared by the tests, so noon is put back for those that follow.
        clock.setNow(QDateTime(QDate(2026, 3, 4), QTime(12, 0)));
    }

    // The shared controls: a disabled round button is dimmed, ignores clicks and is named from
    // its symbol; the bottom bar marks only the selected tab.
    void sharedControls()
    {
        // One scene holds three kinds of round button and a bar with Sessions selected. The gear
        // and the disabled button add to the same counter, so a single number tells which clicks
        // arrived.
        QVERIFY(screens.loadQml("import QtQuick\nimport Tovrin.Design\n"
                                "Rectangle { width: 420; height: 150; color: \"#f6f4ef\"\n"
                                "  property int clicks: 0\n"
                                "  Row { x: 20; y: 16; spacing: 14\n"
                                "    CircleIconButton { objectName: \"gear\"; systemName: \"gearshape\"; onClicked: clicks++ }\n"
                                "    CircleIconButton { objectName: \"named\"; systemName: \"plus\"; accessibilityName: \"New session\" }\n"
                                "    CircleIconButton { objectName: \"off\"; systemName: \"trash\"; isDisabled: true; onClicked: clicks++ } }\n"
                                "  BottomNavBar { objectName: \"bar\"; y: 80; width: parent.width; selected: AppTab.Sessions } }"));
        // The gear has no name of its own, so "Settings" comes from its symbol "gearshape". The
        // plus button shows that a name given explicitly is used.
        QCOMPARE(QAccessible::queryAccessibleInterface(screens.find("gear"))->text(QAccessible::Name), QStringLiteral("Settings"));
        QCOMPARE(QAccessible::queryAccessibleInterface(screens.find("named"))->text(QAccessible::Name), QStringLiteral("New session"));
        QQuickItem *off = screens.find("off");
        QCOMPARE(off->opacity(), 0.42);
        QVERIFY(screens.click(screens.find("gear")));
        // Sent straight to the window at a point inside the disabled button, so the click really
        // lands there and it is up to the button to ignore it.
        QTest::mouseClick(screens.window(), Qt::LeftButton, {}, off->mapToScene({22, 22}).toPoint());
        // One click from the gear and none from the disabled button.
        QCOMPARE(screens.rootObject()->property("clicks").toInt(), 1);
        QQuickItem *sessionsTab = screens.find("sessionsTab");
        // The selected tab takes the filled form of its symbol, while an unselected one such as
        // home keeps the plain "house".
        QCOMPARE(sessionsTab->property("systemName").toString(), QStringLiteral("doc.text.fill"));
        QVERIFY(sessionsTab->property("selected").toBool());
        QCOMPARE(screens.find("homeTab")->property("systemName").toString(), QStringLiteral("house"));
        QVERIFY(!screens.find("projectsTab")->property("selected").toBool());
        // Tabs without a handler do nothing when clicked.
        QVERIFY(screens.click(screens.find("projectsTab")));
        shot("shared-controls");
    }

    // The daypart pictures come from pixels baked at build time at the art's size and twice it:
    // the same pixels as their SVGs drawn at that scale; on screen, the same as the SVG drawn
    // into the item, and at a size not baked drawn from the SVG.
    void daypartPicturesAsTheirSvgs()
    {
        // The type must be registered before a scene importing TestPictures is loaded.
        qmlRegisterType<SvgPicture>("TestPictures", 1, 0, "SvgPicture");
        for (const QString name : {QStringLiteral("HomeSun"), QStringLiteral("HomeMoon")}) {
            const QString source = QStringLiteral("qrc:/Tovrin/App/resources/%1.svg").arg(name);
            for (int scale : {1, 2}) {
                // 84 pixels at scale 1 and 168 at scale 2.
                const QSize pixels(84 * scale, 84 * scale);
                // Makes sure the baked pixels exist. Otherwise render() could draw from the SVG
                // and the comparison below would pass without testing them.
                QVERIFY2(QResource(TovrinIconMasks::pictureResourceFor(source, pixels)).isValid(), qPrintable(name));
                // Comparing QImages also compares their formats, so this has to be the format that
                // render() returns.
                QImage expected(pixels, QImage::Format_ARGB32_Premultiplied);
                // A new QImage holds undefined pixels; without the fill, the empty areas around
                // the picture would differ at random.
                expected.fill(Qt::transparent);
                QPainter painter(&expected);
                // Scaling the painter draws the vector shapes at the full size; enlarging a
                // finished 84 pixel image would give blurred edges.
                painter.scale(scale, scale);
                drawSvg(&painter, source, QSizeF(84, 84));
                // The painter has to finish before the image it draws on is compared.
                painter.end();
                QVERIFY2(TovrinPicture::render(source, pixels) == expected, qPrintable(QStringLiteral("%1 at %2x").arg(name).arg(scale)));
            }
            // No pixels are baked for 100 by 100, so the item named "drawn" below has to use the
            // SVG.
            QVERIFY(!QResource(TovrinIconMasks::pictureResourceFor(source, QSize(100, 100))).isValid());

            // Two pairs, each with the program's picture beside the reference at the same size: 84
            // pixels for the baked case and 100 for the drawn one. They stand at whole
            // coordinates, so no edge is shifted by part of a pixel.
            QVERIFY(screens.loadQml(QStringLiteral(
                "import QtQuick\nimport Tovrin.Design\nimport TestPictures\n"
                "Rectangle { width: 400; height: 120; color: TovrinColor.background\n"
                "  TovrinPicture { objectName: 'baked'; x: 8; y: 8; width: 84; height: 84; source: '%1' }\n"
                "  SvgPicture { objectName: 'svg'; x: 100; y: 8; width: 84; height: 84; source: '%1' }\n"
                "  TovrinPicture { objectName: 'drawn'; x: 192; y: 8; width: 100; height: 100; source: '%1' }\n"
                "  SvgPicture { objectName: 'svgDrawn'; x: 296; y: 8; width: 100; height: 100; source: '%1' }\n"
                "}\n").arg(source).toUtf8()));
            const QImage shot = screens.grab().convertToFormat(QImage::Format_ARGB32);
            // Cuts one item's area out of the picture of the window. A missing item gives a null
            // image.
            const auto cell = [&](const char *item) {
                QQuickItem *picture = screens.find(QString::fromLatin1(item));
                return picture ? shot.copy(picture->mapRectToScene(QRectF(0, 0, picture->width(), picture->height())).toAlignedRect()) : QImage();
            };
            const QImage baked = cell("baked");
            // An image of bare background, coloured from the top left pixel, which no picture
            // covers. The baked cell must differ from it, since two items that both drew nothing
            // would otherwise count as equal.
            QImage page(baked.size(), baked.format());
            page.fill(shot.pixel(0, 0));
            QVERIFY(!baked.isNull() && baked != page);
            QVERIFY2(baked == cell("svg"), qPrintable(name));
            QVERIFY2(cell("drawn") == cell("svgDrawn"), qPrintable(name));
            // Clears the sun's scene before the moon's is loaded, and checks for warnings with
            // each picture; cleanup() would do so just once at the end.
            QVERIFY(screens.reset());
        }
    }
};

QTEST_MAIN(TestHomeDashboardScreens)
#include "tst_homedashboardscreens.moc"
