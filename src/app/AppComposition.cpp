#include "app/AppComposition.h"
#include "account/AccountBrowserSignIn.h"
#include "account/AccountGates.h"

#include "account/AccountStore.h"
#include "app/AppDelegate.h"
#include "app/AppServices.h"
#include "sessions/MacSeenSessions.h"
#include "sessions/MacSessionDelete.h"
#include "app/shell/MacSidebarPins.h"
#include "app/FirstFrame.h"
#include "settings/SettingsServices.h"
#include "services/FilePicker.h"
#include "services/MacNotificationInbox.h"
#include "services/MacNotifications.h"
#include "services/NativeRecordingNotifier.h"
#include "app/MacUpdater.h"
#include "app/MainWindow.h"
#include "app/LastWindowClose.h"
#include "app/MenuBarMenu.h"
#include "app/NavigationRoutes.h"
#include "services/MacRecording.h"
#include "design/NotificationCenter.h"
#include "design/TovrinColor.h"
#include "app/TovrinLink.h"
#include "app/shell/SidebarWiring.h"
#include "backend/classes/ClassesClient.h"
#include "classes/MacClassLectures.h"
#include "classes/LectureResourcesModel.h"
#include "classes/MacLectureMaterials.h"
#include "meetings/UpcomingMeetingsStore.h"
#include "meetings/detection/MeetingMonitor.h"
#include "meetings/detection/MeetingMonitorHost.h"
#include "backend/TovrinConfiguration.h"
#include "platform/BundleInfo.h"
#include "services/RecentActivityStore.h"
#include "services/ScreenContext.h"
#include "services/TutorStudyRouter.h"
#include "classes/LectureStudyRegistry.h"
#include "backend/stores/DeviceListCache.h"
#include "backend/api/HTTPTransport.h"
#include "backend/NativeBackendConfiguration.h"
#include "backend/api/NativeResponseCache.h"
#include "backend/capture/CaptureClient.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/DesktopColorScheme.h"
#include "platform/Folders.h"
#include "backend/sessions/SessionAudioPlaybackAPI.h"
#include "backend/sessions/SessionsClient.h"
#include "platform/LauncherEntry.h"
#include "platform/NetworkPath.h"
#include "platform/ReducedMotion.h"
#include "platform/SecretStore.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectCloudAPI.h"
#include "backend/projects/ProjectCloudStore.h"
#include "backend/projects/ProjectAsksStore.h"
#include "projects/ProjectScreens.h"
#include "recorder/RecorderController.h"
#include "recorder/RecordingLibrary.h"
#include "uploads/AppModel.h"
#include "uploads/CaptureUploader.h"
#include "uploads/NativeCaptureUploader.h"
#include "uploads/NativeProgressiveCapture.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A sign-in kept by the earlier desktop package (service "vantoq.mac", account "session") is
// handed to the account store once, and the item is removed either way. Looked for without the
// keychain library first: where there is none, the usual case, the library stays unloaded.
void carryOverEarlierSignIn(AccountStore &account, SecretStore &secrets)
{
    if (!secrets.mayHold(QStringLiteral("vantoq.mac"), QStringLiteral("session")))
        return;
    const SecretLookup stored = secrets.read(QStringLiteral("vantoq.mac"), QStringLiteral("session"));
    if (stored.status != SecretLookup::Status::Found)
        return;
    const QJsonObject session = QJsonDocument::fromJson(stored.data).object();
    const QJsonObject profile = session.value(QStringLiteral("profile")).toObject();
    if (!account.isSignedIn()) {
        NativeAccountProfile adopted;
        adopted.id = profile.value(QStringLiteral("id")).toString();
        adopted.email = profile.value(QStringLiteral("email")).toString();
        adopted.displayName = profile.value(QStringLiteral("displayName")).toString();
        adopted.accountType = QStringLiteral("Personal account");
        account.adoptSession(session.value(QStringLiteral("accessToken")).toString(),
                             session.value(QStringLiteral("refreshToken")).toString(), adopted);
    }
    secrets.remove(QStringLiteral("vantoq.mac"), QStringLiteral("session"));
}

// Shows the file selected in the file manager (the freedesktop FileManager1 service); without
// one, opens the folder that holds it.
bool revealInFileManager(const QString &file)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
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

