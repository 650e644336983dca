#pragma once

#include "projects/ProjectMeetingPicker.h"
#include "projects/ProjectMemoryRowText.h"
#include "projects/ProjectFilesServices.h"
#include "projects/ProjectScreenContext.h"

#include "backend/projects/ProjectsClient.h"

#include "backend/models/NativeSessionRecord.h"
#include "backend/models/ProjectCloudTimelineItem.h"
#include "backend/stores/SessionRowData.h"
#include "chat/ChatAttachment.h"
#include "platform/KeyedListModel.h"
#include "backend/projects/ProjectRecords.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class AccountSession;
class Clock;
class NativeSessionStore;
class ProjectCloudStore;
class ProjectTimelineRows;
class ProjectTimelineFileImport;

// One drawn entry of the timeline: the entry, its place in the list and what the row needs of
// the tab's rules (whether it may be removed, its stored image, its cleaned detail line).
struct ProjectTimelineEntry
{
    int offset = 0;
    ProjectCloudTimelineItem item;
    bool isMeeting = false;
    bool canRemove = false;
    QString imagePath;
    QString displayDetail;

    bool operator==(const ProjectTimelineEntry &) const = default;
};

// The Sessions and Files tabs of a project (and the compact "Add meeting" button above its
// Overview): which timeline entries a mode shows, who may remove one, what can be added, and
// every flow that adds, removes or opens an entry. All flows run on the main thread behind one
// busy flag and report in one status line; after a write the project store (and for meetings
// the session store) is reloaded, and the rows follow the stores. A flow that is running when
// the tab goes away still finishes its write and its store reloads.
//
// Made in C++ with its dependencies, or in QML: the host sets `account`, `projectStore`,
// `sessionStore`, `project` and `filter`, then calls start() once it is shown.
class ProjectFilesContentModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The project screen makes it.")
    Q_MOC_INCLUDE("backend/AccountSession.h")
    Q_MOC_INCLUDE("backend/stores/NativeSessionStore.h")
    Q_MOC_INCLUDE("backend/projects/ProjectCloudStore.h")

    // Made by the project screen from its context (see ProjectDetailViewModel::files()); the
    // account is read by the file previews.
    Q_PROPERTY(AccountSession *account READ account NOTIFY dependenciesChanged)
    Q_PROPERTY(ProjectRowData project READ project WRITE setProject NOTIFY projectChanged)
    Q_PROPERTY(ProjectLibraryFilter filter READ filter WRITE setFilter NOTIFY filterChanged)

    Q_PROPERTY(QAbstractItemModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString addButtonTitle READ addButtonTitle NOTIFY filterChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY filterChanged)

    Q_PROPERTY(int selectedInsertIndex READ selectedInsertIndex NOTIFY selectedInsertIndexChanged)
    Q_PROPERTY(bool showInsertOptions READ showInsertOptions WRITE setShowInsertOptions NOTIFY sheetsChanged)
    Q_PROPERTY(bool showFileChoice READ showFileChoice WRITE setShowFileChoice NOTIFY sheetsChanged)
    Q_PROPERTY(bool showTextEditor READ showTextEditor WRITE setShowTextEditor NOTIFY sheetsChanged)
    Q_PROPERTY(bool showMeetingPicker READ showMeetingPicker WRITE setShowMeetingPicker NOTIFY sheetsChanged)
    Q_PROPERTY(TextInsertKind textInsertKind READ textInsertKind NOTIFY textInsertKindChanged)
    Q_PROPERTY(QString textDraft READ textDraft WRITE setTextDraft NOTIFY textDraftChanged)
    Q_PROPERTY(bool isSavingTimeline READ isSavingTimeline NOTIFY isSavingTimelineChanged)
    Q_PROPERTY(bool isLoadingMeetings READ isLoadingMeetings NOTIFY isLoadingMeetingsChanged)
    // A change is saved or picked files are read: the controls that start a change are off.
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(QString timelineMessage READ timelineMessage NOTIFY timelineMessageChanged)

    // The removal confirmation: shown while an entry waits for it.
    Q_PROPERTY(bool hasPendingRemove READ hasPendingRemove NOTIFY pendingRemoveChanged)
    Q_PROPERTY(QString pendingRemoveMessage READ pendingRemoveMessage NOTIFY pendingRemoveChanged)

    // The meeting picker: the offered meetings the search lists, the search, the ticks.
    Q_PROPERTY(ProjectMeetingPicker *picker READ picker CONSTANT)
    Q_PROPERTY(QString pickerEmptyText READ pickerEmptyText NOTIFY pickerChanged)
    Q_PROPERTY(int selectionCount READ selectionCount NOTIFY pickerChanged)

