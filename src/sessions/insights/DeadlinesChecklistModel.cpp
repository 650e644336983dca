/*
 * Supplies the deadline card with its rows and carries out its saving, ticking and adding. Rows
 * are worked out afresh at each read from the store, the inputs and the pending ticks, so setters
 * just store a value and announce that the items changed. The store's tasks win; the provided
 * texts appear as provisional tasks while it has none for the session. Saves run as coroutines
 * that first prepare the account, then save, then force a reload if there is a store, whose change
 * signal brings the new rows to the card. Failed saves end up as a sentence in the status message.
 */
#include "sessions/insights/DeadlinesChecklistModel.h"

#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPIAccount.h"
#include "backend/projects/ProjectsClient.h"
#include "backend/sessions/SessionsClient.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"
#include "sessions/deadlines/DeadlineDates.h"
#include "sessions/deadlines/DeadlineReader.h"
#include "sessions/deadlines/DeadlineRows.h"
#include "sessions/deadlines/DeadlineTitles.h"

#include <QUuid>
#include <QVariantMap>

using namespace Deadlines;

namespace {

// Returns the first text with at least one character, or an empty one. Texts are not trimmed, so a
// lone blank counts as content.
QString firstNonEmpty(std::initializer_list<QString> texts)
{
    for (const QString &text : texts) {
        if (!text.isEmpty())
            return text;
    }
    return {};
}

} // namespace

DeadlinesChecklistModel::DeadlinesChecklistModel(QObject *parent) : DeadlinesChecklistModel(nullptr, nullptr, nullptr, {}, parent)
{
}

// The clock is kept as a plain pointer that this object does not own, so it must outlive the
// model. It has to be set before the body runs, because the first draft date is read from it.
DeadlinesChecklistModel::DeadlinesChecklistModel(ProjectCloudStore *store, AccountSession *account, Clock *clock,
                                                 Save save, QObject *parent)
    : QObject(parent), m_clock(clock), m_save(std::move(save))
{
    setProjectStore(store);
    setAccount(account);
    m_draftDueDate = now().addDays(1);
}

// Not a coroutine: the client is a copy the call reads before its first wait.
QCoro::Task<> DeadlinesChecklistModel::reloadStore(bool force)
{
    return ProjectsClient(m_account).reload(*m_store, force);
}

// The backend's deadline call for the account unless a save was given.
QCoro::Task<> DeadlinesChecklistModel::save(ProjectCloudTask task, QString sessionId, QString status, bool statusChange)
{
    // A given save replaces the backend call completely. Both ways return the task unawaited, so a
    // failure surfaces where the caller awaits it.
    if (m_save)
        return m_save(std::move(task), std::move(sessionId), std::move(status), statusChange);
    return SessionsClient(m_account).saveDeadlineTask(NativeTaskFields::of(task), std::move(sessionId),
                                                      std::move(status), statusChange);
}

void DeadlinesChecklistModel::setProjectStore(ProjectCloudStore *store)
{
    if (m_store == store)
        return;
    // Without this, changes in the previous store would go on refreshing the card. The pointer
    // clears itself when a store is destroyed, which is why it is tested before use.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store)
        connect(m_store, &ProjectCloudStore::projectsChanged, this, &DeadlinesChecklistModel::itemsChanged);
    emit dependenciesChanged();
    emit itemsChanged();
}

void DeadlinesChecklistModel::setAccount(AccountSession *account)
{
    if (m_account == account)
        return;
    m_account = account;
    // Provisional tasks are built with the account's user id and address, so a new account changes
    // the items as well.
    emit dependenciesChanged();
    emit itemsChanged();
}

// One body for the setters of values that items() is derived from: an equal value emits nothing, a
// new one announces both the input and the list. A setter that skipped the second signal would
// leave the card showing rows of the old input.
#define SETTER(name, member, type)                                                                                     \
    void DeadlinesChecklistModel::name(type value)                                                                     \
    {                                                                                                                  \
        if (member == value)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        emit inputsChanged();                                                                                          \
        emit itemsChanged();                                                                                           \
    }
