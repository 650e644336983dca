#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class AccountSession;
class AppModel;
class CaptureClient;
class ClassesClient;
class Clock;
class LectureResourcesRegistry;
class LectureStudyRegistry;
class MacClassLectures;
class MacLectureMaterials;
class MacRecording;
class MacSeenSessions;
class MacSessionDelete;
class NativeCaptureUploader;
class NativeRecordingInbox;
class NativeSessionStore;
class Navigator;
class NotificationCenter;
class ProjectAsksStore;
class ProjectCloudStore;
class ProjectMembership;
class ProjectsClient;
class RecentActivityStore;
class RecorderController;
class ReducedMotion;
class SessionsClient;
class TutorStudyRouter;
class UpcomingMeetingsStore;

// What every screen factory and its view models are made from: the signed-in account, its
// clients and stores, the navigator, the clock, the notices and the recording road. The
// composition root fills it once; a test fills one with its fakes. Any part may be missing: a
// screen then does without it. Types of the areas above this one are only named here; an area
// reads the parts it may include.
class ScreenContext : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        QPointer<AccountSession> account;
        QPointer<Navigator> navigator;
        Clock *clock = nullptr; // outlives the screens
        QPointer<NotificationCenter> notices;
        QPointer<ReducedMotion> motion;

        // Sessions.
        QPointer<NativeSessionStore> sessions;
        SessionsClient *sessionsClient = nullptr;
        QPointer<MacSeenSessions> seen;
        QPointer<MacSessionDelete> sessionDelete;
        // When sessions and projects were last opened here.
        QPointer<RecentActivityStore> recent;
        // "Learn with Tovrin" asks the tutor there.
        QPointer<TutorStudyRouter> tutor;

        // Projects.
        QPointer<ProjectCloudStore> projects;
        ProjectsClient *projectsClient = nullptr;
        QPointer<ProjectAsksStore> asks;
        // The owner of membership writes, which outlive the sheet that starts them.
        QPointer<ProjectMembership> membership;

        // Classes and lectures.
        QPointer<ClassesClient> classesClient;
        QPointer<MacClassLectures> classes;
        QPointer<LectureResourcesRegistry> lectureResources;
        QPointer<MacLectureMaterials> lectureMaterials;
        QPointer<LectureStudyRegistry> lectureStudy;

        // Meetings.
        QPointer<UpcomingMeetingsStore> meetings;

        // Recording and capture: the application model (save queue), the recorder, the one
        // road a screen starts a recording by, the capture upload queue, the in-window
        // recorder's inbox and where a finished recording or an imported file goes.
        QPointer<AppModel> recordings;
        QPointer<RecorderController> recorder;
        QPointer<MacRecording> recording;
        QPointer<NativeCaptureUploader> uploader;
        QPointer<NativeRecordingInbox> recordingInbox;
        QPointer<CaptureClient> capture;
    };

    explicit ScreenContext(QObject *parent = nullptr) : QObject(parent) {}
    explicit ScreenContext(Parts parts, QObject *parent = nullptr) : QObject(parent), m_parts(std::move(parts)) {}

    // The parts as set, with the missing ones the fallback fills.
    Parts parts() const
    {
        Parts shown = m_parts;
        if (m_fallback)
            m_fallback(shown);
        return shown;
    }
    // The parts exactly as set.
    const Parts &setParts() const { return m_parts; }
    // Fills the parts a caller left unset (the application's process-wide stores).
    void setFallback(std::function<void(Parts &)> fill) { m_fallback = std::move(fill); }
    void set(Parts parts)
    {
        m_parts = std::move(parts);
        emit changed();
    }
    // Changes some parts in place, then tells the screens once.
    template<typename Edit>
    void edit(Edit &&change)
    {
        change(m_parts);
        emit changed();
    }

signals:
    void changed();

private:
    Parts m_parts;
    std::function<void(Parts &)> m_fallback;
};