public:
    // Takes the account and the stores from the project screen's context.
    ProjectScreenContext *context() const { return m_context; }
    void setContext(ProjectScreenContext *context);

    enum class ProjectLibraryFilter { All, Meetings, Files };
    Q_ENUM(ProjectLibraryFilter)
    // What the text sheet adds to the timeline.
    enum class TextInsertKind { Note, Decision };
    Q_ENUM(TextInsertKind)

    // The timeline writes and the file steps the flows use.
    using Services = ProjectFilesServices;

    struct Dependencies
    {
        AccountSession *account = nullptr;
        ProjectCloudStore *projects = nullptr;
        NativeSessionStore *sessions = nullptr;
        // The account's once-per-session start; none: nothing to run.
        std::function<QCoro::Task<>()> bootstrap;
        Clock *clock = nullptr; // the system clock when null
        Services services;
    };

    static constexpr int maxPickedFiles = 8;
    static constexpr double imageMaxSide = 2048;
    static constexpr int menuHandOverMs = 400;

    explicit ProjectFilesContentModel(QObject *parent = nullptr);
    ProjectFilesContentModel(Dependencies deps, ProjectRowData project, ProjectLibraryFilter filter,
                             QObject *parent = nullptr);
    ~ProjectFilesContentModel() override;

    AccountSession *account() const { return m_deps.account; }
    void setAccount(AccountSession *account);
    ProjectCloudStore *projectStore() const { return m_deps.projects; }
    void setProjectStore(ProjectCloudStore *store);
    NativeSessionStore *sessionStore() const { return m_deps.sessions; }
    void setSessionStore(NativeSessionStore *store);
    ProjectRowData project() const { return m_project; }
    void setProject(const ProjectRowData &project);
    ProjectLibraryFilter filter() const { return m_filter; }
    void setFilter(ProjectLibraryFilter filter);
    Services &services() { return m_deps.services; }

    // ---- Reads ----------------------------------------------------------------------------------
    // The project store's row of the tab's project, else the row the tab was given.
    ProjectRowData currentProject() const;
    // The entries the mode shows, in timeline order.
    QList<ProjectCloudTimelineItem> timelineRows() const;
    bool canRemove(const ProjectCloudTimelineItem &item) const;
    QString imagePath(const ProjectCloudTimelineItem &item) const;
    // The user's sessions not yet in the project (lectures only for a class), in store order.
    QList<NativeSessionRecord> meetingsToAdd() const;
    static bool isMeetingRow(const ProjectCloudTimelineItem &item);
    // Whether an entry's source type names a file ("file", "file_upload", ...).
    static bool isFileKind(const QString &sourceType);

    QAbstractItemModel *rows() { return &m_rows; }
    const QList<ProjectTimelineEntry> &entries() const { return m_rows.records(); }
    QString addButtonTitle() const;
    QString emptyText() const;

    int selectedInsertIndex() const { return m_selectedInsertIndex; }
    bool showInsertOptions() const { return m_showInsertOptions; }
    void setShowInsertOptions(bool show);
    bool showFileChoice() const { return m_showFileChoice; }
    void setShowFileChoice(bool show);
    bool showTextEditor() const { return m_showTextEditor; }
    void setShowTextEditor(bool show);
    bool showMeetingPicker() const { return m_showMeetingPicker; }
    void setShowMeetingPicker(bool show);
    TextInsertKind textInsertKind() const { return m_textInsertKind; }
    QString textDraft() const { return m_textDraft; }
    void setTextDraft(const QString &draft);
    bool isSavingTimeline() const { return m_isSavingTimeline; }
    bool isLoadingMeetings() const { return m_isLoadingMeetings; }
    bool isReadingFiles() const { return m_readingFiles > 0; }
    bool isBusy() const { return m_isSavingTimeline || m_readingFiles > 0; }
    QString timelineMessage() const { return m_timelineMessage; }
    bool hasPendingRemove() const { return m_pendingRemove.has_value(); }
    QString pendingRemoveMessage() const;

    ProjectMeetingPicker *picker() { return &m_picker; }
    QString pickerEmptyText() const;
    int selectionCount() const { return int(m_picker.selection().size()); }

    // ---- Controls (QML) -------------------------------------------------------------------------
    // The work when the tab is shown: the stores' saved copies, then the user's sessions.
    Q_INVOKABLE void start();
    // The add button of the mode.
    Q_INVOKABLE void pressAddButton();
    // The add menu at a zero-based timeline position (nothing while saving).
    Q_INVOKABLE void openInsertOptions(int index);
    // The add menu's four choices: the menu closes now, the next sheet opens 0.4 s later.
    Q_INVOKABLE void chooseAddMeeting();
    Q_INVOKABLE void chooseUploadFile();
    Q_INVOKABLE void chooseAddNote();
    Q_INVOKABLE void chooseAddDecision();
    // The file choice: the image dialog in the Pictures folder, or the file dialog.
    Q_INVOKABLE void choosePhotoLibrary();
    Q_INVOKABLE void chooseFilesPanel();
    // The meeting picker.
    Q_INVOKABLE void toggleMeeting(const QString &sessionId);
    Q_INVOKABLE void refreshMeetings();
    Q_INVOKABLE void addMeetings();
    // A click on the entry at that offset: a meeting opens; other entries show their content.
    Q_INVOKABLE void openEntry(int offset);
    // The remove control of the entry at that offset, then the confirmation's two answers.
    Q_INVOKABLE void askRemove(int offset);
    Q_INVOKABLE void confirmRemove();
    Q_INVOKABLE void cancelRemove();
    // The note or decision sheet's save.
    Q_INVOKABLE void saveText();

    // ---- Flows (awaitable for tests) ------------------------------------------------------------
    QCoro::Task<> startAsync();
    QCoro::Task<> loadMeetings(bool force);
    QCoro::Task<> addSelectedMeetings();
    QCoro::Task<> removeTimelineItem(ProjectCloudTimelineItem item);
    QCoro::Task<> removeTimelineMeeting(ProjectCloudTimelineItem item);
    using Operation = std::function<QCoro::Task<>(const ProjectsClient &client)>;
    // What a change does once saved and the projects are reloaded: the sessions reload too when it
    // moved meetings, and `saved` runs before the success message (none: the text editor closes).
    struct AfterSave
    {
        bool reloadSessions; // no initialiser: a default argument may not use one of a nested type
        std::function<void()> saved;
    };
    QCoro::Task<> saveTimelineChange(QString progressMessage, QString successMessage, Operation operation,
                                     AfterSave after = {});
    QCoro::Task<> saveTextInsert();
    void openTimelineSession(const ProjectCloudTimelineItem &item);
    QCoro::Task<> loadAndOpenTimelineSession(QString sessionId);

    // The file dialog's and the photo dialog's flows: files read, photos named, then inserted.
    ProjectTimelineFileImport &fileImport() { return *m_import; }

