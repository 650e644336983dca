#include "TovrinQmlPlugins.h"

#include "account/AccountStore.h"
#include "app/AccountBoundary.h"
#include "app/AppDelegate.h"
#include "app/AppServices.h"
#include "app/MacNotifications.h"
#include "app/MacUpdater.h"
#include "app/MacNotificationInbox.h"
#include "app/MainWindow.h"
#include "app/MenuBarMenu.h"
#include "app/SingleInstance.h"
#include "backend/DeviceListCache.h"
#include "backend/NativeSessionStore.h"
#include "platform/Defaults.h"
#include "platform/Tasks.h"
#include "projects/ProjectCloudStore.h"
#include "recorder/RecorderController.h"
#include "uploads/AppModel.h"
#include "uploads/NativeCaptureUploader.h"

#include <QApplication>
#include <QDesktopServices>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QSessionManager>
#include <QThread>
#include <QTimer>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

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

QString phaseName(RecorderController::Phase phase)
{
    switch (phase) {
    case RecorderController::Phase::Starting: return QStringLiteral("starting");
    case RecorderController::Phase::Recording: return QStringLiteral("recording");
    case RecorderController::Phase::Finishing: return QStringLiteral("finishing");
    case RecorderController::Phase::Idle: break;
    }
    return QStringLiteral("idle");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication::setApplicationName(QStringLiteral("Tovrin"));
    QApplication::setOrganizationName(QStringLiteral("Tovrin"));
    QApplication::setDesktopFileName(QStringLiteral("tovrin"));
    // The chat view's web pages need this before the application object exists.
    QtWebEngineQuick::initialize();
    QApplication app(argc, argv);
    // Closing the window leaves Tovrin in the tray.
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

    MacUpdater::shared().start();
    DeviceListCache::shared().moveOldEntries();
    // The receiver of clicks on our notices; the "RECORD" action of "MEETING_SOON" notices is
    // offered with every such notice, so it exists from launch on.
    MacNotifications &notices = MacNotifications::shared();
    NativeCaptureUploader::shared().activate();

    AppModel &model = AppModel::shared();
    RecorderController *recorder = model.recorder();
    recorder->updateRequired = [] { return MacUpdater::shared().updateRequired(); };
    AppServices::shared().setRecorder(recorder);
    AppServices::connectApplication(model, notices);

    // What sign-out reaches of this process.
    AccountStoreHooks hooks;
    hooks.endAccount = [] { AccountBoundary::endAccount(); };
    hooks.isSendingAudio = [&model] { return model.isSendingAudio(); };
    installNotificationInbox(hooks);
    AccountStore::shared().setHooks(std::move(hooks));
    // The lists' reach into the account: they act only on the signed-in account's token.
    {
        NativeSessionStore::Services &sessions = NativeSessionStore::shared().services();
        sessions.storedAccessToken = [] { return AccountStore::shared().storedAccessToken(); };
        sessions.signedInUserId = [] { return AccountStore::shared().profile().id; };
        sessions.isSignedIn = [] { return AccountStore::shared().isSignedIn(); };
        sessions.currentAccessToken = [] { return AccountStore::shared().currentAccessToken(); };
        ProjectCloudStore::shared().services().removeSaved = [](const QStringList &prefixes) {
            AccountBoundary::removeSaved(prefixes);
        };
    }
    Tasks::launch(model.start(), &model);

    AppDelegate delegate({.recorder = recorder});
    delegate.installSignalHandlers();
    QObject::connect(&AppServices::shared(), &AppServices::quitRequested, &delegate, [&delegate] { delegate.requestQuit(); });
    QObject::connect(&instance, &SingleInstance::activated, &delegate, [&delegate](const QList<QUrl> &handed) {
        MainWindow::show();
        delegate.openURLs(handed);
    });
    // The desktop session is ending: keep the recording safe first.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &delegate, [&delegate](QSessionManager &) {
        delegate.requestQuit();
    });

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    const QUrl mainUrl(QStringLiteral("qrc:/Tovrin/App/Main.qml"));
    MainWindow::open = [&engine, mainUrl] { engine.load(mainUrl); };
    engine.load(mainUrl);

    MenuBarMenu tray({
        .recorder = recorder,
        .state = [recorder, &model] {
            AccountStore &account = AccountStore::shared();
            MenuBarMenu::State s;
            s.updateRequired = MacUpdater::shared().updateRequired();
            s.signedIn = model.profile().has_value();
            s.needsAgeConfirmation = account.needsAgeConfirmation();
            s.phase = phaseName(recorder->phase());
            s.isPaused = recorder->isPaused();
            s.elapsedSeconds = recorder->elapsedSeconds();
            s.unsavedCount = model.unsavedCount();
            return s;
        },
        .run = [recorder, &model, &delegate](const QString &action) {
            if (action == QLatin1String("open")) {
                MainWindow::show();
            } else if (action == QLatin1String("update")) {
                MacUpdater::shared().checkForUpdates();
            } else if (action == QLatin1String("web")) {
                AppServices::shared().openWebApplication();
            } else if (action == QLatin1String("quit")) {
                delegate.requestQuit();
            } else if (action == QLatin1String("togglePause")) {
                recorder->togglePause();
            } else if (action == QLatin1String("stop")) {
                Tasks::launch(recorder->stop(), recorder);
            } else if (action.startsWith(QLatin1String("record."))) {
                const auto profile = model.profile();
                if (!profile)
                    return;
                const QString mode = action.mid(7);
                const RecordingMode recordingMode = mode == QLatin1String("onlineMeeting") ? RecordingMode::onlineMeeting
                    : mode == QLatin1String("lecture")                                     ? RecordingMode::lecture
                                                                                           : RecordingMode::microphone;
                const bool computerAudio = recordingMode == RecordingMode::onlineMeeting
                    || (recordingMode == RecordingMode::lecture
                        && Defaults::shared().value(QStringLiteral("lectureIncludesComputerAudio"), false).toBool());
                Tasks::launch<bool>(
                    recorder->start(recordingMode, computerAudio, QString(),
                                    RecorderController::Owner{profile->id, profile->email}),
                    recorder, [recorder](bool started) {
                        if (!started && recorder->hasStartProblem())
                            MainWindow::show();
                    });
            }
        },
    });
    QObject::connect(&model, &AppModel::recordingsChanged, &tray, &MenuBarMenu::rebuild);
    QObject::connect(&model, &AppModel::profileChanged, &tray, &MenuBarMenu::rebuild);
    QObject::connect(&AccountStore::shared(), &AccountStore::stateChanged, &tray, &MenuBarMenu::rebuild);
    QObject::connect(&MacUpdater::shared(), &MacUpdater::updateRequiredChanged, &tray, &MenuBarMenu::rebuild);

    // URLs this first process was started with.
    if (!urls.isEmpty())
        QTimer::singleShot(0, &delegate, [&delegate, urls] { delegate.openURLs(urls); });
    if (delegate.hasTerminated())
        return 0; // a signal during start-up already took the quit road
    return app.exec();
}
