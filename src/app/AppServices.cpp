#include "app/AppServices.h"

#include "account/AccountStore.h"
#include "services/MacNotifications.h"
#include "app/MainWindow.h"
#include "backend/projects/ProjectCloudStore.h"
#include "design/NotificationCenter.h"
#include "projects/ProjectScreens.h"
#include "app/ClassPageWiring.h"
#include "classes/ClassScreens.h"
#include "classes/MacClassLectures.h"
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
    if (!notices)
        co_return false;
    const bool posted = co_await notices->post(category, title, body, identifier);
    co_return posted;
}

} // namespace

namespace {
AppServices *installedServices = nullptr;
} // namespace

AppServices &AppServices::shared()
{
    if (installedServices)
        return *installedServices;
    static auto *services = new AppServices(nullptr);
    return *services;
}

void AppServices::setShared(AppServices *services)
{
    installedServices = services;
}

ProjectScreens *AppServices::projectScreens()
{
    if (!m_projectScreens) {
        m_projectScreens = new ProjectScreens(
            [this] {
                ProjectScreens::Parts parts;
                parts.account = account();
                parts.client = projectsClient();
                parts.projects = projectStore();
                parts.sessions = sessionStore();
                parts.asks = asksStore();
                parts.navigator = &navigator();
                parts.notices = &NotificationCenter::shared();
                parts.membership = projectMembership();
                QPointer<RecentActivityStore> recent = recentActivity();
                parts.markVisited = [recent](const QString &projectId) {
                    if (recent)
                        recent->markProjectNow(projectId);
                };
                return parts;
            },
            this);
    }
    return m_projectScreens;
}

ClassScreens *AppServices::classScreens()
{
    if (!m_classScreens) {
        m_classScreens = new ClassScreens(
            [this] {
                ClassScreens::Parts parts;
                parts.projects = projectScreens();
                parts.page = ClassPageWiring::pageDependencies(*this);
                QPointer<MacClassLectures> classes = classLectures();
                parts.canAddLectures = [classes](const QString &id) { return classes && classes->canAddLectures(id); };
                return parts;
            },
            this);
    }
    return m_classScreens;
}

AccountSession *AppServices::account() const
{
    if (m_account)
        return m_account;
    return accountStore();
}

AccountStore *AppServices::accountStore() const
{
    return m_accountStore ? m_accountStore.data() : &AccountStore::shared();
}

void AppServices::setAccountStore(AccountStore *store)
{
    m_accountStore = store;
    emit storesChanged();
}

NativeSessionStore *AppServices::sessionStore() const
{
    return m_sessionStore ? m_sessionStore.data() : &NativeSessionStore::shared();
}

void AppServices::setSessionStore(NativeSessionStore *store)
{
    m_sessionStore = store;
    emit storesChanged();
}

ProjectCloudStore *AppServices::projectStore() const
{
    return m_projectStore ? m_projectStore.data() : &ProjectCloudStore::shared();
}

RecentActivityStore *AppServices::recentActivity() const
{
    return m_recentActivity ? m_recentActivity.data() : &RecentActivityStore::shared();
}

void AppServices::setProjectStore(ProjectCloudStore *store)
{
    m_projectStore = store;
    emit storesChanged();
}

MacNotificationInbox *AppServices::notificationInbox() const
{
    return m_notificationInbox ? m_notificationInbox.data() : &MacNotificationInbox::shared();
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
    QJSEngine::setObjectOwnership(&shared(), QJSEngine::CppOwnership);
    return &shared();
}

void AppServices::setRecorder(RecorderController *recorder)
{
    if (m_recorder)
        disconnect(m_recorder, nullptr, this, nullptr);
    m_recorder = recorder;
    if (m_recorder)
        connect(m_recorder, &RecorderController::phaseChanged, this, &AppServices::recorderIdleChanged);
    emit recorderChanged();
    emit recorderIdleChanged();
}

bool AppServices::recorderIdle() const
{
    return !m_recorder || m_recorder->phase() == RecorderController::Phase::Idle;
}

void AppServices::quit()
{
    emit quitRequested();
}

void AppServices::openWebApplication()
{
    const QUrl url = NativeBackendConfiguration::baseURL();
    if (url.isValid() && !url.host().isEmpty())
        QDesktopServices::openUrl(url);
}

void AppServices::bootstrapAccount()
{
    Tasks::launch(accountStore()->bootstrapIfNeeded(), this);
}

std::function<QCoro::Task<bool>(QString, QString, QString)> AppServices::saveNoticePoster(MacNotifications &notices)
{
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
    model.setActivityChecks([watched] { return watched && !watched->statuses().isEmpty(); },
                            [recordings] { return recordings && recordings->hasRecordingInUse(); });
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
    return m_reducedMotion && m_reducedMotion->reduceMotion();
}

ReducedMotion *AppServices::reducedMotion() const
{
    return m_reducedMotion.data();
}

void AppServices::setReducedMotion(ReducedMotion *reader)
{
    if (m_reducedMotion == reader)
        return;
    if (m_reducedMotion)
        disconnect(m_reducedMotion, nullptr, this, nullptr);
    m_reducedMotion = reader;
    if (reader)
        connect(reader, &ReducedMotion::reduceMotionChanged, this, &AppServices::reduceMotionChanged);
    // The screens below the application read the same wish through the design system.
    TovrinMotion::shared().follow(reader);
    emit reduceMotionChanged();
}
