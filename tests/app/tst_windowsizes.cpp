// The window at its smallest size, at 1093x614 (a 1366x768 screen at 125 %) and at 1229x691 (what
// it opens at on a 1366x768 screen): the sidebar's account button shows at its foot with the
// lists scrolling inside their share (a drawn scroll bar), the first-run permissions screen's
// buttons and the sign-in page's show whole, and every tab of a project and of a session is on
// screen, in the bar or in its menu of every tab. Each is pressed with a real click where it shows, and the click lands.
// PNGs go to <build>/screenshots/app-size-<state>.png.

#include "../account/AccountTestFixture.h"
#include "BundleKeys.h"
#include "FakeServer.h"
#include "ProjectScreensFixture.h"
#include "ScreenHarness.h"
#include "ShellScreensFixture.h"

#include "account/AccountAuthFlowModel.h"
#include "app/PermissionsModel.h"
#include "backend/projects/ProjectCloudAPI.h"
#include "backend/projects/ProjectCloudStore.h"
#include "platform/AudioCapture.h"
#include "services/MacSettings.h"
#include "services/ScreenContext.h"
#include "sessions/SessionDetailViewModel.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTest>

namespace {

// No input and no monitor: both permissions refused, the screen at its tallest.
class NoAudio : public AudioBackend
{
public:
    std::unique_ptr<AudioCaptureStream> createCapture(const AudioCaptureOptions &) override { return nullptr; }
    bool microphoneAvailable() override { return false; }
    bool systemAudioAvailable() override { return false; }
};

QRectF sceneRect(const QQuickItem *item) { return item->mapRectToScene(QRectF(QPointF(), item->size())); }

} // namespace

class TestWindowSizes : public QObject, public ProjectScreensFixture
{
    Q_OBJECT

    // The backend the screens' own reads go to (a discussion's thread); it answers 404.
    FakeServer backend;
    std::optional<BundleKeys> keys;
    std::unique_ptr<ShellScreensFixture> shell;
    // What a session screen is made from.
    struct SessionParts
    {
        SessionParts()
        {
            me.id = "me";
            me.accessToken = unsignedToken("me");
            store.setAccount(&me);
        }
        TempFolders folders;
        Defaults defaults{folders.path("defaults.ini")};
        ManualClock clock;
        FakeAccount me;
        NativeSessionStore store{clock, defaults, folders.path("ListCache")};
        std::unique_ptr<SessionDetailViewModel> model;
    };
    std::unique_ptr<SessionParts> session;
    // What the permissions screen reads.
    struct FirstRun
    {
        TempFolders folders;
        NoAudio audio;
        Defaults defaults{folders.path("defaults.ini")};
        PermissionsModel permissions{&audio, &defaults};
    };
    std::unique_ptr<FirstRun> firstRun;
    // What the sign-in screen reads.
    std::unique_ptr<AccountFixture> signedOut;
    std::unique_ptr<AccountAuthFlowModel> signInFlow;
    std::unique_ptr<ProjectCloudStore> projectStore;
    QList<QSize> sizes;

