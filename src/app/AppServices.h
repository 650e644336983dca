#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include "account/AccountStore.h"
#include "app/TovrinLink.h"
#include "sessions/MacSeenSessions.h"
#include "sessions/MacSessionDelete.h"
#include "app/shell/MacSidebarPins.h"
#include "app/shell/MacRecording.h"
#include "backend/AccountSession.h"
#include "backend/capture/CaptureClient.h"
#include "backend/stores/NativeSessionStore.h"
#include "navigation/Navigator.h"
#include "backend/projects/ProjectAsksStore.h"
#include "projects/ProjectMembership.h"
#include "backend/classes/ClassesClient.h"
#include "classes/MacClassLectures.h"
#include "services/MacNotificationInbox.h"
#include "recorder/NativeRecordingInbox.h"
#include "recorder/RecordingNotices.h"
#include "services/RecentActivityStore.h"
#include "meetings/UpcomingMeetingsStore.h"
#include "recorder/RecorderController.h"
#include "uploads/AppModel.h"
#include "uploads/NativeCaptureUploader.h"
#include "classes/LectureResourcesModel.h"
#include "classes/MacLectureMaterials.h"
#include "classes/LectureStudyRegistry.h"

#include <QCoroTask>
#include <functional>

class MacNotifications;
class ReducedMotion;
class NativeCaptureUploader;
class ProjectCloudStore;
class ProjectsClient;
class ProjectAsksStore;
class ProjectMembership;
class ProjectScreens;
class ClassScreens;
class SessionsClient;

