/*
 * Turns a snapshot of a project's tasks, plus the asks held by a shared store, into six row
 * models, and sends completions and assignments back to the server. Reads run through reload();
 * writes run through toggleTask() or save() and land in keepSaved(). Both paths finish in
 * rebuild(), which derives the rows afresh from m_snapshot, m_now and the sources. Two counters
 * protect the coroutines: m_generation rises when the project or the user changes,
 * m_mutationRevision with each saved write. A coroutine notes the counters it needs before its
 * first await and compares them before it touches shared state.
 */
#include "projects/NativeProjectContributionViewModel.h"

#include "backend/AccountSession.h"
#include "backend/api/NativeResponseCache.h"
#include "backend/NativeCaptureError.h"
#include "backend/projects/ProjectAsksStore.h"
#include "backend/projects/ProjectCloudStore.h"
#include "backend/projects/ProjectsClient.h"
#include "design/NotificationCenter.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"
#include "projects/ProjectScreenContext.h"

#include <algorithm>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QSet>
#include <QUuid>

namespace {

// The getter is a plain function pointer, so a lambda passed here cannot capture anything and has
// to read its value from the row alone.
KeyedListModel<ContributionTaskRow>::Role taskRole(const char *name, QVariant (*value)(const ContributionTaskRow &))
{
    return {name, value};
}

QList<KeyedListModel<ContributionTaskRow>::Role> taskRoles()
{
    return {
        taskRole("taskId", [](const ContributionTaskRow &r) { return QVariant(r.id); }),
        taskRole("title", [](const ContributionTaskRow &r) { return QVariant(r.title); }),
        taskRole("owner", [](const ContributionTaskRow &r) { return QVariant(r.owner); }),
        taskRole("done", [](const ContributionTaskRow &r) { return QVariant(r.done); }),
        taskRole("completedLine", [](const ContributionTaskRow &r) { return QVariant(r.completedLine); }),
        taskRole("fromLine", [](const ContributionTaskRow &r) { return QVariant(r.fromLine); }),
        taskRole("busy", [](const ContributionTaskRow &r) { return QVariant(r.busy); }),
        taskRole("checkEnabled", [](const ContributionTaskRow &r) { return QVariant(r.checkEnabled); }),
        taskRole("showEdit", [](const ContributionTaskRow &r) { return QVariant(r.showEdit); }),
        taskRole("checkLabel", [](const ContributionTaskRow &r) { return QVariant(r.checkLabel); }),
    };
}

QList<KeyedListModel<ContributionHistoryBlock>::Role> blockRoles()
{
    return {
        {"memberId", [](const ContributionHistoryBlock &b) { return QVariant(b.memberId); }},
        {"name", [](const ContributionHistoryBlock &b) { return QVariant(b.name); }},
        {"days", [](const ContributionHistoryBlock &b) { return QVariant(b.days); }},
        {"items", [](const ContributionHistoryBlock &b) { return QVariant(b.items); }},
    };
}

QList<KeyedListModel<ContributionAskRow>::Role> askRoles()
{
    return {
        {"askId", [](const ContributionAskRow &r) { return QVariant(r.id); }},
        {"title", [](const ContributionAskRow &r) { return QVariant(r.title); }},
        {"fromName", [](const ContributionAskRow &r) { return QVariant(r.fromName); }},
        {"toName", [](const ContributionAskRow &r) { return QVariant(r.toName); }},
        {"request", [](const ContributionAskRow &r) { return QVariant(r.request); }},
        {"button", [](const ContributionAskRow &r) { return QVariant(r.button); }},
    };
}

QString askKey(const ContributionAskRow &row)
{
    return row.id;
}

QString taskKey(const ContributionTaskRow &row)
{
    return row.id;
}

const QString signInText = QStringLiteral("Sign in to sync your workspace.");

} // namespace

// Starts with no sources and no project, for the setters to fill in. The signal handlers hold off
// loading while the project id is empty.
NativeProjectContributionViewModel::NativeProjectContributionViewModel(QObject *parent)
    : NativeProjectContributionViewModel(Dependencies{}, QString(), parent)
{
}