// The account's once-per-launch start, before a lecture's flashcards or practice first load.
QCoro::Task<> bootstrapStudy(QPointer<AccountStore> account)
{
    if (account)
        co_await account->bootstrapIfNeeded();
}

} // namespace

AppComposition::AppComposition(QObject *parent)
    : QObject(parent)
{
    // Platform: time, user defaults, the secret store and the network path.
    m_clock = &Clock::shared();
    m_defaults = &Defaults::shared();
    SecretStore &secrets = SecretStore::shared();
    m_network = NetworkPath::createSystem();
    if (m_network)
        m_network->setParent(this);

    // Every file picker, also those of the areas below the services, asks the desktop's chooser.
    FilePicker::install();

    // Updates first: a required update holds back recording.
    m_updater = &MacUpdater::shared();

    // The account. A sign-in the earlier package kept is carried over once the window is up
    // (start()): asking the Secret Service costs a key exchange the first frame need not wait on.
    AccountStoreDependencies accountDeps;
    accountDeps.secrets = &secrets;
    accountDeps.clock = m_clock;
    accountDeps.defaults = m_defaults;
    m_account = new AccountStore(std::move(accountDeps), this);

    // Per-account stores: they act only on the signed-in account's token and forget at sign-out.
    m_sessions = NativeSessionStore::forApplication(
        *m_clock, *m_defaults, DeviceListCache::defaultRoot(), this);
    m_sessions->setAccount(m_account);
    m_projects = new ProjectCloudStore(m_clock, m_defaults, QString(), this);
    m_projects->setAccount(m_account);
    // When the backend's read fails, the tables are read from the database service directly.
    m_projects->services().fallbackRows = [](QString token) { return ProjectCloudAPI::directSupabaseRows(std::move(token)); };
    m_projects->services().removeSaved = [this](const QStringList &prefixes) {
        AccountBoundary::removeSaved(prefixes, m_defaults);
    };

    // The in-window recorder's inbox: its files go up in place, and a failed capture lists it again.
    m_recordingInbox = new NativeRecordingInbox(NativeRecordingInbox::standardDirectory(), m_account, *m_clock, this);
    // Its recordings stream while they are recorded; the upload finishes the stream.
    m_progressive = new NativeProgressiveCapture(
        {m_account, NativeBackendConfiguration::baseURL(), HTTPSend::threadSession()}, this);
    m_recordingInbox->setStreaming(m_progressive->inboxHooks());
    // The capture upload queue: the inbox's recordings and imported files, finished streams.
    // Its network watch (a backend with plugins to load) starts with the window up, before the
    // queue resumes; until then the path counts as online, as it does where no backend exists.
    NetworkPath *uploadNetwork = NetworkPath::createSystem(this, [this](std::function<void()> load) {
        FirstFrame::after(this, std::move(load));
    });
    m_captureUploads = NativeCaptureUploader::forApplication(*m_clock, uploadNetwork, m_account, *m_sessions,
                                                             m_recordingInbox, m_progressive, this);
    // A recording the backend has saved leaves the inbox.
    m_captureUploads->setInboxRemover([inbox = m_recordingInbox](const QString &fileName) { inbox->remove(fileName, true); });
    // What a finished recording or an imported file goes through: the queue, its rows in the
    // session list.
    m_capture = new CaptureClient({m_account, m_captureUploads, m_recordingInbox, m_sessions}, this);
    // A cancellation waits for its account: sent when that account is signed in again.
    connect(m_account, &AccountSession::changed, m_progressive,
            [progressive = m_progressive, inbox = m_recordingInbox, account = m_account] {
                if (account->isSignedIn())
                    Tasks::launch(progressive->sendPendingCancels(inbox->directory()), progressive);
            });

    // Recordings: the library, the save upload, the recorder and the application model.
    const QUrl backendURL = NativeBackendConfiguration::baseURL();
    m_library = new RecordingLibrary(RecordingLibrary::defaultRoot());
    m_uploader = new CaptureUploader(backendURL, HTTPSend::threadSession());
    RecorderController::Dependencies recorderDeps;
    recorderDeps.library = m_library;
    m_recorder = new RecorderController(recorderDeps, this);
    m_recorder->updateRequired = [updater = m_updater] { return updater->updateRequired(); };

    AppModel::Dependencies modelDeps;
    modelDeps.library = m_library;
    modelDeps.uploader = m_uploader;
    modelDeps.sessions = m_sessions;
    modelDeps.network = m_network;
    modelDeps.recorder = m_recorder;
    modelDeps.clock = m_clock;
    modelDeps.backendURL = backendURL;
    modelDeps.account = m_account;
    modelDeps.signOut = [account = m_account](bool endOnServer) { account->signOut(endOnServer); };
    modelDeps.bootstrapAccount = [account = m_account] { return account->bootstrapIfNeeded(); };
    modelDeps.openURL = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    modelDeps.revealFile = [](const QString &file) { return revealInFileManager(file); };
    m_model = new AppModel(std::move(modelDeps), this);
    // Profile edits (a new display name) come with the account's state, not with a sign-in.
    connect(m_account, &AccountStore::stateChanged, m_model, &AppModel::accountChanged, Qt::QueuedConnection);

    // The meeting monitor exists from launch on; it sets the model's calendar reader when the
    // database service is configured, and starts once the window is up.
    m_meetingMonitor = new MeetingMonitorHost(*m_model, m_recorder, *m_defaults, *m_clock,
                                              TovrinConfiguration::fromBundle(BundleInfo::shared()),
                                              URLSessionTransport::shared(), m_account, this);
    // The recording pane of the settings shows and changes its choices.
    AppServices::shared().settingsServices()->setMeetingMonitor(m_meetingMonitor->monitor());

    // Local notifications; the receiver of clicks on our notices exists from launch on, since
    // the "RECORD" action of "MEETING_SOON" notices is offered with every such notice.
    m_notices = MacNotifications::forApplication(m_account, this);

    // The one link waiting to be opened (from the desktop, a notice or the inbox).
    m_links = new TovrinLinkInbox(this);
    TovrinLinkInbox::setShared(m_links);

    // The server notification inbox; the window, the link inbox and the recorder live above it.
    {
        MacNotificationInbox::Environment inbox;
        inbox.account = m_account;
        inbox.launcher = &LauncherEntry::shared();
        inbox.clock = m_clock;
        inbox.notices = m_notices;
        inbox.showMainWindow = [] { MainWindow::show(); };
        inbox.openLink = [links = m_links](const QUrl &link, const QString &notificationId) {
            links->open(link, notificationId);
        };
        inbox.profile = [model = m_model]() -> std::optional<RecorderController::Owner> {
            const auto profile = model->profile();
            if (!profile)
                return std::nullopt;
            return RecorderController::Owner{profile->id, profile->email};
        };
        inbox.recorder = [this]() -> RecorderController * {
            if (RecorderController *recorder = m_services->recorder())
                return recorder;
            return m_model->recorder();
        };
        m_inbox = new MacNotificationInbox(std::move(inbox), this);
    }

    // The teammate asks, the shared stores beside the recorder, the sidebar shell's pieces,
    // the classes and lectures, the home screen's visits and meetings: then what the screens
    // are made from, in one place.
    m_services = &AppServices::shared();
    m_sessionsClient = std::make_unique<SessionsClient>(m_account);
    m_projectsClient.setAccount(m_account);
    // The asks between teammates; they go when the account changes.
    m_asks = new ProjectAsksStore({m_account, &NotificationCenter::shared(),
                                   [account = m_account](const QString &tip, double until) { account->gates().hideTip(tip, until); }},
                                  this);
    m_services->setAccountStore(m_account);
    m_services->setNotificationInbox(m_inbox);
    m_services->setLinkInbox(m_links);
    SettingsServices *settings = m_services->settingsServices();
    settings->setAccountStore(m_account);
    settings->setNotifications(m_notices);
    settings->setNotificationInbox(m_inbox);
    settings->connectApplication(m_model);
    m_recording = new MacRecording(m_model, m_defaults, this);
    m_services->setRecordingNotices(new NativeRecordingNotifier({m_notices, {}, {}}, this));
    followAppearance();
    buildShell();
    buildClasses();
    buildHomeStores();
    fillScreenContext();

    AppServices::connectApplication(*m_model, *m_notices, m_captureUploads, m_recordingInbox);
    // Finished recordings, time and slide links open through the signed-in window's navigator.
    NavigationRoutes::connect(m_services->navigator(), *m_model, NotificationCenter::shared(), [this](const QString &id) {
        if (m_recentActivity)
            m_recentActivity->markSessionNow(id);
    });
    SidebarWiring::install(*this, *m_classes);

    connectAccount();

    // The answers to the outside world: URLs, signals and the quit road.
    AppDelegate::Dependencies delegateDeps;
    delegateDeps.recorder = m_recorder;
    delegateDeps.finishOAuthCallback = [account = m_account](const QUrl &url) { account->browser().finish(url); };
    delegateDeps.links = m_links;
    m_delegate = new AppDelegate(std::move(delegateDeps), this);
    m_delegate->installSignalHandlers();
    connect(m_services, &AppServices::quitRequested, m_delegate, [delegate = m_delegate] { delegate->requestQuit(); });

    // Closing the last window quits unless the tray or a running recording keeps the application.
    m_lastWindowClose = new LastWindowClose(
        {.trayShown = [this] { return m_tray && m_tray->isAvailable(); },
         .recording =
             [recorder = m_recorder] {
                 return recorder->phase() == RecorderController::Phase::Starting
                     || recorder->phase() == RecorderController::Phase::Recording;
             },
         .windowShown = [] { return MainWindow::shared().window() && MainWindow::shared().window()->isVisible(); },
         .quit = [delegate = m_delegate] { delegate->requestQuit(); },
         .notices = m_notices},
        this);
    connect(m_recorder, &RecorderController::phaseChanged, m_lastWindowClose, [this] {
        if (m_recorder->phase() == RecorderController::Phase::Idle)
            m_lastWindowClose->recordingEnded();
    });
    connect(m_notices, &MacNotifications::stopRecordingRequested, m_recorder,
            [recorder = m_recorder] { Tasks::launch(recorder->stop(), recorder); });
}

