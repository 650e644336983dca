// A tour of the composed application as a user walks it: the real window (Main.qml over
// AppComposition) against the local backend's demo data, signed in for the first time through
// the consent sheet, every screen reached by the controls a user sees and pressed by their
// accessible names. Each step checks the screen's title and one line of demo data, that nothing
// warned on the way, and saves screenshots/tour-NN-<step>.png. It proves the pieces are joined;
// the screens tests stay the place for each screen's states.
#include "ScreenHarness.h"
#include "TempFolders.h"

#include "app/AppComposition.h"
#include "design/SceneGraphStart.h"
#include "account/AccountStore.h"
#include "LocalBackendFixture.h"
#include "services/FilePicker.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>

namespace {

// Accessible.name and its press action live on the attached object QML makes as the item's
// child; reading it there needs no private header and no screen reader.
QObject *accessibleOf(const QQuickItem *item)
{
    for (QObject *child : item->children())
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    return nullptr;
}

QString accessibleName(const QQuickItem *item)
{
    const QObject *a = accessibleOf(item);
    const QString name = a ? a->property("name").toString() : QString();
    // Qt names a button after its text when no name is set.
    if (name.isEmpty() && item->inherits("QQuickAbstractButton"))
        return item->property("text").toString();
    return name;
}

// Shown: visible and not faded out (a flipped card's back face, a closed popup fading away).
void collect(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (!item || !item->isVisible() || item->opacity() <= 0.01)
        return;
    out.append(item);
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collect(child, out);
}

} // namespace

// Waits for what the user waits for; the bound only guards against a hang (a failing QTRY_*
// would wait three times as long before it reports).
constexpr int tourWaitMs = 20000;
#define TOUR_WAIT(expr) QVERIFY2(QTest::qWaitFor([&] { return bool(expr); }, tourWaitMs), #expr)

