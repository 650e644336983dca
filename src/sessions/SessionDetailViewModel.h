#pragma once

#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/models/NativeSessionRecord.h"
#include "backend/sessions/SessionsClient.h"
#include "backend/stores/SessionRowData.h"
#include "design/TranscriptTime.h"
#include "sessions/MacSidebarDeleteTarget.h"
#include "sessions/SessionDetailHeader.h"
#include "sessions/SessionDetailNotesFollowUp.h"
#include "sessions/SessionDetailSharing.h"
#include "sessions/SessionDetailTab.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class AccountSession;
class Clock;
class SessionAskViewModel;
class MacDeleteConfirmSheetModel;
class MacSeenSessions;
class MacSessionDelete;
class NativeSessionStore;
class NotificationCenter;
class RecentActivityStore;
class TutorStudyRouter;
class SessionLectureController;
class SessionPlaybackCoordinator;
class TranscriptCardModel;
class ProjectCloudStore;
class CaptureProgressCardModel;
class AppModel;
class NativeCaptureUploader;
class ReducedMotion;
class LectureResourcesRegistry;
class LectureStudyRegistry;
class MacLectureMaterials;
class MacLectureMaterialsPanelModel;
class ScreenContext;

// The state and rules of one session's screen, a meeting or a lecture. It never keeps a copy of
// the session: every read looks the record up in the session store again (the opening row's
// record stands in while the store has none), so any store update shows at once.
// Main thread only.
class SessionDetailViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built for one session by the window that opens it")

    // The opening row's id; a capture in flight changes it once, to the session it was saved as.
    Q_PROPERTY(QString sessionId READ sessionId NOTIFY sessionIdChanged)
    Q_PROPERTY(bool hasRecord READ hasRecord NOTIFY recordChanged)
    Q_PROPERTY(bool isLecture READ isLecture NOTIFY recordChanged)
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY recordChanged)
    Q_PROPERTY(bool captureRunning READ captureRunning NOTIFY recordChanged)
    Q_PROPERTY(bool canManage READ canManageCurrent NOTIFY recordChanged)
    Q_PROPERTY(bool showsDiscussion READ showsDiscussion NOTIFY recordChanged)
    Q_PROPERTY(QString title READ title NOTIFY recordChanged)
    Q_PROPERTY(QString kindLabel READ kindLabel NOTIFY recordChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY recordChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY recordChanged)
    Q_PROPERTY(QString topicsText READ topicsText NOTIFY recordChanged)
    Q_PROPERTY(bool showsTutorButton READ showsTutorButton NOTIFY recordChanged)
    Q_PROPERTY(bool showsShareButton READ showsShareButton NOTIFY recordChanged)
    Q_PROPERTY(QString deleteItemTitle READ deleteItemTitle NOTIFY recordChanged)
    Q_PROPERTY(QString optionsLabel READ optionsLabel NOTIFY recordChanged)
    Q_PROPERTY(QString detailsItemTitle READ detailsItemTitle NOTIFY recordChanged)

    Q_PROPERTY(int selectedTab READ selectedTabValue WRITE selectTab NOTIFY selectedTabChanged)
    Q_PROPERTY(QVariantList tabs READ tabsVariant NOTIFY recordChanged)
    Q_PROPERTY(Content content READ content NOTIFY contentChanged)
    Q_PROPERTY(Body body READ body NOTIFY contentChanged)
    Q_PROPERTY(bool offersNotesRetry READ offersNotesRetry NOTIFY recordChanged)
    // The notes job followed, the reloads and the retry of failed notes.
    Q_PROPERTY(SessionDetailNotesFollowUp *notes READ notes CONSTANT)

    Q_PROPERTY(bool showSessionInfo READ showSessionInfo WRITE setShowSessionInfo NOTIFY showSessionInfoChanged)
    Q_PROPERTY(QString infoTitle READ infoTitle CONSTANT)
    Q_PROPERTY(QVariantList infoRows READ infoRows CONSTANT)

    // The people the session is shared with and the invite sheet.
    Q_PROPERTY(SessionDetailSharing *sharing READ sharing CONSTANT)

    Q_PROPERTY(MacDeleteConfirmSheetModel *deleteSheet READ deleteSheet NOTIFY deleteSheetChanged)
    Q_MOC_INCLUDE("sessions/MacDeleteConfirmSheetModel.h")
    Q_PROPERTY(SessionLectureController *lecture READ lecture CONSTANT)
    Q_MOC_INCLUDE("sessions/SessionLectureController.h")
    Q_PROPERTY(bool usesLectureSidePanel READ usesLectureSidePanel NOTIFY recordChanged)
    Q_PROPERTY(int lecturePanelTab READ lecturePanelTab WRITE setLecturePanelTab NOTIFY lecturePanelTabChanged)
    // The text the last "Ask tutor" handed to the chat; an Ask view made later starts with it.
    Q_PROPERTY(QString tutorDraft READ tutorDraft NOTIFY tutorDraftRequested)
    Q_PROPERTY(QString ownerUserId READ ownerUserId NOTIFY recordChanged)
    // The materials tab of the lecture side panel; none without the lecture materials.
    Q_PROPERTY(MacLectureMaterialsPanelModel *lectureMaterials READ lectureMaterials CONSTANT)
    Q_MOC_INCLUDE("classes/MacLectureMaterialsPanelModel.h")
    // What the overview and decisions tabs read the live record and the deadlines from.
    Q_PROPERTY(NativeSessionStore *sessionStore READ sessionStore CONSTANT)
    Q_PROPERTY(ProjectCloudStore *projectStore READ projectStore CONSTANT)
    Q_PROPERTY(AccountSession *account READ account CONSTANT)
    Q_MOC_INCLUDE("backend/stores/NativeSessionStore.h")
    Q_MOC_INCLUDE("backend/projects/ProjectCloudStore.h")
    Q_MOC_INCLUDE("backend/AccountSession.h")
    Q_MOC_INCLUDE("chat/SessionAskViewModel.h")
    Q_PROPERTY(QString lectureSourceQuery READ lectureSourceQuery NOTIFY lectureSourceQueryChanged)
    // The capture progress card shown while the record's capture is sent or processed.
    Q_PROPERTY(CaptureProgressCardModel *progressCard READ progressCard CONSTANT)
    Q_MOC_INCLUDE("sessions/CaptureProgressCardModel.h")
    // The desktop asks for less motion.
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
    // The transcript tab's card and the playback it follows, both living as long as the screen.
    Q_PROPERTY(TranscriptCardModel *transcript READ transcript CONSTANT)
    Q_PROPERTY(SessionPlaybackCoordinator *playback READ playback CONSTANT)
    Q_MOC_INCLUDE("transcript/TranscriptCardModel.h")
    Q_MOC_INCLUDE("transcript/SessionPlaybackCoordinator.h")