SETTER(setSessionId, m_sessionId, const QString &)
SETTER(setSessionTitle, m_sessionTitle, const QString &)
SETTER(setSessionDate, m_sessionDate, const QString &)
SETTER(setRows, m_rows, const QStringList &)
SETTER(setCanComplete, m_canComplete, bool)
#undef SETTER

void DeadlinesChecklistModel::setShowingAddDeadline(bool showing)
{
    // The four draft properties share one signal, so a change to one makes bindings read all of
    // them again. Leaving early on an equal value lets a two-way binding settle.
    if (m_showingAdd == showing)
        return;
    m_showingAdd = showing;
    emit draftChanged();
}

void DeadlinesChecklistModel::setDraftDeadline(const QString &text)
{
    if (m_draftDeadline == text)
        return;
    m_draftDeadline = text;
    emit draftChanged();
}

void DeadlinesChecklistModel::setDraftDueDate(const QDateTime &date)
{
    // QDateTime compares moments, not zones: the same instant given in another zone counts as
    // equal, and the stored value keeps its zone.
    if (m_draftDueDate == date)
        return;
    m_draftDueDate = date;
    emit draftChanged();
}

void DeadlinesChecklistModel::setDraftIncludesTime(bool includes)
{
    if (m_draftIncludesTime == includes)
        return;
    m_draftIncludesTime = includes;
    emit draftChanged();
}

void DeadlinesChecklistModel::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged();
}

QDateTime DeadlinesChecklistModel::now() const
{
    return (m_clock ? *m_clock : Clock::shared()).now();
}

DeadlineContext DeadlinesChecklistModel::context() const
{
    // Filled by position, so the order must follow the fields of DeadlineContext. It is built anew
    // for each use and so carries the current time and inputs.
    return {m_sessionId, m_sessionTitle, m_sessionDate, now(), m_zone};
}

void DeadlinesChecklistModel::resetDraftDueDate()
{
    // The day is added after the change to the card's zone, so it is a calendar day there: 09:00
    // stays 09:00 even when the clocks change overnight.
    const QDateTime current = now().toTimeZone(m_zone);
    const QDateTime tomorrow = current.addDays(1);
    m_draftDueDate = tomorrow.isValid() ? tomorrow : current;
    m_draftIncludesTime = false;
    // The fields are written directly, not through their setters, so this single signal covers
    // both, and callers may clear the draft text silently just before.
    emit draftChanged();
}

// ---- What the card shows ---------------------------------------------------------------------

QStringList DeadlinesChecklistModel::providedRows() const
{
    // Rows that are empty after cleaning are dropped before duplicates are looked for.
    QStringList cleaned;
    for (const QString &row : m_rows) {
        const QString clean = deadlineCleanText(row);
        if (!clean.isEmpty())
            cleaned.append(clean);
    }
    return uniqueProvidedDeadlineRows(context(), cleaned);
}

// Keeps the first task for each key and the order of the rest. "Send the revised slides" and "Send
// revised slides" with the same due time share a key, so the second is dropped.
QList<ProjectCloudTask> DeadlinesChecklistModel::dedupedDeadlineTasks(const QList<ProjectCloudTask> &tasks) const
{
    const DeadlineContext ctx = context();
    QList<ProjectCloudTask> out;
    QSet<QString> seen;
    for (const ProjectCloudTask &task : tasks) {
        QString key = deadlineSemanticKey(ctx, task);
        // Without a semantic key the id decides; a task with neither is left out.
        if (key.isEmpty())
            key = task.id;
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        out.append(task);
    }
    return out;
}

