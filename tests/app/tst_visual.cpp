// The application's screens, rendered offscreen through the screen harness: each state of the
// root view and the main window, without a QML warning, saved as a PNG under
// <build>/screenshots/ for a person to look at. A new screen is one more row in screens_data().

#include "ScreenHarness.h"
#include "app/MacRootViewModel.h"
#include "services/MacSettings.h"

#include <QAccessible>
#include <QFile>
#include <QMutex>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QQuickStyle>
#include <QRegularExpression>
#include <QTest>

namespace {

// The names of the QML files an engine loads (its loader thread asks too).
class LoadedFiles : public QQmlAbstractUrlInterceptor
{
public:
    QUrl intercept(const QUrl &url, DataType type) override
    {
        if (type == QmlFile) {
            const QMutexLocker lock(&m_mutex);
            m_names.insert(url.fileName());
            m_urls.insert(url);
        }
        return url;
    }
    QSet<QString> names()
    {
        const QMutexLocker lock(&m_mutex);
        return m_names;
    }
    QSet<QUrl> urls()
    {
        const QMutexLocker lock(&m_mutex);
        return m_urls;
    }

private:
    QMutex m_mutex;
    QSet<QString> m_names;
    QSet<QUrl> m_urls;
};

} // namespace

class TestVisual : public QObject
{
    Q_OBJECT

    ScreenHarness harness{QStringLiteral("app")};

private slots:
    void initTestCase()
    {
        // As the application does.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
    }

    void cleanup() { QVERIFY2(harness.reset(), "warnings while showing the screen (listed above)"); }

