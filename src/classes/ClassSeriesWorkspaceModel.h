#pragma once

#include "backend/models/NativeCaptureUploadJob.h"
#include "classes/ClassSeriesWorkspaceActivity.h"
#include "classes/ClassSeriesWorkspaceAdding.h"
#include "classes/ClassSeriesWorkspaceCapture.h"
#include "classes/ClassSeriesWorkspaceCommands.h"
#include "classes/ClassSeriesWorkspaceFocus.h"
#include "classes/ClassSeriesWorkspaceLibrary.h"
#include "classes/ClassSeriesWorkspaceRows.h"
#include "classes/ClassSeriesWorkspaceSheets.h"
#include "classes/ClassSeriesWorkspaceSidebar.h"
#include "classes/ClassSeriesWorkspaceTutor.h"
#include "backend/models/NativeSessionRecord.h"
#include "backend/stores/SessionRowData.h"
#include "classes/LectureStudyViewModel.h"
#include "backend/classes/NativeClassSeries.h"
#include "design/TranscriptTime.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectRecords.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AccountSession;
class ClassesClient;
class MacClassLectures;
class NativeSessionStore;
class NotificationCenter;
class ProjectMembersViewModel;
class TutorStudyRouter;
class LectureResourcesRegistry;
class LectureStudyRegistry;
class LectureSlideViewer;
class MacLectureMaterials;
class MacLectureMaterialsPanelModel;