void AppComposition::followAppearance()
{
    // The desktop's reduce-motion wish, followed while running.
    m_reducedMotion = new ReducedMotion(QDBusConnection::sessionBus(), ReducedMotion::portalService, this);
    // The palette follows the desktop's colour scheme unless the account chose light or dark.
    TovrinColor::shared().follow(new DesktopColorScheme(QDBusConnection::sessionBus(), PortalSetting::portalService, this));
    const auto applyAppearance = [account = m_account] {
        TovrinColor::shared().setAppearanceMode(account->preferences().appearanceMode);
    };
    connect(m_account, &AccountStore::stateChanged, this, applyAppearance);
    applyAppearance();
}

void AppComposition::buildShell()
{
    // The sidebar shell's account-wide pieces: seen sessions (every session reload syncs them),
    // pins and the removal of sessions.
    m_seen = new MacSeenSessions(*m_account, *m_defaults, *m_clock, this);
    m_sessions->services().syncSeenSessions = [seen = m_seen] { Tasks::launch(seen->sync(), seen); };
    m_pins = new MacSidebarPins(*m_account, *m_defaults, *m_clock, this);
    m_sessionDelete = new MacSessionDelete(
        MacSessionDelete::Dependencies::of(m_account, m_sessions, m_model, m_captureUploads, m_projects), this);
}

