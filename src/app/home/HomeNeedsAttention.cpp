/*
 * Keeps the needs-attention sheets' state and turns the project store's attention items into a
 * flat list of rows grouped by section. A change in the store, a new time zone or showing the list
 * sheet leads to rebuildRows(), and the other methods find a row again by its key. Adding and
 * deleting are coroutines with the same course: renew the sign-in, call the service, reload the
 * store, then report. The rows are not edited directly after such a call; they change when the
 * store signals its new items. m_isSaving and m_deletingId are set before the first wait, so they
 * keep a second save or deletion from starting.
 */
#include "app/home/HomeNeedsAttention.h"

#include "app/AppServices.h"
#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectCloudStore.h"

#include <QRegularExpression>
#include <QTimer>
#include <QUuid>

namespace {

// Anything that is not red becomes yellow, so a tint added to the row data later would show as
// yellow until it is handled here.
HomeNeedsAttention::Tint tintOf(AttentionRowData::Tint tint)
{
    return tint == AttentionRowData::Tint::red ? HomeNeedsAttention::Tint::Red : HomeNeedsAttention::Tint::Yellow;
}

// Rows keep their key across reloads (the store's row ids are new with every mapping).
QString rowKey(const QString &section, const AttentionRowData &row)
{
    // A row without a task id is known by its title and raw due text: "Essay" due "2025-01-10" in
    // section "Today" gets the key "Today|Essay|2025-01-10". Because the section is part of the
    // key, a row that moves to another section counts as a new row.
    const QString identity = row.taskId.isEmpty() ? row.title + QLatin1Char('|') + row.dueRaw : row.taskId;
    return section + QLatin1Char('|') + identity;
}

} // namespace

HomeNeedsAttention::HomeNeedsAttention(QObject *parent)
    : HomeNeedsAttention(AppServices::shared().account(), AppServices::shared().projectStore(),
                         AppServices::shared().sessionStore(), &Clock::shared(), {}, parent)
{
}

HomeNeedsAttention::HomeNeedsAttention(AccountSession *account, ProjectCloudStore *projects, NativeSessionStore *sessions,
                                       Clock *clock, Services services, QObject *parent)
    : QObject(parent), m_account(account), m_client(account), m_projects(projects), m_sessions(sessions), m_clock(clock),
      m_services(std::move(services))
{
    // Only the functions the caller left empty are filled in, so a test can replace one and keep
    // the others. The defaults hold their own copy of the client and do not refer to this object.
    if (!m_services.saveTask)
        m_services.saveTask = [client = m_client](NativeTaskFields task, QString status) {
            return client.saveAttentionTask(std::move(task), std::move(status));
        };
    if (!m_services.deleteTask)
        m_services.deleteTask = [client = m_client](QString id) { return client.deleteAttentionTask(std::move(id)); };
    if (!m_services.newUuid)
        m_services.newUuid = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); };

    using Row = NeedsAttentionListRow;
    using Model = KeyedListModel<Row>;
    // The model has to exist before the first rebuildRows() below, which writes to it. As a child
    // of this object it is deleted with it.
    m_rows = new Model([](const Row &r) { return r.key; },
                       {
                           {"key", [](const Row &r) { return QVariant(r.key); }},
                           {"section", [](const Row &r) { return QVariant(r.section); }},
                           {"title", [](const Row &r) { return QVariant(r.row.title); }},
                           {"dueText", [](const Row &r) { return QVariant(r.row.dueDate); }},
                           {"icon", [](const Row &r) { return QVariant(r.row.icon); }},
                           {"tint", [](const Row &r) { return QVariant(int(tintOf(r.row.tint))); }},
                           {"taskId", [](const Row &r) { return QVariant(r.row.taskId); }},
                           {"canDelete", [](const Row &r) { return QVariant(r.row.canDelete()); }},
                           {"first", [](const Row &r) { return QVariant(r.first); }},
                           {"last", [](const Row &r) { return QVariant(r.last); }},
                       },
                       this);
    if (m_projects)
        connect(m_projects, &ProjectCloudStore::attentionItemsChanged, this, &HomeNeedsAttention::rebuildRows);
    resetNeedsAttentionDraft();
    // The store may already hold items and would not signal them again, so the list is filled once
    // by hand.
    rebuildRows();
}

HomeNeedsAttention::~HomeNeedsAttention() = default;

