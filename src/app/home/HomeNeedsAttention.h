#pragma once

#include "app/home/NeedsAttentionGrouping.h"
#include "backend/projects/ProjectsClient.h"
#include "platform/KeyedListModel.h"
#include "backend/projects/AttentionRowData.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AccountSession;
class Clock;
class NativeSessionStore;
class ProjectCloudStore;

// One row of the needs-attention sheet as the list shows it: the row with its section and its
// place in the section's card.
struct NeedsAttentionListRow
{
    QString key;
    QString section;
    AttentionRowData row;
    bool first = false;
    bool last = false;

    bool operator==(const NeedsAttentionListRow &) const = default;
};

// The home screen's needs-attention list: whether the list sheet and the add sheet are shown,
// the draft of a new task, adding a personal task, deleting one, and opening the session or
// project a task comes from. The list is the project store's open deadlines in dated sections.
// The home host connects openSession/openProject (recording the visit and opening the screen)
// and statusReported (its one status line). QML makes one with `HomeNeedsAttention {}`.
class HomeNeedsAttention : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showNeedsAttention READ showNeedsAttention WRITE setShowNeedsAttention NOTIFY showNeedsAttentionChanged)
    Q_PROPERTY(bool showAddNeedsAttention READ showAddNeedsAttention WRITE setShowAddNeedsAttention NOTIFY showAddNeedsAttentionChanged)
    Q_PROPERTY(QString draftNeedsAttentionTask READ draftNeedsAttentionTask WRITE setDraftNeedsAttentionTask NOTIFY draftChanged)
    Q_PROPERTY(QDateTime draftNeedsAttentionDueDate READ draftNeedsAttentionDueDate WRITE setDraftNeedsAttentionDueDate NOTIFY draftChanged)
    Q_PROPERTY(bool draftNeedsAttentionIncludesTime READ draftNeedsAttentionIncludesTime WRITE setDraftNeedsAttentionIncludesTime NOTIFY draftChanged)
    Q_PROPERTY(bool isSavingNeedsAttention READ isSavingNeedsAttention NOTIFY isSavingNeedsAttentionChanged)
    // The add button's label: "Saving..." during a save, else "Add task".
    Q_PROPERTY(QString addLabel READ addLabel NOTIFY isSavingNeedsAttentionChanged)
    // The sections' rows, flattened (each knows its section and whether it opens or ends a card).
    // Their count is how many open deadlines there are (the dashboard's needs-attention row).
    Q_PROPERTY(QAbstractItemModel *rows READ rowsModel CONSTANT)
    // The list sheet's own state, fresh each time it is shown: the row waiting for confirmation
    // (its title; empty for none), the task being deleted and the last deletion's failure.
    Q_PROPERTY(QString pendingDeleteTitle READ pendingDeleteTitle NOTIFY sheetStateChanged)
    Q_PROPERTY(QString deletingId READ deletingId NOTIFY sheetStateChanged)
    Q_PROPERTY(QString deleteFailure READ deleteFailure NOTIFY sheetStateChanged)

