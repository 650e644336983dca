#include "account/AccountStore.h"

#include "app/AccountBoundary.h"
#include "app/AppComposition.h"
#include "app/AppDelegate.h"
#include "app/FirstFrame.h"
#include "app/LastWindowClose.h"
#include "app/MacRootViewModel.h"
#include "app/MainWindow.h"
#include "app/home/HomeReadAhead.h"
#include "backend/stores/DeviceListCache.h"
#include "app/QmlImportPaths.h"
#include "app/QmlWarmUp.h"
#include "app/SingleInstance.h"
#include "design/FirstScreenFonts.h"
#include "design/SceneGraphStart.h"
#include "design/TovrinColor.h"
#include "platform/AppId.h"
#include "platform/AppIdentity.h"
#include "platform/BundleInfo.h"
#include "platform/BusConnections.h"
#include "platform/Defaults.h"
#include "platform/Folders.h"
#include "platform/Launch.h"
#include "platform/LibraryPreload.h"
#include "platform/SecretPrefetch.h"
#include "platform/WaylandSeat.h"
#include "platform/ondemand/PulseOnDemand.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSessionManager>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

// The registrations of the program's own QML modules that the window and the sign-in page import.
void qml_register_types_Tovrin_App();
void qml_register_types_Tovrin_Design();
void qml_register_types_Tovrin_Account();
void qml_register_types_Tovrin_Services();
void qml_register_types_Tovrin_Settings();

namespace {

// From the window's content frame to giving the start's freed heap pages back.
constexpr int returnStartMemoryAfterMs = 10000;

// The URLs among the arguments: the desktop hands the sign-in callback and links as "%u".
QList<QUrl> urlArguments(const QStringList &arguments)
{
    QList<QUrl> urls;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QUrl url(arguments[i], QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty() && !url.isLocalFile())
            urls.append(url);
    }
    return urls;
}

constexpr char helpText[] =
    "Usage: tovrin [OPTION]... [URL]...\n"
    "Record meetings and lectures, upload them and read what comes back.\n"
    "\n"
    "A tovrin: or vantoq.native: URL is handed to the running window, or opens a new one.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -v, --version  show the version and exit\n"
    "\n"
    "The service endpoints come from bundle.ini in $XDG_CONFIG_DIRS/" TOVRIN_APP_ID "/,\n"
    "then $XDG_CONFIG_HOME/" TOVRIN_APP_ID "/, then from environment variables of the\n"
    "same names (TovrinBackendURL, TovrinSupabaseURL, TovrinSupabaseAnonKey).\n";

// The toolkit's own options, which the desktop or a user may pass ("-name", "--platform"),
// with one dash or two.
bool isToolkitOption(const char *argument)
{
    static constexpr const char *known[] = {
        "platform", "platformpluginpath", "platformtheme", "plugin", "display", "name", "title", "geometry",
        "session", "style", "stylesheet", "reverse", "qwindowgeometry", "qwindowtitle", "qwindowicon",
        "qmljsdebugger", "widgetcount", "visual", "sync", "nograb", "dograb", "dialogs", "fontengine"};
    const char *name = argument + (std::strncmp(argument, "--", 2) == 0 ? 2 : 1);
    const size_t length = std::strcspn(name, "=");
    for (const char *option : known)
        if (std::strlen(option) == length && std::strncmp(name, option, length) == 0)
            return true;
    return false;
}

// "--help" and "--version" answer before anything opens a display or writes a setting; an
// unknown option is answered with the help text and status 2, as command-line tools do.
std::optional<int> answerInformationOptions(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (std::strcmp(argument, "--") == 0)
            break;
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            std::fputs(helpText, stdout);
            return 0;
        }
        if (std::strcmp(argument, "--version") == 0 || std::strcmp(argument, "-v") == 0) {
            // No application object yet: the program's folder from the kernel.
            const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
            const BundleInfo info(BundleInfo::standardFiles(QFileInfo(program).absolutePath(), {}), {});
            std::printf("Tovrin %s\n", qPrintable(info.appVersion()));
            return 0;
        }
        if (argument[0] == '-' && !isToolkitOption(argument)) {
            std::fprintf(stderr, "tovrin: unknown option '%s'\n", argument);
            std::fputs(helpText, stderr);
            return 2;
        }
    }
    return std::nullopt;
}

