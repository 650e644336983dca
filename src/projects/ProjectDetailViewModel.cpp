/*
 * Keeps one project's screen in step with the shared stores. The row given at opening supplies the
 * id and a fallback, while reads go through currentProject(), which looks the id up in the store
 * again; store and account changes therefore only need to emit projectChanged. Child view models
 * are built here on the shared context. Network work runs as coroutines that take a guard first
 * and await through it; deletion, language changes and refreshes end in a forced reload of the
 * store instead of editing the row here.
 */
#include "projects/ProjectDetailViewModel.h"
#include "projects/ProjectScreenContext.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/stores/NativeSessionStore.h"
#include "backend/stores/SessionRowData.h"
#include "design/NotificationCenter.h"
#include "navigation/Navigator.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectCloudStore.h"
#include "projects/NativeProjectContributionViewModel.h"
#include "projects/ProjectAskViewModel.h"
#include "projects/ProjectDiscussionViewModel.h"
#include "projects/ProjectFilesContentModel.h"
#include "projects/ProjectInfoSheetModel.h"
#include "projects/ProjectWeeklyWorkspaceViewModel.h"
#include "projects/ProjectMembersViewModel.h"
#include "projects/ProjectMembership.h"
#include "projects/ProjectsBrowserModel.h"
#include "backend/projects/ProjectTimelineMutationAPI.h"

#include <QCoroTimer>
#include <QJsonObject>
#include <QTimer>

namespace {

// One menu entry. The action string comes back through runOption(), so a new entry needs a branch
// there.
QVariantMap item(const QString &title, const QString &symbol, const QString &action)
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("systemImage"), symbol}, {QStringLiteral("action"), action}};
}

} // namespace