signals:
    void dependenciesChanged();
    void projectChanged();
    void filterChanged();
    void selectedInsertIndexChanged();
    void sheetsChanged();
    void textInsertKindChanged();
    void textDraftChanged();
    void isSavingTimelineChanged();
    void isLoadingMeetingsChanged();
    void isBusyChanged();
    void timelineMessageChanged();
    void pendingRemoveChanged();
    void pickerChanged();
    // A meeting of the timeline to show in the project screen: a record the session list holds,
    // so the screen shows it at once.
    void openSession(const SessionRowData &row);
    void openMeeting(const QString &sessionId, const QString &title);

private:
    // The file and photo imports work on the tab's state.
    friend class ProjectTimelineFileImport;

    void connectStores();
    void refreshRows();
    void refreshPicker();
    // The rows builder over the tab's project as the store holds it now.
    ProjectTimelineRows timeline() const;
    // The client of this model's account.
    ProjectsClient client() const;
    // The account's start and a renewal when due (their failures passed over, the call that
    // follows shows them); whether a token is held then.
    QCoro::Task<bool> prepareFlow();
    // Reloads the sessions unless a load runs or nobody is signed in (then says so); true once loaded.
    QCoro::Task<bool> reloadSessions(bool force, QString signInMessage);
    QString userId() const;
    QString userEmail() const;
    QDateTime now() const;
    void presentAfterInsertMenuDismiss(std::function<void()> action);
    void beginTextInsert(TextInsertKind kind);
    void openMeetingPicker();
    void setSheet(bool &shown, bool show);
    void setSaving(bool saving);
    void setLoadingMeetings(bool loading);
    void setReadingFiles(int delta);
    void setMessage(const QString &message);
    void setSelectedInsertIndex(int index);
    void openRecord(const NativeSessionRecord &record);

    Dependencies m_deps;
    ProjectRowData m_project;
    ProjectLibraryFilter m_filter = ProjectLibraryFilter::Meetings;
    KeyedListModel<ProjectTimelineEntry> m_rows;
    ProjectMeetingPicker m_picker;
    QList<QMetaObject::Connection> m_storeConnections;

    int m_selectedInsertIndex = 0;
    bool m_showInsertOptions = false;
    bool m_showFileChoice = false;
    bool m_showTextEditor = false;
    bool m_showMeetingPicker = false;
    TextInsertKind m_textInsertKind = TextInsertKind::Note;
    QString m_textDraft;
    bool m_isSavingTimeline = false;
    bool m_isLoadingMeetings = false;
    int m_readingFiles = 0;
    QString m_timelineMessage;
    std::optional<ProjectCloudTimelineItem> m_pendingRemove;
    QString m_picturesFolder;
    QPointer<ProjectScreenContext> m_context;
    std::unique_ptr<ProjectTimelineFileImport> m_import;
};

Q_DECLARE_METATYPE(ProjectTimelineEntry)
