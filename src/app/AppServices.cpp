/*
 * Holds the services that the window's screens and QML share. Most of them are parts of one
 * ScreenContext: setters edit it, and its changed signal is passed on as storesChanged(). The
 * account store and the two inboxes are kept beside it and announce their own changes. Where
 * nothing was set, several getters build a default on first use or fall back to a process-wide
 * object. The screen factories are also made on demand, over the same context, and
 * connectApplication() ties the model, its recorder and the upload queue to the local
 * notifications.
 */
#include "app/AppServices.h"

#include "account/AccountStore.h"
#include "services/MacNotifications.h"
#include "app/FirstFrame.h"
#include "app/MainWindow.h"
#include "backend/projects/ProjectCloudStore.h"
#include "backend/stores/DeviceListCache.h"
#include "design/NotificationCenter.h"
#include "projects/ProjectScreens.h"
#include "classes/ClassScreens.h"
#include "meetings/MeetingScreens.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/LauncherEntry.h"
#include "settings/SettingsServices.h"
#include "services/TutorStudyRouter.h"
#include "sessions/SessionScreens.h"
#include "meetings/UpcomingMeetingsStore.h"
#include "services/RecentActivityStore.h"
#include "backend/NativeBackendConfiguration.h"
#include "design/TovrinMotion.h"
#include "platform/ReducedMotion.h"
#include "platform/Tasks.h"
#include "recorder/RecorderController.h"
#include "uploads/AppModel.h"
#include "backend/models/NativeLenientReaders.h"
#include "uploads/NativeCaptureUploader.h"

#include <QDesktopServices>

namespace {

// Arguments by value: the poster's closure may be gone before the post has finished.
QCoro::Task<bool> postNotice(QPointer<MacNotifications> notices, MacNotifications::Category category, QString title,
                             QString body, QString identifier)
{
    // Null when the notifications object was destroyed before the poster was called; that counts
    // as not posted.
    if (!notices)
        co_return false;
    const bool posted = co_await notices->post(category, title, body, identifier);
    co_return posted;
}

} // namespace

namespace {
// Not owned. While it is null, shared() uses an instance of its own.
AppServices *installedServices = nullptr;
} // namespace

AppServices::AppServices(QObject *parent)
    : QObject(parent)
    , m_settings(new SettingsServices(this))
{
    // The process-wide clock and notices, and a tutor router of its own, until the composition
    // root sets its parts.
    m_context.edit([this](ScreenContext::Parts &p) {
        p.navigator = &m_navigator;
        p.clock = &Clock::shared();
        p.notices = &NotificationCenter::shared();
        p.tutor = new TutorStudyRouter(this);
    });
    // Setters that only call edit() emit nothing themselves; they rely on this connection to reach
    // QML.
    connect(&m_context, &ScreenContext::changed, this, &AppServices::storesChanged);
    FirstFrame::after(this, [this] { emit firstScreenPendingChanged(); });
    // What is not set here is the process-wide one, as for the getters below.
    m_context.setFallback([this](ScreenContext::Parts &p) {
        // These getters look at the parts that were set explicitly and supply a default where one
        // is missing.
        p.account = account();
        p.sessions = sessionStore();
        p.projects = projectStore();
        p.recent = recentActivity();
    });
}

void AppServices::setScreenParts(ScreenContext::Parts parts)
{
    // The navigator belongs to this object, so whatever the caller put there is replaced.
    parts.navigator = &m_navigator;
    if (parts.recorder != m_context.setParts().recorder) {
        RecorderController *recorder = parts.recorder;
        // A new recorder must go through setRecorder(), which finds the one to disconnect in the
        // context. With A in place and B coming in, the parts are first stored with A, then
        // setRecorder(B) disconnects A, connects B and emits the recorder signals. Storing B
        // directly would leave A connected.
        parts.recorder = m_context.setParts().recorder;
        m_context.set(std::move(parts));
        setRecorder(recorder);
    } else {
        m_context.set(std::move(parts));
    }
    // The context already holds the new reader here, but setReducedMotion() compares with
    // m_followedMotion, so it still notices the change and moves its connections.
    setReducedMotion(m_context.setParts().motion);
}

AppServices &AppServices::shared()
{
    if (installedServices)
        return *installedServices;
    // Made on the first call that finds nothing installed, and never deleted. A test that calls
    // setShared() first does not create it.
    static auto *services = new AppServices(nullptr);
    return *services;
}

void AppServices::setShared(AppServices *services)
{
    installedServices = services;
}

ProjectScreens *AppServices::projectScreens()
{
    // Made on the first request and kept from then on, as the CONSTANT property requires. The
    // session, meeting and class factories work the same way.
    if (!m_projectScreens)
        m_projectScreens = new ProjectScreens(&m_context, this);
    return m_projectScreens;
}

