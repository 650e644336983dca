#include "TovrinQmlPlugins.h"

#include "account/AccountStore.h"

#include "app/AccountBoundary.h"
#include "app/AppComposition.h"
#include "app/AppDelegate.h"
#include "app/FirstFrame.h"
#include "app/LastWindowClose.h"
#include "app/MacRootViewModel.h"
#include "app/MainWindow.h"
#include "app/QmlWarmUp.h"
#include "app/SingleInstance.h"
#include "platform/ondemand/FFmpegOnDemand.h"
#include "platform/Defaults.h"
#include "platform/Launch.h"
#include "platform/SecretPrefetch.h"
#include "platform/ondemand/PulseOnDemand.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSessionManager>
#include <QThread>
#include <QTimer>

#include <optional>
#include <vector>

namespace {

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

} // namespace

int main(int argc, char *argv[])
{
    // Before any thread starts: what the launcher set for this process only leaves the environment.
    Launch::takeOver();
    QApplication::setApplicationName(QStringLiteral("Tovrin"));
    QApplication::setOrganizationName(QStringLiteral("Tovrin"));
    QApplication::setDesktopFileName(QStringLiteral("tovrin"));
    // Web views load later, with their module; the web engine then needs OpenGL contexts shared
    // with the window's, which is settled before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    // Signed in, the stored tokens decide the first screen: their Secret Service read (a key
    // exchange and D-Bus round trips) runs on a worker thread from here, beside the application
    // object's start. Whatever way main ends, it waits for that read first.
    const bool signedInLikely = AccountStore::prefetchStoredTokens(Defaults::shared());
    const auto prefetchSettled = qScopeGuard([] { SecretPrefetch::settle(); });
    // On X11 the window's class names its program by file name, tovrin-app behind the launcher;
    // the desktop entry and docks know the windows as "tovrin". A "-name" of the caller's own
    // comes later and wins; other platforms leave the two arguments unread.
    static char nameOption[] = "-name";
    static char instanceName[] = "tovrin";
    std::vector<char *> qtArguments(argv, argv + argc);
    qtArguments.insert(qtArguments.begin() + 1, {nameOption, instanceName});
    int qtArgumentCount = static_cast<int>(qtArguments.size());
    qtArguments.push_back(nullptr);
    QApplication app(qtArgumentCount, qtArguments.data());
    // Closing the last window asks the composition whether the tray or a recording keeps Tovrin.
    QApplication::setQuitOnLastWindowClosed(false);
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    // Every process, also one about to hand over to the running instance.
    AccountBoundary::stopKeepingServerReplies();

    const QList<QUrl> urls = urlArguments(QApplication::arguments());
    SingleInstance instance;
    if (instance.forwardToRunning(urls))
        return 0;
    // Launches at the same moment: the one that holds the instance runs; the others hand over
    // once it listens.
    if (!instance.acquire()) {
        for (int attempt = 0; attempt < 30; ++attempt) {
            if (instance.forwardToRunning(urls, 1000))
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
    // shared and locked, so the window's first text takes the list or waits for it.
    const QPointer<QThread> fontList = QThread::create([] { QFontDatabase::families(); });
    QObject::connect(fontList, &QThread::finished, fontList, &QObject::deleteLater);
    fontList->start();

    // The window's QML (the window, its root view and the screen it will most likely show) loads
    // on the engine's own thread while the composition below is made. The composition is made
    // after the engine but outlives it: what the window's screens make uses its services.
    std::optional<AppComposition> composition;
    QQmlApplicationEngine engine;
    engine.addImportPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" TOVRIN_ONDEMAND_QML_RELATIVE));
    engine.addImportPath(QStringLiteral("qrc:/"));
    QmlWarmUp::dropFileSelector(engine);
    const QUrl mainUrl(QStringLiteral("qrc:/Tovrin/App/Main.qml"));
    QmlWarmUp::start(engine, {mainUrl, MacRootViewModel::screenAddress(signedInLikely ? MacRootViewModel::Screen::Home
                                                                                      : MacRootViewModel::Screen::SignIn)});

    // Everything process-wide, in one place and one order.
    composition.emplace();
    AppDelegate &delegate = composition->delegate();
    QObject::connect(&instance, &SingleInstance::activated, &delegate, [&delegate](const QList<QUrl> &handed) {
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
    // The recorder's sound server and codec libraries load in the background once the window is up.
    FirstFrame::after(&app, [] {
        PulseOnDemand::preload();
        FFmpegOnDemand::preload();
    });

    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    MainWindow::open = [&engine, mainUrl] { engine.load(mainUrl); };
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
