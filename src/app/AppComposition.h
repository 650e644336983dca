#pragma once

#include "backend/projects/ProjectsClient.h"
#include "app/AccountBoundary.h"

#include <QObject>
#include <memory>

class AccountStore;
class AppDelegate;
class AppModel;
class AppServices;
class Clock;
class ClassesClient;
class MacClassLectures;
class RecentActivityStore;
class UpcomingMeetingsStore;
class MeetingMonitorHost;
class QQmlEngine;
class Defaults;
class MacNotificationInbox;
class MacSeenSessions;
class MacSessionDelete;
class MacSidebarPins;
class MacNotifications;
class MacRecording;
class MacUpdater;
class LastWindowClose;
class LectureResourcesRegistry;
class LectureStudyRegistry;
class MacLectureMaterials;
class ReducedMotion;
class MenuBarMenu;
class NativeCaptureUploader;
class NativeProgressiveCapture;
class NativeRecordingInbox;
class CaptureClient;
class NativeSessionStore;
class NetworkPath;
class ProjectCloudStore;
class ProjectAsksStore;
class RecorderController;
class RecordingLibrary;
class CaptureUploader;
class TovrinLinkInbox;

// Every process-wide object of the running application, built once in the order the
// constructor reads top to bottom, wired and owned here. main() makes one after the
// single-instance check; the screens reach what they need through AppServices, which this
// fills. Tests build the pieces they need themselves.
class SessionsClient;
class AppComposition : public QObject
{
    Q_OBJECT
public:
    explicit AppComposition(QObject *parent = nullptr);
    ~AppComposition() override;

    AccountStore &account() const { return *m_account; }
    NativeSessionStore &sessions() const { return *m_sessions; }
    ProjectCloudStore &projects() const { return *m_projects; }
    MacNotificationInbox &notificationInbox() const { return *m_inbox; }
    TovrinLinkInbox &links() const { return *m_links; }
    NativeCaptureUploader &captureUploads() const { return *m_captureUploads; }
    RecorderController &recorder() const { return *m_recorder; }
    AppModel &model() const { return *m_model; }
    AppDelegate &delegate() const { return *m_delegate; }
    MacClassLectures &classes() const { return *m_classes; }
    LastWindowClose &lastWindowClose() const { return *m_lastWindowClose; }

    // What ending an account runs, in this order, once the tokens are gone; per-account stores
    // forget on their own when the account's changed() says it signed out.
    const AccountBoundary::Steps &accountEndSteps() const { return m_accountEnd; }
    static AccountBoundary::Steps accountEndSteps(Defaults *defaults, QString listCacheFolder);

    // Starts what runs from launch on: the account's start-up and the saves that wait.
    void start();
    // The tray icon; after the window exists, so a click has something to show.
    void showTray();
    // The meeting monitor's timer and notice; after the model has started and the engine runs.
    void startMeetingMonitor(QQmlEngine *engine);

private:
    // The pieces the constructor builds, in its order; fillScreenContext() hands the screens
    // what they are made from once all are there.
    void followAppearance();
    void buildShell();
    void buildClasses();
    void buildHomeStores();
    void fillScreenContext();
    void connectAccount();

    Clock *m_clock = nullptr;
    Defaults *m_defaults = nullptr;
    MacUpdater *m_updater = nullptr;
    AccountStore *m_account = nullptr;
    NativeSessionStore *m_sessions = nullptr;
    std::unique_ptr<SessionsClient> m_sessionsClient; // the sessions' calls for the account
    ProjectCloudStore *m_projects = nullptr;
    ProjectAsksStore *m_asks = nullptr;
    ProjectsClient m_projectsClient;
    NetworkPath *m_network = nullptr;
    NativeCaptureUploader *m_captureUploads = nullptr;
    NativeRecordingInbox *m_recordingInbox = nullptr;
    NativeProgressiveCapture *m_progressive = nullptr;
    CaptureClient *m_capture = nullptr;
    RecordingLibrary *m_library = nullptr;
    CaptureUploader *m_uploader = nullptr;
    RecorderController *m_recorder = nullptr;
    AppModel *m_model = nullptr;
    MacRecording *m_recording = nullptr;
    MacNotifications *m_notices = nullptr;
    AppServices *m_services = nullptr;
    MacNotificationInbox *m_inbox = nullptr;
    MacSeenSessions *m_seen = nullptr;
    MacSidebarPins *m_pins = nullptr;
    MacSessionDelete *m_sessionDelete = nullptr;
    TovrinLinkInbox *m_links = nullptr;
    AppDelegate *m_delegate = nullptr;
    ClassesClient *m_classesClient = nullptr;
    MacClassLectures *m_classes = nullptr;
    RecentActivityStore *m_recentActivity = nullptr;
    UpcomingMeetingsStore *m_meetings = nullptr;
    LectureResourcesRegistry *m_lectureResources = nullptr;
    MacLectureMaterials *m_lectureMaterials = nullptr;
    LectureStudyRegistry *m_lectureStudy = nullptr;
    ReducedMotion *m_reducedMotion = nullptr;
    MeetingMonitorHost *m_meetingMonitor = nullptr;
    std::unique_ptr<MenuBarMenu> m_tray;
    LastWindowClose *m_lastWindowClose = nullptr;
    AccountBoundary::Steps m_accountEnd;
};