SessionScreens *AppServices::sessionScreens()
{
    if (!m_sessionScreens)
        m_sessionScreens = new SessionScreens(&m_context, this);
    return m_sessionScreens;
}

MeetingScreens *AppServices::meetingScreens()
{
    if (!m_meetingScreens)
        m_meetingScreens = new MeetingScreens(&m_context, this);
    return m_meetingScreens;
}

TutorScreens *AppServices::tutorScreens()
{
    if (!m_tutorScreens)
        m_tutorScreens = new TutorScreens(&m_context, {}, this);
    return m_tutorScreens;
}

void AppServices::setTutorDependencies(TutorScreens::DependencyMaker maker)
{
    // The old factory goes at once, so no caller may keep a pointer from tutorScreens() across
    // this call. Deleting null is harmless when none was made yet, and the signal makes QML read
    // the property again.
    delete m_tutorScreens;
    m_tutorScreens = new TutorScreens(&m_context, std::move(maker), this);
    emit tutorScreensChanged();
}

ClassScreens *AppServices::classScreens()
{
    if (!m_classScreens)
        m_classScreens = new ClassScreens(&m_context, this);
    return m_classScreens;
}

AccountSession *AppServices::account() const
{
    if (AccountSession *account = parts().account)
        return account;
    return accountStore();
}

AccountStore *AppServices::accountStore() const
{
    // A QPointer, so a store that was set and later destroyed reads as null and the default below
    // takes over.
    if (m_accountStore)
        return m_accountStore;
    // The getter is const but creates on demand, hence the mutable member. The const_cast only
    // supplies the parent that will delete the store. The other defaults below follow this
    // pattern.
    if (!m_ownAccount)
        m_ownAccount = new AccountStore(AccountStoreDependencies{}, const_cast<AppServices *>(this));
    return m_ownAccount;
}

void AppServices::setAccountStore(AccountStore *store)
{
    m_accountStore = store;
    // This store is not a part of the context, so the change has to be announced by hand; the
    // inbox setters do the same.
    emit storesChanged();
}

NativeSessionStore *AppServices::sessionStore() const
{
    if (NativeSessionStore *store = parts().sessions)
        return store;
    // Setting a store later hides this default without deleting it, and setting null again brings
    // the same object back.
    if (!m_ownSessions)
        m_ownSessions = NativeSessionStore::forApplication(Clock::shared(), Defaults::shared(), DeviceListCache::defaultRoot(),
                                                           const_cast<AppServices *>(this));
    return m_ownSessions;
}

void AppServices::setSessionStore(NativeSessionStore *store)
{
    edit([&](auto &p) { p.sessions = store; });
}

ProjectCloudStore *AppServices::projectStore() const
{
    if (ProjectCloudStore *store = parts().projects)
        return store;
    if (!m_ownProjects)
        m_ownProjects = new ProjectCloudStore(nullptr, nullptr, QString(), const_cast<AppServices *>(this));
    return m_ownProjects;
}

TutorStudyRouter *AppServices::tutorRouter() const
{
    // No default is made here, since the constructor already put a router into the context.
    return parts().tutor;
}

RecentActivityStore *AppServices::recentActivity() const
{
    if (RecentActivityStore *recent = parts().recent)
        return recent;
    if (!m_ownRecent)
        m_ownRecent = new RecentActivityStore(Defaults::shared(), Clock::shared(), QTimeZone::systemTimeZone(),
                                              const_cast<AppServices *>(this));
    return m_ownRecent;
}

void AppServices::setProjectStore(ProjectCloudStore *store)
{
    edit([&](auto &p) { p.projects = store; });
}

MacNotificationInbox *AppServices::notificationInbox() const
{
    if (m_notificationInbox)
        return m_notificationInbox;
    if (!m_ownInbox) {
        MacNotificationInbox::Environment env;
        // Only the launcher entry is filled in; the rest of the environment keeps its default
        // values.
        env.launcher = &LauncherEntry::shared();
        m_ownInbox = new MacNotificationInbox(std::move(env), const_cast<AppServices *>(this));
    }
    return m_ownInbox;
}

void AppServices::setNotificationInbox(MacNotificationInbox *inbox)
{
    m_notificationInbox = inbox;
    emit storesChanged();
}

TovrinLinkInbox *AppServices::linkInbox() const
{
    return m_linkInbox ? m_linkInbox.data() : &TovrinLinkInbox::shared();
}

void AppServices::setLinkInbox(TovrinLinkInbox *inbox)
{
    m_linkInbox = inbox;
    emit storesChanged();
}

AppServices *AppServices::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine would take ownership of the singleton and delete it, although
    // C++ code still reaches it through shared().
    QJSEngine::setObjectOwnership(&shared(), QJSEngine::CppOwnership);
    return &shared();
}

