#pragma once

#include "projects/ProjectScreenContext.h"

#include "platform/KeyedListModel.h"
#include "backend/projects/NativeContribution.h"
#include "projects/ContributionWeekHistory.h"
#include "projects/NativeContributionComposerModel.h"
#include "backend/projects/ProjectRecords.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class ProjectsClient;
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AccountSession;
class Clock;
class NotificationCenter;
class ProjectAsksStore;
class ProjectCloudStore;
struct ProjectAsk;

// One task as its row shows it, with who may do what already decided.
struct ContributionTaskRow
{
    QString id;
    QString title;
    QString owner;
    bool done = false;
    QString completedLine; // "Completed Mar 3", or empty
    QString fromLine;      // "From <session>", or empty
    bool busy = false;     // its completion is being saved
    bool checkEnabled = false;
    bool showEdit = false; // "Reassign / edit"
    QString checkLabel;    // "Complete <title>" / "Reopen <title>"

    bool operator==(const ContributionTaskRow &) const = default;
};

// One open ask as the tab's rows show it.
struct ContributionAskRow
{
    QString id;
    QString title;
    QString fromName;
    QString toName;
    QString request;
    QString button; // "Reply", "Edit / withdraw" or empty

    bool operator==(const ContributionAskRow &) const = default;
};

// The contributions tab of a project that is not a class: the member tasks in progress,
// recently completed and archived, a week-by-week history of completed work, and assigning and
// completing work. It shows the last saved copy first, then reloads on appearance, on the
// account's changes, when the window becomes active and every 30 seconds while the window is
// active with no draft open and no completion in flight. A reply that overlapped a write is
// dropped so it never undoes the write. Main thread only.
class NativeProjectContributionViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The project screen makes it.")
    // Made by the project screen from its context (see ProjectDetailViewModel::contributions()).
    Q_PROPERTY(QString projectId READ projectId WRITE setProjectId NOTIFY projectIdChanged)
    Q_MOC_INCLUDE("backend/AccountSession.h")
    Q_MOC_INCLUDE("backend/projects/ProjectCloudStore.h")
    Q_MOC_INCLUDE("design/NotificationCenter.h")
    Q_MOC_INCLUDE("backend/projects/ProjectAsksStore.h")

    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    Q_PROPERTY(QString busyId READ busyId NOTIFY stateChanged)
    Q_PROPERTY(QString askNotice READ askNotice NOTIFY stateChanged)
    Q_PROPERTY(bool canAssign READ canAssign NOTIFY stateChanged)
    Q_PROPERTY(int workingCount READ workingCount NOTIFY stateChanged)
    Q_PROPERTY(int needsYouCount READ needsYouCount NOTIFY stateChanged)
    Q_PROPERTY(int openAskCount READ openAskCount NOTIFY stateChanged)
    Q_PROPERTY(int recentCount READ recentCount NOTIFY stateChanged)
    Q_PROPERTY(int archivedCount READ archivedCount NOTIFY stateChanged)
    Q_PROPERTY(int historyBlockCount READ historyBlockCount NOTIFY stateChanged)
    Q_PROPERTY(QAbstractItemModel *needsYouAsks READ needsYouModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel *openAsks READ openAsksModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel *activeTasks READ activeModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel *recentTasks READ recentModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel *archivedTasks READ archivedModel CONSTANT)
    Q_PROPERTY(NativeContributionComposerModel *composer READ composer NOTIFY composerChanged)

    // The weekly history.
    Q_PROPERTY(QString selectedWeek READ selectedWeek NOTIFY stateChanged)
    Q_PROPERTY(QString shownWeek READ shownWeek NOTIFY stateChanged)
    Q_PROPERTY(QString historyHeading READ historyHeading NOTIFY stateChanged)
    Q_PROPERTY(QString shownWeekLabel READ shownWeekLabel NOTIFY stateChanged)
    Q_PROPERTY(QVariantList weekChoices READ weekChoices NOTIFY stateChanged)
    Q_PROPERTY(QString historySummary READ historySummary NOTIFY stateChanged)
    Q_PROPERTY(QAbstractItemModel *historyBlocks READ historyModel CONSTANT)