NativeProjectContributionViewModel::NativeProjectContributionViewModel(Dependencies deps, QString projectId,
                                                                       QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_projectId(std::move(projectId))
    , m_needsYouRows(askKey, askRoles(), this)
    , m_openAskRows(askKey, askRoles(), this)
    , m_activeRows(taskKey, taskRoles(), this)
    , m_recentRows(taskKey, taskRoles(), this)
    , m_archivedRows(taskKey, taskRoles(), this)
    , m_historyRows([](const ContributionHistoryBlock &b) { return b.memberId; }, blockRoles(), this)
{
    // The clock is read before the first rebuild(), which passes m_now on to the week history.
    m_now = clockNow();
    m_poll.setInterval(pollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &NativeProjectContributionViewModel::pollTick);
    // Back in front: load at once.
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && !m_projectId.isEmpty())
                refresh();
        });
    }
    connectSources();
    rebuild();
}

// As a child object the composer would otherwise be deleted by ~QObject, after this class's
// members are gone. Its save callback captures this, so it has to go first, while the members
// still exist.
NativeProjectContributionViewModel::~NativeProjectContributionViewModel()
{
    // The composer is ours; its running save ends quietly with us.
    delete m_composer.data();
}

// The slot is a reference to a field of m_deps, so it has to be written before connectSources()
// reads m_deps again. Setting the same pointer twice changes nothing and emits nothing. Rows::Keep
// is for a source that no row is derived from.
template<typename Source>
void NativeProjectContributionViewModel::replaceSource(Source *&slot, Source *source, Rows rows)
{
    if (slot == source)
        return;
    slot = source;
    connectSources();
    if (rows == Rows::Rebuild)
        rebuild();
    emit dependenciesChanged();
}

void NativeProjectContributionViewModel::setAccount(AccountSession *account)
{
    replaceSource(m_deps.account, account, Rows::Rebuild);
}

void NativeProjectContributionViewModel::setProjectStore(ProjectCloudStore *store)
{
    replaceSource(m_deps.projects, store, Rows::Rebuild);
}

void NativeProjectContributionViewModel::setNotices(NotificationCenter *notices)
{
    replaceSource(m_deps.notices, notices, Rows::Keep);
}

void NativeProjectContributionViewModel::setAsksStore(ProjectAsksStore *store)
{
    replaceSource(m_deps.asks, store, Rows::Rebuild);
}

void NativeProjectContributionViewModel::setProjectId(const QString &id)
{
    if (m_projectId == id)
        return;
    // The new id is stored before the reset, because the rebuild() inside the reset looks up the
    // project and its asks by m_projectId. Listeners hear of the change last, when the old rows
    // are already gone.
    m_projectId = id;
    resetForProject();
    emit projectIdChanged();
}

void NativeProjectContributionViewModel::resetForProject()
{
    // Another project is another tab: nothing of the old one stays, and its late replies are
    // dropped by the generation.
    m_poll.stop();
    forgetShown();
}

void NativeProjectContributionViewModel::forgetShown()
{
    ++m_generation;
    m_snapshot = NativeContributionSnapshot();
    m_loaded = false;
    // A read still running for the old project or user leaves at its generation check without
    // touching this flag. It has to be cleared here, or reload() would take that read for a
    // current one and return early. The same holds for m_busyId and a running toggleTask().
    m_loading = false;
    m_message.clear();
    m_busyId.clear();
    m_selectedWeek.clear();
    m_askNotice.clear();
    closeComposer();
    rebuild();
}

QString NativeProjectContributionViewModel::signedInUser() const
{
    return m_deps.account && m_deps.account->isSignedIn() ? m_deps.account->userId() : QString();
}