void AppComposition::buildClasses()
{
    // The classes and lectures as the account reaches them: the one road of their requests.
    m_classesClient = new ClassesClient(m_account, this);
    // The sidebar's classes and lectures; they go with the account.
    m_classes = new MacClassLectures(*m_clock, *m_defaults, {}, this);
    m_classes->useClient(m_classesClient);
    // A deleted session leaves the class lists that held it as a lecture.
    m_sessionDelete->dependencies().lectureRemoved = [classes = QPointer<MacClassLectures>(m_classes)](QString sessionId) {
        if (classes)
            classes->removed(sessionId);
    };
    // A saved recording joins its class there, and leaves whatever class listed it before.
    m_model->setClassJoining(
        [](QStringList sessionIds, QString projectId, QString ownerUserId, AccountGrant grant) {
            return NativeClassSeriesAPI::attach(std::move(sessionIds), std::move(projectId), std::move(ownerUserId),
                                                AccountCalls::tokenOf(grant));
        },
        [classes = QPointer(m_classes)](const QSet<QString> &sessionIds, const QString &classId) {
            if (classes)
                classes->moved(sessionIds, classId);
        });
    // Each lecture's materials model and the pending slide requests; they forget when the
    // signed-in account changes.
    m_lectureResources = new LectureResourcesRegistry(m_classesClient, {}, this);
    m_lectureMaterials = new MacLectureMaterials(NotificationCenter::shared(), m_account, this);
    // Each lecture's flashcards and practice; both empty when the signed-in account changes.
    m_lectureStudy = new LectureStudyRegistry(
        m_classesClient,
        [account = QPointer(m_account)] {
            LectureStudyServices services;
            services.bootstrap = [account] { return bootstrapStudy(account); };
            return services;
        },
        this);
}

