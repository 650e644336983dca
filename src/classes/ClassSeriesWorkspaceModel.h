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
    // "spinner", "refreshing" or "" (no status line)
    Q_PROPERTY(StatusKind statusKind READ statusKind NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY changed)
    // "exams", "study", "empty" or "" (nothing)
    Q_PROPERTY(MainArea mainArea READ mainArea NOTIFY changed)
    Q_PROPERTY(QStringList tabTitles READ tabTitles CONSTANT)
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
    Q_PROPERTY(LectureStudyViewModel *study READ study CONSTANT)

    // "error", "loading", "empty" or "" (rows shown)
    Q_PROPERTY(LibraryOverlay libraryOverlay READ libraryOverlay NOTIFY changed)
    Q_PROPERTY(bool libraryRowsEnabled READ libraryRowsEnabled NOTIFY changed)

    // The class tutor chat the host shows beside the page (its lecture and side panel are the
    // tutor's): that lecture's session row, and the question a hand-over puts into its composer.
    Q_PROPERTY(QString tutorSessionTitle READ tutorSessionTitle NOTIFY tutorTargetChanged)
    Q_PROPERTY(QString tutorDraftRequest READ tutorDraftRequest NOTIFY tutorTargetChanged)
    Q_PROPERTY(QString tutorOwnerUserId READ tutorOwnerUserId NOTIFY tutorTargetChanged)
    // The target's row carries the lecture's record: the host shows the lecture side panel around
    // the chat; without one, the chat alone.
    Q_PROPERTY(bool tutorHasRecord READ tutorHasRecord NOTIFY tutorTargetChanged)

    // The page's parts, each with the state it keeps.
    Q_PROPERTY(ClassSeriesWorkspaceActivity *activity READ activity CONSTANT)
    Q_PROPERTY(ClassSeriesWorkspaceFocus *focus READ focus CONSTANT)
    Q_PROPERTY(ClassSeriesWorkspaceLibrary *library READ library CONSTANT)
    Q_PROPERTY(ClassSeriesWorkspaceRows *rows READ rows CONSTANT)
    Q_PROPERTY(ClassSeriesWorkspaceCapture *capture READ capture CONSTANT)
    Q_PROPERTY(ClassSeriesWorkspaceSheets *sheets READ sheets CONSTANT)
    Q_PROPERTY(ClassSeriesWorkspaceTutor *tutor READ tutor CONSTANT)
    Q_MOC_INCLUDE("projects/ProjectMembersViewModel.h")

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

    // ---- Parts ----
    // What runs (busy, generating, the message line) and the round of the page's work.
    ClassSeriesWorkspaceActivity *activity() { return &m_activity; }
    // The chosen lecture and tab, the exam sheet, the transcript's quote and time link.
    ClassSeriesWorkspaceFocus *focus() { return &m_focus; }
    const ClassSeriesWorkspaceFocus *focus() const { return &m_focus; }
    // The sheet of saved lectures to add.
    ClassSeriesWorkspaceLibrary *library() { return &m_library; }
    // The library's, the all-actions' and the exam sheet's lists.
    ClassSeriesWorkspaceRows *rows() { return &m_rows; }
    // The recording and the upload that bring a lecture, and the upload still to be joined.
    ClassSeriesWorkspaceCapture *capture() { return &m_capture; }
    // The members sheet and the removal's confirmation.
    ClassSeriesWorkspaceSheets *sheets() { return &m_sheets; }
    // The class tutor chat's target and its side panel.
    ClassSeriesWorkspaceTutor *tutor() { return &m_tutor; }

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
    int actionCount() const;
    StatusKind statusKind() const;
    QString statusText() const { return m_activity.statusText(hasClass()); }
    QString bannerText() const { return m_activity.bannerText(hasClass()); }
    MainArea mainArea() const;
    QStringList tabTitles() const;
    bool hasLecture() const { return m_focus.lecture() != nullptr; }
    QString lectureTitle() const;
    QString lectureTime() const;
    QString lectureTranscript() const;
    // The quoted text the transcript reveals ("" when nothing is asked for).
    QString sourceQuery() const { return m_focus.sourceQuery().value_or(QString()); }
    bool canRemoveSelected() const;
    bool allActions() const { return m_allActions; }
    void setAllActions(bool all);
    int examHintTotal() const;
    QString examLinkLabel() const;
    // "2 hints from 1 lecture · 1 lecture without study notes"
    QString examHeaderLine() const;
    QString examCramLine() const;
    // "1 lecture without study notes"; "" when every lecture has material.
    QString examMissingNotes() const;
    LectureStudyViewModel *study() { return &m_study; }
    QString tutorSessionTitle() const { return m_tutor.target() ? m_tutor.target()->session.title : QString(); }
    // The draft of a hand-over that opens the chat; "" otherwise.
    QString tutorDraftRequest() const
    {
        const auto request = m_tutor.target() ? m_tutor.target()->draftRequest() : std::nullopt;
        return request ? request->first : QString();
    }
    QString tutorOwnerUserId() const { return m_tutor.target() ? lectureOwner(m_tutor.lectureId()) : QString(); }
    bool tutorHasRecord() const { return m_tutor.target() && m_tutor.target()->session.nativeSession.has_value(); }

    // ---- Library ----
    QList<NativeSessionRecord> libraryCandidates() const { return m_library.candidates(shown(), profileId()); }
    LibraryOverlay libraryOverlay() const { return LibraryOverlay(m_library.overlay(m_rows.libraryRowCount())); }
    bool libraryRowsEnabled() const { return !m_activity.busy() && m_library.error().isEmpty(); }

    // ---- Operations ----
    // The opening task: tells the sidebar store, shows the saved copy, then reads the class.
    QCoro::Task<> open();
    // Reads the class, optionally sending one action with it. Dropped while busy.
    QCoro::Task<> load(std::optional<QJsonObject> action = std::nullopt);
    QCoro::Task<> attach(QStringList sessionIds);
    QCoro::Task<> remove(QString sessionId);
    QCoro::Task<> upload(QString path);
    QCoro::Task<> recordedLectureJoined(QString sessionId);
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
    // The exam sheet's tutor start ("" for the whole sheet).
    Q_INVOKABLE void learn(const QString &start);
    // The host's "ask the class tutor".
    Q_INVOKABLE void askTutor();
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
    // The lecture's playback ends: another lecture or tab was chosen, the lecture was removed,
    // or the page went away.
    void playbackStopRequested();
    // The host's class tutor chat target (none: no lecture chosen).
    void tutorTargetChanged();
    void openSessionRequested(const SessionRowData &row);

private:
    void reset();
    void setResponse(std::optional<NativeClassSeriesResponse> response);
    void adoptFromStore();
    void onAccountChanged();
    void takeAddRequest();
    void refreshDerived();
    // Points the tutor at the chosen lecture; one that opens the chat carries its question.
    void handTutorUp(bool opens) { m_tutor.handUp(m_focus.lecture(), opens); }
    void launch(QCoro::Task<> task);
    QCoro::Task<> requireSession();
    // Runs `step` once the account has a session, unless the page moved on meanwhile; the
    // failure it ended with (none: it went through, or the page moved on before it began).
    QCoro::Task<Tasks::Attempt<void>> signedIn(quint64 round, std::function<QCoro::Task<>()> step);
    QString profileId() const;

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