public:
    // Takes the account and the stores from the project screen's context.
    ProjectScreenContext *context() const { return m_context; }
    void setContext(ProjectScreenContext *context);

    struct Dependencies
    {
        AccountSession *account = nullptr;
        ProjectCloudStore *projects = nullptr;
        NotificationCenter *notices = nullptr;
        // Asks of the project waiting for the user; none shows none.
        ProjectAsksStore *asks = nullptr;
        Clock *clock = nullptr; // the shared clock when none
        // Whether the window is active; the application's state when none.
        std::function<bool()> isActive;
    };

    static constexpr int pollIntervalMs = 30'000;
    static constexpr qint64 recentSeconds = 604'800;
    static inline const QString savedCopyPrefix = QStringLiteral("Showing the last saved copy. ");

    explicit NativeProjectContributionViewModel(QObject *parent = nullptr);
    NativeProjectContributionViewModel(Dependencies deps, QString projectId, QObject *parent = nullptr);
    ~NativeProjectContributionViewModel() override;

    AccountSession *account() const { return m_deps.account; }
    void setAccount(AccountSession *account);
    ProjectCloudStore *projectStore() const { return m_deps.projects; }
    void setProjectStore(ProjectCloudStore *store);
    NotificationCenter *notices() const { return m_deps.notices; }
    void setNotices(NotificationCenter *notices);
    ProjectAsksStore *asksStore() const { return m_deps.asks; }
    void setAsksStore(ProjectAsksStore *store);
    QString projectId() const { return m_projectId; }
    void setProjectId(const QString &id);

    bool loaded() const { return m_loaded; }
    bool loading() const { return m_loading; }
    QString message() const { return m_message; }
    QString busyId() const { return m_busyId; }
    QString askNotice() const { return m_askNotice; }
    int mutationRevision() const { return m_mutationRevision; }
    QDateTime now() const { return m_now; }
    const NativeContributionSnapshot &snapshot() const { return m_snapshot; }
    NativeContributionComposerModel *composer() const { return m_composer; }
    KeyedListModelBase *needsYouModel() { return &m_needsYouRows; }
    KeyedListModelBase *openAsksModel() { return &m_openAskRows; }
    KeyedListModelBase *activeModel() { return &m_activeRows; }
    KeyedListModelBase *recentModel() { return &m_recentRows; }
    KeyedListModelBase *archivedModel() { return &m_archivedRows; }
    KeyedListModelBase *historyModel() { return &m_historyRows; }

    // The live row of the project (the store's), else a row that only names it.
    ProjectRowData currentProject() const;
    // The members work can be assigned to: not removed or revoked, not read-only, with an e-mail.
    QList<ProjectCloudMember> members() const;
    // The project's asks still open: not answered, not drafts, not already turned into a task.
    QList<ProjectAsk> openAsks() const;
    // The open asks addressed to the user.
    QList<ProjectAsk> needsYou() const;
    QList<ProjectCloudTask> active() const;
    QList<ProjectCloudTask> recent() const;
    QList<ProjectCloudTask> archived() const;
    QString cacheKey() const;
    bool canComplete(const ProjectCloudTask &task) const;
    bool canEdit(const ProjectCloudTask &task) const;
    bool canAssign() const;
    int workingCount() const;
    int needsYouCount() const { return m_needsYouRows.count(); }
    int openAskCount() const { return m_openAskRows.count(); }
    int recentCount() const { return m_recentRows.count(); }
    int archivedCount() const { return m_archivedRows.count(); }
    int historyBlockCount() const { return m_historyRows.count(); }

    QString selectedWeek() const { return m_selectedWeek; }
    // The weekly history of the snapshot now, at the chosen week.
    ContributionWeekHistory history() const { return {m_snapshot, m_now, m_selectedWeek}; }
    QString shownWeek() const { return history().shownWeek(); }
    QString historyHeading() const { return history().heading(); }
    QString shownWeekLabel() const { return history().shownWeekLabel(); }
    QVariantList weekChoices() const { return history().choices(); }
    QString historySummary() const;
    // The shown week's records, in completion order.
    QList<NativeContributionRecord> weekRecords() const { return history().records(); }
    QList<ContributionHistoryBlock> historyBlocks() const { return history().blocks(); }

    // The tab came on screen (and again for a new project): the saved copy, a reload, the poll.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void refresh();
    // One reload at a time: a call while one runs is dropped.
    QCoro::Task<> reload();
    // Opens the composer on the task with this id, or on a new assignment for an empty id.
    Q_INVOKABLE void begin(const QString &taskId);
    Q_INVOKABLE void closeComposer();
    // Saves the composer's draft; throws to the composer, which shows the error.
    QCoro::Task<> save(QString title, ProjectCloudMember member);
    // Marks the task done or open again; one at a time across the tab.
    Q_INVOKABLE void toggle(const QString &taskId);
    QCoro::Task<> toggleTask(ProjectCloudTask task);
    Q_INVOKABLE void chooseWeek(const QString &weekKey);
    // One pass of the 30-second poll: the clock moves on; a reload only when the window is
    // active, no draft is open and no completion is in flight.
    void pollTick();
    // The reply sheet of an ask finished with this notice.
    Q_INVOKABLE void replyFinished(const QString &notice);
    // The buttons of an ask row.
    Q_INVOKABLE void askAction(const QString &askId);