// The page of one class: the class as last read (or its saved copy), the chosen lecture and
// tab, the changes of its lecture list and their single busy guard. Every operation that talks
// to the backend about the class returns at once while another runs. Main thread only.
class ClassSeriesWorkspaceModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The project screen's host makes the class page's model.")

    Q_PROPERTY(QString projectId READ projectId NOTIFY projectChanged)
    Q_PROPERTY(bool hasClass READ hasClass NOTIFY changed)
    Q_PROPERTY(int lectureCount READ lectureCount NOTIFY changed)
    Q_PROPERTY(QString lectureCountText READ lectureCountText NOTIFY changed)
    Q_PROPERTY(QString accessNote READ accessNote NOTIFY changed)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)
    Q_PROPERTY(bool canManage READ canManage NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool generating READ generating NOTIFY changed)
    // "spinner", "refreshing" or "" (no status line)
    Q_PROPERTY(StatusKind statusKind READ statusKind NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY changed)
    Q_PROPERTY(bool hasPendingCapture READ hasPendingCapture NOTIFY changed)
    Q_PROPERTY(QString pendingText READ pendingText NOTIFY changed)
    Q_PROPERTY(bool showingExams READ showingExams WRITE setShowingExams NOTIFY changed)
    // "exams", "study", "empty" or "" (nothing)
    Q_PROPERTY(MainArea mainArea READ mainArea NOTIFY changed)
    Q_PROPERTY(QStringList tabTitles READ tabTitles CONSTANT)
    Q_PROPERTY(int tabIndex READ tabIndex WRITE setTabIndex NOTIFY changed)
    Q_PROPERTY(QString tab READ tab NOTIFY changed)
    Q_PROPERTY(QString selected READ selected NOTIFY changed)
    Q_PROPERTY(bool hasLecture READ hasLecture NOTIFY changed)
    Q_PROPERTY(QString lectureTitle READ lectureTitle NOTIFY changed)
    Q_PROPERTY(QString lectureTime READ lectureTime NOTIFY changed)
    Q_PROPERTY(QString lectureTranscript READ lectureTranscript NOTIFY changed)
    Q_PROPERTY(QString sourceQuery READ sourceQuery NOTIFY changed)
    Q_PROPERTY(bool canRemoveSelected READ canRemoveSelected NOTIFY changed)
    Q_PROPERTY(bool allActions READ allActions WRITE setAllActions NOTIFY changed)
    Q_PROPERTY(int actionCount READ actionCount NOTIFY changed)
    Q_PROPERTY(int examHintTotal READ examHintTotal NOTIFY changed)
    Q_PROPERTY(QString examLinkLabel READ examLinkLabel NOTIFY changed)
    Q_PROPERTY(QString examHeaderLine READ examHeaderLine NOTIFY changed)
    Q_PROPERTY(QString examCramLine READ examCramLine NOTIFY changed)
    Q_PROPERTY(QString examMissingNotes READ examMissingNotes NOTIFY changed)
    Q_PROPERTY(int stressedCount READ stressedCount NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *examCards READ examCards CONSTANT)
    Q_PROPERTY(LectureStudyViewModel *study READ study CONSTANT)
    Q_PROPERTY(QAbstractItemModel *allActionRows READ allActionRows CONSTANT)

    Q_PROPERTY(bool showLibrary READ showLibrary WRITE setShowLibrary NOTIFY changed)
    Q_PROPERTY(QString libraryQuery READ libraryQuery WRITE setLibraryQuery NOTIFY changed)
    Q_PROPERTY(QString libraryError READ libraryError NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *libraryRows READ libraryRows CONSTANT)
    // "error", "loading", "empty" or "" (rows shown)
    Q_PROPERTY(LibraryOverlay libraryOverlay READ libraryOverlay NOTIFY changed)
    Q_PROPERTY(QString libraryEmptyText READ libraryEmptyText NOTIFY changed)
    Q_PROPERTY(bool libraryRowsEnabled READ libraryRowsEnabled NOTIFY changed)

    // The class tutor chat the host shows beside the page: the lecture it works on ("" for none),
    // that lecture's session row, and the question a hand-over puts into its composer.
    Q_PROPERTY(QString tutorLectureId READ tutorLectureId NOTIFY tutorTargetChanged)
    Q_PROPERTY(QString tutorSessionTitle READ tutorSessionTitle NOTIFY tutorTargetChanged)
    Q_PROPERTY(QString tutorDraftRequest READ tutorDraftRequest NOTIFY tutorTargetChanged)
    Q_PROPERTY(QString tutorOwnerUserId READ tutorOwnerUserId NOTIFY tutorTargetChanged)
    // The target's row carries the lecture's record: the host shows the lecture side panel around
    // the chat; without one, the chat alone.
    Q_PROPERTY(bool tutorHasRecord READ tutorHasRecord NOTIFY tutorTargetChanged)
    // The face of the lecture side panel around the class tutor (MacLecturePanel::Tab), and the
    // materials of the tutor's lecture on its other face (null without a materials registry).
    Q_PROPERTY(int classPanelTab READ classPanelTab WRITE setClassPanelTab NOTIFY classPanelTabChanged)
    Q_PROPERTY(MacLectureMaterialsPanelModel *tutorMaterials READ tutorMaterials CONSTANT)
    Q_PROPERTY(bool showRemove READ showRemove WRITE setShowRemove NOTIFY changed)
    Q_PROPERTY(bool showMembers READ showMembers WRITE setShowMembers NOTIFY changed)
    Q_MOC_INCLUDE("projects/ProjectMembersViewModel.h")
    Q_MOC_INCLUDE("classes/MacLectureMaterialsPanelModel.h")