void HomeNeedsAttention::setTimeZone(std::optional<QTimeZone> zone)
{
    m_zone = std::move(zone);
    // Which day a deadline falls on depends on the zone, so the sections are worked out anew. The
    // draft's due date is left as it was.
    rebuildRows();
}

QTimeZone HomeNeedsAttention::zone() const
{
    // Without a fixed zone the system's is asked for at each call and not remembered, so a changed
    // system zone counts from the next rebuild on.
    return m_zone.value_or(QTimeZone::systemTimeZone());
}

QDateTime HomeNeedsAttention::now() const
{
    return m_clock ? m_clock->now() : Clock::shared().now();
}

void HomeNeedsAttention::setShowNeedsAttention(bool show)
{
    // Showing a sheet that is already shown must not get past here, or it would drop a deletion
    // waiting for confirmation.
    if (m_showNeedsAttention == show)
        return;
    m_showNeedsAttention = show;
    if (show) {
        // The sheet's own state starts over with every presentation; "today" may have moved.
        m_pendingDelete.reset();
        m_deletingId.clear();
        m_deleteFailure.clear();
        emit sheetStateChanged();
        rebuildRows();
    } else {
        // The add sheet belongs to the list sheet and may not stay open without it.
        setShowAddNeedsAttention(false);
    }
    // Sent last, so a listener that reacts to the sheet being shown finds the cleared state and
    // the rebuilt rows.
    emit showNeedsAttentionChanged();
}

void HomeNeedsAttention::setShowAddNeedsAttention(bool show)
{
    if (m_showAddNeedsAttention == show)
        return;
    m_showAddNeedsAttention = show;
    emit showAddNeedsAttentionChanged();
}

void HomeNeedsAttention::setDraftNeedsAttentionTask(const QString &text)
{
    if (m_draftTask == text)
        return;
    m_draftTask = text;
    emit draftChanged();
}

void HomeNeedsAttention::setDraftNeedsAttentionDueDate(const QDateTime &date)
{
    // An invalid date is ignored and the draft keeps the date it had, since the save needs a
    // usable one.
    if (!date.isValid() || m_draftDueDate == date)
        return;
    m_draftDueDate = date;
    emit draftChanged();
}

void HomeNeedsAttention::setDraftNeedsAttentionIncludesTime(bool includesTime)
{
    if (m_draftIncludesTime == includesTime)
        return;
    m_draftIncludesTime = includesTime;
    emit draftChanged();
}

QString HomeNeedsAttention::addLabel() const
{
    return m_isSaving ? QStringLiteral("Saving...") : QStringLiteral("Add task");
}

QString HomeNeedsAttention::pendingDeleteTitle() const
{
    return m_pendingDelete ? m_pendingDelete->title : QString();
}

QList<NeedsAttentionSection> HomeNeedsAttention::sections() const
{
    // Without a store the grouping gets an empty list. The current time and zone are read at each
    // call, so the same items can land in other sections after midnight.
    return NeedsAttentionGrouping::sections(m_projects ? m_projects->attentionItems() : QList<AttentionRowData>(), now(),
                                            zone());
}

void HomeNeedsAttention::rebuildRows()
{
    QList<NeedsAttentionListRow> rows;
    for (const NeedsAttentionSection &section : sections()) {
        for (qsizetype i = 0; i < section.rows.size(); ++i) {
            const AttentionRowData &row = section.rows.at(i);
            // In a section of three rows, row 0 is first and row 2 is last; a single row is both,
            // so its card is opened and closed by the same row.
            rows.append({rowKey(section.title, row), section.title, row, i == 0, i == section.rows.size() - 1});
        }
    }
    m_rows->setRecords(std::move(rows));
}

std::optional<AttentionRowData> HomeNeedsAttention::rowFor(const QString &key) const
{
    // The search covers the rows of the latest rebuild. A key from a row that has gone since finds
    // nothing, and select() and requestDelete() then do nothing.
    for (const NeedsAttentionListRow &row : m_rows->records()) {
        if (row.key == key)
            return row.row;
    }
    return std::nullopt;
}

void HomeNeedsAttention::setSaving(bool saving)
{
    if (m_isSaving == saving)
        return;
    m_isSaving = saving;
    emit isSavingNeedsAttentionChanged();
}

void HomeNeedsAttention::open()
{
    setShowNeedsAttention(true);
}

void HomeNeedsAttention::beginAdd()
{
    resetNeedsAttentionDraft();
    setShowAddNeedsAttention(true);
}

void HomeNeedsAttention::add()
{
    Tasks::launch(addNeedsAttentionTask(), this);
}

