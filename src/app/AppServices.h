#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include "account/AccountStore.h"
#include "app/TovrinLink.h"
#include "sessions/MacSeenSessions.h"
#include "sessions/MacSessionDelete.h"
#include "app/shell/MacSidebarPins.h"
#include "services/MacRecording.h"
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
#include "services/ScreenContext.h"
#include "tutor/TutorScreens.h"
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
class SessionScreens;
class MeetingScreens;
class ClassScreens;
class SessionsClient;
class SettingsServices;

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
    // True while the window's first content frame is still to come at start: a screen makes
    // what that frame does not show (rows past a list's edge) once it is drawn.
    Q_PROPERTY(bool firstScreenPending READ firstScreenPending NOTIFY firstScreenPendingChanged)
    // The pending slide requests of the lectures and their manager rule; none in tests that set none.
    Q_PROPERTY(MacLectureMaterials *lectureMaterials READ lectureMaterials NOTIFY storesChanged)
    // The project screens' view models, made over these services as they are at each call.
    Q_PROPERTY(ProjectScreens *projectScreens READ projectScreens CONSTANT)
    // The other areas' screen factories, over the screen context.
    Q_PROPERTY(SessionScreens *sessionScreens READ sessionScreens CONSTANT)
    Q_PROPERTY(MeetingScreens *meetingScreens READ meetingScreens CONSTANT)
    Q_PROPERTY(TutorScreens *tutorScreens READ tutorScreens NOTIFY tutorScreensChanged)
    Q_PROPERTY(ClassScreens *classScreens READ classScreens CONSTANT)
    // What the settings panel's panes are made from.
    Q_PROPERTY(SettingsServices *settingsServices READ settingsServices CONSTANT)
    Q_MOC_INCLUDE("settings/SettingsServices.h")
    Q_MOC_INCLUDE("projects/ProjectScreens.h")
    Q_MOC_INCLUDE("sessions/SessionScreens.h")
    Q_MOC_INCLUDE("meetings/MeetingScreens.h")
    Q_MOC_INCLUDE("classes/ClassScreens.h")