    // state: the PNG's name; type: the screen; properties: set before it is created;
    // size: for screens whose root is an item (a window keeps its own size).
    void screens_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QSize>("size");
        QTest::newRow("main-window") << "Main" << QVariantMap() << QSize();
        // The root view in each of its screens and sheets.
        const auto rootIn = [this](MacRootViewModel::Inputs inputs) {
            auto *model = new MacRootViewModel(this);
            model->setInputs(inputs);
            return QVariantMap{{"model", QVariant::fromValue<QObject *>(model)}, {"bootstrap", false}};
        };
        const QSize window(1320, 880);
        QTest::newRow("root-signin") << "MacRootView" << rootIn({}) << window;
        QTest::newRow("root-permissions") << "MacRootView" << rootIn({.permissionsDone = false}) << window;
        QTest::newRow("root-update-required") << "MacRootView" << rootIn({.updateRequired = true}) << window;
        QTest::newRow("root-home") << "MacRootView" << rootIn({.signedIn = true}) << window;
        QTest::newRow("root-age-gate") << "MacRootView" << rootIn({.signedIn = true, .needsAgeConfirmation = true}) << window;
        QTest::newRow("root-terms") << "MacRootView" << rootIn({.signedIn = true, .hasTermsUpdate = true}) << window;
        QTest::newRow("root-consent-gate") << "MacRootView" << rootIn({.signedIn = true, .needsAIConsent = true}) << window;
        QTest::newRow("root-terms-over-update")
            << "MacRootView" << rootIn({.updateRequired = true, .signedIn = true, .hasTermsUpdate = true}) << window;
    }
    void screens()
    {
        QFETCH(QString, type);
        QFETCH(QVariantMap, properties);
        QFETCH(QSize, size);
        QVERIFY(harness.load(QStringLiteral("Tovrin.App"), type, properties, size));
        // The window makes its screen once compiled.
        if (auto *content = harness.rootObject()->findChild<QObject *>(QStringLiteral("rootContent")))
            QTRY_VERIFY_WITH_TIMEOUT(content->property("item").value<QObject *>(), hangGuardMs);
        // The sign-in flow fades its buttons in once; the picture is of the settled screen.
        if (auto *buttons = harness.rootObject()->findChild<QQuickItem *>(QStringLiteral("providerButtons")))
            QTRY_COMPARE_WITH_TIMEOUT(buttons->opacity(), 1.0, hangGuardMs);

        const QImage image = harness.grab();
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), harness.window()->size() * harness.window()->devicePixelRatio());
        QVERIFY(harness.screenshot(QString::fromLatin1(QTest::currentDataTag())));
    }

    // The sheets and the settings panel are not made with the window; each appears when its
    // state asks for it.
    void hiddenScreensAreMadeWhenShown()
    {
        auto *model = new MacRootViewModel(this);
        model->setInputs({.signedIn = true});
        const QVariantMap properties{{"model", QVariant::fromValue<QObject *>(model)}, {"bootstrap", false}};
        QVERIFY(harness.load(QStringLiteral("Tovrin.App"), QStringLiteral("MacRootView"), properties, QSize(1320, 880)));
        QObject *root = harness.rootObject();
        const auto made = [root](const char *name) { return root->findChild<QObject *>(QString::fromLatin1(name)); };
        QVERIFY(!made("gateSheet") && !made("termsSheet") && !made("settingsOverlay"));

        model->setInputs({.signedIn = true, .needsAgeConfirmation = true});
        QTRY_VERIFY_WITH_TIMEOUT(made("gateSheet") && made("gateSheet")->property("opened").toBool(), hangGuardMs);
        model->setInputs({.signedIn = true});
        QTRY_VERIFY_WITH_TIMEOUT(!made("gateSheet"), hangGuardMs);

        MacSettings::shared().setOpen(true);
        QTRY_VERIFY_WITH_TIMEOUT(made("settingsOverlay") && made("settingsOverlay")->property("shown").toBool(), hangGuardMs);
        MacSettings::shared().setOpen(false);
        QTRY_VERIFY_WITH_TIMEOUT(!made("settingsOverlay")->property("visible").toBool(), hangGuardMs);
    }

    // The AI-data gate fills the window (its content scrolls inside it); the permissions
    // screen's button carries the words it shows.
    void gateFillsTheWindowAndButtonsAreNamed()
    {
        auto *model = new MacRootViewModel(this);
        model->setInputs({.signedIn = true, .needsAIConsent = true});
        QVERIFY(harness.load(QStringLiteral("Tovrin.App"), QStringLiteral("MacRootView"),
                             {{"model", QVariant::fromValue<QObject *>(model)}, {"bootstrap", false}}, QSize(960, 640)));
        QTRY_VERIFY_WITH_TIMEOUT(harness.isShown(QStringLiteral("consentScroller")), hangGuardMs);
        QQuickItem *gate = harness.find(QStringLiteral("gateSheet"));
        QVERIFY(gate);
        QCOMPARE(gate->mapRectToScene(QRectF(QPointF(), gate->size())), QRectF(0, 0, 960, 640));
        QVERIFY(harness.screenshot(QStringLiteral("root-consent-gate-small")));
        QVERIFY(harness.reset());

        model->setInputs({.permissionsDone = false});
        QVERIFY(harness.load(QStringLiteral("Tovrin.App"), QStringLiteral("MacRootView"),
                             {{"model", QVariant::fromValue<QObject *>(model)}, {"bootstrap", false}}, QSize(1320, 880)));
        QQuickItem *button = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((button = harness.find(QStringLiteral("continueButton"))), hangGuardMs);
        const QString words = button->property("contentItem").value<QQuickItem *>()->property("text").toString();
        QVERIFY(words == QLatin1String("Continue") || words == QLatin1String("Continue without these"));
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), words);
    }

    // The model's first answer arrives while the view is being made, and completion asks again:
    // each screen is still made once (it was made twice, the first copy thrown away at once).
    void rootViewMakesItsScreenOnce_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("sign-in page") << false;
        QTest::newRow("home") << true;
    }
    void rootViewMakesItsScreenOnce()
    {
        QFETCH(bool, signedIn);
        // A first load gives the engine the services the screens read.
        QVERIFY(harness.loadQml("import QtQuick\nItem {}"));
        auto *model = new MacRootViewModel(this);
        QQmlComponent component(harness.engine());
        component.setData("import Tovrin.App\nMacRootView { width: 1320; height: 880 }", QUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> view(component.beginCreate(harness.engine()->rootContext()));
        QVERIFY(view);
        auto *content = view->findChild<QObject *>(QStringLiteral("rootContent"));
        QVERIFY(content);
        QSignalSpy loaded(content, SIGNAL(loaded()));
        component.setInitialProperties(view.get(), {{"model", QVariant::fromValue<QObject *>(model)}, {"bootstrap", false}});
        model->setInputs({.signedIn = signedIn});
        component.completeCreate();
        QCoreApplication::processEvents();
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(content->property("screenName").toString(), signedIn ? QStringLiteral("home") : QStringLiteral("signIn"));
    }

    // Compiling ahead, as the window does: the view draws the shell's outline while the home
    // screen compiles and makes it once; a screen asked for meanwhile takes its place, and the
    // one it replaced is never made.
    void compilingAheadMakesTheLastScreenAsked_data()
    {
        QTest::addColumn<bool>("signsOutWhileCompiling");
        QTest::newRow("home") << false;
        QTest::newRow("signed out meanwhile") << true;
    }
    void compilingAheadMakesTheLastScreenAsked()
    {
        QFETCH(bool, signsOutWhileCompiling);
        QVERIFY(harness.loadQml("import QtQuick\nItem {}"));
        // Nothing compiled before: each screen compiles on the engine's thread.
        harness.engine()->clearComponentCache();
        auto *model = new MacRootViewModel(this);
        model->setInputs({.signedIn = true});
        QQmlComponent component(harness.engine());
        component.setData("import Tovrin.App\nMacRootView { width: 1320; height: 880; bootstrap: false; compilesScreensAhead: true }",
                          QUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> view(component.beginCreate(harness.engine()->rootContext()));
        QVERIFY(view);
        auto *content = view->findChild<QObject *>(QStringLiteral("rootContent"));
        auto *outline = view->findChild<QQuickItem *>(QStringLiteral("shellOutline"));
        QVERIFY(content && outline);
        QSignalSpy loaded(content, SIGNAL(loaded()));
        component.setInitialProperties(view.get(), {{"model", QVariant::fromValue<QObject *>(model)}});
        component.completeCreate();

        QVERIFY(!content->property("item").value<QObject *>());
        QVERIFY(outline->isVisible());
        if (signsOutWhileCompiling)
            model->setInputs({});
        QTRY_VERIFY_WITH_TIMEOUT(content->property("item").value<QObject *>(), hangGuardMs);
        // The home screen's compilation, when it was left behind, has ended too.
        QQmlComponent home(harness.engine(), MacRootViewModel::screenAddress(MacRootViewModel::Screen::Home),
                           QQmlComponent::Asynchronous);
        QTRY_VERIFY_WITH_TIMEOUT(!home.isLoading(), hangGuardMs);
        QCoreApplication::processEvents();

        QCOMPARE(loaded.count(), 1);
        QCOMPARE(content->property("screenName").toString(),
                 signsOutWhileCompiling ? QStringLiteral("signIn") : QStringLiteral("home"));
        const QObject *screen = content->property("item").value<QObject *>();
        QCOMPARE(screen->findChild<QObject *>(QStringLiteral("appShell")) != nullptr, !signsOutWhileCompiling);
        QVERIFY(!outline->isVisible());
    }

    // What a screen opens later (other pages, sheets, menus, dialogs) is loaded by address when
    // first needed: none of its QML is loaded with the screen the window starts with.
    void rootViewLoadsOnlyWhatItShows_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("notLoaded");
        // Whether the screen and the window draw without Qt Quick Controls (their type
        // registrations are most of what the signed-out start would compile beyond the page).
        QTest::addColumn<bool>("withoutControls");
        QTest::newRow("sign-in page") << false << "AccountView.qml"
                                      << QStringList{"AccountPageHost.qml", "AccountSignedInPage.qml", "HomeView.qml",
                                                     "AccountEmailForm.qml", "AccountForgotForm.qml",
                                                     "AccountSpinner.qml", "MacGateSheetPopup.qml",
                                                     "MacTermsSheetPopup.qml", "SidebarPanel.qml", "AccountStatusLine.qml"}
                                      << true;
        QTest::newRow("home") << true << "HomeView.qml"
                              << QStringList{"HomeCaptureDialogs.qml", "HomeSignInAlert.qml", "MacNotificationList.qml",
                                             "MacMenuParts.qml", "MacLocalRecordingMenu.qml",
                                             "MacLocalRecordingDeleteDialog.qml", "CreateProjectPopup.qml",
                                             "AccountView.qml", "SessionsListPage.qml", "SessionDetailPage.qml",
                                             "ProjectsPage.qml", "ProjectDetailPage.qml", "ClassDetailPage.qml", "HomeCalendarPage.qml",
                                             "UpcomingMeetingsView.qml", "HomeTutorPage.qml", "MacTutorPage.qml",
                                             "NavigationStandInPage.qml", "TovrinLinkNoticeDialog.qml",
                                             "MacHomeRecordingCard.qml", "MacRecordingCard.qml", "CompactWaveform.qml",
                                             "StartProblemCard.qml", "MacUnsavedRecordingsCard.qml",
                                             "MacLocalRecordingsList.qml", "HomeNeedsAttentionPopup.qml",
                                             // Popups and tooltips, made when they first open.
                                             "MacLanguagePopover.qml", "MacContentLanguageMenu.qml",
                                             "MacNotificationPopover.qml", "MacPopoverBackground.qml",
                                             "MacHoverTipLabel.qml", "TovrinLinkOpenerView.qml",
                                             "SidebarDeletePopup.qml", "Popup.qml"}
                              << false;
    }
    void rootViewLoadsOnlyWhatItShows()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, shown);
        QFETCH(QStringList, notLoaded);
        QFETCH(bool, withoutControls);
        // A first load gives the engine the services the screens read; the root view and its
        // screen are the engine's first QML after it.
        QVERIFY(harness.loadQml("import QtQuick\nItem {}"));
        LoadedFiles loaded;
        harness.engine()->addUrlInterceptor(&loaded);
        const auto removeInterceptor = qScopeGuard([&] { harness.engine()->removeUrlInterceptor(&loaded); });
        auto *model = new MacRootViewModel(this);
        model->setInputs({.signedIn = signedIn});
        QQmlComponent component(harness.engine());
        component.setData("import Tovrin.App\nMacRootView { width: 1320; height: 880; bootstrap: false }", QUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> view(
            component.createWithInitialProperties({{"model", QVariant::fromValue<QObject *>(model)}}));
        QVERIFY(view);
        // What the window and its screen compile, before the app's tooltip (which the window
        // makes once its first screen shows) has its turn.
        QSet<QUrl> files = loaded.urls();
        QCoreApplication::processEvents();

        const QSet<QString> names = loaded.names();
        QVERIFY2(names.contains(shown), qPrintable(names.values().join(QLatin1Char(' '))));
        for (const QString &name : notLoaded)
            QVERIFY2(!names.contains(name), qPrintable(name + QStringLiteral(" was loaded with the screen")));
        if (!withoutControls)
            return;
        // The window's own file, and every file the screen compiled with it.
        files.insert(QUrl(QStringLiteral("qrc:/Tovrin/App/Main.qml")));
        static const QRegularExpression controls(QStringLiteral("^import QtQuick\\.(Controls|Templates)\\b"),
                                                 QRegularExpression::MultilineOption);
        files.remove(QUrl()); // the test's own inline file
        for (const QUrl &url : std::as_const(files)) {
            QVERIFY2(url.scheme() == QStringLiteral("qrc") && url.path().startsWith(QStringLiteral("/Tovrin/")),
                     qPrintable(url.toString() + QStringLiteral(" was loaded with the screen")));
            QFile file(QLatin1Char(':') + url.path());
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(url.toString()));
            QVERIFY2(!QString::fromUtf8(file.readAll()).contains(controls),
                     qPrintable(url.toString() + QStringLiteral(" imports Qt Quick Controls")));
        }
    }

    // Each screen's address is a file the application carries.
    void screenAddresses()
    {
        using Screen = MacRootViewModel::Screen;
        for (Screen screen : {Screen::UpdateRequired, Screen::Permissions, Screen::Home, Screen::SignIn}) {
            const QUrl address = MacRootViewModel::screenAddress(screen);
            QCOMPARE(address.scheme(), QStringLiteral("qrc"));
            QVERIFY2(QFile::exists(QLatin1Char(':') + address.path()), qPrintable(address.toString()));
        }
    }

    void mainWindowShape()
    {
        QVERIFY(harness.load(QStringLiteral("Tovrin.App"), QStringLiteral("Main")));
        QQuickWindow *window = harness.window();
        QCOMPARE(window->title(), QStringLiteral("Tovrin"));
        // The smallest window fits a 1366x768 screen at 125 % with the desktop's bars.
        QCOMPARE(window->minimumSize(), QSize(960, 560));
        QVERIFY(window->width() >= 960 && window->height() >= 560);
    }
};

QTEST_MAIN(TestVisual)
#include "tst_visual.moc"