// What the window's screens and their view models reach of the running application: the
// signed-in account, the stores, the notification and link inboxes, the application model and
// its recorder, the signed-in window's navigator and the quit road. The composition root fills the process-wide one; a test installs its own
// with setShared(), as it installs a clock.
class AppServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(RecorderController *recorder READ recorder NOTIFY recorderChanged)
    Q_PROPERTY(bool recorderIdle READ recorderIdle NOTIFY recorderIdleChanged)
    Q_PROPERTY(Navigator *navigator READ navigatorObject CONSTANT)
    Q_PROPERTY(AccountStore *accountStore READ accountStore NOTIFY storesChanged)
    Q_PROPERTY(NativeSessionStore *sessionStore READ sessionStore NOTIFY storesChanged)
    Q_PROPERTY(MacNotificationInbox *notificationInbox READ notificationInbox NOTIFY storesChanged)
    Q_PROPERTY(TovrinLinkInbox *linkInbox READ linkInbox NOTIFY storesChanged)
    Q_PROPERTY(ProjectAsksStore *asksStore READ asksStore NOTIFY storesChanged)
    Q_PROPERTY(MacClassLectures *classLectures READ classLectures NOTIFY storesChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
    // The pending slide requests of the lectures and their manager rule; none in tests that set none.
    Q_PROPERTY(MacLectureMaterials *lectureMaterials READ lectureMaterials NOTIFY storesChanged)
    // The project screens' view models, made over these services as they are at each call.
    Q_PROPERTY(ProjectScreens *projectScreens READ projectScreens CONSTANT)
    Q_MOC_INCLUDE("projects/ProjectScreens.h")
    // The class screens' view models, made over these services and the project screens.
    Q_PROPERTY(ClassScreens *classScreens READ classScreens CONSTANT)
    Q_MOC_INCLUDE("classes/ClassScreens.h")
public:
    // No default constructor: QML would build a second instance of a default-constructible
    // singleton instead of asking create().
    explicit AppServices(QObject *parent) : QObject(parent) {}

    // The installed services object, else the process-wide one.
    static AppServices &shared();
    static void setShared(AppServices *services); // nullptr restores the process-wide one
    static AppServices *create(QQmlEngine *, QJSEngine *);

    // The account the screens act for; the account store unless another was set.
    AccountSession *account() const;
    void setAccount(AccountSession *account) { m_account = account; }
    // The account store itself, for the account's own screens (sign-in, gates, account page);
    // every other screen reaches the account through account().
    AccountStore *accountStore() const;
    void setAccountStore(AccountStore *store);
    // The signed-in user's sessions and projects, the server notification inbox and the link
    // waiting to be opened. Each is the one set here, else the process-wide one.
    NativeSessionStore *sessionStore() const;
    void setSessionStore(NativeSessionStore *store);
    // The sessions' calls for the account (owned by the composition root); none in tests that
    // set none.
    SessionsClient *sessionsClient() const { return m_sessionsClient; }
    void setSessionsClient(SessionsClient *client) { m_sessionsClient = client; }
    ProjectCloudStore *projectStore() const;
    void setProjectStore(ProjectCloudStore *store);
    // The project endpoints for the signed-in account; none in tests that set none (the
    // project screens then speak for the account set here).
    ProjectsClient *projectsClient() const { return m_projectsClient; }
    void setProjectsClient(ProjectsClient *client) { m_projectsClient = client; }
    // The asks between teammates of every opened project; none in tests that set none.
    ProjectAsksStore *asksStore() const { return m_asksStore; }
    void setAsksStore(ProjectAsksStore *store) { m_asksStore = store; }
    // The owner of membership writes, which outlive the sheet that starts them; none in tests
    // that set none (the members sheet then makes one of its own).
    ProjectMembership *projectMembership() const { return m_projectMembership; }
    void setProjectMembership(ProjectMembership *membership) { m_projectMembership = membership; }
    ProjectScreens *projectScreens();
    ClassScreens *classScreens();
    // The classes and lectures the sidebar lists; none in tests that set none.
    // The classes and lectures as the signed-in account reaches them.
    ClassesClient *classesClient() const { return m_classesClient; }
    void setClassesClient(ClassesClient *client) { m_classesClient = client; }
    MacClassLectures *classLectures() const { return m_classLectures; }
    void setClassLectures(MacClassLectures *store) { m_classLectures = store; }
    MacNotificationInbox *notificationInbox() const;
    void setNotificationInbox(MacNotificationInbox *inbox);
    TovrinLinkInbox *linkInbox() const;
    void setLinkInbox(TovrinLinkInbox *inbox);
    // When sessions and projects were last opened here; the one set, else the shared one.
    RecentActivityStore *recentActivity() const;
    void setRecentActivity(RecentActivityStore *store) { m_recentActivity = store; }
    // The account's upcoming meetings; none in tests that set none.
    UpcomingMeetingsStore *meetingsStore() const { return m_meetingsStore; }
    void setMeetingsStore(UpcomingMeetingsStore *store) { m_meetingsStore = store; }
    // The application model; none before the application has built it.
    AppModel *model() const { return m_model; }
    void setModel(AppModel *model) { m_model = model; }

    RecorderController *recorder() const { return m_recorder; }
    void setRecorder(RecorderController *recorder);
    // The one road that starts a desktop recording from a screen or the tray.
    MacRecording *macRecording() const { return m_macRecording; }
    void setMacRecording(MacRecording *recording) { m_macRecording = recording; }
    // The capture upload queue.
    NativeCaptureUploader *captureUploader() const { return m_captureUploader; }
    void setCaptureUploader(NativeCaptureUploader *uploader) { m_captureUploader = uploader; }
    // Where a finished recording or an imported file goes; none in tests that set none.
    CaptureClient *captureClient() const { return m_captureClient; }
    void setCaptureClient(CaptureClient *client) { m_captureClient = client; }
    // The in-window recorder's inbox; none in tests that set none.
    NativeRecordingInbox *recordingInbox() const { return m_recordingInbox; }
    void setRecordingInbox(NativeRecordingInbox *inbox) { m_recordingInbox = inbox; }
    // The in-window recorder's notices; none in tests that do not set them.
    RecordingNotices *recordingNotices() const { return m_recordingNotices; }
    void setRecordingNotices(RecordingNotices *notices) { m_recordingNotices = notices; }
    bool recorderIdle() const;
    Navigator &navigator() { return m_navigator; }
    // Whether the desktop asks for less motion; false without a reader.
    bool reduceMotion() const;
    void setReducedMotion(ReducedMotion *reader);
    ReducedMotion *reducedMotion() const;
    Navigator *navigatorObject() { return &m_navigator; }

    // Quits, keeping a running recording safe first.
    Q_INVOKABLE void quit();
    Q_INVOKABLE void openWebApplication();
    // The account's start-up (session renewal when due, then the account), once per session.
    Q_INVOKABLE void bootstrapAccount();

    // Hands the application model's and the recorder's notices to the local notifications, a
    // click on a notice with nothing to open to the main window, and sign-out's question whether
    // audio is still on its way to the capture upload queue.
    // queue: the capture upload queue, when the application runs one.
    // inbox: the in-window recorder's, whose recordings in use count as audio on its way.
    static void connectApplication(AppModel &model, MacNotifications &notices, NativeCaptureUploader *queue,
                                   NativeRecordingInbox *inbox = nullptr);
    // Posters of the two notice categories, as the model and the recorder call them.
    static std::function<QCoro::Task<bool>(QString title, QString body, QString identifier)>
    saveNoticePoster(MacNotifications &notices);
    static std::function<void(const QString &title, const QString &body, const QString &identifier)>
    recordingNoticePoster(MacNotifications &notices);

    // The sidebar shell's seen sessions, pins and session removal; none in tests that set none.
    MacSeenSessions *seenSessions() const { return m_seen; }
    MacSidebarPins *sidebarPins() const { return m_pins; }
    MacSessionDelete *sessionDelete() const { return m_sessionDelete; }
    void setShell(MacSeenSessions *seen, MacSidebarPins *pins, MacSessionDelete *sessionDelete)
    {
        m_seen = seen;
        m_pins = pins;
        m_sessionDelete = sessionDelete;
    }

    // The one materials model of a lecture session; none without a registry.
    Q_INVOKABLE LectureResourcesModel *lectureResources(const QString &sessionId, const QString &ownerUserId) const
    {
        return m_lectureResources ? m_lectureResources->model(sessionId, ownerUserId) : nullptr;
    }
    LectureResourcesRegistry *lectureResourcesRegistry() const { return m_lectureResources; }
    MacLectureMaterials *lectureMaterials() const { return m_lectureMaterials; }
    void setLectureMaterials(LectureResourcesRegistry *resources, MacLectureMaterials *requests)
    {
        m_lectureResources = resources;
        m_lectureMaterials = requests;
        emit storesChanged();
    }

    // The flashcards and practice models of a lecture session, one of each per session for as
    // long as the account stays signed in; none without a registry.
    Q_INVOKABLE LectureFlashcardsModel *flashcards(const QString &sessionId) const
    {
        return m_lectureStudy ? m_lectureStudy->flashcards(sessionId) : nullptr;
    }
    Q_INVOKABLE LecturePracticeModel *practice(const QString &sessionId) const
    {
        return m_lectureStudy ? m_lectureStudy->practice(sessionId) : nullptr;
    }
    LectureStudyRegistry *lectureStudy() const { return m_lectureStudy; }
    void setLectureStudy(LectureStudyRegistry *registry)
    {
        m_lectureStudy = registry;
        emit storesChanged();
    }

signals:
    void recorderChanged();
    void recorderIdleChanged();
    void storesChanged();
    void quitRequested();
    void reduceMotionChanged();

private:
    QPointer<ReducedMotion> m_reducedMotion;
    QPointer<RecorderController> m_recorder;
    QPointer<AccountSession> m_account;
    QPointer<AccountStore> m_accountStore;
    QPointer<NativeSessionStore> m_sessionStore;
    SessionsClient *m_sessionsClient = nullptr;
    QPointer<ProjectCloudStore> m_projectStore;
    QPointer<ProjectAsksStore> m_asksStore;
    ProjectsClient *m_projectsClient = nullptr;
    QPointer<ProjectMembership> m_projectMembership;
    ProjectScreens *m_projectScreens = nullptr;
    ClassScreens *m_classScreens = nullptr;
    QPointer<MacClassLectures> m_classLectures;
    QPointer<ClassesClient> m_classesClient;
    QPointer<MacNotificationInbox> m_notificationInbox;
    QPointer<TovrinLinkInbox> m_linkInbox;
    QPointer<RecentActivityStore> m_recentActivity;
    QPointer<UpcomingMeetingsStore> m_meetingsStore;
    QPointer<AppModel> m_model;
    QPointer<MacSeenSessions> m_seen;
    QPointer<MacSidebarPins> m_pins;
    QPointer<MacSessionDelete> m_sessionDelete;
    QPointer<MacRecording> m_macRecording;
    QPointer<NativeCaptureUploader> m_captureUploader;
    QPointer<NativeRecordingInbox> m_recordingInbox;
    QPointer<CaptureClient> m_captureClient;
    QPointer<RecordingNotices> m_recordingNotices;
    QPointer<LectureResourcesRegistry> m_lectureResources;
    QPointer<MacLectureMaterials> m_lectureMaterials;
    QPointer<LectureStudyRegistry> m_lectureStudy;
    Navigator m_navigator;
};