QList<ProjectCloudTask> DeadlinesChecklistModel::resolvedTasks() const
{
    const QList<ProjectCloudTask> stored =
        dedupedDeadlineTasks(m_store ? m_store->deadlineTasks(m_sessionId) : QList<ProjectCloudTask>{});
    // Even one stored task hides all the provided texts, so a deadline cannot show both as stored
    // and as provisional. Stored tasks are sorted by due date, while provisional ones keep the
    // order of the rows.
    if (!stored.isEmpty())
        return stableDeadlineOrder(stored);
    const DeadlineContext ctx = context();
    const DeadlineProfile profile{m_account ? m_account->userId() : QString(),
                                  m_account ? m_account->userEmail() : QString()};
    QList<ProjectCloudTask> fallback;
    const QStringList provided = providedRows();
    for (int i = 0; i < provided.size(); ++i)
        fallback.append(fallbackTask(ctx, provided.at(i), i, profile));
    return dedupedDeadlineTasks(fallback);
}

QString DeadlinesChecklistModel::deadlineDisplayTitle(const ProjectCloudTask &task) const
{
    // An undated task that did not come from an insight keeps its title as written. For others the
    // date words are cut: an insight titled "Exam by Friday" in a session titled "Biology 101"
    // shows as "Biology Exam".
    if (task.source.trimmed().toLower() != QLatin1String("insight") && task.dueAt.trimmed().isEmpty()
        && task.dueDate.trimmed().isEmpty())
        return task.title.isEmpty() ? QStringLiteral("Untitled deadline") : task.title;
    const QString title =
        firstNonEmpty({deadlineTaskTitle(task.title), deadlineTaskTitle(task.dueText),
                       fallbackDeadlineActionTitle(task.title, task.dueText), task.title, QStringLiteral("Untitled deadline")});
    return contextualDeadlineTitle(title, m_sessionTitle);
}

// Tries the most readable form first: a week phrase, a relative phrase, the exact time, the plain
// date, and last the stored label. Empty means that no label is shown.
QString DeadlinesChecklistModel::deadlineDisplayDueLabel(const ProjectCloudTask &task) const
{
    const DeadlineContext ctx = context();
    const QString text = task.dueText.isEmpty() ? task.title : task.dueText;
    const QString reference = task.sourceSessionDate.isEmpty() ? m_sessionDate : task.sourceSessionDate;
    if (const auto week = weekDeadlineDisplayInfo(ctx, text, reference); week && !week->label.isEmpty())
        return week->label;
    if (const auto relative = relativeDeadlineDisplayInfo(ctx, text); relative && !relative->isEmpty())
        return *relative;
    if (!task.dueAt.trimmed().isEmpty())
        return friendlyDeadlineDateTime(task.dueAt, m_zone);
    if (!task.dueDate.trimmed().isEmpty())
        return friendlyDeadlineDateOnly(task.dueDate, m_zone);
    const QString label = task.dueLabel.trimmed();
    // A label that just repeats the due text is not shown. addDeadline writes the same words to
    // both fields, so its tasks get their label from the earlier branches.
    if (!label.isEmpty() && label != task.dueText.trimmed())
        return label;
    return {};
}

QVariantList DeadlinesChecklistModel::items() const
{
    QVariantList out;
    for (const ProjectCloudTask &task : resolvedTasks()) {
        // A pending tick overrides the stored state, so the box changes at once while the save is
        // still running.
        out.append(QVariantMap{{QStringLiteral("id"), task.id},
                               {QStringLiteral("title"), deadlineDisplayTitle(task)},
                               {QStringLiteral("dueLabel"), deadlineDisplayDueLabel(task)},
                               {QStringLiteral("completed"), m_pendingDone.value(task.id, task.isDone())},
                               {QStringLiteral("toggling"), m_togglingIds.contains(task.id)}});
    }
    return out;
}

// ---- The work ----------------------------------------------------------------------------------

// The account's start-up refresh, then a renewal when it is due (its failure ignored); whether a
// token is stored then. The saves and reloads that follow take the token as stored.
QCoro::Task<bool> DeadlinesChecklistModel::prepareAccount()
{
    Tasks::Guard guard(this);
    // Keeps hold of the account this call started with, even if setAccount replaces it during a
    // wait, and turns null if that account is destroyed; hence the second test after the first
    // wait.
    QPointer<AccountSession> account = m_account;
    if (!account)
        co_return false;
    // A failed start-up refresh is swallowed here, because a token stored earlier may still do.
    co_await Tasks::attempt(guard(account->bootstrapIfNeeded()));
    if (!account)
        co_return false;
    const ProjectsClient client(account);
    co_return co_await guard(client.renewIfDue());
}