signals:
    void dependenciesChanged();
    void projectIdChanged();
    void stateChanged();
    void composerChanged();
    // "Reply" and "Edit / withdraw" of an ask: the host opens the ask's sheet.
    void replyRequested(const QString &askId);
    void editRequested(const QString &askId);

private:
    QDateTime clockNow() const;
    bool windowActive() const;
    ProjectsClient client() const;
    // A live session, or a failure asking to sign in.
    QCoro::Task<> requireSession();
    void restoreCached();
    // A saved task replaces its row; the list and the projects then load again.
    void keepSaved(const ProjectCloudTask &saved);
    void followUpAfterWrite();
    void rebuild();
    ContributionTaskRow rowOf(const ProjectCloudTask &task) const;
    QList<ContributionAskRow> openAskRows() const;
    QList<ContributionAskRow> needsYouRows() const;
    void connectSources();
    enum class Rows { Keep, Rebuild };
    template<typename Source>
    void replaceSource(Source *&slot, Source *source, Rows rows);
    void resetForProject();
    // Drops what is shown and any read in flight; the poll keeps its state.
    void forgetShown();
    QString signedInUser() const;
    void loadAsks();
    ContributionAskRow askRowOf(const ProjectAsk &ask) const;

    Dependencies m_deps;
    QString m_projectId;
    NativeContributionSnapshot m_snapshot;
    bool m_loaded = false;
    bool m_loading = false;
    QString m_message;
    QString m_busyId;
    QString m_selectedWeek;
    QDateTime m_now;
    int m_mutationRevision = 0;
    // Moves on with every switch of project, so a late reply for the old one is dropped.
    int m_generation = 0;
    // Whose rows are shown: a change of user forgets them.
    QString m_accountUserId;
    QString m_askNotice;
    // The assignment being composed (its title and member are edited in the composer model).
    struct NativeContributionDraft
    {
        QString id;
        std::optional<ProjectCloudTask> existing;
    };
    std::optional<NativeContributionDraft> m_draft;
    QPointer<NativeContributionComposerModel> m_composer;
    QTimer m_poll;
    QList<QMetaObject::Connection> m_sourceConnections;
    KeyedListModel<ContributionAskRow> m_needsYouRows;
    KeyedListModel<ContributionAskRow> m_openAskRows;
    KeyedListModel<ContributionTaskRow> m_activeRows;
    KeyedListModel<ContributionTaskRow> m_recentRows;
    KeyedListModel<ContributionTaskRow> m_archivedRows;
    KeyedListModel<ContributionHistoryBlock> m_historyRows;
    QPointer<ProjectScreenContext> m_context;
};
