#pragma once

#include "sessions/MacSidebarDeleteTarget.h"
#include "app/shell/SidebarRow.h"
#include "backend/models/NativeSessionRecord.h"
#include "platform/KeyedListModel.h"
#include "backend/projects/ProjectRecords.h"
#include "recorder/RecordingManifest.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <functional>
#include <optional>

class AccountSession;
class AppModel;
class Clock;
class MacDeleteConfirmSheetModel;
class SidebarCreateModel;
class MacClassLectures;
class Navigator;
class NativeSessionStore;
class ProjectCloudStore;
class RecorderController;

// The rules and the lifetime work of the signed-in window's left column: the two lists with
// their rows, heights and reveals, the selection the navigator's shown screen gives, the delete
// confirmation's target and the account-wide background work (busy polling, reloads when a
// recording is saved or the application comes back, seen and pins per account, the live
// channel, the inbox, class preparation).
class TovrinMacSidebarModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *sessionRows READ sessionRows CONSTANT)
    Q_PROPERTY(QAbstractItemModel *projectRows READ projectRows CONSTANT)
    Q_PROPERTY(int sessionsCount READ sessionsCount NOTIFY listsChanged)
    Q_PROPERTY(QString sessionsEmptyText READ sessionsEmptyText NOTIFY listsChanged)
    Q_PROPERTY(bool sessionsSettled READ sessionsSettled NOTIFY listsChanged)
    Q_PROPERTY(int sessionsMinHeight READ sessionsMinHeight NOTIFY listsChanged)
    Q_PROPERTY(int sessionsMaxHeight READ sessionsMaxHeight NOTIFY listsChanged)
    Q_PROPERTY(int projectsCount READ projectsCount NOTIFY listsChanged)
    Q_PROPERTY(int projectsHeight READ projectsHeight NOTIFY listsChanged)
    Q_PROPERTY(int projectsMinHeight READ projectsMinHeight NOTIFY listsChanged)
    Q_PROPERTY(QString projectsEmptyText READ projectsEmptyText NOTIFY listsChanged)
    Q_PROPERTY(bool uploadingAny READ uploadingAny NOTIFY listsChanged)
    Q_PROPERTY(bool anythingLoading READ anythingLoading NOTIFY listsChanged)
    Q_PROPERTY(bool homeSelected READ homeSelected NOTIFY selectionChanged)
    Q_PROPERTY(bool calendarSelected READ calendarSelected NOTIFY selectionChanged)
    Q_PROPERTY(QString sessionToReveal READ sessionToReveal NOTIFY sessionToRevealChanged)
    Q_PROPERTY(QString classToReveal READ classToReveal NOTIFY classToRevealChanged)
    Q_PROPERTY(bool pointerOnSessions READ pointerOnSessions WRITE setPointerOnSessions NOTIFY pointerOnSessionsChanged)
    Q_PROPERTY(QString dropTarget READ dropTarget NOTIFY listsChanged)
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY accountChanged)
    Q_PROPERTY(QString avatarInitial READ avatarInitial NOTIFY accountChanged)
    Q_PROPERTY(QString resolvedName READ resolvedName NOTIFY accountChanged)
    Q_PROPERTY(bool showsRecordingLine READ showsRecordingLine NOTIFY recordingLineChanged)
    Q_MOC_INCLUDE("sessions/MacDeleteConfirmSheetModel.h")
    Q_PROPERTY(MacDeleteConfirmSheetModel *deleteSheet READ deleteSheet NOTIFY pendingDeleteChanged)
    Q_PROPERTY(SidebarCreateModel *creator READ creator CONSTANT)
    Q_PROPERTY(QString recordingLine READ recordingLine NOTIFY recordingLineChanged)