// The window's icon, from our own share/icons at the sizes window lists and switchers draw. By
// name from the icon theme, the lookup reads every theme's index, and an icon with sizes up to
// 512 pixels is turned into pixels size by size: some 70M instructions.
QIcon windowIcon()
{
    const QString file = QCoreApplication::applicationDirPath()
        + QStringLiteral("/../share/icons/hicolor/%1x%1/apps/" TOVRIN_APP_ID ".png");
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128}) {
        // Named as PNG: a reader left to guess the format asks every image plugin first.
        QImageReader reader(file.arg(size), "png");
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon.isNull() ? QIcon::fromTheme(QStringLiteral(TOVRIN_APP_ID)) : icon;
}

} // namespace

int main(int argc, char *argv[])
{
    // Before anything else allocates: the heap's steps while the window is built.
    Launch::startUp();
    if (const std::optional<int> answered = answerInformationOptions(argc, argv))
        return *answered;
    // The launch's Wayland activation token, for a hand-over to the running window: read before
    // the window system plugin may take it from the environment.
    const QString activationToken = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    // "Tovrin" where a person reads it, the id where the desktop matches it.
    AppIdentity::apply();
    // What earlier versions kept in <root>/Tovrin/Tovrin moves once, before anything reads it.
    if (!Folders::moveFromEarlierPlaces(Folders::earlier(), Folders::current()))
        qWarning("Some files could not be moved from the earlier Tovrin folders; they are left there.");
    // OpenGL where a GPU draws it; where OpenGL itself would run on the processor, Qt Quick's own
    // software renderer.
    startSceneGraph();
    // Signed in, the stored tokens decide the first screen: their Secret Service read (a key
    // exchange and D-Bus round trips) runs on a worker thread from here, beside the application
    // object's start. Whatever way main ends, it waits for that read first.
    const bool signedInLikely = AccountStore::prefetchStoredTokens(Defaults::shared());
    const auto prefetchSettled = qScopeGuard([] { SecretPrefetch::settle(); });
    // Signed in, the sidebar's saved sessions are read on a worker thread from here, beside the
    // application object's start, so the home screen is drawn with them. Before the plugins'
    // preload below: a thread started while another thread maps a library waits for the loader's
    // lock.
    if (signedInLikely)
        HomeReadAhead::start(Defaults::shared(), DeviceListCache::defaultRoot());
    // Signed out, the types of our modules that the window and the sign-in page import register
    // from here, beside the application object's start, not on the engine's loader thread, which
    // compiles the page while the main thread waits. Started before the plugins' preload too.
    std::optional<QmlWarmUp::TypesAhead> ownTypes;
    if (!signedInLikely)
        ownTypes.emplace(std::vector<void (*)()>{&qml_register_types_Tovrin_App, &qml_register_types_Tovrin_Design,
                                                 &qml_register_types_Tovrin_Account, &qml_register_types_Tovrin_Services,
                                                 &qml_register_types_Tovrin_Settings});
    // Qt's QML plugins that the first screen needs load from here, beside the application
    // object's start, not one by one on the engine's loader thread as it meets their imports.
    // After the renderer's variables are set, so its loading does not run beside those writes.
    const std::unique_ptr<LibraryPreload> qmlPlugins = QmlWarmUp::preloadFirstScreenModules(signedInLikely);
    // On X11 the window's class names its program by file name, whatever name it was started
    // by (a copy, a link); the desktop entry and docks know the windows as "tovrin". A "-name"
    // of the caller's own comes later and wins; other platforms leave the two arguments unread.
    static char nameOption[] = "-name";
    static char instanceName[] = "tovrin";
    std::vector<char *> qtArguments(argv, argv + argc);
    qtArguments.insert(qtArguments.begin() + 1, {nameOption, instanceName});
    int qtArgumentCount = static_cast<int>(qtArguments.size());
    qtArguments.push_back(nullptr);
    // A Wayland compositor without a seat: Qt's own input method, not the compositor's.
    WaylandSeat::InputMethodChoice inputMethod(qtArgumentCount, qtArguments.data());
    QApplication app(qtArgumentCount, qtArguments.data());
    inputMethod.restore();
    // The window's icon (_NET_WM_ICON on X11) and the tray's, by name from the icon theme. Our own
    // share/icons (the build folder's, or the install prefix's when that is not on the desktop's
    // data path) is searched after the desktop's. The window's is read by name only when our own
    // files at its sizes are missing (windowIcon), and is given once the window shows its screen:
    // its files are decoded then, not before the window can map.
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths()
                               << QCoreApplication::applicationDirPath() + QStringLiteral("/../share/icons"));
    FirstFrame::after(&app, [] { QApplication::setWindowIcon(windowIcon()); });
    // Closing the last window asks the composition whether the tray or a recording keeps Tovrin.
    QApplication::setQuitOnLastWindowClosed(false);
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    // Every process, also one about to hand over to the running instance.
    AccountBoundary::stopKeepingServerReplies();

    const QList<QUrl> urls = urlArguments(QApplication::arguments());
    SingleInstance instance;
    if (instance.forwardToRunning(urls, 3000, activationToken))
        return 0;
    // Launches at the same moment: the one that holds the instance runs; the others hand over
    // once it listens.
    if (!instance.acquire()) {
        for (int attempt = 0; attempt < 30; ++attempt) {
            if (instance.forwardToRunning(urls, 1000, activationToken))
                return 0;
            QThread::msleep(200);
        }
        qWarning("Another Tovrin is starting but does not answer; this launch ends.");
        return 1;
    }
    if (!instance.listen())
        qWarning("Could not listen for later launches: they will start their own window.");
    // The first text laid out would read the system's font list (fontconfig over every installed
    // font): a worker thread reads it now, beside the rest of the start. The font database is
    // shared and locked, so the window's first text takes the list or waits for it. The same
    // thread first connects the session and system buses, which the composition uses next.
    const QPointer<QThread> fontList = QThread::create([] {
        BusConnections::connectAhead();
        QFontDatabase::families();
    });
    QObject::connect(fontList, &QThread::finished, fontList, &QObject::deleteLater);
    fontList->start();

    // The window's QML (the window, its root view and the screen it will most likely show) loads
    // on the engine's own thread while the composition below is made. The composition is made
    // after the engine but outlives it: what the window's screens make uses its services.
    std::optional<AppComposition> composition;
    // The engine takes a module with any of its types registered as registered whole: ours are
    // complete before it exists (they are done some milliseconds after main began).
    if (ownTypes)
        ownTypes->wait();
    QQmlApplicationEngine engine;
    QmlImportPaths::set(engine, QCoreApplication::applicationDirPath() + QStringLiteral("/" TOVRIN_ONDEMAND_QML_RELATIVE));
    QmlWarmUp::dropFileSelector(engine);
    FirstFrame::countLoads(engine);
    // No translations are shipped: without a language the engine does not search the resources
    // for them beside the window's file when it loads it.
    engine.setUiLanguage(QString());
    // The app's tooltip (a QML file compiled and made on this thread) waits for the first screen.
    TovrinColor::holdAppsToolTip(&engine);
    FirstFrame::after(&engine, [&engine] { TovrinColor::useTheAppsToolTip(&engine); });
    // Not beside the application object's start: the saved list's read starts its second run
    // there, and the pool holds its lock while it starts a thread.
    HomeReadAhead::prepareLabels();
    const QUrl mainUrl(QStringLiteral("qrc:/Tovrin/App/Main.qml"));
    // Signed in, Qt Quick Controls register first, with a small file of the window's that imports
    // them (its gate sheet), while the window's own file needs none: the home screen, compiled
    // after the window, then finds them registered. The gate sheet, a dialog, brings the dialog's
    // types along; the spinner's file, which imports only the Basic style, was tried in its place
    // and left the start using more processor time, not less.
    if (signedInLikely)
        QmlWarmUp::start(engine, {QUrl(QStringLiteral("qrc:/Tovrin/App/MacGateSheetPopup.qml")), mainUrl,
                                  MacRootViewModel::screenAddress(MacRootViewModel::Screen::Home)});
    else
        QmlWarmUp::start(engine, {mainUrl, MacRootViewModel::screenAddress(MacRootViewModel::Screen::SignIn)});
    // Signed out, the sign-in forms compile once the page shows, with the controls their text
    // fields use, which the page itself does without: the first step change only makes them.
    if (!signedInLikely)
        FirstFrame::after(&engine, [&engine] {
            QmlWarmUp::compileAhead(engine, {QUrl(QStringLiteral("qrc:/Tovrin/Account/AccountEmailForm.qml")),
                                             QUrl(QStringLiteral("qrc:/Tovrin/Account/AccountForgotForm.qml"))});
        });

    // Everything process-wide, in one place and one order.
    composition.emplace();
    HomeReadAhead::handTo(composition->sessions());
    AppDelegate &delegate = composition->delegate();
    QObject::connect(&instance, &SingleInstance::activated, &delegate,
                     [&delegate](const QList<QUrl> &handed, const QString &activationToken) {
        // On Wayland the compositor raises the window only with the launch's activation token;
        // the window system plugin takes it from the environment when the window asks to be active.
        if (!activationToken.isEmpty())
            qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
        MainWindow::show();
        delegate.openURLs(handed);
    });
    // The desktop session is ending: keep the recording safe first.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &delegate, [&delegate](QSessionManager &) {
        delegate.requestQuit();
    });
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &delegate,
                     [&composition] { composition->lastWindowClose().windowClosed(); });
    composition->start();
    // The heap's large start-up steps end with the first frame.
    FirstFrame::after(&app, [] { Launch::startupDone(); });
    // The memory the start freed goes back once the work deferred past it (the preloads, the
    // tray, the update check, the first reloads) has had its turn.
    FirstFrame::after(&app, [&app] { QTimer::singleShot(returnStartMemoryAfterMs, &app, Launch::returnFreedMemory); });
    // The sound server's client library loads in the background once the window is up and
    // someone is signed in: the call detector listens to the sound server only then, and only a
    // signed-in user records. Signed out, it waits for the sign-in (some 2 MiB resident with the
    // codec libraries libpulse itself links). The codec libraries of our own encoding and reading
    // (some 18 MiB with the hundred libraries they pull in) load only when audio is first
    // encoded or read.
    FirstFrame::after(&app, [&composition] {
        AccountStore &account = composition->account();
        if (account.isSignedIn()) {
            PulseOnDemand::preload();
            return;
        }
        auto *waiting = new QObject(&account);
        QObject::connect(&account, &AccountStore::stateChanged, waiting, [&account, waiting] {
            if (!account.isSignedIn())
                return;
            PulseOnDemand::preload();
            waiting->deleteLater();
        });
    });

    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    MainWindow::open = [&engine, mainUrl] { engine.load(mainUrl); };
    // The fonts and glyphs the first screen showed at the last start are set up here, while the
    // engine's thread still compiles the window; the ones it shows now are kept for the next.
    const QString firstScreenFonts = Folders::current().caches + QStringLiteral("/first-screen-fonts");
    // The engine's loader thread hands this thread some of its work (a module's types registered)
    // and waits for it, through events of type QEvent::User posted to the engine's thread object:
    // the set-up delivers them between fonts, as the engine's own wait in load() would.
    FirstScreenFonts::setUp(FirstScreenFonts::read(firstScreenFonts, signedInLikely ? QStringLiteral("home") : QStringLiteral("signIn")),
                            [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::User); });
    FirstFrame::atContent([firstScreenFonts, &engine](const QString &screen) {
        const QList<QObject *> roots = engine.rootObjects();
        if (!roots.isEmpty())
            FirstScreenFonts::write(firstScreenFonts, screen, FirstScreenFonts::fontsOf(roots.constFirst()));
    });
    FirstFrame::watch(engine);
    engine.load(mainUrl);
    // The tray icon (an SVG decoded, a status notifier registered) waits for the window.
    FirstFrame::after(&app, [&composition] { composition->showTray(); });
    FirstFrame::after(&app, [&composition, &engine] { composition->startMeetingMonitor(&engine); });

    // URLs this first process was started with.
    if (!urls.isEmpty())
        QTimer::singleShot(0, &delegate, [&delegate, urls] { delegate.openURLs(urls); });
    if (delegate.hasTerminated()) {
        if (fontList)
            fontList->wait();
        return 0; // a signal during start-up already took the quit road
    }
    return app.exec();
}
