#pragma once

#include "backend/AccountSession.h"
#include "backend/projects/ProjectCloudStore.h"
#include "sessions/deadlines/DeadlineInfo.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimeZone>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class Clock;

// The "Deadlines" card of a meeting: the session's stored deadline tasks, or, while none is
// stored, the record's deadline texts as unsaved tasks (never both); saving those texts the first
// time the card finds nothing stored; ticking (owner only) and adding. One status line reports.
class DeadlinesChecklistModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ProjectCloudStore *projectStore READ projectStore WRITE setProjectStore NOTIFY dependenciesChanged)
    Q_PROPERTY(AccountSession *account READ account WRITE setAccount NOTIFY dependenciesChanged)
    // Inputs from the decisions tab. An empty session id (no record) saves nothing.
    Q_PROPERTY(QString sessionId READ sessionId WRITE setSessionId NOTIFY inputsChanged)
    Q_PROPERTY(QString sessionTitle READ sessionTitle WRITE setSessionTitle NOTIFY inputsChanged)
    Q_PROPERTY(QString sessionDate READ sessionDate WRITE setSessionDate NOTIFY inputsChanged)
    Q_PROPERTY(QStringList rows READ rows WRITE setRows NOTIFY inputsChanged)
    Q_PROPERTY(bool canComplete READ canComplete WRITE setCanComplete NOTIFY inputsChanged)
    // What the card lists: {id, title, dueLabel, completed, toggling}.
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    // The add sheet and its draft.
    Q_PROPERTY(bool showingAddDeadline READ showingAddDeadline WRITE setShowingAddDeadline NOTIFY draftChanged)
    Q_PROPERTY(QString draftDeadline READ draftDeadline WRITE setDraftDeadline NOTIFY draftChanged)
    Q_PROPERTY(QDateTime draftDueDate READ draftDueDate WRITE setDraftDueDate NOTIFY draftChanged)
    Q_PROPERTY(bool draftIncludesTime READ draftIncludesTime WRITE setDraftIncludesTime NOTIFY draftChanged)
public:
    // Saves one task of a session (status word, tick flag) for the account; throws the failure.
    using Save = std::function<QCoro::Task<>(ProjectCloudTask task, QString sessionId, QString status,
                                             bool statusChange)>;

    explicit DeadlinesChecklistModel(QObject *parent = nullptr);
    // A clock left out stands for the shared one; no save: the backend's deadline call.
    DeadlinesChecklistModel(ProjectCloudStore *store, AccountSession *account, Clock *clock = nullptr,
                            Save save = {}, QObject *parent = nullptr);

    ProjectCloudStore *projectStore() const { return m_store; }
    void setProjectStore(ProjectCloudStore *store);
    AccountSession *account() const { return m_account; }
    void setAccount(AccountSession *account);
    void setTimeZone(const QTimeZone &zone) { m_zone = zone; }

    QString sessionId() const { return m_sessionId; }
    void setSessionId(const QString &id);
    QString sessionTitle() const { return m_sessionTitle; }
    void setSessionTitle(const QString &title);
    QString sessionDate() const { return m_sessionDate; }
    void setSessionDate(const QString &date);
    QStringList rows() const { return m_rows; }
    void setRows(const QStringList &rows);
    bool canComplete() const { return m_canComplete; }
    void setCanComplete(bool can);

    QString message() const { return m_message; }
    bool showingAddDeadline() const { return m_showingAdd; }
    void setShowingAddDeadline(bool showing);
    QString draftDeadline() const { return m_draftDeadline; }
    void setDraftDeadline(const QString &text);
    QDateTime draftDueDate() const { return m_draftDueDate; }
    void setDraftDueDate(const QDateTime &date);
    bool draftIncludesTime() const { return m_draftIncludesTime; }
    void setDraftIncludesTime(bool includes);
    const QHash<QString, bool> &pendingDone() const { return m_pendingDone; }
    const QSet<QString> &togglingIds() const { return m_togglingIds; }

    // ---- What the card shows
    QStringList providedRows() const;
    QList<ProjectCloudTask> dedupedDeadlineTasks(const QList<ProjectCloudTask> &tasks) const;
    QList<ProjectCloudTask> resolvedTasks() const;
    QString deadlineDisplayTitle(const ProjectCloudTask &task) const;
    QString deadlineDisplayDueLabel(const ProjectCloudTask &task) const;
    QVariantList items() const;

    // ---- The work behind it; none throws, problems land in `message`.
    QCoro::Task<> refreshDeadlineTasks(bool force);
    QCoro::Task<> saveProvidedDeadlinesIfNeeded();
    QCoro::Task<> toggle(ProjectCloudTask task);
    QCoro::Task<> addDeadline();

    // The card came on screen: refresh, then save the record's deadlines when none is stored.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void toggleItem(const QString &id);
    // The add button: an empty draft due tomorrow, without a time, and the sheet.
    Q_INVOKABLE void beginAdd();
    Q_INVOKABLE void cancelAdd() { setShowingAddDeadline(false); }
    Q_INVOKABLE void add();
    // Tomorrow at this time of day, without a time.
    void resetDraftDueDate();

signals:
    void dependenciesChanged();
    void inputsChanged();
    void itemsChanged();
    void messageChanged();
    void draftChanged();

private:
    QCoro::Task<> reloadStore(bool force);
    Deadlines::DeadlineContext context() const;
    QCoro::Task<bool> prepareAccount();
    QCoro::Task<> save(ProjectCloudTask task, QString sessionId, QString status, bool statusChange);
    void setMessage(const QString &message);
    QDateTime now() const;

    QPointer<ProjectCloudStore> m_store;
    QPointer<AccountSession> m_account;
    Clock *m_clock = nullptr;
    Save m_save;
    QTimeZone m_zone = QTimeZone::systemTimeZone();

    QString m_sessionId;
    QString m_sessionTitle;
    QString m_sessionDate;
    QStringList m_rows;
    bool m_canComplete = false;

    bool m_showingAdd = false;
    QString m_draftDeadline;
    QDateTime m_draftDueDate;
    bool m_draftIncludesTime = false;
    QHash<QString, bool> m_pendingDone;
    QSet<QString> m_togglingIds;
    QString m_message;
};