QCoro::Task<> DeadlinesChecklistModel::refreshDeadlineTasks(bool force)
{
    Tasks::Guard guard(this);
    const bool ready = co_await guard(prepareAccount());
    // The store is looked at after the wait, since it may have been changed or destroyed
    // meanwhile.
    if (!ready || !m_store)
        co_return;
    co_await guard(reloadStore(force));
}

QCoro::Task<> DeadlinesChecklistModel::saveProvidedDeadlinesIfNeeded()
{
    Tasks::Guard guard(this);
    const QStringList provided = providedRows();
    if (provided.isEmpty())
        co_return;
    // Texts are saved just for a session without stored tasks; otherwise each visit would write
    // them again beside the stored ones.
    if (m_store && !m_store->deadlineTasks(m_sessionId).isEmpty())
        co_return;
    const bool ready = co_await guard(prepareAccount());
    if (!ready)
        co_return;
    const DeadlineContext ctx = context();
    const DeadlineProfile profile{m_account ? m_account->userId() : QString(),
                                  m_account ? m_account->userEmail() : QString()};
    // The tasks are complete before the first save, so inputs that change during a save cannot
    // alter the later ones.
    QList<ProjectCloudTask> tasks;
    for (int i = 0; i < provided.size(); ++i)
        tasks.append(fallbackTask(ctx, provided.at(i), i, profile));
    // A copy, so that the whole batch goes to one session even if the card moves to another
    // between two saves.
    const QString sessionId = m_sessionId;
    // Saves run one after another. The first failure is reported and stops the batch; tasks saved
    // before it stay saved.
    for (const ProjectCloudTask &task : tasks) {
        const auto saved = co_await Tasks::attempt(guard(save(task, sessionId, task.status, false)));
        if (!saved) {
            setMessage(TovrinNativeCaptureAPI::sentenceFor(saved.error));
            co_return;
        }
    }
    // The forced reload brings the saved tasks into the store, and with them the card changes from
    // provisional to stored rows.
    if (m_store)
        co_await guard(reloadStore(true));
    setMessage(QString());
}

// The task is taken by value because the coroutine outlives the list that toggleItem found it in.
QCoro::Task<> DeadlinesChecklistModel::toggle(ProjectCloudTask task)
{
    Tasks::Guard guard(this);
    // A second tick on the same row is ignored until the first has finished, so two opposite saves
    // cannot overlap.
    if (!m_canComplete || m_togglingIds.contains(task.id))
        co_return;
    const bool done = !task.isDone();
    // Marked before the first wait, so the card shows the new state and the busy row immediately.
    m_togglingIds.insert(task.id);
    m_pendingDone.insert(task.id, done);
    setMessage(QString());
    emit itemsChanged();

    co_await guard(prepareAccount());
    const QString status = done ? QStringLiteral("done") : QStringLiteral("open");
    const auto saved = co_await Tasks::attempt(guard(save(task, m_sessionId, status, true)));
    // The pending tick stays in place during the reload. Removing it earlier would let the row
    // flip back to the old stored state for a moment.
    if (saved) {
        if (m_store)
            co_await guard(reloadStore(true));
    } else {
        setMessage(TovrinNativeCaptureAPI::sentenceFor(saved.error));
    }
    // After a failed save this returns the row to its stored state, with the message telling why.
    m_pendingDone.remove(task.id);
    m_togglingIds.remove(task.id);
    emit itemsChanged();
}