public:
    // An exam sheet row: a section's heading, a hint, the stressed topics' heading, a topic.
    enum class ExamCardKind {
        Section = int(ClassSeriesWorkspaceRows::CardKind::Section),
        Hint = int(ClassSeriesWorkspaceRows::CardKind::Hint),
        StressedHeader = int(ClassSeriesWorkspaceRows::CardKind::StressedHeader),
        Stressed = int(ClassSeriesWorkspaceRows::CardKind::Stressed),
    };
    Q_ENUM(ExamCardKind)
    // The status line over the page while it works: none, a first load or a generation (a
    // spinner), a refresh of a class on show.
    enum class StatusKind { NotWorking, Spinner, Refreshing };
    Q_ENUM(StatusKind)
    // The page's body: nothing yet, the exam sheet, the study view, a class without lectures.
    enum class MainArea { NoArea, Exams, Study, NoLectures };
    Q_ENUM(MainArea)
    // What covers the lecture library's list: nothing, its loading, its error, its emptiness.
    enum class LibraryOverlay {
        NoOverlay = int(ClassSeriesWorkspaceLibrary::Overlay::NoOverlay),
        LibraryLoading = int(ClassSeriesWorkspaceLibrary::Overlay::LibraryLoading),
        LibraryError = int(ClassSeriesWorkspaceLibrary::Overlay::LibraryError),
        LibraryEmpty = int(ClassSeriesWorkspaceLibrary::Overlay::LibraryEmpty),
    };
    Q_ENUM(LibraryOverlay)
    // The class menu's commands (and the sidebar's add requests).
    using MenuAction = ClassSeriesWorkspaceCommands::MenuAction;
    static std::optional<MenuAction> menuAction(const QString &name)
    {
        return ClassSeriesWorkspaceCommands::menuAction(name);
    }

    // The six study tabs, by their raw values.
    static const QStringList &tabs() { return ClassSeriesWorkspaceFocus::tabs(); }
    static QString tabTitle(const QString &tab) { return ClassSeriesWorkspaceFocus::tabTitle(tab); }

    using Services = ClassSeriesWorkspaceCommands::Services;

    struct Dependencies
    {
        AccountSession *account = nullptr;
        // The class road of the account; the Services' class calls go through it when not given.
        ClassesClient *client = nullptr;
        NativeSessionStore *sessions = nullptr;
        MacClassLectures *classes = nullptr;
        NotificationCenter *notices = nullptr;
        TutorStudyRouter *tutor = nullptr;
        // Each lecture's materials model, for the study view's materials bar and notes.
        LectureResourcesRegistry *lectureResources = nullptr;
        // Each lecture's flashcards and practice models.
        LectureStudyRegistry *lectureStudy = nullptr;
        // The slide requests: the page forwards slide links to them while it lives.
        MacLectureMaterials *lectureMaterials = nullptr;
        Services services;
    };

    ClassSeriesWorkspaceModel(Dependencies deps, ProjectRowData project,
                              std::optional<NativeClassSeriesResponse> preview = std::nullopt,
                              QObject *parent = nullptr);
    ~ClassSeriesWorkspaceModel() override;

    // The host's project row. Another id starts the page afresh: nothing of the last class
    // (its copy, selection, pending upload, running work) carries over.
    void setProject(const ProjectRowData &project);
    const ProjectRowData &project() const { return m_project; }
    QString projectId() const { return m_project.id; }
    QString ownerUserId() const { return m_project.cloud ? m_project.cloud->ownerUserId : QString(); }
    // The account and the session list the page was built with, for what it shows beside it.
    AccountSession *account() const;
    NativeSessionStore *sessionStore() const;

    // ---- State and derived values ----
    const std::optional<NativeClassSeriesResponse> &response() const { return m_response; }
    const NativeClassSeriesResponse *shown() const;
    bool hasClass() const { return shown() != nullptr; }
    int lectureCount() const;
    QString lectureCountText() const;
    QString accessNote() const;
    bool canEdit() const;
    bool canManage() const;
    bool canRemove(const NativeClassLecture &lecture) const;
    const NativeClassLecture *lecture() const;
    int actionCount() const;
    bool busy() const { return m_activity.busy(); }
    bool loadWhenFree() const { return m_activity.loadWhenFree(); }
    bool generating() const { return m_activity.generating(); }
    std::optional<QString> savingActionID() const { return m_activity.savingActionID(); }
    StatusKind statusKind() const;
    QString statusText() const { return m_activity.statusText(hasClass()); }
    QString message() const { return m_activity.message(); }
    QString bannerText() const { return m_activity.bannerText(hasClass()); }
    const std::optional<NativeCaptureResult> &pendingCapture() const { return m_capture.pending(); }
    bool hasPendingCapture() const { return pendingCapture().has_value(); }
    QString pendingText() const { return m_capture.pendingText(); }
    bool showingExams() const { return m_focus.showingExams(); }
    void setShowingExams(bool exams) { m_focus.setShowingExams(exams); }
    MainArea mainArea() const;
    QStringList tabTitles() const;
    int tabIndex() const { return m_focus.tabIndex(); }
    void setTabIndex(int index) { m_focus.setTabIndex(index); }
    QString tab() const { return m_focus.tab(); }
    void setTab(const QString &tab) { m_focus.setTab(tab); }
    QString selected() const { return m_focus.selected(); }
    bool hasLecture() const { return lecture() != nullptr; }
    QString lectureTitle() const;
    QString lectureTime() const;
    QString lectureTranscript() const;
    QString sourceQuery() const { return m_focus.sourceQuery().value_or(QString()); }
    // The quoted text the transcript reveals (none: nothing asked for).
    const std::optional<QString> &transcriptSourceQuery() const { return m_focus.sourceQuery(); }
    // The last followed transcript time link of a lecture of this class.
    const std::optional<TranscriptJump> &transcriptJump() const { return m_focus.transcriptJump(); }
    bool canRemoveSelected() const;
    bool allActions() const { return m_allActions; }
    void setAllActions(bool all);
    int examHintTotal() const;
    QString examLinkLabel() const;
    // "2 hints from 1 lecture · 1 lecture without study notes"
    QString examHeaderLine() const;
    QString examCramLine() const;
    int stressedCount() const;
    // "1 lecture without study notes"; "" when every lecture has material.
    QString examMissingNotes() const;
    QAbstractItemModel *examCards() { return m_rows.examCards(); }
    LectureStudyViewModel *study() { return &m_study; }
    QAbstractItemModel *allActionRows() { return m_rows.allActionRows(); }
    const std::optional<ClassTutorTarget> &tutorTarget() const { return m_tutor.target(); }
    QString tutorLectureId() const { return m_tutor.lectureId(); }
    QString tutorSessionTitle() const { return tutorTarget() ? tutorTarget()->session.title : QString(); }
    // The draft of a hand-over that opens the chat; "" otherwise.
    QString tutorDraftRequest() const
    {
        const auto request = tutorTarget() ? tutorTarget()->draftRequest() : std::nullopt;
        return request ? request->first : QString();
    }
    QString tutorOwnerUserId() const { return tutorTarget() ? lectureOwner(tutorLectureId()) : QString(); }
    bool tutorHasRecord() const { return tutorTarget() && tutorTarget()->session.nativeSession.has_value(); }
    // Puts a target in place as given (the page itself always hands up the lecture's record).
    void setTutorTarget(std::optional<ClassTutorTarget> target) { m_tutor.setTarget(std::move(target)); }
    int classPanelTab() const { return m_tutor.panelTab(); }
    void setClassPanelTab(int tab) { m_tutor.setPanelTab(tab); }
    MacLectureMaterialsPanelModel *tutorMaterials() const { return m_tutor.materials(); }

    // ---- Library ----
    bool showLibrary() const { return m_library.shown(); }
    void setShowLibrary(bool show);
    QString libraryQuery() const { return m_library.query(); }
    void setLibraryQuery(const QString &query);
    QString libraryError() const { return m_library.error(); }
    QList<NativeSessionRecord> libraryCandidates() const { return m_library.candidates(shown(), profileId()); }
    QAbstractItemModel *libraryRows() { return m_rows.libraryRows(); }
    LibraryOverlay libraryOverlay() const { return LibraryOverlay(m_library.overlay(m_rows.libraryRowCount())); }
    QString libraryEmptyText() const { return m_library.emptyText(); }
    bool libraryRowsEnabled() const { return !busy() && m_library.error().isEmpty(); }

    bool showRemove() const { return m_sheets.showRemove(); }
    void setShowRemove(bool show)
    {
        if (m_sheets.setShowRemove(show))
            emit changed();
    }
    std::optional<QString> removeID() const { return m_sheets.removeID(); }
    bool showMembers() const { return m_sheets.showMembers(); }
    void setShowMembers(bool show)
    {
        if (m_sheets.setShowMembers(show))
            emit changed();
    }

    // ---- Operations ----
    // The opening task: tells the sidebar store, shows the saved copy, then reads the class.
    QCoro::Task<> open();
    // Reads the class, optionally sending one action with it. Dropped while busy.
    QCoro::Task<> load(std::optional<QJsonObject> action = std::nullopt);
    QCoro::Task<> attach(QStringList sessionIds);
    QCoro::Task<> remove(QString sessionId);
    QCoro::Task<> upload(QString path);
    QCoro::Task<> recordedLectureJoined(QString sessionId);
    QCoro::Task<> loadLibrary() { return m_library.load(); }
    // Puts these sessions into the class at once; the ids it put in.
    QSet<QString> showAdding(const QStringList &sessionIds);
    QCoro::Task<> readClass();
    QCoro::Task<> refreshStores();

    // For QML: each starts its task.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void retryPending();
    Q_INVOKABLE void addFromLibrary(const QString &sessionId);
    Q_INVOKABLE void retryLibrary();
    Q_INVOKABLE void askRemoveSelected();
    Q_INVOKABLE void confirmRemove();
    // A menu command ("members", "refresh", "addLecture", "recordLecture", "uploadAudio").
    Q_INVOKABLE void perform(const QString &action);
    void perform(MenuAction action, bool fromMenu = true);
    Q_INVOKABLE void startLectureRecording();
    Q_INVOKABLE void chooseUpload();
    // The sidebar (or another host) asks for this lecture.
    Q_INVOKABLE void openLecture(const QString &sessionId) { m_focus.openLecture(sessionId); }
    Q_INVOKABLE void showExamSheet() { setShowingExams(true); }
    // The exam sheet's quoted moment: that lecture's transcript at the text.
    Q_INVOKABLE void openMoment(const QString &lectureId, const QString &text) { m_focus.openMoment(lectureId, text); }
    // The exam sheet's tutor start ("" for the whole sheet).
    Q_INVOKABLE void learn(const QString &start);
    // The host's "ask the class tutor".
    Q_INVOKABLE void askTutor();
    void transcriptJumpRequested(const TranscriptJump &jump) { m_focus.openJump(jump); }
    Q_INVOKABLE ProjectMembersViewModel *membersModel(QObject *owner);
    // The open-lecture button: the host opens this session.
    Q_INVOKABLE void openOriginalSession();
    // A task of the all-actions list: flips its done state.
    Q_INVOKABLE void toggleAction(const QString &lectureId, const QString &actionId);
    // The owner of a lecture of the shown class, "" when it is none.
    Q_INVOKABLE QString lectureOwner(const QString &sessionId) const;