public:
    // A row's colour, as the attention rules chose it.
    enum class Tint { Red, Yellow };
    Q_ENUM(Tint)

    struct Services
    {
        // Saves a task (POST "/api/attention-task"); throws on failure.
        std::function<QCoro::Task<std::optional<QJsonObject>>(NativeTaskFields, QString status)> saveTask;
        // Deletes a task by id (DELETE "/api/attention-task"); throws on failure.
        std::function<QCoro::Task<>(QString id)> deleteTask;
        // A new lower-case UUID text for a task id.
        std::function<QString()> newUuid;
    };

    // The pause between closing the list sheet and opening what a row comes from.
    static constexpr int openDelayMs = 220;

    // For QML: the account and the stores of the services object, the shared clock.
    explicit HomeNeedsAttention(QObject *parent = nullptr);
    // Services left empty use the account's project client; the zone defaults to the system's.
    HomeNeedsAttention(AccountSession *account, ProjectCloudStore *projects, NativeSessionStore *sessions, Clock *clock,
                       Services services = {}, QObject *parent = nullptr);
    ~HomeNeedsAttention() override;

    // Tests fix the user's time zone; the application follows the system's.
    void setTimeZone(std::optional<QTimeZone> zone);

    bool showNeedsAttention() const { return m_showNeedsAttention; }
    void setShowNeedsAttention(bool show);
    bool showAddNeedsAttention() const { return m_showAddNeedsAttention; }
    void setShowAddNeedsAttention(bool show);
    QString draftNeedsAttentionTask() const { return m_draftTask; }
    void setDraftNeedsAttentionTask(const QString &text);
    QDateTime draftNeedsAttentionDueDate() const { return m_draftDueDate; }
    void setDraftNeedsAttentionDueDate(const QDateTime &date);
    bool draftNeedsAttentionIncludesTime() const { return m_draftIncludesTime; }
    void setDraftNeedsAttentionIncludesTime(bool includesTime);
    bool isSavingNeedsAttention() const { return m_isSaving; }
    QString addLabel() const;
    KeyedListModel<NeedsAttentionListRow> *rowsModel() const { return m_rows; }
    QString pendingDeleteTitle() const;
    QString deletingId() const { return m_deletingId; }
    QString deleteFailure() const { return m_deleteFailure; }

    // The sections of the store's rows as they are now.
    QList<NeedsAttentionSection> sections() const;

    // The dashboard's row: shows the list sheet.
    Q_INVOKABLE void open();
    // The list sheet's add button: a fresh draft, then the add sheet.
    Q_INVOKABLE void beginAdd();
    // The add sheet's add button: starts addNeedsAttentionTask().
    Q_INVOKABLE void add();
    // The add sheet went away: the draft starts over unless a save runs.
    Q_INVOKABLE void addSheetClosed();
    // A row pressed: openNeedsAttention() with it.
    Q_INVOKABLE void select(const QString &key);
    // The delete button: asks for confirmation; then confirmDelete() or cancelDelete().
    Q_INVOKABLE void requestDelete(const QString &key);
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();
    // The failure alert's "OK".
    Q_INVOKABLE void dismissDeleteFailure();

    void resetNeedsAttentionDraft();
    QCoro::Task<> addNeedsAttentionTask();
    // The text the list sheet shows when the deletion failed; none on success.
    QCoro::Task<std::optional<QString>> deleteNeedsAttentionTask(AttentionRowData row);
    void openNeedsAttention(const AttentionRowData &row);

signals:
    void showNeedsAttentionChanged();
    void showAddNeedsAttentionChanged();
    void draftChanged();
    void isSavingNeedsAttentionChanged();
    void sheetStateChanged();
    // The home status line's new text.
    void statusReported(const QString &text);
    // Open the session (by id) or the project (by id) a task comes from; the receiver records
    // the visit first.
    void openSession(const QString &sessionId);
    void openProject(const QString &projectId);
    // A deletion started from the sheet ended (tests).
    void deleteEnded();

private:
    QTimeZone zone() const;
    QDateTime now() const;
    QCoro::Task<> runDelete(AttentionRowData row);
    void rebuildRows();
    std::optional<AttentionRowData> rowFor(const QString &key) const;
    void setSaving(bool saving);

    QPointer<AccountSession> m_account;
    ProjectsClient m_client;
    QPointer<ProjectCloudStore> m_projects;
    QPointer<NativeSessionStore> m_sessions;
    Clock *m_clock;
    Services m_services;
    std::optional<QTimeZone> m_zone;
    KeyedListModel<NeedsAttentionListRow> *m_rows;

    bool m_showNeedsAttention = false;
    bool m_showAddNeedsAttention = false;
    QString m_draftTask;
    QDateTime m_draftDueDate;
    bool m_draftIncludesTime = false;
    bool m_isSaving = false;
    std::optional<AttentionRowData> m_pendingDelete;
    QString m_deletingId;
    QString m_deleteFailure;
};