void HomeNeedsAttention::addSheetClosed()
{
    setShowAddNeedsAttention(false);
    // A running save still needs the draft: addNeedsAttentionTask() reads the due date and the
    // time flag after waiting for the sign-in renewal. On success the save resets the draft
    // itself.
    if (!m_isSaving)
        resetNeedsAttentionDraft();
}

void HomeNeedsAttention::select(const QString &key)
{
    if (const auto row = rowFor(key))
        openNeedsAttention(*row);
}

void HomeNeedsAttention::requestDelete(const QString &key)
{
    // While a deletion runs no other row can be put up for confirmation.
    if (!m_deletingId.isEmpty())
        return;
    const auto row = rowFor(key);
    // The row is looked up again by key, so one that has vanished or may not be deleted is refused
    // here, whatever the button showed.
    if (!row || !row->canDelete())
        return;
    m_pendingDelete = row;
    emit sheetStateChanged();
}

void HomeNeedsAttention::cancelDelete()
{
    if (!m_pendingDelete)
        return;
    m_pendingDelete.reset();
    emit sheetStateChanged();
}

void HomeNeedsAttention::confirmDelete()
{
    if (!m_pendingDelete)
        return;
    // Copied first, because the reset on the next line destroys the pending row that the deletion
    // needs.
    const AttentionRowData row = *m_pendingDelete;
    m_pendingDelete.reset();
    emit sheetStateChanged();
    Tasks::launch(runDelete(row), this, [this] { emit deleteEnded(); });
}

void HomeNeedsAttention::dismissDeleteFailure()
{
    if (m_deleteFailure.isEmpty())
        return;
    m_deleteFailure.clear();
    emit sheetStateChanged();
}

QCoro::Task<> HomeNeedsAttention::runDelete(AttentionRowData row)
{
    Tasks::Guard guard(this);
    // One deletion at a time: every delete button is disabled while this runs.
    if (!m_deletingId.isEmpty())
        co_return;
    // Nothing waits between the check above and this line, so of two calls in a row the second
    // already sees the id and leaves.
    m_deletingId = row.taskId;
    emit sheetStateChanged();
    const std::optional<QString> failure = co_await guard(deleteNeedsAttentionTask(row));
    if (failure)
        m_deleteFailure = *failure;
    // Cleared after a failure too, otherwise the check at the top would refuse the next deletion.
    m_deletingId.clear();
    emit sheetStateChanged();
}

void HomeNeedsAttention::resetNeedsAttentionDraft()
{
    m_draftTask.clear();
    // The time of day stays: tomorrow at this time, not the start of tomorrow.
    const QDateTime current = now();
    // The day is added in the user's zone, so the clock time is kept: 10 March 15:30 gives 11
    // March 15:30, also where a clock change makes the day 23 or 25 hours long.
    const QDateTime tomorrow = current.toTimeZone(zone()).addDays(1);
    m_draftDueDate = tomorrow.isValid() ? tomorrow : current;
    m_draftIncludesTime = false;
    emit draftChanged();
}