void NativeProjectContributionViewModel::connectSources()
{
    m_accountUserId = signedInUser();
    // Every earlier connection is dropped before new ones are made, so a replaced source no longer
    // calls in and a kept one is not connected twice.
    for (const auto &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    if (m_deps.projects)
        m_sourceConnections << connect(m_deps.projects, &ProjectCloudStore::projectsChanged, this,
                                       &NativeProjectContributionViewModel::rebuild);
    if (m_deps.account)
        m_sourceConnections << connect(m_deps.account, &AccountSession::changed, this, [this] {
            // Another user (or none): the last one's rows go, and a read still running for them
            // neither lands nor holds back the new user's read.
            const QString user = signedInUser();
            // The order matters: forgetShown() clears m_loaded, without which restoreCached()
            // would return at once, and m_accountUserId is already the new user's. When the user
            // is the same, only the rows are rebuilt, since what they may do depends on the
            // account.
            if (user != m_accountUserId) {
                m_accountUserId = user;
                forgetShown();
                if (!m_projectId.isEmpty())
                    restoreCached();
            } else {
                rebuild();
            }
            if (!m_projectId.isEmpty())
                refresh();
        });
    if (m_deps.notices) {
        m_sourceConnections << connect(m_deps.notices, &NotificationCenter::tovrinAccountChanged, this, [this] {
            if (!m_projectId.isEmpty())
                refresh();
        });
        // Changed asks: only the asks load again.
        m_sourceConnections << connect(m_deps.notices, &NotificationCenter::tovrinAsksChanged, this,
                                       &NativeProjectContributionViewModel::loadAsks);
    }
    if (m_deps.asks)
        m_sourceConnections << connect(m_deps.asks, &ProjectAsksStore::rowsChanged, this, [this](const QString &projectId) {
            if (projectId == m_projectId)
                rebuild();
        });
}

QDateTime NativeProjectContributionViewModel::clockNow() const
{
    return (m_deps.clock ? *m_deps.clock : Clock::shared()).now();
}

bool NativeProjectContributionViewModel::windowActive() const
{
    if (m_deps.isActive)
        return m_deps.isActive();
    return qGuiApp && qGuiApp->applicationState() == Qt::ApplicationActive;
}

QCoro::Task<> NativeProjectContributionViewModel::requireSession()
{
    if (!m_deps.account)
        throw NativeAccountError::server(signInText);
    co_await m_deps.account->requireSession();
}

ProjectsClient NativeProjectContributionViewModel::client() const
{
    return m_context ? m_context->client() : ProjectsClient(m_deps.account);
}

ProjectRowData NativeProjectContributionViewModel::currentProject() const
{
    if (m_deps.projects) {
        for (const ProjectRowData &row : m_deps.projects->projects()) {
            if (row.id == m_projectId)
                return row;
        }
    }
    // Callers must cope with a row that carries no cloud part: members() then returns nobody, and
    // canComplete(), canEdit() and canAssign() refuse.
    ProjectRowData row;
    row.id = m_projectId;
    return row;
}

QList<ProjectCloudMember> NativeProjectContributionViewModel::members() const
{
    const ProjectRowData project = currentProject();
    if (!project.cloud)
        return {};
    QList<ProjectCloudMember> out;
    for (const ProjectCloudMember &member : project.cloud->members) {
        // Status and role are compared in lower case, and whatever is not named below passes. A
        // further read-only role would therefore count as assignable until it is added here.
        const QString status = member.status.toLower();
        const QString role = member.role.toLower();
        if (status == QLatin1String("removed") || status == QLatin1String("revoked"))
            continue;
        if (role == QLatin1String("viewer") || role == QLatin1String("guest") || role == QLatin1String("read_only"))
            continue;
        if (member.email.isEmpty())
            continue;
        out.append(member);
    }
    return out;
}

QList<ProjectAsk> NativeProjectContributionViewModel::openAsks() const
{
    if (!m_deps.asks)
        return {};
    QSet<QString> taskIds;
    for (const ProjectCloudTask &task : m_snapshot.tasks)
        taskIds.insert(task.id);
    QList<ProjectAsk> out;
    for (const ProjectAsk &ask : m_deps.asks->asks(currentProject().id)) {
        if (ask.status == QLatin1String("completed") || ask.draft)
            continue;
        // A task with this id stands for the ask it came from. With ask "a1" and a task
        // "member-task-handoff-a1" in the snapshot, only the task is shown, so the same work is
        // not listed and counted twice.
        if (taskIds.contains(QStringLiteral("member-task-handoff-") + ask.id))
            continue;
        out.append(ask);
    }
    return out;
}

QList<ProjectAsk> NativeProjectContributionViewModel::needsYou() const
{
    const QString me = signedInUser();
    QList<ProjectAsk> out;
    // Without this return, an ask with an empty recipientId would equal the empty id of a
    // signed-out user and show up as theirs.
    if (me.isEmpty())
        return out;
    for (const ProjectAsk &ask : openAsks()) {
        if (ask.recipientId == me)
            out.append(ask);
    }
    return out;
}

void NativeProjectContributionViewModel::loadAsks()
{
    // Nothing is awaited here: the rows change when the store emits rowsChanged for this project.
    if (m_deps.asks && !m_projectId.isEmpty())
        m_deps.asks->reload(currentProject());
}

QList<ProjectCloudTask> NativeProjectContributionViewModel::active() const
{
    QList<ProjectCloudTask> out;
    for (const ProjectCloudTask &task : m_snapshot.tasks) {
        if (!task.isDone())
            out.append(task);
    }
    return out;
}

QList<ProjectCloudTask> NativeProjectContributionViewModel::recent() const
{
    QList<ProjectCloudTask> out;
    for (const ProjectCloudTask &task : m_snapshot.tasks) {
        if (!task.isDone())
            continue;
        // Age is measured against m_now, which moves on poll ticks and successful loads, not on
        // each call. A task completed 604,799 seconds ago is still recent; at 604,800 it belongs
        // to archived().
        const QDateTime completed = NativeContributionCalendar::timestamp(task.completedAt);
        // Completions after now count as recent.
        if (completed.isValid() && completed.secsTo(m_now) < recentSeconds)
            out.append(task);
    }
    return out;
}

QList<ProjectCloudTask> NativeProjectContributionViewModel::archived() const
{
    QList<ProjectCloudTask> out;
    for (const ProjectCloudTask &task : m_snapshot.tasks) {
        if (!task.isDone())
            continue;
        const QDateTime completed = NativeContributionCalendar::timestamp(task.completedAt);
        // This is the exact complement of the test in recent(), so each done task is in one list
        // and never in both. A done task whose completion time is missing or unreadable lands
        // here.
        if (!completed.isValid() || completed.secsTo(m_now) >= recentSeconds)
            out.append(task);
    }
    return out;
}

QString NativeProjectContributionViewModel::cacheKey() const
{
    // User u1 looking at project p3 owned by o2 gives "contributions:u1:o2:p3". The user is part
    // of the key so that one account never gets another's copy. The owner part is empty while the
    // project has no cloud data, so the key changes once that arrives.
    const ProjectRowData project = currentProject();
    return QStringLiteral("contributions:") + (m_deps.account ? m_deps.account->userId() : QString()) + QLatin1Char(':')
        + (project.cloud ? project.cloud->ownerUserId : QString()) + QLatin1Char(':') + m_projectId;
}

bool NativeProjectContributionViewModel::canComplete(const ProjectCloudTask &task) const
{
    if (!m_deps.account || !m_deps.account->isSignedIn())
        return false;
    const ProjectRowData project = currentProject();
    if (!project.cloud || !project.cloud->viewerCanEdit)
        return false;
    // Only the assignee may complete a task; being an admin or its creator does not help. Either
    // the id or the e-mail is enough, and the e-mail can be the only match, since save() sends an
    // empty assignedUserId. Empty values are ruled out on both sides so that two blanks never
    // match.
    const QString userId = m_deps.account->userId().trimmed();
    if (!task.assignedUserId.isEmpty() && !userId.isEmpty() && task.assignedUserId == userId)
        return true;
    const QString email = m_deps.account->userEmail().trimmed().toLower();
    return !task.assignedEmail.isEmpty() && !email.isEmpty() && task.assignedEmail.toLower() == email;
}

bool NativeProjectContributionViewModel::canEdit(const ProjectCloudTask &task) const
{
    if (!m_deps.account || !m_deps.account->isSignedIn())
        return false;
    const ProjectRowData project = currentProject();
    if (!project.cloud || !project.cloud->viewerCanEdit)
        return false;
    // Unlike canComplete(), being the assignee counts for nothing here: a member given a task can
    // complete it, but needs to be an admin or its creator to edit it.
    if (project.cloud->viewerIsAdmin)
        return true;
    // An empty id or e-mail names nobody: a task without a creator is not everyone's.
    const QString userId = m_deps.account->userId();
    if (!task.createdByUserId.isEmpty() && task.createdByUserId == userId)
        return true;
    return !task.createdByEmail.isEmpty() && task.createdByEmail.toLower() == m_deps.account->userEmail().toLower();
}

bool NativeProjectContributionViewModel::canAssign() const
{
    // A snapshot restored from the cache also sets m_loaded, so assigning is possible before the
    // server has answered.
    if (!m_deps.account || !m_deps.account->isSignedIn() || !m_loaded)
        return false;
    const ProjectRowData project = currentProject();
    return project.cloud && project.cloud->viewerCanEdit;
}

int NativeProjectContributionViewModel::workingCount() const
{
    // Open asks count as work in progress: three unfinished tasks and two open asks give 5.
    return int(active().size() + openAskRows().size());
}

// --- Loading ---

void NativeProjectContributionViewModel::appear()
{
    // The cache comes first so that there are rows to show while the server answers, and so that
    // m_loaded is set and a failed refresh() can say that a saved copy is on screen.
    restoreCached();
    refresh();
    m_poll.start();
}

void NativeProjectContributionViewModel::refresh()
{
    Tasks::launch(reload(), this);
}

void NativeProjectContributionViewModel::restoreCached()
{
    // A cached copy never replaces a snapshot that is already loaded. A missing or unreadable
    // entry leaves the state as it was, with m_loaded still false.
    if (m_loaded)
        return;
    const auto bytes = NativeResponseCache::read(cacheKey());
    if (!bytes)
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
    if (!doc.isObject())
        return;
    m_snapshot = NativeContributionSnapshot::fromPayload(doc.object());
    m_loaded = true;
    rebuild();
}

QCoro::Task<> NativeProjectContributionViewModel::reload()
{
    if (m_loading)
        co_return;
    m_loading = true;
    emit stateChanged();
    loadAsks();
    // Both counters are noted before the first await. If this read starts at revision 4 and a
    // toggle is saved meanwhile, the revision is 5 when the reply arrives, and the reply is
    // neither shown nor cached.
    const int revision = m_mutationRevision;
    const int generation = m_generation;
    const ProjectRowData project = currentProject();
    // The key is built before the awaits, so the reply is filed under the user, owner and project
    // it was asked for, even if the store's row changes in the meantime.
    const QString key = cacheKey();
    Tasks::Guard guard(this);
    std::exception_ptr failure;
    try {
        co_await guard(requireSession());
        const ProjectsClient projects = client();
        const QByteArray bytes = co_await guard(projects.loadContributions(project));
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
        // Broken JSON takes the failure path and leaves the snapshot untouched. Valid JSON that is
        // not an object, such as an array, passes and is read as an empty payload.
        if (parseError.error != QJsonParseError::NoError)
            throw NativeJSONError();
        // A reply older than a local write, or for a project no longer shown, is dropped.
        if (generation == m_generation && revision == m_mutationRevision) {
            m_snapshot = NativeContributionSnapshot::fromPayload(doc.isObject() ? doc.object() : QJsonObject());
            m_loaded = true;
            m_message.clear();
            m_now = clockNow();
            NativeResponseCache::write(bytes, key);
        }
    } catch (const Tasks::ObjectGone &) {
        // Has to come before the catch-all, which would otherwise store the exception and let the
        // code below run on members of an object that no longer exists.
        throw;
    } catch (...) {
        // The failure is kept rather than shown here, so that the generation check comes first and
        // an error of the old project or user never appears under the new one.
        failure = std::current_exception();
    }
    // Leaves without clearing m_loading: forgetShown() has already done so, and the flag may by
    // now belong to a newer read.
    if (generation != m_generation)
        co_return;
    if (failure)
        m_message = (m_loaded ? savedCopyPrefix : QString()) + Tasks::messageFor(failure);
    m_loading = false;
    rebuild();
}

void NativeProjectContributionViewModel::pollTick()
{
    m_now = clockNow();
    // Runs on each tick, even when no reload follows, because a task can move from recent to
    // archived by the passing of time alone.
    rebuild();
    if (windowActive() && !m_draft && m_busyId.isEmpty())
        refresh();
}

// --- Writing ---

void NativeProjectContributionViewModel::begin(const QString &taskId)
{
    std::optional<ProjectCloudTask> task;
    if (!taskId.isEmpty()) {
        for (const ProjectCloudTask &candidate : m_snapshot.tasks) {
            if (candidate.id == taskId) {
                task = candidate;
                break;
            }
        }
        // An id that is no longer in the snapshot does nothing, and a composer that is already
        // open stays open.
        if (!task)
            return;
    }
    const QString key = task ? task->assignedEmail.toLower() : QString();
    std::optional<ProjectCloudMember> member;
    const QList<ProjectCloudMember> people = members();
    if (!key.isEmpty()) {
        for (const ProjectCloudMember &candidate : people) {
            // The task's assignedEmail is also tried against member names, in case it holds a
            // name. If nobody assignable matches, for example because the assignee was removed,
            // the composer opens without a chosen member.
            if (candidate.email.toLower() == key || candidate.name.toLower() == key) {
                member = candidate;
                break;
            }
        }
    }
    // A new assignment gets its id here, once per draft, so a second try after a failed save sends
    // the same id again.
    const QString id = task ? task->id
                            : QStringLiteral("member-task-") + m_projectId + QStringLiteral("-manual-")
            + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    // Any earlier draft is closed before the new one is stored, since closeComposer() resets
    // m_draft.
    closeComposer();
    m_draft = NativeContributionDraft{id, task};
    m_composer = new NativeContributionComposerModel(
        task ? task->title : QString(), member, task, people,
        [this](QString title, ProjectCloudMember chosen) { return save(std::move(title), std::move(chosen)); }, this);
    emit composerChanged();
    emit stateChanged();
}

void NativeProjectContributionViewModel::closeComposer()
{
    if (!m_draft && !m_composer)
        return;
    m_draft.reset();
    // Deletion is put off because save() can get here while the composer's own call to it is still
    // running. The pointer is cleared at once, so composer() stops returning the old object before
    // it is deleted.
    if (m_composer)
        m_composer->deleteLater();
    m_composer.clear();
    emit composerChanged();
    emit stateChanged();
}

QCoro::Task<> NativeProjectContributionViewModel::save(QString title, ProjectCloudMember member)
{
    if (!m_draft)
        co_return;
    // A copy, because closeComposer() or begin() may reset or replace m_draft while the save
    // waits.
    const NativeContributionDraft draft = *m_draft;
    const int generation = m_generation;
    const ProjectRowData project = currentProject();
    Tasks::Guard guard(this);
    // Stands outside the try block: a missing session goes straight to the composer and triggers
    // no refresh, since nothing was sent.
    co_await guard(requireSession());
    const std::optional<ProjectCloudTask> &e = draft.existing;
    // An edit carries over the fields the composer does not change, so reassigning a finished task
    // keeps it finished and keeps its deadline. The assignee is named by e-mail alone; the user id
    // goes out empty so that the former assignee's id is not sent along with the new e-mail.
    const QJsonObject task{
        {QStringLiteral("id"), draft.id},
        {QStringLiteral("title"), title},
        {QStringLiteral("status"), e ? e->status : QStringLiteral("open")},
        {QStringLiteral("assignedEmail"), member.email},
        {QStringLiteral("assignedUserId"), QString()},
        {QStringLiteral("source"), e ? e->source : QStringLiteral("member-manual")},
        {QStringLiteral("overviewStepRef"), e ? e->overviewStepRef : QString()},
        {QStringLiteral("sourceSessionId"), e ? e->sourceSessionId : QString()},
        {QStringLiteral("sourceSessionTitle"), e ? e->sourceSessionTitle : QString()},
        {QStringLiteral("dueAt"), e ? e->dueAt : QString()},
        {QStringLiteral("dueText"), e ? e->dueText : QStringLiteral("No deadline")},
    };
    const QString version = e ? e->contributionVersion : QString();
    ProjectCloudTask saved;
    try {
        const ProjectsClient projects = client();
        saved = co_await guard(projects.saveContribution(project, task, version));
    } catch (const Tasks::ObjectGone &) {
        throw;
    } catch (...) {
        // The list may be out of date (a refused version): bring it back before a new try.
        if (generation == m_generation)
            refresh();
        throw;
    }
    if (generation != m_generation)
        co_return;
    // The user may have closed this draft and opened another while the save ran. Only the composer
    // of the saved draft is closed, while the saved task is kept in either case.
    if (m_draft && m_draft->id == draft.id)
        closeComposer();
    keepSaved(saved);
}

void NativeProjectContributionViewModel::toggle(const QString &taskId)
{
    for (const ProjectCloudTask &task : std::as_const(m_snapshot.tasks)) {
        if (task.id == taskId) {
            Tasks::launch(toggleTask(task), this);
            return;
        }
    }
}

// The task is taken by value because m_snapshot.tasks can be replaced during the awaits, which
// would leave a reference dangling.
QCoro::Task<> NativeProjectContributionViewModel::toggleTask(ProjectCloudTask task)
{
    if (!m_busyId.isEmpty() || !canComplete(task))
        co_return;
    // Set before the rebuild, so that this row shows as busy and the check boxes of all rows are
    // disabled until the write ends.
    m_busyId = task.id;
    rebuild();
    const int generation = m_generation;
    const ProjectRowData project = currentProject();
    Tasks::Guard guard(this);
    std::exception_ptr failure;
    std::optional<ProjectCloudTask> saved;
    try {
        co_await guard(requireSession());
        // Sends just the id, title and new status, together with the version of the row that was
        // clicked. A done task goes back to "open".
        const QJsonObject dictionary{{QStringLiteral("id"), task.id},
                                     {QStringLiteral("title"), task.title},
                                     {QStringLiteral("status"), task.isDone() ? QStringLiteral("open") : QStringLiteral("done")}};
        const ProjectsClient projects = client();
        saved = co_await guard(projects.saveContribution(project, dictionary, task.contributionVersion));
    } catch (const Tasks::ObjectGone &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    // m_busyId is left alone here, because forgetShown() has cleared it and it may already name a
    // task of the new project.
    if (generation != m_generation)
        co_return;
    if (saved) {
        keepSaved(*saved);
    } else {
        m_message = Tasks::messageFor(failure);
    }
    // keepSaved() rebuilt the rows while m_busyId was still set, so they are built once more to
    // enable the check boxes again.
    m_busyId.clear();
    rebuild();
}

void NativeProjectContributionViewModel::keepSaved(const ProjectCloudTask &saved)
{
    // A reply that left before this write no longer counts, nor does the cached copy.
    ++m_mutationRevision;
    NativeResponseCache::remove(cacheKey());
    // Removing and then appending serves both a new task and a changed one. The task moves to the
    // end of the list, and the rows show it before any reload has answered.
    m_snapshot.tasks.removeIf([&](const ProjectCloudTask &task) { return task.id == saved.id; });
    m_snapshot.tasks.append(saved);
    rebuild();
    followUpAfterWrite();
}

void NativeProjectContributionViewModel::followUpAfterWrite()
{
    QPointer<NativeProjectContributionViewModel> self(this);
    // The pointer is passed as an argument and not captured: a coroutine keeps its parameters in
    // its own frame, whereas captures would die with the temporary lambda at the first suspension.
    Tasks::launch(
        [](QPointer<NativeProjectContributionViewModel> self) -> QCoro::Task<> {
            if (!self)
                co_return;
            co_await self->reload();
            // The view model or the store may have gone while the reload was awaited, so both are
            // checked again before use.
            if (!self || !self->m_deps.projects)
                co_return;
            const ProjectsClient projects = self->client();
            co_await projects.reload(*self->m_deps.projects, true);
        }(self),
        this);
}

void NativeProjectContributionViewModel::replyFinished(const QString &notice)
{
    // The notice stays until another reply replaces it or the project or user changes; a reload
    // does not clear it.
    m_askNotice = notice;
    emit stateChanged();
    refresh();
}

// --- Rows ---

ContributionTaskRow NativeProjectContributionViewModel::rowOf(const ProjectCloudTask &task) const
{
    ContributionTaskRow row;
    row.id = task.id;
    row.title = task.title;
    row.owner = task.owner;
    row.done = task.isDone();
    const QDateTime completed = NativeContributionCalendar::timestamp(task.completedAt);
    // The day is reckoned in the snapshot's time zone and not the machine's: 02:00 UTC belongs to
    // the previous day in a zone five hours behind.
    if (row.done && completed.isValid())
        row.completedLine = QStringLiteral("Completed ")
            + NativeContributionCalendar::label(NativeContributionCalendar::day(completed, m_snapshot.timeZone),
                                                QStringLiteral("MMM d"));
    // The line needs both the title and the id of the session; a title alone shows nothing.
    if (!task.sourceSessionTitle.isEmpty() && !task.sourceSessionId.isEmpty())
        row.fromLine = QStringLiteral("From ") + task.sourceSessionTitle;
    row.busy = m_busyId == task.id;
    row.checkEnabled = m_busyId.isEmpty() && canComplete(task);
    row.showEdit = !row.done && canEdit(task);
    row.checkLabel = (row.done ? QStringLiteral("Reopen ") : QStringLiteral("Complete ")) + task.title;
    return row;
}

ContributionAskRow NativeProjectContributionViewModel::askRowOf(const ProjectAsk &ask) const
{
    // Signed out nobody's asks are ours, even those that name no one.
    const QString me = signedInUser();
    ContributionAskRow row;
    row.id = ask.id;
    row.title = ask.title;
    row.fromName = ask.from.name;
    row.toName = ask.to.name;
    row.request = ask.request;
    if (me.isEmpty())
        return row;
    // An ask the user sent to themself is theirs to answer.
    if (ask.recipientId == me)
        row.button = QStringLiteral("Reply");
    else if (ask.requesterId == me)
        row.button = QStringLiteral("Edit / withdraw");
    return row;
}

QList<ContributionAskRow> NativeProjectContributionViewModel::openAskRows() const
{
    QList<ContributionAskRow> out;
    for (const ProjectAsk &ask : openAsks())
        out.append(askRowOf(ask));
    return out;
}

QList<ContributionAskRow> NativeProjectContributionViewModel::needsYouRows() const
{
    QList<ContributionAskRow> out;
    for (const ProjectAsk &ask : needsYou())
        out.append(askRowOf(ask));
    return out;
}

void NativeProjectContributionViewModel::askAction(const QString &askId)
{
    // The rows are worked out afresh, so an ask that was closed since it was drawn emits nothing.
    for (const ContributionAskRow &row : openAskRows()) {
        if (row.id != askId)
            continue;
        // The button's text decides the action, so it has to stay the same as the text set in
        // askRowOf(). Any other text that is not empty counts as an edit.
        if (row.button == QLatin1String("Reply"))
            emit replyRequested(askId);
        else if (!row.button.isEmpty())
            emit editRequested(askId);
        return;
    }
}

void NativeProjectContributionViewModel::rebuild()
{
    m_needsYouRows.setRecords(needsYouRows());
    m_openAskRows.setRecords(openAskRows());
    const auto rows = [this](const QList<ProjectCloudTask> &tasks) {
        QList<ContributionTaskRow> out;
        out.reserve(tasks.size());
        for (const ProjectCloudTask &task : tasks)
            out.append(rowOf(task));
        return out;
    };
    m_activeRows.setRecords(rows(active()));
    m_recentRows.setRecords(rows(recent()));
    m_archivedRows.setRecords(rows(archived()));
    m_historyRows.setRecords(historyBlocks());
    // Comes after all the models are filled, because counts such as recentCount() and
    // needsYouCount() are read from them when this signal fires.
    emit stateChanged();
}

void NativeProjectContributionViewModel::setContext(ProjectScreenContext *context)
{
    if (m_context == context)
        return;
    m_context = context;
    // Clearing the context keeps the sources taken from it; client() then builds from the account
    // alone.
    if (!context)
        return;
    setAccount(context->account());
    setProjectStore(context->projects());
    setNotices(context->notices());
    setAsksStore(context->asks());
}

// --- The weekly history ---

void NativeProjectContributionViewModel::chooseWeek(const QString &weekKey)
{
    m_selectedWeek = weekKey;
    rebuild();
}

QString NativeProjectContributionViewModel::historySummary() const
{
    // The two numbers differ in scope: the first covers the shown week, the second all unfinished
    // tasks, whichever week is chosen. Open asks are left out, unlike in workingCount().
    return QStringLiteral("%1 completed \u00b7 %2 in progress").arg(weekRecords().size()).arg(active().size());
}