public:
    // What the content area shows: the discussion thread, the transcript column (title block and
    // transcript, not scrolling), or the scrolling column with the title block and a body.
    enum class Content { Discussion, Transcript, Scrolling };
    Q_ENUM(Content)
    // The body of the scrolling column.
    enum class Body { Nothing, ProgressCard, LectureStudy, Overview, Decisions };
    Q_ENUM(Body)

    // The backend calls the screen makes; every one throws the backend's typed error on
    // failure. Unset ones call the sessions client.
    struct Services
    {
        std::function<QCoro::Task<QStringList>(NativeSessionRecord record)> shareRecipients;
        std::function<QCoro::Task<QString>(NativeSessionRecord record, QString email)> shareSession;
        std::function<QCoro::Task<>(NativeSessionRecord record, QString email)> stopSharing;
        std::function<QCoro::Task<std::optional<NativeSessionRecord>>(QString id)> loadSession;
        std::function<QCoro::Task<>(QString jobId)> retryJob;
        // Waits the given milliseconds; a timer when unset.
        std::function<QCoro::Task<>(qint64 ms)> wait;
        // GET "/api/jobs/<id>" for the progress card; the sessions client when unset.
        std::function<QCoro::Task<TovrinNativeCaptureAPI::StatusPayload>(QString jobId)> captureJob;
        // Saves the whole speaker names map; returns what the server kept.
        std::function<QCoro::Task<QMap<QString, QString>>(NativeSessionRecord record, QMap<QString, QString> names)>
            saveSpeakerNames;
    };

    // How the screen reaches the server and the desktop, where a test or a caller sets its own.
    struct Hooks
    {
        Services services;
        // The application is in front; QGuiApplication's state when unset.
        std::function<bool()> applicationActive;
    };

    SessionDetailViewModel(SessionRowData row, std::optional<SessionDetailTab> initialTab,
                           std::optional<TranscriptJump> initialJump, const ScreenContext *context, Hooks hooks = {},
                           QObject *parent = nullptr);
    ~SessionDetailViewModel() override;

    // ---- The record and its rules -------------------------------------------------------------
    QString sessionId() const { return m_row.id; }
    const SessionRowData &row() const { return m_row; }
    // The store's record with the row's id, else the row's own record, else none.
    std::optional<NativeSessionRecord> currentRecord() const;
    bool hasRecord() const { return currentRecord().has_value(); }
    bool isLecture() const;
    // A pending capture, else a server capture, is set (an empty text counts).
    static bool isProcessing(const NativeSessionRecord &record);
    bool isProcessing() const;
    // Processing and not failed.
    static bool captureIsRunning(const NativeSessionRecord &record);
    bool captureRunning() const;
    bool canManage(const NativeSessionRecord &record) const;
    bool canManageCurrent() const;
    bool showsDiscussion() const;
    // The first tab: the one asked for, else study notes for a row whose own record is a lecture.
    static SessionDetailTab firstTab(const SessionRowData &row, std::optional<SessionDetailTab> asked);
    QList<SessionDetailTab> tabs() const;
    QVariantList tabsVariant() const;
    SessionDetailTab selectedTab() const { return m_selectedTab; }
    int selectedTabValue() const { return int(m_selectedTab); }
    void selectTab(int tab);
    void selectTab(SessionDetailTab tab);
    Content content() const;
    Body body() const;
    bool offersNotesRetry() const;
    std::optional<MacSidebarDeleteTarget> deleteTarget() const;

    // ---- Header and title block ---------------------------------------------------------------
    SessionDetailHeader header() const { return {currentRecord(), m_row}; }
    QString title() const { return header().title(); }
    QString kindLabel() const { return header().kindLabel(); }
    QString dateText() const { return header().dateText(); }
    QString durationText() const { return header().durationText(); }
    QString topicsText() const { return header().topicsText(); }
    bool showsTutorButton() const;
    bool showsShareButton() const;
    QString deleteItemTitle() const { return SessionDetailHeader::deleteItemTitle(deleteTarget()); }
    QString optionsLabel() const { return header().optionsLabel(); }
    QString detailsItemTitle() const { return header().detailsItemTitle(); }
    std::optional<TranscriptJump> transcriptJump() const { return m_transcriptJump; }

    // ---- Details sheet (the opening row's own record) -----------------------------------------
    bool showSessionInfo() const { return m_showSessionInfo; }
    void setShowSessionInfo(bool show);
    QString infoTitle() const { return header().infoTitle(); }
    QVariantList infoRows() const { return header().infoRows(); }

    // ---- Sharing ------------------------------------------------------------------------------
    SessionDetailSharing *sharing() const { return m_sharing.get(); }

    // ---- Notes follow-up ----------------------------------------------------------------------
    SessionDetailNotesFollowUp *notes() const { return m_notes.get(); }
    int notesPollToken() const { return m_notesPollToken; }
    Q_INVOKABLE void retryNotes();
    Q_INVOKABLE void pullToRefresh();
    // A lecture's study-material generation and task check-off.
    SessionLectureController *lecture() const { return m_lecture.get(); }
    QString lectureSourceQuery() const { return m_lectureSourceQuery; }
    TranscriptCardModel *transcript() const { return m_transcriptCard.get(); }
    SessionPlaybackCoordinator *playback() const { return m_playback.get(); }
    NativeSessionStore *sessionStore() const { return m_deps.sessions; }
    ProjectCloudStore *projectStore() const { return m_deps.projects; }
    AccountSession *account() const { return m_deps.account; }
    // A lecture whose record exists and is not uploading gets the lecture side panel; every
    // other session the plain Ask view.
    bool usesLectureSidePanel() const;
    int lecturePanelTab() const { return m_lecturePanelTab; }
    void setLecturePanelTab(int tab);
    QString tutorDraft() const { return m_tutorDraft; }
    // Hands a text to the tutor chat and brings the tutor face forward.
    void askTutor(const QString &text);
    // The session's Ask chat, owned by `owner` (the panel that shows it): made from the screen's
    // account and stores, starting with the last text handed to the tutor and taking each later
    // one into its composer.
    Q_INVOKABLE SessionAskViewModel *ask(QObject *owner);
    QString ownerUserId() const;
    CaptureProgressCardModel *progressCard() const { return m_progressCard.get(); }
    MacLectureMaterialsPanelModel *lectureMaterials() const { return m_lectureMaterials; }
    bool reduceMotion() const;

    // ---- Screen lifetime ----------------------------------------------------------------------
    // The screen came on screen: marks it seen and recent, and starts its lifetime tasks.
    Q_INVOKABLE void appeared();
    // The screen went: its lifetime tasks end.
    Q_INVOKABLE void disappeared();
    // The application came to the front or left it (the screen's phase key).
    void setApplicationActive(bool active);

    // ---- Header actions -----------------------------------------------------------------------
    Q_INVOKABLE void requestDelete();
    MacDeleteConfirmSheetModel *deleteSheet() const { return m_deleteSheet.get(); }
    Q_INVOKABLE void learnWithTovrin();
    // A transcript time for this session (or the opening row's id without a record).
    void takeTranscriptJump(const TranscriptJump &jump);