QCoro::Task<> HomeNeedsAttention::addNeedsAttentionTask()
{
    Tasks::Guard guard(this);
    // A second press of the add button while a save runs ends here.
    if (m_isSaving)
        co_return;
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // Runs of white space, line breaks included, shrink to one space before the ends are trimmed:
    // "  Read \n ch. 3 " becomes "Read ch. 3". A draft of blanks alone becomes empty and is
    // dropped below without a message.
    const QString title = QString(m_draftTask).replace(spaces, QStringLiteral(" ")).trimmed();
    if (title.isEmpty())
        co_return;
    // Set before the first wait so that the check above holds. The sign-in, failure and success
    // exits below clear it again; a new early exit has to do so too.
    setSaving(true);
    emit statusReported(QStringLiteral("Saving needs attention task."));

    // A renewal first when one is due; a failed one leaves the stored token, whose request
    // reports its own failure.
    const bool signedIn = co_await guard(m_client.renewIfDue());
    if (!signedIn) {
        emit statusReported(QStringLiteral("Sign in before adding needs attention tasks."));
        setSaving(false);
        co_return;
    }

    // Read after the renewal, as the account may have changed during the wait. It may also be
    // gone, which leaves both texts empty.
    const QString userId = m_account ? m_account->userId() : QString();
    const QString email = m_account ? m_account->userEmail() : QString();
    // The structured due fields and the readable text come from the same draft and zone, so they
    // cannot disagree about the day.
    const NeedsAttentionDueInfo due = NeedsAttentionDue::info(m_draftDueDate, m_draftIncludesTime, zone());
    const QString dueText = NeedsAttentionDue::text(title, m_draftDueDate, m_draftIncludesTime, zone());
    // The creation time is sent in UTC, so 15:30 at two hours ahead of UTC is written as 13:30
    // with a final Z.
    const QString stamp = now().toUTC().toString(Qt::ISODate);
    NativeTaskFields task;
    task.id = QStringLiteral("attention-task-") + m_services.newUuid();
    task.title = title;
    task.owner = QStringLiteral("You");
    task.dueLabel = dueText;
    task.dueAt = due.dueAt;
    task.dueDate = due.dueDate;
    task.duePrecision = due.duePrecision;
    // A task added here is personal: the same user owns it, is assigned to it and created it.
    task.ownerUserId = userId;
    task.assignedUserId = userId;
    task.createdByUserId = userId;
    task.assignedEmail = email.toLower();
    task.createdByEmail = email.toLower();
    task.source = QStringLiteral("attention-manual");
    task.dueText = dueText;
    task.createdAt = stamp;

    std::exception_ptr failure;
    try {
        const QString status = QStringLiteral("open");
        co_await guard(m_services.saveTask(task, status));
    } catch (const Tasks::ObjectGone &) {
        // This object no longer exists, so the exception has to leave the coroutine; the code
        // after the handler uses its members.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        emit statusReported(TovrinNativeCaptureAPI::sentenceFor(failure));
        // The draft and the add sheet stay as they are, so the user can try again without typing
        // the task anew.
        setSaving(false);
        co_return;
    }
    if (m_projects)
        co_await guard(m_client.reload(*m_projects, true));
    // The draft is emptied and the sheet closed after the reload has ended, so the list behind it
    // has had its chance to take in the new task.
    resetNeedsAttentionDraft();
    setShowAddNeedsAttention(false);
    emit statusReported(QStringLiteral("Needs attention task added."));
    setSaving(false);
}

QCoro::Task<std::optional<QString>> HomeNeedsAttention::deleteNeedsAttentionTask(AttentionRowData row)
{
    Tasks::Guard guard(this);
    const bool signedIn = co_await guard(m_client.renewIfDue());
    // A returned text means failure and is shown by runDelete(); the success message goes to the
    // status line instead.
    if (!signedIn)
        co_return QStringLiteral("Sign in before deleting deadlines.");
    std::exception_ptr failure;
    try {
        co_await guard(m_services.deleteTask(row.taskId));
    } catch (const Tasks::ObjectGone &) {
        // Passed on for the same reason as in the save: no member may be touched once the object
        // is gone.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return TovrinNativeCaptureAPI::sentenceFor(failure);
    if (m_projects)
        co_await guard(m_client.reload(*m_projects, true));
    emit statusReported(QStringLiteral("Deadline deleted."));
    co_return std::nullopt;
}

void HomeNeedsAttention::openNeedsAttention(const AttentionRowData &row)
{
    // An id of blanks alone counts as no id.
    const QString sessionId = row.sourceSessionId.trimmed();
    const QString projectId = row.projectId.trimmed();
    // Both looked up now; what is found is opened after the sheet has begun to close.
    const bool sessionFound = !sessionId.isEmpty() && m_sessions && m_sessions->session(sessionId);
    bool projectFound = false;
    if (!projectId.isEmpty() && m_projects) {
        for (const ProjectRowData &project : m_projects->projects()) {
            if (project.id == projectId) {
                projectFound = true;
                break;
            }
        }
    }
    // Closing the list sheet closes the add sheet with it.
    setShowNeedsAttention(false);
    // The closure carries copies, since the row may be gone when the timer fires, and the timer is
    // dropped if this object is destroyed first. A session found wins over a project; with an
    // unknown session and a known project, the project opens. The messages come into play when
    // neither was found, and the one about the session goes first.
    QTimer::singleShot(openDelayMs, this, [this, sessionId, projectId, sessionFound, projectFound] {
        if (sessionFound)
            emit openSession(sessionId);
        else if (projectFound)
            emit openProject(projectId);
        else if (!sessionId.isEmpty())
            emit statusReported(QStringLiteral("This task's source session is not available here."));
        else if (!projectId.isEmpty())
            emit statusReported(QStringLiteral("This task's project is not available here."));
        else
            emit statusReported(QStringLiteral("This task is not linked to a session or project."));
    });
}