    static QString label(QSize size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

    // What of the item shows: inside the window and inside every view that clips it.
    QRectF shownPart(const QQuickItem *item) const
    {
        QRectF shown = sceneRect(item) & QRectF(QPointF(), screens.window()->size());
        for (const QQuickItem *at = item->parentItem(); at; at = at->parentItem()) {
            if (at->clip())
                shown &= sceneRect(at);
        }
        return shown;
    }
    bool wholeOnScreen(const QQuickItem *item) const
    {
        const QRectF whole = sceneRect(item);
        const QRectF shown = shownPart(item);
        return item->isVisible() && !whole.isEmpty() && shown.width() >= whole.width() - 0.5
               && shown.height() >= whole.height() - 0.5;
    }
    // A left click at the item's centre, where it shows, with no scrolling first.
    void clickWhereShown(const QQuickItem *item)
    {
        QTest::mouseClick(screens.window(), Qt::LeftButton, {}, sceneRect(item).center().toPoint());
    }
    // The visible menu entry with that text, in any open menu.
    QQuickItem *menuEntry(const QString &text, QQuickItem *under = nullptr) const
    {
        if (!under)
            under = screens.window()->contentItem();
        for (QQuickItem *child : under->childItems()) {
            if (!child->isVisible())
                continue;
            if (child->inherits("QQuickMenuItem") && child->property("text").toString() == text)
                return child;
            if (QQuickItem *found = menuEntry(text, child))
                return found;
        }
        return nullptr;
    }
    // A drawn scroll bar on the list: shown, with a visible handle.
    static bool drawsScrollBar(QQuickItem *list)
    {
        for (QQuickItem *child : list->childItems()) {
            if (!child->inherits("QQuickScrollBar"))
                continue;
            auto *handle = child->property("contentItem").value<QQuickItem *>();
            return child->isVisible() && handle && handle->isVisible() && handle->opacity() > 0.1 && handle->height() > 4;
        }
        return false;
    }

    // Chooses every tab of a bar the way a user can where it shows: its own button when whole on
    // screen, else the entry of the bar's menu of every tab. `chosen` says which tab the screen
    // shows now. Returns what failed, empty when every tab was chosen.
    QString chooseEveryTab(const QStringList &titles, const std::function<QQuickItem *(int)> &tabButton,
                           const std::function<int()> &chosen, const QString &screen)
    {
        // From the last tab to the first (the one shown at the start): each choice is a change.
        for (int index = titles.size() - 1; index >= 0; --index) {
            QQuickItem *tab = tabButton(index);
            if (!tab)
                return screen + QStringLiteral(": no tab ") + titles[index];
            if (wholeOnScreen(tab)) {
                clickWhereShown(tab);
            } else {
                QQuickItem *more = screens.find(QStringLiteral("moreTabs"));
                if (!more || !wholeOnScreen(more))
                    return screen + QStringLiteral(": ") + titles[index] + QStringLiteral(" shows neither whole in the bar nor in a menu");
                clickWhereShown(more);
                if (!QTest::qWaitFor([&] { return menuEntry(titles[index]) != nullptr; }, hangGuardMs))
                    return screen + QStringLiteral(": the tab menu has no ") + titles[index];
                QQuickItem *entry = menuEntry(titles[index]);
                if (!QTest::qWaitFor([&] { return wholeOnScreen(entry); }, hangGuardMs))
                    return screen + QStringLiteral(": the menu entry ") + titles[index] + QStringLiteral(" lies outside the window");
                clickWhereShown(entry);
            }
            if (!QTest::qWaitFor([&] { return chosen() == index; }, hangGuardMs))
                return screen + QStringLiteral(": a click on ") + titles[index] + QStringLiteral(" did not choose it");
        }
        return {};
    }

    // The detail's size beside the sidebar in a window of that size.
    QSize detailSize(QSize window)
    {
        shell = std::make_unique<ShellScreensFixture>();
        if (!shell->show(screens, window))
            return {};
        QQuickItem *detail = screens.find(QStringLiteral("shellDetail"));
        const QSize size = detail ? detail->size().toSize() : QSize();
        screens.reset();
        shell.reset();
        return size;
    }

private slots:
    void initTestCase()
    {
        setUpCase();
        settleSceneGraphBackend();
        keys.emplace(backend.baseUrl());
        QVERIFY(screens.load(QStringLiteral("Tovrin.App"), QStringLiteral("Main")));
        const QSize smallest = screens.window()->minimumSize();
        QVERIFY(screens.reset());
        // Every screen fits the smallest window, which fits a 1366x768 screen at 125 %.
        QVERIFY2(smallest.width() >= 640 && smallest.width() <= 1093 && smallest.height() <= 614, qPrintable(label(smallest)));
        sizes = {smallest, QSize(1093, 614), QSize(1229, 691)};
    }
    void cleanupTestCase()
    {
        tearDownCase();
        keys.reset();
    }
    void cleanup()
    {
        const bool clean = tearDown();
        shell.reset();
        projectStore.reset();
        session.reset();
        firstRun.reset();
        signInFlow.reset();
        signedOut.reset();
        MacSettings::close();
        QVERIFY(clean);
    }

    // Many sessions and projects: the account button stays at the window's foot and answers a
    // click; both lists show their first rows and draw a scroll bar over the rest.
    void sidebarFootShowsAndListsScroll()
    {
        for (const QSize size : std::as_const(sizes)) {
            ShellScreensFixture::Options many = ShellScreensFixture::weeklyPlanning();
            for (int i = 2; i <= 16; ++i) {
                many.sessions.append(NativeSessionRecord::fromBackendSession(QJsonObject{
                    {"id", QStringLiteral("s%1").arg(i)}, {"title", QStringLiteral("Session %1").arg(i)},
                    {"createdAt", "2026-03-01T09:00:00Z"}, {"ownerUserId", "me"}}));
            }
            QJsonArray rows;
            for (int i = 1; i <= 14; ++i) {
                rows.append(QJsonObject{{"id", QStringLiteral("p%1").arg(i)}, {"name", QStringLiteral("Project %1").arg(i)},
                                        {"user_id", "me"}, {"data", QJsonObject{{"projectType", "research"}}}});
            }
            many.sidebar = [this](TovrinMacSidebarModel::Dependencies &d) { d.projects = projectStore.get(); };
            shell.reset();
            projectStore.reset();
            shell = std::make_unique<ShellScreensFixture>(many);
            projectStore = std::make_unique<ProjectCloudStore>(&shell->manualClock, &shell->defaults,
                                                               shell->folders.path("ProjectCache"));
            projectStore->services().backendRows = [rows](QString) -> QCoro::Task<ProjectRowsByTable> {
                co_return ProjectCloudAPI::readRows(QJsonObject{{"rowsByTable", QJsonObject{{"tovrin_projects", rows}}}});
            };
            projectStore->setAccount(&shell->account);
            waitTask(projectStore->reload(shell->account.accessToken, shell->account.email, true));
            QVERIFY(shell->show(screens, size));
            QTRY_VERIFY(screens.find(QStringLiteral("projectRow:p1")) && screens.find(QStringLiteral("sessionRow:s1")));
            QVERIFY(screens.screenshot(QStringLiteral("size-sidebar-") + label(size)));

            QQuickItem *account = screens.find(QStringLiteral("accountButton"));
            QVERIFY(account);
            QVERIFY2(wholeOnScreen(account), qPrintable(label(size) + QStringLiteral(": the account button lies at ")
                                                        + QString::number(sceneRect(account).y())));
            for (const QString &list : {QStringLiteral("sessionsList"), QStringLiteral("projectsList")}) {
                QQuickItem *view = screens.find(list);
                QVERIFY(view);
                QVERIFY2(wholeOnScreen(view), qPrintable(label(size) + QStringLiteral(": ") + list + QStringLiteral(" reaches below the window")));
                QVERIFY2(drawsScrollBar(view), qPrintable(label(size) + QStringLiteral(": no scroll bar on ") + list));
            }
            for (const QString &row : {QStringLiteral("sessionRow:s1"), QStringLiteral("projectRow:p1")}) {
                QQuickItem *first = screens.find(row);
                QVERIFY2(first && wholeOnScreen(first), qPrintable(label(size) + QStringLiteral(": ") + row + QStringLiteral(" is not shown")));
            }
            clickWhereShown(account);
            QTRY_VERIFY2(MacSettings::shared().isOpen(), qPrintable(label(size) + QStringLiteral(": the click on the account button did not land")));
            MacSettings::close();
            QVERIFY(screens.reset());
        }
    }

    // Both permissions refused (the screen at its tallest): its buttons show whole, nothing
    // covers them, and "Continue without these" finishes the setup.
    void permissionsButtonsShowWhole()
    {
        for (const QSize size : std::as_const(sizes)) {
            QVERIFY(screens.reset());
            firstRun = std::make_unique<FirstRun>();
            PermissionsModel &permissions = firstRun->permissions;
            QVERIFY(screens.load(QStringLiteral("Tovrin.App"), QStringLiteral("PermissionsView"),
                                 {{"permissions", QVariant::fromValue<QObject *>(&permissions)}}, size));
            QCOMPARE(permissions.computerAudio(), PermissionsModel::Status::NotAllowed);
            QVERIFY(screens.screenshot(QStringLiteral("size-permissions-") + label(size)));
            QList<QQuickItem *> buttons;
            std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
                if (!item->isVisible())
                    return;
                if (item->inherits("QQuickAbstractButton"))
                    buttons << item;
                for (QQuickItem *child : item->childItems())
                    walk(child);
            };
            walk(screens.window()->contentItem());
            // The two rows' "Open Settings" and the continue button.
            QCOMPARE(buttons.size(), 3);
            for (QQuickItem *button : std::as_const(buttons)) {
                QVERIFY2(wholeOnScreen(button), qPrintable(label(size) + QStringLiteral(": a button lies partly outside at ")
                                                           + QString::number(sceneRect(button).bottom())));
            }
            QQuickItem *next = screens.find(QStringLiteral("continueButton"));
            QVERIFY(next);
            clickWhereShown(next);
            QTRY_VERIFY2(permissions.isDone(), qPrintable(label(size) + QStringLiteral(": the click on Continue without these did not land")));
        }
    }