signals:
    void recordChanged();
    void selectedTabChanged();
    void contentChanged();
    void showSessionInfoChanged();
    void deleteSheetChanged();
    void transcriptJumpChanged();
    void lectureSourceQueryChanged();
    void lecturePanelTabChanged();
    void sessionIdChanged();
    // Each ask is a new request, the same text as the last included: the open Ask view puts
    // it into its composer again, replacing what was typed.
    void tutorDraftRequested(const QString &text);
    void reduceMotionChanged();
    // A delete or leave succeeded: the screen closes.
    void dismissRequested();

private:
    // One lifetime task: a run ends at its next step once a newer run (a key change) or the end
    // of the screen made it stale.
    struct Lifetime
    {
        quint64 run = 0;
    };
    QCoro::Task<> phaseTask(quint64 run);
    QCoro::Task<> transcriptTask(quint64 run);
    QCoro::Task<> pollTokenTask(quint64 run);
    void restartPhaseTask();
    void restartPollTokenTask();
    void onStoreChanged();
    QCoro::Task<> wait(qint64 ms);
    const Clock &clock() const;
    qint64 monotonicMs() const;
    QDateTime now() const;
    bool signedIn() const;
    void correctTab();
    // The opening row was a capture's placeholder and the store now holds its saved session.
    bool followSavedCapture();

    SessionRowData m_row;
    // What the screen works with: the context's parts it reads, and the hooks.
    struct Dependencies
    {
        AccountSession *account = nullptr;
        NativeSessionStore *sessions = nullptr;
        ProjectCloudStore *projects = nullptr; // none: no project has members
        MacSessionDelete *sessionDelete = nullptr;
        MacSeenSessions *seen = nullptr;
        NotificationCenter *notices = nullptr; // transcript time links; none: ignored
        // Slide links become slide requests of the lecture shown; none: they do not.
        MacLectureMaterials *lectureMaterials = nullptr;
        Clock *clock = nullptr;                 // the system clock when null
        Services services;
        // The account's sessions client; one over `account` when none is given.
        SessionsClient *client = nullptr;
        std::function<bool()> applicationActive;
        RecentActivityStore *recent = nullptr; // appearance marks the session there
        TutorStudyRouter *tutor = nullptr;     // "Learn with Tovrin" asks the tutor there
        // The save queue and the capture upload queue the progress card reads; none: silent.
        AppModel *recordings = nullptr;
        NativeCaptureUploader *uploader = nullptr;
        ReducedMotion *motion = nullptr; // none: motion is not reduced
        // The lecture side panel's materials (each lecture's materials model, with the slide
        // requests above); none: the panel shows its tabs only.
        LectureResourcesRegistry *lectureResources = nullptr;
        // A lecture's flashcards and practice models; none: those tabs stay empty.
        LectureStudyRegistry *lectureStudy = nullptr;
    };
    static Dependencies fromContext(const ScreenContext *context, Hooks hooks);

    Dependencies m_deps;
    std::unique_ptr<SessionsClient> m_ownClient;
    SessionDetailTab m_selectedTab;
    std::optional<TranscriptJump> m_transcriptJump;
    bool m_visible = false;
    bool m_active = false;
    std::optional<bool> m_lastTranscriptKey;
    bool m_lastShowsDiscussion = false;
    Lifetime m_phase, m_transcript, m_pollToken;

    bool m_showSessionInfo = false;
    std::unique_ptr<SessionDetailSharing> m_sharing;

    std::unique_ptr<SessionDetailNotesFollowUp> m_notes;
    int m_notesPollToken = 0;
    QString m_lectureSourceQuery;
    int m_lecturePanelTab = 1; // the tutor face
    QString m_tutorDraft;
    std::unique_ptr<SessionLectureController> m_lecture;
    std::unique_ptr<SessionPlaybackCoordinator> m_playback;
    std::unique_ptr<TranscriptCardModel> m_transcriptCard;

    std::unique_ptr<MacDeleteConfirmSheetModel> m_deleteSheet;
    std::unique_ptr<CaptureProgressCardModel> m_progressCard;
    MacLectureMaterialsPanelModel *m_lectureMaterials = nullptr;
    void updateLectureMaterials();
};