void AppServices::setRecorder(RecorderController *recorder)
{
    // Has to run before the edit, while the context still names the old recorder. Setting the same
    // recorder again therefore leaves one connection, not two.
    if (RecorderController *previous = parts().recorder)
        disconnect(previous, nullptr, this, nullptr);
    edit([&](auto &p) { p.recorder = recorder; });
    if (recorder)
        connect(recorder, &RecorderController::phaseChanged, this, &AppServices::recorderIdleChanged);
    emit recorderChanged();
    // Two recorders can differ in phase without either one changing it, so the swap itself must
    // make QML read recorderIdle again.
    emit recorderIdleChanged();
}

bool AppServices::recorderIdle() const
{
    RecorderController *recorder = parts().recorder;
    // No recorder counts as idle, as it does in AppDelegate::requestQuit().
    return !recorder || recorder->phase() == RecorderController::Phase::Idle;
}

void AppServices::quit()
{
    emit quitRequested();
}

void AppServices::openWebApplication()
{
    const QUrl url = NativeBackendConfiguration::baseURL();
    // A base URL without a host opens nothing.
    if (url.isValid() && !url.host().isEmpty())
        QDesktopServices::openUrl(url);
}

void AppServices::bootstrapAccount()
{
    // Goes to the account store even when setAccount() has put another account before the screens.
    Tasks::launch(accountStore()->bootstrapIfNeeded(), this);
}

std::function<QCoro::Task<bool>(QString, QString, QString)> AppServices::saveNoticePoster(MacNotifications &notices)
{
    // The closure may outlive the notifications object; the guarded pointer then makes
    // postNotice() answer false.
    QPointer<MacNotifications> target(&notices);
    return [target](QString title, QString body, QString identifier) {
        return postNotice(target, MacNotifications::Category::Save, std::move(title), std::move(body),
                          std::move(identifier));
    };
}

std::function<void(const QString &, const QString &, const QString &)>
AppServices::recordingNoticePoster(MacNotifications &notices)
{
    QPointer<MacNotifications> target(&notices);
    return [target](const QString &title, const QString &body, const QString &identifier) {
        // The recorder's hook returns nothing, so the task is launched on its own and the empty
        // callback drops its answer. postNotice() copies the strings into its parameters, so the
        // references need not outlast this call.
        Tasks::launch<bool>(postNotice(target, MacNotifications::Category::Recording, title, body, identifier),
                            target.data(), [](bool) {});
    };
}

void AppServices::connectApplication(AppModel &model, MacNotifications &notices, NativeCaptureUploader *queue,
                                     NativeRecordingInbox *inbox)
{
    model.setSaveNoticePoster(saveNoticePoster(notices));
    if (RecorderController *recorder = model.recorder())
        recorder->postNotification = recordingNoticePoster(notices);
    // A click on one of our own notices (they carry no link) brings the window forward.
    connect(&notices, &MacNotifications::showMainWindowRequested, &notices, [] { MainWindow::show(); });
    // Sign-out leaves the session on the server while the upload queue still sends audio or the
    // in-window recorder still holds a recording.
    QPointer<NativeCaptureUploader> watched(queue);
    QPointer<NativeRecordingInbox> recordings(inbox);
    // Any entry in the queue's statuses counts as activity. Both checks answer false when their
    // object was null from the start or has since been destroyed.
    model.setActivityChecks([watched] { return watched && !watched->statuses().isEmpty(); },
                            [recordings] { return recordings && recordings->hasRecordingInUse(); });
    // The activity checks above are set even without a queue; only the queue's own notices need
    // one.
    if (!queue)
        return;
    // The capture upload queue's notices: each its own identifier, so none holds back another.
    queue->setNotifier([post = saveNoticePoster(notices), queue](const QString &title, const QString &body) {
        const QString identifier = QStringLiteral("vantoq.capture-upload.") + nativeUuidText();
        Tasks::launch<bool>(post(title, body, identifier), queue, [](bool) {});
    });
}

bool AppServices::reduceMotion() const
{
    ReducedMotion *reader = parts().motion;
    return reader && reader->reduceMotion();
}

bool AppServices::firstScreenPending() const
{
    return FirstFrame::contentPending();
}

ReducedMotion *AppServices::reducedMotion() const
{
    return parts().motion;
}

void AppServices::setReducedMotion(ReducedMotion *reader)
{
    if (m_followedMotion == reader)
        return;
    // Drops the old reader's signal, so that only the current one can trigger
    // reduceMotionChanged().
    if (m_followedMotion)
        disconnect(m_followedMotion, nullptr, this, nullptr);
    m_followedMotion = reader;
    edit([&](auto &p) { p.motion = reader; });
    if (reader)
        connect(reader, &ReducedMotion::reduceMotionChanged, this, &AppServices::reduceMotionChanged);
    // The screens below the application read the same wish through the design system.
    TovrinMotion::shared().follow(reader);
    // The value may differ between the two readers though neither has signalled a change; with a
    // null reader reduceMotion() becomes false.
    emit reduceMotionChanged();
}