    // The signed-out screen's first step: its five buttons show whole, and "Log in" answers.
    void signInButtonsShowWhole()
    {
        for (const QSize size : std::as_const(sizes)) {
            QVERIFY(screens.reset());
            signInFlow.reset();
            signedOut = std::make_unique<AccountFixture>(backend.baseUrl());
            signInFlow = std::make_unique<AccountAuthFlowModel>(*signedOut->store);
            QVERIFY(screens.load(QStringLiteral("Tovrin.Account"), QStringLiteral("AccountAuthFlow"),
                                 {{"model", QVariant::fromValue<QObject *>(signInFlow.get())}}, size));
            QQuickItem *logIn = screens.find(QStringLiteral("logInButton"));
            QVERIFY(logIn);
            // After the buttons' entrance.
            QTRY_VERIFY(screens.find(QStringLiteral("providerButtons"))->opacity() > 0.99);
            QVERIFY(screens.screenshot(QStringLiteral("size-signin-") + label(size)));
            for (const QString &name : {QStringLiteral("appleButton"), QStringLiteral("googleButton"), QStringLiteral("outlookButton"),
                                        QStringLiteral("signUpButton"), QStringLiteral("logInButton")}) {
                QQuickItem *button = screens.find(name);
                QVERIFY2(button && wholeOnScreen(button), qPrintable(label(size) + QStringLiteral(": ") + name + QStringLiteral(" is not whole")));
            }
            clickWhereShown(logIn);
            QTRY_COMPARE(signInFlow->stepName(), QStringLiteral("signIn"));
        }
    }