// The initializers read m_deps, not deps, which has been moved from; this works because m_deps is
// declared before the members built from it. Any tab text other than "discussion", including an
// empty one, starts on Brain.
ProjectDetailViewModel::ProjectDetailViewModel(Dependencies deps, ProjectRowData project, const QString &tab,
                                               QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_account(m_deps.account)
    , m_projects(m_deps.projects)
    , m_sessions(m_deps.sessions)
    , m_navigator(m_deps.navigator)
    , m_opened(std::move(project))
    , m_tab(tab == QLatin1String("discussion") ? ProjectDetailTab::Discussion : ProjectDetailTab::Brain)
    , m_info(new ProjectInfoSheetModel(m_deps.readDate, this))
    , m_context(new ProjectScreenContext({m_deps.account, m_deps.client, m_deps.projects, m_deps.sessions, m_deps.asks,
                                          m_deps.notices},
                                         this))
{
    connect(m_info, &ProjectInfoSheetModel::languageChosen, this, &ProjectDetailViewModel::chooseLanguage);
    if (m_projects)
        connect(m_projects, &ProjectCloudStore::projectsChanged, this, &ProjectDetailViewModel::projectChanged);
    // canInvite depends on the sign-in state and is announced by projectChanged, so account
    // changes are passed on as well as row changes.
    if (m_account)
        connect(m_account, &AccountSession::changed, this, &ProjectDetailViewModel::projectChanged);
    if (m_deps.membership)
        connect(m_deps.membership, &ProjectMembership::left, this, [this](const QString &projectId) {
            // The signal names the project that was left; another project's departure must not
            // close this screen.
            if (projectId == m_opened.id)
                leftProject();
        });
    // A time link in a project chat answer opens its meeting here.
    if (m_deps.notices) {
        connect(m_deps.notices, &NotificationCenter::transcriptTimeLinkTapped, this, [this](const TranscriptJump &jump) {
            if (jump.sessionId.isEmpty())
                return;
            Tasks::launch(openMeeting(jump.sessionId, jump), this);
        });
    }
}

// The first matching id wins. An empty list or a missing id gives the opened row back, so the
// screen still has something to show before the store is loaded.
ProjectRowData ProjectDetailViewModel::liveRow(const QList<ProjectRowData> &rows, const ProjectRowData &opened)
{
    for (const ProjectRowData &row : rows)
        if (row.id == opened.id)
            return row;
    return opened;
}

// For display only: the stored title stays as it is, and the whole string must match, so "Q2
// Launch plan" comes back unchanged.
QString ProjectDetailViewModel::shownTitle(const QString &title)
{
    return title == QLatin1String("Q2 Launch") ? QStringLiteral("ECG") : title;
}

QString ProjectDetailViewModel::shownIcon(const QString &icon)
{
    return ProjectsBrowserModel::displayIcon(icon);
}

// Returns a copy, which a coroutine can hold across a wait even if the store replaces its list
// meanwhile. Once the store is destroyed, the opened row answers.
ProjectRowData ProjectDetailViewModel::currentProject() const
{
    return m_projects ? liveRow(m_projects->projects(), m_opened) : m_opened;
}

// Hands over the row as of this call together with the store. Unlike discussion(),
// weeklyWorkspace() and files(), it does not forward projectChanged to the result.
ProjectMembersViewModel *ProjectDetailViewModel::members(QObject *owner) const
{
    ProjectMembersViewModel::Dependencies deps;
    deps.account = m_account;
    deps.projects = m_projects;
    deps.membership = m_deps.membership;
    return new ProjectMembersViewModel(std::move(deps), currentProject(), owner);
}

ProjectDiscussionViewModel *ProjectDetailViewModel::discussion(QObject *owner)
{
    auto *thread = new ProjectDiscussionViewModel(owner);
    // The context goes in before the project id, because it brings the account and the session
    // store, and setting the id switches the thread.
    thread->setContext(m_context);
    thread->setProjectId(projectId());
    thread->setOwnerUserId(ownerUserId());
    // The project id is fixed for the screen's lifetime, so only the owner needs forwarding. With
    // the thread as receiver, Qt drops the connection when the thread is destroyed.
    connect(this, &ProjectDetailViewModel::projectChanged, thread, [this, thread] { thread->setOwnerUserId(ownerUserId()); });
    connect(thread, &ProjectDiscussionViewModel::openSession, this,
            [this](const SessionRowData &row) { openSession(row.id, row.title); });
    return thread;
}

ProjectWeeklyWorkspaceViewModel *ProjectDetailViewModel::weeklyWorkspace(QObject *owner)
{
    auto *workspace = new ProjectWeeklyWorkspaceViewModel(owner);
    workspace->setContext(m_context);
    // projectChanged reports later changes only, so the present row is set by hand first.
    workspace->setProject(currentProject());
    connect(this, &ProjectDetailViewModel::projectChanged, workspace,
            [this, workspace] { workspace->setProject(currentProject()); });
    return workspace;
}

ProjectFilesContentModel *ProjectDetailViewModel::files(int filter, QObject *owner)
{
    auto *files = new ProjectFilesContentModel(owner);
    files->setContext(m_context);
    files->setProject(currentProject());
    // The cast checks no range; the caller must pass one of the enumerators.
    files->setFilter(ProjectFilesContentModel::ProjectLibraryFilter(filter));
    connect(this, &ProjectDetailViewModel::projectChanged, files, [this, files] { files->setProject(currentProject()); });
    return files;
}

ProjectAskViewModel *ProjectDetailViewModel::ask(QObject *owner)
{
    ProjectAskViewModel::Dependencies deps;
    // A row holding just the id doubles as search key and fallback for liveRow(). The fallback is
    // therefore not the opened row, as it would be with currentProject().
    ProjectRowData row;
    row.id = projectId();
    if (m_context) {
        deps.account = m_context->account();
        deps.projects = m_context->projects();
        deps.sessions = m_context->sessions();
        deps.asks = m_context->asks();
        deps.context = m_context;
    }
    // The store's row when it holds the project, else the id alone.
    if (deps.projects)
        row = liveRow(deps.projects->projects(), row);
    return new ProjectAskViewModel(std::move(row), QString(), std::move(deps), owner);
}

NativeProjectContributionViewModel *ProjectDetailViewModel::contributions(QObject *owner)
{
    auto *tab = new NativeProjectContributionViewModel(owner);
    tab->setContext(m_context);
    tab->setProjectId(projectId());
    return tab;
}

// A destroyed account counts as signed out, so code behind this check can dereference m_account.
bool ProjectDetailViewModel::signedIn() const
{
    return m_account && m_account->isSignedIn();
}

// Zero stands both for an empty roster and for a row without a cloud snapshot; hasSnapshot() tells
// them apart.
int ProjectDetailViewModel::memberCount() const
{
    const ProjectRowData row = currentProject();
    return row.cloud ? int(row.cloud->members.size()) : 0;
}

QString ProjectDetailViewModel::firstMemberInitials() const
{
    const ProjectRowData row = currentProject();
    return row.cloud && !row.cloud->members.isEmpty() ? ProjectMembersViewModel::initials(row.cloud->members.first())
                                                      : QString();
}

void ProjectDetailViewModel::setSelectedTab(int tab)
{
    // The bounds rely on Brain being the first enumerator and Discussion the last: 0 to 4 pass, -1
    // and 5 are ignored.
    if (tab < ProjectDetailTab::Brain || tab > ProjectDetailTab::Discussion)
        return;
    if (m_tab == tab)
        return;
    m_tab = tab;
    emit selectedTabChanged();
}

// A title's position equals its tab's number, because allCases() follows the enum: index 1 is
// "Contribution" and selects Tasks.
QStringList ProjectDetailViewModel::tabTitles() const
{
    QStringList titles;
    for (ProjectDetailTab::Value tab : ProjectDetailTab::allCases())
        titles.append(ProjectDetailTab::rawValue(tab));
    return titles;
}

void ProjectDetailViewModel::setShowProjectInfo(bool show)
{
    // Setting true on an open sheet stops here and does not load the row again. On a real opening
    // the load precedes the signal, so listeners find the sheet filled.
    if (m_showInfo == show)
        return;
    // The sheet shows the row as it is when it opens.
    if (show)
        m_info->load(currentProject(), isAdmin());
    m_showInfo = show;
    emit sheetsChanged();
}

void ProjectDetailViewModel::setShowProjectMembers(bool show)
{
    // Also keeps a repeated true from starting a second refresh while the sheet is open.
    if (m_showMembers == show)
        return;
    m_showMembers = show;
    emit sheetsChanged();
    // The roster comes from a fresh read each time the sheet opens.
    if (show)
        Tasks::launch(refreshProjectFromCloud(), this);
}

void ProjectDetailViewModel::setShowDeleteProjectConfirm(bool show)
{
    if (m_showDelete == show)
        return;
    m_showDelete = show;
    emit sheetsChanged();
}

QString ProjectDetailViewModel::deleteMessage()
{
    return QStringLiteral("Meetings and tasks go back to the creator's personal space. Files, notes and every "
                          "member's project chat are removed.");
}

QVariantList ProjectDetailViewModel::optionsItems() const
{
    QVariantList items{item(QStringLiteral("Project info"), QStringLiteral("info.circle"), QStringLiteral("info"))};
    // The separator is added together with the delete entry, so a menu without that entry does not
    // end in a separator.
    if (signedIn() && isAdmin()) {
        items.append(QVariant());
        items.append(item(QStringLiteral("Delete project"), QStringLiteral("trash"), QStringLiteral("delete")));
    }
    return items;
}

// Unknown actions do nothing. Choosing delete only raises the confirmation; confirmDelete() starts
// the work.
void ProjectDetailViewModel::runOption(const QString &action)
{
    if (action == QLatin1String("info"))
        setShowProjectInfo(true);
    else if (action == QLatin1String("delete"))
        setShowDeleteProjectConfirm(true);
}

void ProjectDetailViewModel::appeared()
{
    if (m_deps.markVisited)
        m_deps.markVisited(currentProject().id);
    // Deleting the old marker clears the QPointer a running refresh holds, which ends that refresh
    // at its next check. This covers two showings in a row without disappeared() between them;
    // deleting null does nothing.
    delete m_showing;
    m_showing = new QObject(this);
    Tasks::launch(refresh(m_showing, true), this);
}

// The QPointer becomes null by itself, so a second call is harmless.
void ProjectDetailViewModel::disappeared()
{
    delete m_showing;
}

void ProjectDetailViewModel::back()
{
    emit dismissRequested();
}

// The jump is read but not cleared. With a jump to s1 at 90 seconds, each push of s1 opens its
// transcript at 90, while s2 opens without a tab or time.
void ProjectDetailViewModel::pushSession(const QString &sessionId, const QString &title)
{
    if (!m_navigator)
        return;
    Destination d = Destination::session(sessionId, {}, title);
    // The jump belongs to one session; another one opens on its own first tab.
    if (m_jump && m_jump->sessionId == sessionId) {
        d.tab = QStringLiteral("Transcript");
        d.timeOffset = m_jump->seconds;
    }
    m_navigator->open(d);
}

// Pushes at once, without a store lookup or reload; openMeeting() does both.
void ProjectDetailViewModel::openSession(const QString &sessionId, const QString &title)
{
    if (!sessionId.isEmpty())
        pushSession(sessionId, title);
}

void ProjectDetailViewModel::openMeetingById(const QString &sessionId, double seconds)
{
    std::optional<TranscriptJump> jump;
    // Zero is a real time, the start of the transcript. A negative value leaves the jump empty,
    // which also clears an older one in openMeeting().
    if (seconds >= 0)
        jump = TranscriptJump::make(sessionId, seconds);
    Tasks::launch(openMeeting(sessionId, jump), this);
}

QCoro::Task<> ProjectDetailViewModel::pause(int ms)
{
    if (m_deps.pause) {
        co_await m_deps.pause(ms);
        co_return;
    }
    // The timer lives in the coroutine's frame, so it survives the wait. It cannot fire between
    // start() and co_await, since the event loop does not run in between.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

// Arguments are taken by value because the coroutine outlives the call that started it. A meeting
// still missing after one reload ends the task without a message.
QCoro::Task<> ProjectDetailViewModel::openMeeting(QString sessionId, std::optional<TranscriptJump> jump)
{
    Tasks::Guard guard(this);
    // The jump first, also when there is none: an older jump is forgotten.
    m_jump = jump;
    // Copies the record, since the store's pointer may not outlast the reload or the pause below.
    const auto find = [this, &sessionId]() -> std::optional<NativeSessionRecord> {
        if (const NativeSessionRecord *record = m_sessions ? m_sessions->session(sessionId) : nullptr)
            return *record;
        return std::nullopt;
    };
    std::optional<NativeSessionRecord> record = find();
    if (!record) {
        // The outcomes of both attempts are ignored: a failed session check or reload still leads
        // to the second lookup.
        if (signedIn())
            co_await guard(Tasks::attempt(m_account->requireSession()));
        if (m_sessions) {
            const ProjectsClient projects = client();
            co_await guard(Tasks::attempt(projects.reloadSessions(*m_sessions)));
        }
        record = find();
    }
    if (!record)
        co_return;
    // Another call can replace m_jump during this wait. pushSession() compares ids, so a jump to a
    // different session is not applied to this one.
    co_await guard(pause(350));
    // The session last, so the later of two calls decides what is shown.
    pushSession(record->id, record->title);
}

// Returned by value, so each coroutine keeps its own client across waits. The injected client is a
// plain pointer and must outlive this object.
ProjectsClient ProjectDetailViewModel::client() const
{
    return m_deps.client ? *m_deps.client : ProjectsClient(m_account);
}

void ProjectDetailViewModel::setMessage(const QString &message)
{
    // An unchanged text emits nothing. dismissAlert() empties it, so the same error occurring
    // again counts as a change and is announced.
    if (m_message == message)
        return;
    m_message = message;
    emit projectActionMessageChanged();
}

void ProjectDetailViewModel::dismissAlert()
{
    setMessage(QString());
}

void ProjectDetailViewModel::confirmDelete()
{
    setShowDeleteProjectConfirm(false);
    Tasks::launch(deleteProject(), this);
}

void ProjectDetailViewModel::deleteFromInfo()
{
    // The first flag drops before the second rises, so this call never has both sheets showing.
    setShowProjectInfo(false);
    setShowDeleteProjectConfirm(true);
}

void ProjectDetailViewModel::chooseLanguage(const QString &code)
{
    Tasks::launch(setProjectLanguage(code), this);
}

// Runs for the sheet's own leave and for the membership signal; closing an already closed sheet
// does nothing, but the dismissal is emitted either way.
void ProjectDetailViewModel::leftProject()
{
    setShowProjectMembers(false);
    emit dismissRequested();
}

QCoro::Task<> ProjectDetailViewModel::deleteProject()
{
    Tasks::Guard guard(this);
    if (m_deps.bootstrap)
        co_await guard(Tasks::attempt(m_deps.bootstrap()));
    if (signedIn())
        co_await guard(Tasks::attempt(m_account->requireSession()));
    // Read after the waits, so the request carries the newest row; the copy still supplies the id
    // once the store has dropped the project.
    const ProjectRowData row = currentProject();
    const ProjectsClient projects = client();
    const auto sent = co_await guard(Tasks::attempt(projects.deleteProject(row)));
    // On failure the screen stays open with the alert, and the store is left untouched.
    if (!sent) {
        setMessage(TovrinNativeCaptureAPI::sentenceFor(sent.error));
        co_return;
    }
    // A creation kept for its 120 seconds would bring the project back with the reload.
    if (m_projects) {
        m_projects->forgetJustCreated(row.id);
        co_await guard(Tasks::attempt(projects.reload(*m_projects, true)));
    }
    // Sent even when the reload failed, because the deletion itself went through.
    emit dismissRequested();
}

// Not tied to a showing, so it runs on after the screen is covered.
QCoro::Task<> ProjectDetailViewModel::refreshProjectFromCloud()
{
    return refresh(nullptr, false);
}

QCoro::Task<> ProjectDetailViewModel::refresh(QPointer<QObject> showing, bool bound)
{
    Tasks::Guard guard(this);
    // The flag separates a refresh that never had a showing from one whose showing has ended, as
    // the pointer is null in both cases. The store is checked too, since it can be destroyed
    // during a wait.
    const auto over = [&] { return !m_projects || (bound && !showing); };
    if (m_deps.bootstrap)
        co_await guard(Tasks::attempt(m_deps.bootstrap()));
    if (over())
        co_return;
    // Dereferences the store, so it must follow the check above.
    client().restoreCached(*m_projects);
    if (signedIn())
        co_await guard(Tasks::attempt(m_account->requireSession()));
    if (over())
        co_return;
    const ProjectsClient projects = client();
    co_await guard(Tasks::attempt(projects.reload(*m_projects, true)));
}

// The row is not changed locally: the new language arrives with the refresh, which runs only after
// the server accepted it.
QCoro::Task<> ProjectDetailViewModel::setProjectLanguage(QString code)
{
    Tasks::Guard guard(this);
    const ProjectRowData row = currentProject();
    const ProjectsClient projects = client();
    const auto sent = co_await guard(Tasks::attempt(projects.setContentLanguage(row, code)));
    if (!sent) {
        setMessage(TovrinNativeCaptureAPI::sentenceFor(sent.error));
        co_return;
    }
    co_await guard(refreshProjectFromCloud());
}