public:
    // What the sidebar shows from pieces of the shell beside it: time labels, new marks, pins,
    // the removals behind the delete sheet, the live channel. Each left empty shows nothing of
    // its own (no time, nothing new, nothing pinned) and does nothing.
    struct Pieces
    {
        std::function<std::optional<QDateTime>(const QString &)> createdDate;
        std::function<std::optional<QDateTime>(const QString &)> sharedDate;
        std::function<QString(const QDateTime &date, const QDateTime &now)> shortTime;
        std::function<QString(const QDateTime &)> fullDate;
        std::function<bool(const QString &id, const std::optional<QDateTime> &arrived)> isNew;
        std::function<void(const QString &id)> markSeen;
        // Seen sessions and pins follow the account with this profile id.
        std::function<void(const QString &profileId)> track;
        std::function<QHash<QString, QString>()> pins;
        std::function<QStringList(const QStringList &ids)> pinnedFirst;
        std::function<void(const QString &id, bool pinned)> setPinned;
        // Keeps the live account channel open for this profile id (empty: closes it).
        std::function<void(const QString &profileId)> followLive;
        std::function<QCoro::Task<>()> loadInbox;
        // Carries a removal out: nothing on success, else the sentence the sheet shows.
        std::function<QCoro::Task<std::optional<QString>>(MacSidebarDeleteTarget)> remove;
    };

    struct Dependencies
    {
        AccountSession *account = nullptr;
        NativeSessionStore *sessions = nullptr;
        ProjectCloudStore *projects = nullptr;
        MacClassLectures *classes = nullptr;
        Navigator *navigator = nullptr;
        AppModel *model = nullptr;            // local recordings; none: no upload rows
        RecorderController *recorder = nullptr; // none: no recording line
        const Clock *clock = nullptr;         // Clock::shared() when null
        // Waits on the given milliseconds; QCoro::sleepFor when empty.
        std::function<QCoro::Task<>(qint64 ms)> wait;
        // The local recordings and which of them have a save state; from the model when empty.
        std::function<QList<RecordingManifest>()> visibleRecordings;
        std::function<QHash<QString, QString>()> uploadStatusTitles;
        std::function<int()> savedRecordingCount;
        Pieces pieces;
        // Connects the pieces' change signals to the new model (their changes redraw rows).
        std::function<void(TovrinMacSidebarModel &)> attach;
    };

    static constexpr qint64 pollMs = 15'000;

    // For QML: the application's dependencies from AppServices.
    explicit TovrinMacSidebarModel(QObject *parent = nullptr);
    TovrinMacSidebarModel(Dependencies dependencies, QObject *parent = nullptr);
    ~TovrinMacSidebarModel() override;

    // The application's dependencies, set once by the composition root (or a test).
    static void setApplicationDependencies(std::function<Dependencies()> make);

    KeyedListModel<SidebarRow> *sessionRows() { return &m_sessionRows; }
    KeyedListModel<SidebarRow> *projectRows() { return &m_projectRows; }
    // What a row's trailing text says: its fixed detail, or its time's label at the moment the
    // rows were last built or the minute last moved on (written at the first ask, then kept).
    QString detail(const SidebarRow &row) const;
    int sessionsCount() const { return int(m_sessionRows.records().size()); }
    // "No sessions yet", or nothing while the copy kept on this device is still being read.
    QString sessionsEmptyText() const;
    // Whether the sessions section shows what this device holds for the account: rows, or the
    // copy's read ended (found or not); false until the saved list's read has started and ended.
    bool sessionsSettled() const;
    int sessionsMinHeight() const;
    int sessionsMaxHeight() const;
    int projectsCount() const { return m_projectCount; }
    int projectsHeight() const { return m_projectsHeight; }
    int projectsMinHeight() const;
    QString projectsEmptyText() const;
    bool uploadingAny() const { return m_uploadingCount > 0; }
    bool anythingLoading() const { return m_anythingLoading; }
    bool homeSelected() const;
    bool calendarSelected() const;
    QString sessionToReveal() const { return m_sessionToReveal.value_or(QString()); }
    QString classToReveal() const;
    bool pointerOnSessions() const { return m_pointerOnSessions; }
    void setPointerOnSessions(bool on);
    QString dropTarget() const { return m_dropTarget.value_or(QString()); }
    bool isSignedIn() const;
    QString avatarInitial() const;
    QString resolvedName() const;
    bool showsRecordingLine() const;
    QString recordingLine() const;

    // What the shown screen opens: the session, project, exam sheet and lecture ids.
    std::optional<QString> openedSessionID() const;
    std::optional<QString> openedProjectID() const;
    std::optional<QString> openedClassExamsID() const;
    std::optional<QString> openedClassLectureID() const;

    // ---- Row actions (rows are named by their key in their list)
    Q_INVOKABLE void goHome();
    Q_INVOKABLE void openCalendar();
    // The section headings: the sessions page and the projects page, as their tabs open them.
    Q_INVOKABLE void openAllSessions();
    Q_INVOKABLE void openAllProjects();
    Q_INVOKABLE void activate(const QString &key);
    Q_INVOKABLE void toggleDisclosure(const QString &key);
    Q_INVOKABLE void togglePin(const QString &key);
    // A lecture's add row: a ClassMenuAction's name ("addLecture", "recordLecture", "uploadAudio");
    // any other is ignored.
    Q_INVOKABLE void addToClass(const QString &classId, const QString &action);
    // Drag and drop of lectures.
    Q_INVOKABLE void dragEntered(const QString &key);
    Q_INVOKABLE void dragExited(const QString &key);
    Q_INVOKABLE bool drop(const QString &key, const QStringList &texts);

    // The "New folder" flow; none without an account and a project store.
    SidebarCreateModel *creator() const { return m_creator; }

    // ---- Delete confirmation
    // The row's delete action: the confirmation for its target shows.
    Q_INVOKABLE void requestDelete(const QString &key);
    const std::optional<MacSidebarDeleteTarget> &pendingDelete() const { return m_pendingDelete; }
    MacDeleteConfirmSheetModel *deleteSheet() const { return m_deleteSheet; }
    void setPendingDelete(std::optional<MacSidebarDeleteTarget> target);

    // The row of a session or project in its list; -1 when it has none.
    Q_INVOKABLE int sessionIndex(const QString &id) const;
    Q_INVOKABLE int projectIndex(const QString &id) const;

    // The local recordings changed: rows, and a reload when one more of them is saved.
    void localRecordingsChanged();

    // Builds the rows again (a piece's state changed: pins, seen, time).
    Q_INVOKABLE void rebuild();