    // In the place the window gives a project beside the sidebar, every tab is chosen by a click.
    void everyProjectTabIsOnScreen()
    {
        for (const QSize size : std::as_const(sizes)) {
            const QSize detail = detailSize(size);
            QVERIFY(!detail.isEmpty());
            ProjectDetailViewModel::Dependencies deps;
            deps.account = &account;
            deps.navigator = &navigator;
            deps.readDate = &RecentActivityStore::parseDate;
            model = std::make_unique<ProjectDetailViewModel>(deps, project("research", true), QString());
            QVERIFY(screens.load(QStringLiteral("Tovrin.Projects"), QStringLiteral("ProjectDetailView"),
                                 {{"navigator", QVariant::fromValue<QObject *>(&navigator)},
                                  {"model", QVariant::fromValue<QObject *>(model.get())}}, detail));
            QVERIFY(screens.screenshot(QStringLiteral("size-project-") + label(size)));
            const QStringList titles = model->tabTitles();
            QCOMPARE(titles.size(), 5);
            const QString failed = chooseEveryTab(
                titles, [&](int i) { return screens.find(QStringLiteral("projectTab-") + titles[i]); },
                [&] { return model->selectedTab(); }, label(size));
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
            QVERIFY(tearDown());
        }
    }

    // A meeting's and a lecture's tabs (the lecture's are the most), likewise, and the header's
    // options beside the tutor's capsule.
    void everySessionTabIsOnScreen()
    {
        for (const QSize size : std::as_const(sizes)) {
            const QSize detail = detailSize(size);
            QVERIFY(!detail.isEmpty());
            for (const bool lecture : {false, true}) {
                QVERIFY(screens.reset());
                session.reset();
                session = std::make_unique<SessionParts>();
                NativeSessionRecord record;
                record.id = "s1";
                record.title = lecture ? "Cell membranes" : "Weekly product sync";
                // Shared with the user: the discussion is offered too.
                record.ownerUserId = "ann";
                record.createdAt = "2026-03-04T15:30:00Z";
                record.durationMs = 2'710'000;
                record.audioCloudPath = "a/s1.m4a";
                record.summary = {"Launch moves to May."};
                if (lecture) {
                    record.capturePurpose = NativeCapturePurpose::Lecture;
                    // Study notes: the header offers the tutor too.
                    record.studyMaterialData = QByteArray("{}");
                }
                SessionRowData row;
                row.id = record.id;
                row.title = record.title;
                row.nativeSession = record;
                ScreenContext::Parts parts;
                parts.account = &session->me;
                parts.sessions = &session->store;
                parts.clock = &session->clock;
                const ScreenContext context(parts);
                SessionDetailViewModel::Hooks hooks;
                hooks.applicationActive = [] { return false; };
                session->model = std::make_unique<SessionDetailViewModel>(row, std::nullopt, std::nullopt, &context, hooks);
                SessionDetailViewModel &screen = *session->model;
                QVERIFY(screens.load(QStringLiteral("Tovrin.Sessions"), QStringLiteral("SessionDetailView"),
                                     {{"model", QVariant::fromValue<QObject *>(&screen)}}, detail));
                const QString state = (lecture ? QStringLiteral("lecture-") : QStringLiteral("meeting-")) + label(size);
                QVERIFY(screens.screenshot(QStringLiteral("size-session-") + state));
                // The header keeps its options (and the tutor's capsule) inside its column, which
                // the tab bar spans: past it they would lie under the Ask panel.
                const QRectF column = sceneRect(screens.find(QStringLiteral("sessionTabs")));
                QStringList header{QStringLiteral("sessionOptions")};
                if (lecture)
                    header << QStringLiteral("sessionLearn");
                for (const QString &name : std::as_const(header)) {
                    const QQuickItem *item = screens.find(name);
                    QVERIFY2(item && item->isVisible(), qPrintable(name + " " + state));
                    QVERIFY2(sceneRect(item).right() <= column.right() + 0.5, qPrintable(name + " " + state));
                }
                // The lecture's card that offers to prepare the study notes holds its title.
                if (const QQuickItem *card = screens.find(QStringLiteral("lecture-prepareCard")); card && card->isVisible()) {
                    const QQuickItem *title = screens.find(QStringLiteral("lecture-prepareTitle"));
                    QVERIFY(title);
                    const qreal written = title->property("contentWidth").toReal();
                    QVERIFY2(sceneRect(title).left() + written <= sceneRect(card).right() + 0.5, qPrintable(state));
                }
                QStringList titles;
                QList<int> tabs;
                QStringList barIds;
                for (const QVariant &tab : screen.tabsVariant()) {
                    const QVariantMap t = tab.toMap();
                    titles << t.value("title").toString();
                    tabs << t.value("tab").toInt();
                    barIds << t.value("barId").toString();
                }
                QVERIFY2(titles.size() >= (lecture ? 7 : 4), qPrintable(titles.join(QStringLiteral(", "))));
                const QString failed = chooseEveryTab(
                    titles, [&](int i) { return screens.find(barIds[i]); },
                    [&] { return int(tabs.indexOf(int(screen.selectedTab()))); }, state);
                QVERIFY2(failed.isEmpty(), qPrintable(failed));
            }
        }
    }
};

QTEST_MAIN(TestWindowSizes)
#include "tst_windowsizes.moc"