class TestTour : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend{LocalBackendOptions().database().bundle(TOVRIN_BINARY_DIR "/bin/bundle.ini")};
    TempFolders folders;
    std::unique_ptr<AppComposition> composition;
    ScreenHarness screens{QStringLiteral("tour")};
    qsizetype warningsSeen = 0;
    int stepNumber = 0;

    QQuickWindow *window() const { return screens.window(); }

    QList<QQuickItem *> shownItems() const
    {
        QList<QQuickItem *> all;
        if (window())
            collect(window()->contentItem(), all);
        return all;
    }

    // The last shown item (the topmost of popups and pages) named so, by accessible name or
    // object name, that lies inside the window.
    QQuickItem *item(const QString &name) const
    {
        const QList<QQuickItem *> all = shownItems();
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if ((*it)->objectName() == name || accessibleName(*it) == name)
                return *it;
        return nullptr;
    }

    // Whether a chat bubble of Tovrin's follows the bubble of that name.
    bool answersAfter(const QString &question) const
    {
        bool seen = false;
        for (QQuickItem *i : shownItems()) {
            const QString name = accessibleName(i);
            if (name == question)
                seen = true;
            else if (seen && name.startsWith(QLatin1String("Tovrin: ")) && name.size() > 12)
                return true;
        }
        return false;
    }

    // Presses the named control inside the sessions page's row of that title.
    bool pressInRow(const QString &title, const QString &control)
    {
        for (QQuickItem *row : shownItems()) {
            if (row->objectName() != QLatin1String("sessionRow"))
                continue;
            const auto titles = row->findChildren<QQuickItem *>(QStringLiteral("sessionRowTitle"));
            if (titles.isEmpty() || titles.first()->property("text").toString() != title)
                continue;
            for (QQuickItem *i : row->findChildren<QQuickItem *>()) {
                if (accessibleName(i) == control && i->isVisible()) {
                    const QPointF c = i->mapToScene(QPointF(i->width() / 2, i->height() / 2));
                    QTest::mouseMove(window(), c.toPoint());
                    QTest::mouseClick(window(), Qt::LeftButton, {}, c.toPoint());
                    return true;
                }
            }
        }
        qInfo("no \"%s\" in the row \"%s\"", qPrintable(control), qPrintable(title));
        return false;
    }

    // Whether a row of that title is listed: objectName names the rows' title (or row) items.
    bool isListed(const QString &title, const QString &objectName) const
    {
        const QList<QQuickItem *> all = shownItems();
        return std::any_of(all.begin(), all.end(), [&](QQuickItem *i) {
            return i->objectName() == objectName
                && (i->property("text").toString() == title || accessibleName(i) == title);
        });
    }

    // Whether an item of that object name is still visible, faded out or not: a layer fading
    // away still takes the clicks meant for what lies under it.
    bool stillThere(const QString &objectName) const
    {
        std::function<bool(QQuickItem *)> visibleIn = [&](QQuickItem *under) {
            if (!under->isVisible())
                return false;
            if (under->objectName() == objectName)
                return true;
            const QList<QQuickItem *> children = under->childItems();
            return std::any_of(children.begin(), children.end(), visibleIn);
        };
        return visibleIn(window()->contentItem());
    }

    bool shows(const QString &text) const
    {
        for (QQuickItem *i : shownItems()) {
            if (i->property("text").toString().contains(text) || accessibleName(i).contains(text))
                return true;
        }
        return false;
    }

    // What the window shows, item by item (class, object name, accessible name, text, place):
    // written beside the screenshot of a step that failed.
    void dump(const QString &label) const
    {
        QFile file(QStringLiteral(TOVRIN_BINARY_DIR "/screenshots/tour-names-%1.txt").arg(label));
        if (!file.open(QIODevice::WriteOnly))
            return;
        for (QQuickItem *i : shownItems()) {
            const QString name = accessibleName(i);
            const QString text = i->property("text").toString();
            if (name.isEmpty() && text.isEmpty() && i->objectName().isEmpty())
                continue;
            const QPointF c = i->mapToScene(QPointF(i->width() / 2, i->height() / 2));
            file.write(QStringLiteral("%1 | obj=%2 | name=%3 | text=%4 | at %5,%6 %7x%8\n")
                           .arg(QString::fromLatin1(i->metaObject()->className()), i->objectName(), name,
                                text.left(80).replace('\n', ' '))
                           .arg(c.x())
                           .arg(c.y())
                           .arg(i->width())
                           .arg(i->height())
                           .toUtf8());
        }
    }

    // Waits for the named control to show, brings it into view and clicks its centre.
    bool press(const QString &name)
    {
        QQuickItem *target = nullptr;
        if (!QTest::qWaitFor([&] { return (target = item(name)) && target->isEnabled(); }, tourWaitMs)) {
            qInfo("no enabled \"%s\" on the screen", qPrintable(name));
            return false;
        }
        // Scrolled into view as a user would, then the pointer goes there and clicks. Its centre
        // lies in the window and in every view that clips it: a list narrowed by a resize that
        // the window has yet to lay out would take the click elsewhere.
        const auto centre = [target] { return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)); };
        const auto inSight = [&] {
            const QPointF at = centre();
            if (!QRectF(QPointF(), window()->size()).contains(at))
                return false;
            for (QQuickItem *up = target->parentItem(); up; up = up->parentItem()) {
                if (up->clip() && !up->mapRectToScene(QRectF(QPointF(), up->size())).contains(at))
                    return false;
            }
            return true;
        };
        // The pointer's arrival may move it again (a list that settles its rows): the click waits
        // until it stays where the pointer is.
        if (!QTest::qWaitFor([&] {
                ScreenHarness::scrollIntoView(target);
                if (target->width() <= 0 || !inSight())
                    return false;
                const QPoint at = centre().toPoint();
                QTest::mouseMove(window(), at);
                return inSight() && centre().toPoint() == at;
            }, tourWaitMs)) {
            qInfo("\"%s\" never lay inside the window", qPrintable(name));
            return false;
        }
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre().toPoint());
        return true;
    }

    // Whether the item lies inside every clipping view it sits in, or one of those views shows
    // a scroll bar, so a user knows to scroll.
    bool inSightOrScrollable(QQuickItem *target) const
    {
        if (!target)
            return false;
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        bool inSight = QRectF(QPointF(), window()->size()).contains(centre);
        for (QQuickItem *up = target->parentItem(); up; up = up->parentItem()) {
            if (!up->clip())
                continue;
            if (!up->mapRectToScene(QRectF(QPointF(), up->size())).contains(centre))
                inSight = false;
            if (up->inherits("QQuickFlickable")) {
                for (QQuickItem *i : shownItems()) {
                    if (i->inherits("QQuickScrollBar") && i->property("size").toReal() < 1.0
                        && (i->parentItem() == up || up->isAncestorOf(i) || i->parentItem() == up->parentItem()))
                        return true;
                }
            }
        }
        return inSight;
    }

    // The title of the shown web page once it has loaded ("" while none has).
    QString webPageTitle() const
    {
        const QList<QQuickItem *> all = shownItems();
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            QQuickItem *i = *it;
            if (i->inherits("QQuickWebEngineView") && !i->property("loading").toBool()
                && i->property("loadProgress").toInt() == 100)
                return i->property("title").toString();
        }
        return QString();
    }

    // Clicks into the field, as a user would, and types the text.
    bool type(const QString &name, const QString &text)
    {
        if (!press(name))
            return false;
        for (const QChar c : text)
            QTest::keyClick(window(), c.toLatin1());
        return item(name) && item(name)->property("text").toString().contains(text);
    }

    // The step's closing checks: no warning since the previous step, and its screenshot.
    bool settle(const QString &step)
    {
        ++stepNumber;
        const QString label = QStringLiteral("%1-%2").arg(stepNumber, 2, 10, QLatin1Char('0')).arg(step);
        const QString folder = QStringLiteral(TOVRIN_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        const QImage image = screens.grab();
        const bool saved = image.save(folder + QStringLiteral("/tour-%1.png").arg(label));
        const QStringList all = screens.warnings();
        QStringList fresh = all.mid(warningsSeen);
        // The web engine's note that offscreen there is no GPU to render with.
        fresh.removeIf([](const QString &w) { return w.trimmed() == QLatin1String("No suitable graphics backend found"); });
        warningsSeen = all.size();
        for (const QString &w : fresh)
            qInfo("warning during %s: %s", qPrintable(step), qPrintable(w));
        return saved && fresh.isEmpty();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folders.isValid());
        QVERIFY(backend.start());
        backend.setBundleKey("TovrinPublicSiteURL", backend.url("/site"));
        backend.setBundleKey("TovrinWebAppBaseURL", backend.url("/app/"));
        backend.setBundleKey("TovrinSupportEmail", "support@example.com");

        composition = std::make_unique<AppComposition>();
        composition->start();
        QVERIFY(screens.loadUrl(QUrl(QStringLiteral("qrc:/Tovrin/App/Main.qml"))));
        QVERIFY(window());
        // The window's first size on a large screen; active, as the window a user works in
        // (shortcuts such as Escape go to the active window only).
        window()->resize(1320, 880);
        window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window(), hangGuardMs));
    }

    // The first sign-in with the demo account: e-mail and password, then the AI-data consent.
    void signIn()
    {
        TOUR_WAIT(shows("Welcome to Tovrin"));
        QVERIFY(settle("welcome"));
        QVERIFY(press("Log in"));
        QVERIFY(type("emailField", backend.demoEmail));
        QVERIFY(type("passwordField", backend.demoPassword));
        QVERIFY(settle("sign-in"));
        QVERIFY(press("submitButton"));
        TOUR_WAIT(shows("How Tovrin uses AI"));
        QVERIFY(shows("Audio you record or upload is sent to"));
        QVERIFY(settle("consent"));
        // A new user sees the way on: the button, or a scroll bar that says there is more.
        TOUR_WAIT(item("Agree and continue"));
        QVERIFY(inSightOrScrollable(item("Agree and continue")));
        QVERIFY(press("Agree and continue"));
        TOUR_WAIT(!shows("How Tovrin uses AI"));
        QVERIFY(composition->account().isSignedIn());
    }

    void home()
    {
        TOUR_WAIT(shows("Make room for tovrin."));
        TOUR_WAIT(shows("Needs attention"));
        QVERIFY(settle("home"));
    }

    // Home keeps its place: the dashboard scrolled down, a session opened from the sidebar and
    // left with its Back, and the same dashboard shows where it was, light and dark.
    void homeKeepsItsScroll()
    {
        // A window at its least height, so the dashboard scrolls.
        window()->resize(1320, 640);
        const auto restore = qScopeGuard([this] { window()->resize(1320, 880); });
        TOUR_WAIT(item("dashboardScroll"));
        QQuickItem *scroll = item("dashboardScroll");
        TOUR_WAIT(scroll->property("contentHeight").toReal() > scroll->height() + 60);
        scroll->setProperty("contentY", 60);
        QVERIFY(press("Weekly product sync"));
        TOUR_WAIT(item("Session: Weekly product sync"));
        QVERIFY(!item("dashboardScroll"));
        QVERIFY(press("Back to sessions"));
        TOUR_WAIT(item("dashboardScroll"));
        QCOMPARE(item("dashboardScroll"), scroll);
        QCOMPARE(scroll->property("contentY").toReal(), 60.0);
        QVERIFY(screens.screenshot("home-scroll-kept"));
        QVERIFY(settle("home-scroll-kept"));
        scroll->setProperty("contentY", 0);
    }

    void session()
    {
        QVERIFY(press("Weekly product sync"));
        TOUR_WAIT(item("Session: Weekly product sync"));
        TOUR_WAIT(shows("The release is on hold until two export crashes are fixed."));
        QVERIFY(settle("session-overview"));
        QVERIFY(press("Decisions"));
        TOUR_WAIT(shows("Hold the release until the export crashes are fixed."));
        QVERIFY(settle("session-decisions"));
        QVERIFY(press("Transcript"));
        TOUR_WAIT(shows("Morning everyone. Let's start with the release"));
        QVERIFY(settle("session-transcript"));
    }

    // Ask about the session: the answer streams into the panel.
    void sessionAsk()
    {
        QVERIFY(type("askField", "What changed?"));
        QVERIFY(press("Send message"));
        TOUR_WAIT(shows("What changed?") && shows("Here is what"));
        // Streamed to its end: the composer offers Send again in place of Stop.
        TOUR_WAIT(item("askSendButton") && item("askSendButton")->property("text").toString() == "Send");
        QVERIFY(shows("Speaker 2: The beta build is ready."));
        QVERIFY(settle("session-ask"));
    }

    // The session's discussion: the thread, and a message posted to it.
    void sessionDiscussion()
    {
        QVERIFY(press("Discussion"));
        TOUR_WAIT(shows("Legal signed off. The launch note is in the project thread."));
        QVERIFY(type("discussionComposerField", "The recap is in the project."));
        QVERIFY(press("discussionSendButton"));
        TOUR_WAIT(shows("The recap is in the project."));
        QVERIFY(settle("session-discussion"));
    }

    // The sessions page from the sidebar: search, and rename a session from its actions.
    void sessionsPage()
    {
        QVERIFY(press("All sessions"));
        TOUR_WAIT(item("Search sessions"));
        // Rows are made as they scroll into view: one of today's, on the first screen.
        TOUR_WAIT(isListed("Stand-up", "sessionRowTitle"));
        QVERIFY(settle("sessions"));
        QVERIFY(type("Search sessions", "quarterly"));
        TOUR_WAIT(!isListed("Stand-up", "sessionRowTitle") && isListed("Quarterly planning", "sessionRowTitle"));
        QVERIFY(settle("sessions-search"));
        QVERIFY(pressInRow("Quarterly planning", "Session actions"));
        QVERIFY(press("Rename"));
        TOUR_WAIT(item("Session title"));
        QVERIFY(press("Session title"));
        QTest::keySequence(window(), QKeySequence::SelectAll);
        for (const QChar c : QStringLiteral("Quarterly planning, part two"))
            QTest::keyClick(window(), c.toLatin1());
        QVERIFY(press("Save title"));
        TOUR_WAIT(isListed("Quarterly planning, part two", "sessionRowTitle"));
        QVERIFY(shows("Session renamed."));
        QVERIFY(settle("sessions-renamed"));
        QVERIFY(press("sessionActionClose"));
        // The sidebar's row follows the new title.
        TOUR_WAIT(item("Quarterly planning, part two"));
    }

    void calendar()
    {
        QVERIFY(press("Calendar"));
        TOUR_WAIT(item("upcomingMeetingsPage"));
        TOUR_WAIT(shows("Customer call: Nordlicht"));
        QVERIFY(shows("Tomorrow"));
        QVERIFY(settle("calendar"));
    }

    // The projects page from the sidebar, searched.
    void projectsPage()
    {
        QVERIFY(press("All projects"));
        TOUR_WAIT(item("Search projects"));
        TOUR_WAIT(item("Product launch") && item("projectListRow"));
        QVERIFY(settle("projects"));
        // Every letter reaches the field, though the rows change under it after the first.
        QVERIFY(type("Search projects", "launch"));
        TOUR_WAIT(!isListed("Onboarding study", "projectListRow"));
        QVERIFY(isListed("Product launch", "projectListRow"));
        QVERIFY(settle("projects-search"));
    }

    // A project: each tab, its members, and its Ask.
    // A project: each tab, its members, and its Ask.
    void project()
    {
        QVERIFY(press("Product launch"));
        TOUR_WAIT(item("Project: Product launch"));
        TOUR_WAIT(shows("Press kit sent to four outlets"));
        QVERIFY(settle("project-overview"));
        QVERIFY(press("Contribution"));
        TOUR_WAIT(item("Assign work") && shows("Needs you"));
        QVERIFY(settle("project-contribution"));
        QVERIFY(press("projectTab-Sessions"));
        TOUR_WAIT(item("Open meeting Launch kick-off"));
        QVERIFY(settle("project-sessions"));
        QVERIFY(press("Files"));
        TOUR_WAIT(item("Open Launch brief.pdf"));
        QVERIFY(settle("project-files"));
        QVERIFY(press("projectTab-Discussion"));
        TOUR_WAIT(item("discussionComposerField"));
        QVERIFY(item("Message the project · @ to mention someone or a meeting"));
        QVERIFY(settle("project-discussion"));
    }

    void projectMembers()
    {
        QVERIFY(press("project-header-members"));
        TOUR_WAIT(shows("Priya Natarajan"));
        QVERIFY(shows("priya@example.com"));
        QVERIFY(settle("project-members"));
        QVERIFY(press("Done"));
        TOUR_WAIT(!shows("priya@example.com"));
    }

    void projectAsk()
    {
        QVERIFY(press("projectTab-Overview"));
        QVERIFY(type("askField", "What is still open?"));
        QVERIFY(press("Send message"));
        TOUR_WAIT(item("You: What is still open?"));
        // The answer streams in under the question and ends with Send offered again.
        TOUR_WAIT(item("askSendButton") && item("askSendButton")->property("text").toString() == "Send"
                  && answersAfter("You: What is still open?"));
        QVERIFY(settle("project-ask"));
    }

    // A class from the sidebar, and its lectures.
    void classPage()
    {
        QVERIFY(press("Cell Biology"));
        TOUR_WAIT(item("Class: Cell Biology"));
        TOUR_WAIT(shows("3 lectures"));
        QVERIFY(settle("class"));
    }

    // A lecture: its study notes with their slides, the materials, flashcards and practice.
    void lecture()
    {
        if (!item("Membrane transport"))
            QVERIFY(press("Show Cell Biology lectures"));
        QVERIFY(press("Membrane transport"));
        TOUR_WAIT(shows("Passive transport"));
        QVERIFY(settle("lecture-notes"));
        // A slide of the notes, shown in its topic once the lecture's materials have loaded
        // (they come apart from the notes).
        TOUR_WAIT(shows("Slide 2"));
        QVERIFY(press("Materials"));
        TOUR_WAIT(shows("Week 1 slides.pdf"));
        TOUR_WAIT(item("Add slides or a reading, PDF or PPTX"));
        QVERIFY(settle("lecture-materials"));
        QVERIFY(press("Flashcards"));
        TOUR_WAIT(shows("Active transport") && item("flashcardFace"));
        QVERIFY(settle("lecture-flashcards"));
        QVERIFY(press("Practice"));
        TOUR_WAIT(shows("Explain passive transport in your own words."));
        QVERIFY(settle("lecture-practice"));
    }

    void lectureAskTutor()
    {
        QVERIFY(type("Your answer", "Water moves across the membrane by osmosis."));
        QVERIFY(press("Check my answer"));
        QVERIFY(press("Ask tutor"));
        // The lecture's chat takes the question into its composer.
        TOUR_WAIT(item("askField") && item("askField")->property("text").toString().contains(
                      "Help me work through this practice question"));
        QVERIFY(item("askField")->property("text").toString().contains("sodium-potassium pump"));
        QVERIFY(settle("lecture-ask-tutor"));
    }

    void tutor()
    {
        QVERIFY(press("Home"));
        QVERIFY(press("Try Tutor"));
        TOUR_WAIT(item("tutorWebEngineView"));
        TOUR_WAIT(webPageTitle() == "Tutor");
        QVERIFY(shows("Tutor"));
        QVERIFY(settle("tutor"));
    }

    // Settings, each pane in turn: the native panes by a line of the demo account, the legal
    // pages by the title of the page the backend serves.
    void settingsPanes_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("web");
        QTest::newRow("account") << "account" << "demo@example.com" << false;
        QTest::newRow("calendars") << "calendars" << "demo.calendar@example.org" << false;
        QTest::newRow("notifications") << "notifications" << "Allow notifications" << false;
        QTest::newRow("recording") << "recording" << "When a meeting starts" << false;
        QTest::newRow("help") << "help" << "Contact support" << false;
        QTest::newRow("terms") << "terms" << "Terms of Service" << true;
        QTest::newRow("privacy") << "privacy" << "Privacy Policy" << true;
        QTest::newRow("cookies") << "cookies" << "Cookie Policy" << true;
        QTest::newRow("refunds") << "refunds" << "Refund Policy" << true;
        QTest::newRow("copyright") << "copyright" << "Copyright Policy" << true;
        QTest::newRow("accessibility") << "accessibility" << "Accessibility" << true;
    }
    void settingsPanes()
    {
        QFETCH(QString, pane);
        QFETCH(QString, line);
        QFETCH(bool, web);
        if (!item("settingsPanel"))
            QVERIFY(press("Account and settings"));
        TOUR_WAIT(item("Settings"));
        QVERIFY(press("navRow-" + pane));
        if (web)
            TOUR_WAIT(webPageTitle().contains(line));
        else
            TOUR_WAIT(shows(line));
        // The picture once the panel's fade-in has ended.
        TOUR_WAIT(item("settingsOverlay") && item("settingsOverlay")->opacity() == 1.0);
        QVERIFY(settle("settings-" + pane));
    }

    void settingsClose()
    {
        QVERIFY(press("Close settings"));
        TOUR_WAIT(!stillThere("settingsOverlay"));
    }

    // The bell's notifications, closed again with Escape.
    void bell()
    {
        QVERIFY(press("bellButton"));
        TOUR_WAIT(item("notificationList"));
        TOUR_WAIT(shows("Notes are ready"));
        QVERIFY(settle("bell"));
        QTest::keyClick(window(), Qt::Key_Escape);
        TOUR_WAIT(!item("notificationList"));
    }

    // Every file picker the tour passes, by the control that opens it: each asks the picker
    // (faked here, as a user who cancels) once, and the window lives on.
    void pickers_data()
    {
        QTest::addColumn<QStringList>("way");  // controls pressed in turn; the last opens the picker
        QTest::newRow("home, upload audio") << QStringList{"Home", "Upload audio", "capture-purpose-meeting"};
        QTest::newRow("sessions page, upload") << QStringList{"All sessions", "New session", "addSessionUpload", "capture-purpose-meeting"};
        QTest::newRow("lecture materials") << QStringList{"Membrane transport", "Materials", "Add slides or a reading, PDF or PPTX"};
        QTest::newRow("account summary, save as") << QStringList{"Account and settings", "navRow-account", "Export", "Save as…"};
    }
    void pickers()
    {
        QFETCH(QStringList, way);
        FilePicker::setFake([](const FileChooserRequest &) { return QList<QUrl>(); });
        FilePicker::clearCalls();
        for (const QString &control : way) {
            // A lecture's sidebar row shows once its class is unfolded.
            if (!item(control) && item("Show Cell Biology lectures"))
                QVERIFY(press("Show Cell Biology lectures"));
            QVERIFY(press(control));
        }
        TOUR_WAIT(FilePicker::calls().size() == 1);
        QVERIFY(window()->isVisible());
        QVERIFY(settle("picker-" + QString::fromLatin1(QTest::currentDataTag()).section(',', 0, 0).replace(' ', '-')));
        if (item("settingsPanel")) {
            QVERIFY(press("Close settings"));
            TOUR_WAIT(!stillThere("settingsOverlay"));
        }
        QCOMPARE(FilePicker::calls().size(), 1);
        FilePicker::setFake(nullptr);
    }

    // A meeting recorded for a few seconds from the test microphone and stopped: the session
    // screen that opens follows the upload to its overview.
    void recordMeeting()
    {
        QVERIFY(press("Home"));
        QVERIFY(press("Record meeting"));
        TOUR_WAIT(item("Stop and save recording"));
        // A few seconds of the test microphone, by the card's own clock.
        TOUR_WAIT(item("clock") && item("clock")->property("text").toString() >= QLatin1String("00:03"));
        QVERIFY(settle("recording"));
        QVERIFY(press("Stop and save recording"));
        TOUR_WAIT(item("Session: New meeting"));
        QVERIFY(settle("recorded"));
        TOUR_WAIT(item("sessionOverviewContent") && !item("captureProgressCard"));
        QVERIFY(settle("recorded-overview"));
    }

    // A session deleted from its sidebar row's menu (shown while the pointer is over the row),
    // confirmed in the sheet: the row goes.
    void deleteSession()
    {
        QQuickItem *row = nullptr;
        TOUR_WAIT(row = item("Stand-up"));
        QTest::mouseMove(window(), row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        QVERIFY(press("More for Stand-up"));
        TOUR_WAIT(item("Delete"));
        QVERIFY(settle("delete-menu"));
        QVERIFY(press("Delete"));
        TOUR_WAIT(item("sidebar-delete-confirm"));
        QVERIFY(shows("Stand-up"));
        QVERIFY(settle("delete-confirm"));
        QVERIFY(press("sidebar-delete-confirm"));
        TOUR_WAIT(!item("Stand-up"));
        QVERIFY(settle("deleted"));
    }

    void backHome()
    {
        QVERIFY(press("Home"));
        TOUR_WAIT(shows("Make room for tovrin."));
        QVERIFY(settle("home-again"));
    }

    void signOut()
    {
        QVERIFY(press("Account and settings"));
        QVERIFY(press("navRow-account"));
        QVERIFY(press("signOut"));
        TOUR_WAIT(shows("Sign out of Tovrin?"));
        QVERIFY(settle("sign-out"));
        QVERIFY(press("confirmAction"));
        TOUR_WAIT(shows("Welcome to Tovrin"));
        QVERIFY(!composition->account().isSignedIn());
        QVERIFY(settle("signed-out"));
    }

    // A step that failed leaves the picture of where it stood, for the person who reads the log.
    void cleanup()
    {
        if (QTest::currentTestFailed() && window()) {
            const QString label = QStringLiteral("failed-%1").arg(QString::fromLatin1(QTest::currentTestFunction()));
            dump(label);
            screens.grab().save(QStringLiteral(TOVRIN_BINARY_DIR "/screenshots/tour-%1.png").arg(label));
        }
    }

    void cleanupTestCase()
    {
        screens.reset();
        composition.reset();
    }
};

int main(int argc, char **argv)
{
    // As the application starts: the renderer this system calls for (the software one under
    // the suite's QT_QUICK_BACKEND); the web engine comes later, with the web view module.
    startSceneGraph();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tovrin"));
    QApplication::setOrganizationName(QStringLiteral("Tovrin"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    TestTour test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tour.moc"