QCoro::Task<> DeadlinesChecklistModel::addDeadline()
{
    Tasks::Guard guard(this);
    const QString title = deadlineCleanText(m_draftDeadline);
    if (title.isEmpty())
        co_return;
    const DeadlineInfo due = dueInfo(m_draftDueDate, m_draftIncludesTime, m_zone);
    // Title in lower case plus the due time or date, compared with the same form of each listed
    // task. A listed task without either is compared by its due text.
    const QString newKey = title.toLower() + QLatin1Char('|') + (due.dueAt.isEmpty() ? due.dueDate : due.dueAt);
    for (const ProjectCloudTask &task : resolvedTasks()) {
        const QString key = deadlineCleanText(task.title).toLower() + QLatin1Char('|')
            + firstNonEmpty({task.dueAt, task.dueDate, task.dueText});
        // The deadline is already listed, so the draft is reset and the sheet closed without a
        // save or a message.
        if (key == newKey) {
            m_draftDeadline.clear();
            resetDraftDueDate();
            setShowingAddDeadline(false);
            co_return;
        }
    }

    const QString nowText = now().toUTC().toString(Qt::ISODate);
    const QString dueWords = dueText(title, m_draftDueDate, m_draftIncludesTime, m_zone);
    const QString userId = m_account ? m_account->userId() : QString();
    const QString email = m_account ? m_account->userEmail().toLower() : QString();
    ProjectCloudTask task;
    // A random id, so manual tasks with the same title remain separate records; the check above is
    // what catches repeats.
    task.id = QStringLiteral("manual-task-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    task.title = title;
    task.owner = QStringLiteral("You");
    task.status = QStringLiteral("open");
    task.dueLabel = dueWords;
    task.dueAt = due.dueAt;
    task.dueDate = due.dueDate;
    task.duePrecision = due.duePrecision;
    task.ownerUserId = task.assignedUserId = task.createdByUserId = userId;
    task.assignedEmail = task.createdByEmail = email;
    task.source = QStringLiteral("manual");
    task.sourceSessionId = m_sessionId;
    task.sourceSessionTitle = m_sessionTitle;
    // Later week phrases are counted from this date, so it falls back to the present when the
    // session has none.
    task.sourceSessionDate = m_sessionDate.isEmpty() ? nowText : m_sessionDate;
    task.dueText = dueWords;
    task.createdAt = task.updatedAt = nowText;

    setMessage(QStringLiteral("Saving deadline."));
    co_await guard(prepareAccount());
    const auto saved = co_await Tasks::attempt(guard(save(task, m_sessionId, QStringLiteral("open"), false)));
    // The draft and the open sheet are left untouched on failure, so the user can try again
    // without retyping.
    if (!saved) {
        setMessage(TovrinNativeCaptureAPI::sentenceFor(saved.error));
        co_return;
    }
    if (m_store)
        co_await guard(reloadStore(true));
    // Cleared silently; the reset on the next line emits the signal for the text as well.
    m_draftDeadline.clear();
    resetDraftDueDate();
    setShowingAddDeadline(false);
    setMessage(QStringLiteral("Deadline saved."));
}

// ---- From the card -----------------------------------------------------------------------------

void DeadlinesChecklistModel::appear()
{
    // The lambda captures nothing and takes the model as a parameter. Captures live in the lambda
    // object, which is gone after this statement, while parameters are copied into the coroutine
    // and survive its waits.
    Tasks::launch(
        [](DeadlinesChecklistModel *self) -> QCoro::Task<> {
            Tasks::Guard guard(self);
            // The refresh must finish first: the next step decides by the store's content, and
            // with a store not yet loaded it would save texts that are already there.
            co_await guard(self->refreshDeadlineTasks(false));
            co_await guard(self->saveProvidedDeadlinesIfNeeded());
        }(this),
        this);
}

void DeadlinesChecklistModel::toggleItem(const QString &id)
{
    // The id is looked up in the list as it is now; an id no longer listed does nothing.
    for (const ProjectCloudTask &task : resolvedTasks()) {
        if (task.id == id) {
            Tasks::launch(toggle(task), this);
            return;
        }
    }
}

void DeadlinesChecklistModel::beginAdd()
{
    // The text is cleared before the reset, whose signal then announces the empty draft before the
    // sheet opens.
    m_draftDeadline.clear();
    resetDraftDueDate();
    setShowingAddDeadline(true);
}

void DeadlinesChecklistModel::add()
{
    Tasks::launch(addDeadline(), this);
}