signals:
    void changed();
    void projectChanged();
    void showingExamsChanged(bool exams);
    void selectedChanged(const QString &sessionId);
    // The lecture's playback ends: another lecture or tab was chosen, the lecture was removed,
    // or the page went away.
    void playbackStopRequested();
    // The host's class tutor chat target (none: no lecture chosen).
    void tutorTargetChanged();
    void classPanelTabChanged();
    void openSessionRequested(const SessionRowData &row);

private:
    void reset();
    void setSelected(const QString &id) { m_focus.setSelected(id); }
    void keepSelectionValid() { m_focus.keepValid(); }
    void setResponse(std::optional<NativeClassSeriesResponse> response);
    void adoptFromStore();
    void onAccountChanged();
    void takeAddRequest();
    void refreshDerived();
    // Points the tutor at the chosen lecture; one that opens the chat carries its question.
    void handTutorUp(bool opens) { m_tutor.handUp(lecture(), opens); }
    void launch(QCoro::Task<> task);
    QCoro::Task<> requireSession();
    // Runs `step` once the account has a session, unless the page moved on meanwhile; the
    // failure it ended with (none: it went through, or the page moved on before it began).
    QCoro::Task<Tasks::Attempt<void>> signedIn(quint64 round, std::function<QCoro::Task<>()> step);
    QString profileId() const;
    // Whether a task begun in `round` still speaks for the page.
    bool current(quint64 round) const { return m_activity.current(round); }

    Dependencies m_deps;
    QPointer<AccountSession> m_account;
    QPointer<NativeSessionStore> m_sessions;
    ProjectRowData m_project;
    std::optional<NativeClassSeriesResponse> m_preview;
    ClassSeriesWorkspaceSidebar m_sidebar;

    std::optional<NativeClassSeriesResponse> m_response;
    ClassSeriesWorkspaceFocus m_focus;
    ClassSeriesWorkspaceActivity m_activity;
    ClassSeriesWorkspaceSheets m_sheets;
    ClassSeriesWorkspaceAdding m_adding;
    bool m_allActions = false;

    ClassSeriesWorkspaceCommands m_commands;
    ClassSeriesWorkspaceRows m_rows;
    ClassSeriesWorkspaceCapture m_capture;
    ClassSeriesWorkspaceLibrary m_library;
    ClassSeriesWorkspaceTutor m_tutor;
    LectureStudyViewModel m_study;
};