public:
    // No default constructor: QML would build a second instance of a default-constructible
    // singleton instead of asking create().
    explicit AppServices(QObject *parent);

    // What the screen factories make their view models from: the parts set here. The
    // composition root fills it in one place (setScreenParts()).
    ScreenContext *context() { return &m_context; }
    void setScreenParts(ScreenContext::Parts parts);

    // The installed services object, else the process-wide one.
    static AppServices &shared();
    static void setShared(AppServices *services); // nullptr restores the process-wide one
    static AppServices *create(QQmlEngine *, QJSEngine *);

    // The account the screens act for; the account store unless another was set.
    AccountSession *account() const;
    void setAccount(AccountSession *account) { edit([&](auto &p) { p.account = account; }); }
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
    SessionsClient *sessionsClient() const { return parts().sessionsClient; }
    void setSessionsClient(SessionsClient *client) { edit([&](auto &p) { p.sessionsClient = client; }); }
    ProjectCloudStore *projectStore() const;
    void setProjectStore(ProjectCloudStore *store);
    // The project endpoints for the signed-in account; none in tests that set none (the
    // project screens then speak for the account set here).
    ProjectsClient *projectsClient() const { return parts().projectsClient; }
    void setProjectsClient(ProjectsClient *client) { edit([&](auto &p) { p.projectsClient = client; }); }
    // The asks between teammates of every opened project; none in tests that set none.
    ProjectAsksStore *asksStore() const { return parts().asks; }
    void setAsksStore(ProjectAsksStore *store) { edit([&](auto &p) { p.asks = store; }); }
    // The owner of membership writes, which outlive the sheet that starts them; none in tests
    // that set none (the members sheet then makes one of its own).
    ProjectMembership *projectMembership() const { return parts().membership; }
    void setProjectMembership(ProjectMembership *membership) { edit([&](auto &p) { p.membership = membership; }); }
    ProjectScreens *projectScreens();
    SessionScreens *sessionScreens();
    MeetingScreens *meetingScreens();
    TutorScreens *tutorScreens();
    ClassScreens *classScreens();
    SettingsServices *settingsServices() const { return m_settings; }
    // The tutor pages' microphone, permission and browser (a test's fakes); an empty maker
    // restores the application's.
    void setTutorDependencies(TutorScreens::DependencyMaker maker);
    // The classes and lectures the sidebar lists; none in tests that set none.
    // The classes and lectures as the signed-in account reaches them.
    ClassesClient *classesClient() const { return parts().classesClient; }
    void setClassesClient(ClassesClient *client) { edit([&](auto &p) { p.classesClient = client; }); }
    MacClassLectures *classLectures() const { return parts().classes; }
    void setClassLectures(MacClassLectures *store) { edit([&](auto &p) { p.classes = store; }); }
    MacNotificationInbox *notificationInbox() const;
    void setNotificationInbox(MacNotificationInbox *inbox);
    TovrinLinkInbox *linkInbox() const;
    void setLinkInbox(TovrinLinkInbox *inbox);
    // Where a screen's request for the tutor waits for the home screen.
    TutorStudyRouter *tutorRouter() const;
    // When sessions and projects were last opened here; the one set, else the shared one.
    RecentActivityStore *recentActivity() const;
    void setRecentActivity(RecentActivityStore *store) { edit([&](auto &p) { p.recent = store; }); }
    // The account's upcoming meetings; none in tests that set none.
    UpcomingMeetingsStore *meetingsStore() const { return parts().meetings; }
    void setMeetingsStore(UpcomingMeetingsStore *store) { edit([&](auto &p) { p.meetings = store; }); }
    // The application model; none before the application has built it.
    AppModel *model() const { return parts().recordings; }
    void setModel(AppModel *model) { edit([&](auto &p) { p.recordings = model; }); }

    RecorderController *recorder() const { return parts().recorder; }
    void setRecorder(RecorderController *recorder);
    // The one road that starts a desktop recording from a screen or the tray.
    MacRecording *macRecording() const { return parts().recording; }
    void setMacRecording(MacRecording *recording) { edit([&](auto &p) { p.recording = recording; }); }
    // The capture upload queue.
    NativeCaptureUploader *captureUploader() const { return parts().uploader; }
    void setCaptureUploader(NativeCaptureUploader *uploader) { edit([&](auto &p) { p.uploader = uploader; }); }
    // Where a finished recording or an imported file goes; none in tests that set none.
    CaptureClient *captureClient() const { return parts().capture; }
    void setCaptureClient(CaptureClient *client) { edit([&](auto &p) { p.capture = client; }); }
    // The in-window recorder's inbox; none in tests that set none.
    NativeRecordingInbox *recordingInbox() const { return parts().recordingInbox; }
    void setRecordingInbox(NativeRecordingInbox *inbox) { edit([&](auto &p) { p.recordingInbox = inbox; }); }
    // The in-window recorder's notices; none in tests that do not set them.
    RecordingNotices *recordingNotices() const { return m_recordingNotices; }
    void setRecordingNotices(RecordingNotices *notices) { m_recordingNotices = notices; }
    bool recorderIdle() const;
    Navigator &navigator() { return m_navigator; }
    // Whether the desktop asks for less motion; false without a reader.
    bool reduceMotion() const;
    bool firstScreenPending() const;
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
    MacSeenSessions *seenSessions() const { return parts().seen; }
    MacSidebarPins *sidebarPins() const { return m_pins; }
    MacSessionDelete *sessionDelete() const { return parts().sessionDelete; }
    void setShell(MacSeenSessions *seen, MacSidebarPins *pins, MacSessionDelete *sessionDelete)
    {
        m_pins = pins;
        edit([&](auto &p) {
            p.seen = seen;
            p.sessionDelete = sessionDelete;
        });
    }

    // The one materials model of a lecture session; none without a registry.
    Q_INVOKABLE LectureResourcesModel *lectureResources(const QString &sessionId, const QString &ownerUserId) const
    {
        LectureResourcesRegistry *resources = parts().lectureResources;
        return resources ? resources->model(sessionId, ownerUserId) : nullptr;
    }
    LectureResourcesRegistry *lectureResourcesRegistry() const { return parts().lectureResources; }
    MacLectureMaterials *lectureMaterials() const { return parts().lectureMaterials; }
    void setLectureMaterials(LectureResourcesRegistry *resources, MacLectureMaterials *requests)
    {
        edit([&](auto &p) {
            p.lectureResources = resources;
            p.lectureMaterials = requests;
        });
    }

    // The flashcards and practice models of a lecture session, one of each per session for as
    // long as the account stays signed in; none without a registry.
    Q_INVOKABLE LectureFlashcardsModel *flashcards(const QString &sessionId) const
    {
        LectureStudyRegistry *study = parts().lectureStudy;
        return study ? study->flashcards(sessionId) : nullptr;
    }
    Q_INVOKABLE LecturePracticeModel *practice(const QString &sessionId) const
    {
        LectureStudyRegistry *study = parts().lectureStudy;
        return study ? study->practice(sessionId) : nullptr;
    }
    LectureStudyRegistry *lectureStudy() const { return parts().lectureStudy; }
    void setLectureStudy(LectureStudyRegistry *registry)
    {
        edit([&](auto &p) { p.lectureStudy = registry; });
    }

signals:
    void recorderChanged();
    void recorderIdleChanged();
    void storesChanged();
    void quitRequested();
    void reduceMotionChanged();
    void firstScreenPendingChanged();
    void tutorScreensChanged();

private:
    const ScreenContext::Parts &parts() const { return m_context.setParts(); }
    template<typename Edit>
    void edit(Edit &&change)
    {
        m_context.edit(std::forward<Edit>(change));
    }

    QPointer<AccountStore> m_accountStore;
    ProjectScreens *m_projectScreens = nullptr;
    SessionScreens *m_sessionScreens = nullptr;
    MeetingScreens *m_meetingScreens = nullptr;
    TutorScreens *m_tutorScreens = nullptr;
    ClassScreens *m_classScreens = nullptr;
    QPointer<MacNotificationInbox> m_notificationInbox;
    QPointer<TovrinLinkInbox> m_linkInbox;
    // The stores a window without the composition root keeps (screens built on their own, tests).
    mutable RecentActivityStore *m_ownRecent = nullptr;
    mutable AccountStore *m_ownAccount = nullptr;
    mutable NativeSessionStore *m_ownSessions = nullptr;
    mutable ProjectCloudStore *m_ownProjects = nullptr;
    mutable MacNotificationInbox *m_ownInbox = nullptr;
    SettingsServices *m_settings;
    QPointer<MacSidebarPins> m_pins;
    QPointer<RecordingNotices> m_recordingNotices;
    QPointer<ReducedMotion> m_followedMotion;
    Navigator m_navigator;
    // What the screens are made from; the setters above change its parts.
    ScreenContext m_context;
};