void AppComposition::buildHomeStores()
{
    // The home screen's visits and upcoming meetings; both forget when the account ends.
    m_recentActivity = new RecentActivityStore(*m_defaults, *m_clock, QTimeZone::systemTimeZone(), this);
    AccountSession::forgetOnSignOut(nullptr, m_account, m_recentActivity,
                                    [recent = m_recentActivity] { recent->forgetAccount(); });
    m_meetings = new UpcomingMeetingsStore(m_account, *m_defaults, *m_clock, &NotificationCenter::shared(), this);
    AccountSession::forgetOnSignOut(nullptr, m_account, m_meetings, [meetings = m_meetings] { meetings->forgetAccount(); });
}

void AppComposition::fillScreenContext()
{
    ScreenContext::Parts screen;
    screen.account = m_account;
    screen.clock = m_clock;
    screen.notices = &NotificationCenter::shared();
    screen.motion = m_reducedMotion;
    screen.sessions = m_sessions;
    screen.sessionsClient = m_sessionsClient.get();
    screen.seen = m_seen;
    screen.sessionDelete = m_sessionDelete;
    screen.recent = m_recentActivity;
    screen.tutor = new TutorStudyRouter(this);
    screen.projects = m_projects;
    screen.projectsClient = &m_projectsClient;
    screen.asks = m_asks;
    ProjectScreens::Parts membershipParts;
    membershipParts.account = m_account;
    membershipParts.client = &m_projectsClient;
    membershipParts.projects = m_projects;
    screen.membership = ProjectScreens::membershipFor(membershipParts, this);
    screen.classesClient = m_classesClient;
    screen.classes = m_classes;
    screen.lectureResources = m_lectureResources;
    screen.lectureMaterials = m_lectureMaterials;
    screen.lectureStudy = m_lectureStudy;
    screen.meetings = m_meetings;
    screen.recordings = m_model;
    screen.recorder = m_recorder;
    screen.recording = m_recording;
    screen.uploader = m_captureUploads;
    screen.recordingInbox = m_recordingInbox;
    screen.capture = m_capture;
    m_services->setScreenParts(std::move(screen));
    m_services->setShell(m_seen, m_pins, m_sessionDelete);
}

AppComposition::~AppComposition()
{
    // Reverse order of building; the objects below outlive everything that points at them.
    m_tray.reset();
    delete m_delegate;
    m_services->setModel(nullptr);
    m_services->setRecorder(nullptr);
    m_services->setSessionsClient(nullptr);
    m_services->settingsServices()->connectApplication(nullptr);
    delete m_inbox;
    TovrinLinkInbox::setShared(nullptr);
    delete m_links;
    delete m_notices;
    m_services->setMacRecording(nullptr);
    delete m_recording;
    delete m_meetingMonitor;
    m_model->setCalendar(nullptr);
    delete m_model;
    delete m_recorder;
    delete m_uploader;
    delete m_library;
    delete m_capture;
    delete m_captureUploads;
    delete m_recordingInbox;
    delete m_progressive;
    delete m_projects;
    delete m_sessions;
    delete m_account;
}

AccountBoundary::Steps AppComposition::accountEndSteps(Defaults *defaults, QString listCacheFolder)
{
    AccountBoundary::Steps steps;
    steps.append(QStringLiteral("server replies"), [] { NativeResponseCache::removeAll(); });
    steps.append(QStringLiteral("playback copies"),
                 [] { SessionAudioPlaybackAPI::clearPlaybackCopies(Folders::current().temporary); });
    steps.append(QStringLiteral("saved meetings and shared chats"), [defaults, listCacheFolder] {
        AccountBoundary::removeSaved({QStringLiteral("vantoq.native.meetings.cache."), QStringLiteral("tovrin.sharedSessionChat.")},
                                     defaults, listCacheFolder);
    });
    return steps;
}