signals:
    void listsChanged();
    void selectionChanged();
    void sessionToRevealChanged();
    void classToRevealChanged();
    void pointerOnSessionsChanged();
    void accountChanged();
    void recordingLineChanged();
    void pendingDeleteChanged();
    // An item was deleted or left.
    void deleted(const QString &id);

private:
    void connectSources();
    void rebuildLists();
    void refreshRowTimes();
    void relabelRowTimes();
    std::optional<NativeSessionRecord> sessionForKey(const QString &key) const;
    std::optional<ProjectRowData> projectById(const QString &id) const;
    std::optional<SidebarRow> rowForKey(const QString &key) const;
    QString profileId() const;
    QDateTime now() const;
    void startPolling();
    void startClassPreparation();
    void followAccount();
    // Opens the live channel for the profile and loads the inbox.
    void reachOut(const QString &profileId);
    void followOpenedSession();
    void followFirstSession();
    void applicationBecameActive();
    void scheduleMinuteRedraw();
    QCoro::Task<> pollWhileLoading(quint64 generation);
    QCoro::Task<std::optional<QString>> remove(MacSidebarDeleteTarget target);
    void openAtRoot(int kind, const QString &id, const QString &parentId = {}, const QString &tab = {},
                    const QString &title = {});

    Dependencies m_deps;
    KeyedListModel<SidebarRow> m_sessionRows;
    KeyedListModel<SidebarRow> m_projectRows;
    int m_projectCount = 0;
    int m_projectsHeight = 0;
    int m_uploadingCount = 0;
    bool m_anythingLoading = false;
    QDateTime m_labelsAt; // the moment the rows' time labels are written for
    bool m_holdingRebuilds = false; // while the first display starts: one build after it
    quint64 m_pollGeneration = 0;
    quint64 m_minuteGeneration = 0;
    QString m_classPreparationKey;
    bool m_classPreparationStarted = false;
    std::optional<QString> m_trackedProfile;
    bool m_profileFollowed = false;
    bool m_reachOutPending = false; // the live channel and the inbox wait for the first screen
    std::optional<QString> m_lastOpenedSession;
    bool m_openedFollowed = false;
    std::optional<QString> m_firstSessionId;
    bool m_firstSessionSeen = false;
    std::optional<QString> m_sessionToReveal;
    bool m_pointerOnSessions = false;
    std::optional<QString> m_dropTarget;
    int m_savedCount = -1;
    std::optional<MacSidebarDeleteTarget> m_pendingDelete;
    MacDeleteConfirmSheetModel *m_deleteSheet = nullptr;
    SidebarCreateModel *m_creator = nullptr;
};