void AppComposition::connectAccount()
{
    // What sign-out reaches of this process, in the one order it runs.
    m_accountEnd = accountEndSteps(m_defaults, QString());
    AccountStoreHooks hooks;
    hooks.endAccount = [this] { m_accountEnd.run(); };
    hooks.isSendingAudio = [model = m_model] { return model->isSendingAudio(); };
    hooks.refreshRecordingInbox = [inbox = m_recordingInbox] { inbox->refresh(); };
    hooks.removeInboxRecordings = [inbox = m_recordingInbox](const QString &userId) { inbox->removeAll(userId); };
    installNotificationInbox(hooks, *m_inbox, *m_notices);
    m_account->setHooks(std::move(hooks));
}

void AppComposition::start()
{
    // Nothing the first frame shows waits on these: they start once the window is up.
    FirstFrame::after(m_model, [this] {
        carryOverEarlierSignIn(*m_account, SecretStore::shared());
        m_updater->start();
        DeviceListCache::shared().moveOldEntries();
        m_captureUploads->activate();
        // Recordings cut off by the last quit come back finished; discarded streams the
        // server has not heard of yet are cancelled now.
        m_recordingInbox->refresh();
        Tasks::launch(m_progressive->sendPendingCancels(m_recordingInbox->directory()), m_progressive);
        Tasks::launch(m_model->start(), m_model);
    });
}

void AppComposition::startMeetingMonitor(QQmlEngine *engine)
{
    // A recording the monitor could not start shows its problem in the main window.
    m_meetingMonitor->monitor()->onNeedsAttention = [] { MainWindow::show(); };
    m_meetingMonitor->start(engine);
}

void AppComposition::showTray()
{
    RecorderController *recorder = m_recorder;
    AppModel *model = m_model;
    AccountStore *account = m_account;
    MacUpdater *updater = m_updater;
    AppDelegate *delegate = m_delegate;
    AppServices *services = m_services;
    MacRecording *recording = m_recording;
    m_tray = std::make_unique<MenuBarMenu>(MenuBarMenu::Dependencies{
        .recorder = recorder,
        .state = [recorder, model, account, updater] {
            MenuBarMenu::State s;
            s.updateRequired = updater->updateRequired();
            s.signedIn = model->profile().has_value();
            s.needsAgeConfirmation = account->needsAgeConfirmation();
            s.phase = phaseName(recorder->phase());
            s.isPaused = recorder->isPaused();
            s.elapsedSeconds = recorder->elapsedSeconds();
            s.unsavedCount = model->unsavedCount();
            return s;
        },
        .run = [recorder, updater, delegate, services, recording](const QString &action) {
            if (action == QLatin1String("open")) {
                MainWindow::show();
            } else if (action == QLatin1String("update")) {
                updater->checkForUpdates();
            } else if (action == QLatin1String("web")) {
                services->openWebApplication();
            } else if (action == QLatin1String("quit")) {
                delegate->requestQuit();
            } else if (action == QLatin1String("togglePause")) {
                recorder->togglePause();
            } else if (action == QLatin1String("stop")) {
                Tasks::launch(recorder->stop(), recorder);
            } else if (action.startsWith(QLatin1String("record."))) {
                const QString mode = action.mid(7);
                const RecordingMode recordingMode = mode == QLatin1String("onlineMeeting") ? RecordingMode::onlineMeeting
                    : mode == QLatin1String("lecture")                                     ? RecordingMode::lecture
                                                                                           : RecordingMode::microphone;
                QPointer<RecorderController> watched = recorder;
                recording->start(recordingMode, std::nullopt, false, {}, [watched](bool started) {
                    // A start problem is shown in the window.
                    if (!started && watched && watched->hasStartProblem())
                        MainWindow::show();
                });
            }
        },
    });
    MenuBarMenu *tray = m_tray.get();
    connect(m_model, &AppModel::recordingsChanged, tray, &MenuBarMenu::rebuild);
    connect(m_model, &AppModel::profileChanged, tray, &MenuBarMenu::rebuild);
    connect(m_account, &AccountStore::stateChanged, tray, &MenuBarMenu::rebuild);
    connect(m_updater, &MacUpdater::updateRequiredChanged, tray, &MenuBarMenu::rebuild);
}
