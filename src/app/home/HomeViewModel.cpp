/*
 * Turns requests to open tabs, sessions, projects, classes and tools into changes of the
 * navigator's stack, and reads what is shown back from that stack instead of keeping its own
 * record. The navigator's change signal leads to stackChanged(), which passes the news on. Beside
 * the stack it holds the tutor's study request, the sign-in alert and a count of running syncs. A
 * sync shows cached data first, then brings the account up to date, then reloads sessions,
 * projects and meetings. Most services are optional: a missing one makes its step a no-op.
 */
#include "app/home/HomeViewModel.h"

#include "account/AccountStore.h"
#include "app/AppServices.h"
#include "classes/MacClassLectures.h"
#include "app/home/HomeCapture.h"
#include "app/home/HomeNeedsAttention.h"
#include "meetings/UpcomingMeetingsStore.h"
#include "services/RecentActivityStore.h"
#include "backend/AccountSession.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectCloudStore.h"
#include "backend/projects/ProjectsClient.h"
#include "services/TutorStudyRouter.h"

#include <algorithm>


namespace {
// A lecture page counts as its class, because it carries the class's id in parentId.
bool isClassKind(const Destination &d)
{
    return d.kind == Destination::Kind::Class || d.kind == Destination::Kind::Lecture;
}

// No value becomes an invalid QVariant, which QML sees as undefined, so a binding can tell
// "nothing open" from an empty id.
template<typename T>
QVariant optionalVariant(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}
} // namespace

// The services are gathered before this object exists, so the capture entry and the attention
// list, which need it as parent, cannot be made in the lambda. They are made in the body, after
// the other constructor has run.
HomeViewModel::HomeViewModel(QObject *parent) : HomeViewModel([] {
    AppServices &services = AppServices::shared();
    AccountStore *store = services.accountStore();
    Dependencies d;
    d.navigator = &services.navigator();
    d.account = services.account();
    d.sessions = services.sessionStore();
    d.projects = services.projectStore();
    d.tutorRouter = services.tutorRouter();
    d.classes = services.classLectures();
    if (store) {
        QPointer<AccountStore> account(store);
        // The weak pointer turns the call into a no-op once the store is gone. It lives in the
        // stored function, not in the coroutine's frame, so it is read before the wait and not
        // after it.
        d.bootstrapAccount = [account]() -> QCoro::Task<> {
            if (account)
                co_await account->bootstrapIfNeeded();
        };
        d.refreshAccount = [account]() -> QCoro::Task<> {
            if (account)
                co_await account->refreshAccount();
        };
    }
    if (UpcomingMeetingsStore *meetings = services.meetingsStore()) {
        QPointer<UpcomingMeetingsStore> store(meetings);
        // Set only when there is a meetings store; without one the function stays empty and the
        // sync leaves the step out.
        d.restoreMeetings = [store](const AccountGrant &grant) {
            if (store)
                store->restoreCached(grant);
        };
        d.loadMeetings = [store](AccountGrant grant, bool force) -> QCoro::Task<> {
            if (store)
                co_await store->load(std::move(grant), force);
        };
    }
    if (RecentActivityStore *recent = services.recentActivity()) {
        QPointer<RecentActivityStore> store(recent);
        d.markSessionVisit = [store](const SessionRowData &row, const QDateTime &at) {
            if (store)
                store->markSession(row.id, at);
        };
    }
    return d;
}(), AppTab::Home, parent)
{
    // The capture entry and the needs-attention list over the same services, owned here.
    m_deps.capture = new HomeCapture(this);
    m_deps.needsAttention = new HomeNeedsAttention(this);
    QPointer<HomeCapture> capture(m_deps.capture);
    m_deps.clearFinishedCaptureStatus = [capture](const QList<NativeSessionRecord> &sessions) {
        if (capture)
            capture->clearFinishedCaptureStatus(sessions);
    };
    // The other constructor has called this already, but with neither piece set, so it connected
    // nothing then. Calling it again here does not double a connection.
    connectPieces();
    if (AccountStore *store = AppServices::shared().accountStore())
        connect(store, &AccountStore::authStateVersionChanged, this, &HomeViewModel::accountStateChanged);
}

HomeViewModel::HomeViewModel(Dependencies dependencies, AppTab::Value initialTab, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    // The stack lives in a navigator: without the window's, in one of its own.
    if (!m_deps.navigator)
        m_deps.navigator = new Navigator(this);
    // The starting stack is set before the signal is connected below, so stackChanged() does not
    // see it and m_shownTab has to be filled by hand.
    m_deps.navigator->reset();
    select(initialTab);
    m_shownTab = selectedTab();
    connect(m_deps.navigator, &Navigator::stackChanged, this, &HomeViewModel::stackChanged);
    if (m_deps.sessions)
        connect(m_deps.sessions, &NativeSessionStore::sessionsChanged, this, &HomeViewModel::sessionsChanged);
    if (m_deps.tutorRouter)
        connect(m_deps.tutorRouter, &TutorStudyRouter::requestChanged, this, &HomeViewModel::takeTutorRequest);
    // Whether the language button shows depends on being signed in, so a change of the account has
    // to make QML ask again.
    if (m_deps.account)
        connect(m_deps.account, &AccountSession::changed, this, &HomeViewModel::languageButtonChanged);
    connectPieces();
}

void HomeViewModel::connectPieces()
{
    if (HomeCapture *capture = m_deps.capture) {
        // A function the caller supplied is kept; the default is made when none was given.
        if (!m_deps.clearFinishedCaptureStatus) {
            QPointer<HomeCapture> held(capture);
            m_deps.clearFinishedCaptureStatus = [held](const QList<NativeSessionRecord> &sessions) {
                if (held)
                    held->clearFinishedCaptureStatus(sessions);
            };
        }
        // A capture just handed over: its session is pushed over what is shown.
        connect(capture, &HomeCapture::openSession, this,
                [this](const SessionRowData &row) { setSelectedSession(row); });
        connect(capture, &HomeCapture::sessionVisited, this, [this](const SessionRowData &row, const QDateTime &at) {
            if (m_deps.markSessionVisit)
                m_deps.markSessionVisit(row, at);
        });
        connect(capture, &HomeCapture::showAccountRequested, this, &HomeViewModel::openAccount);
        // One sign-in alert for the whole screen: the capture's request is shown here.
        connect(capture, &HomeCapture::signInRequiredChanged, this, [this, capture] {
            // The signal also tells of the request being hidden, which includes the dismissal a
            // few lines down. That second call must end here.
            if (!capture->showSignInRequired())
                return;
            // Taken before the dismissal, so it does not matter what the capture does with its
            // text then.
            const QString message = capture->signInRequiredMessage();
            capture->dismissSignInRequired();
            requireSignIn(message);
        });
    }
    if (HomeNeedsAttention *attention = m_deps.needsAttention) {
        // The list passes an id alone; showSession() finds the title when the store knows the
        // session.
        connect(attention, &HomeNeedsAttention::openSession, this,
                [this](const QString &id) { showSession(id); });
        connect(attention, &HomeNeedsAttention::openProject, this,
                [this](const QString &id) { showProject(id); });
        // Its outcomes share the capture status line.
        connect(attention, &HomeNeedsAttention::statusReported, this, [this](const QString &text) {
            if (m_deps.capture)
                m_deps.capture->setCaptureStatusText(text);
        });
    }
}

// A navigator made by this object is its child and goes with it. One that belongs to the window
// lives on and would otherwise keep the pages of the closed screen.
HomeViewModel::~HomeViewModel()
{
    // Without the home screen the window starts again at home.
    if (m_deps.navigator->parent() != this)
        m_deps.navigator->reset();
}

void HomeViewModel::stackChanged()
{
    // The study leaves with the tutor page its request opened.
    if (m_tutorStudy && m_tutorStudyKey >= 0) {
        // The study is dropped when no entry has the tutor page's key any more. Pages pushed over
        // the tutor leave its entry in the stack, so the study survives them. A key of -1 means
        // that the page is still being opened, and the study is left alone.
        const bool stays = std::any_of(m_deps.navigator->entries().cbegin(), m_deps.navigator->entries().cend(),
                                       [this](const Navigator::Entry &e) { return e.key == m_tutorStudyKey; });
        if (!stays)
            m_tutorStudy.reset();
    }
    emit navigationChanged();
    // The language button belongs to the home tab, so its signal is sent when the tab differs from
    // the last one seen and not for each page pushed.
    if (m_shownTab != selectedTab()) {
        m_shownTab = selectedTab();
        emit languageButtonChanged();
    }
}

// ---- Derived values

std::optional<Destination> HomeViewModel::pageAt(qsizetype index) const
{
    // The navigator's index functions give a negative number when there is no such page. An index
    // past the end is not checked, so pass one taken from the present stack.
    if (index < 0)
        return std::nullopt;
    return m_deps.navigator->entries().at(index).destination;
}

AppTab::Value HomeViewModel::selectedTab() const
{
    // The bottom entry decides, whatever lies over it: Sessions with a session pushed is still the
    // Sessions tab. A stack that starts with another page, such as the calendar or a project,
    // counts as Home. The stack must hold at least one entry.
    switch (m_deps.navigator->entries().constFirst().destination.kind) {
    case Destination::Kind::Sessions: return AppTab::Sessions;
    case Destination::Kind::Projects: return AppTab::Projects;
    default: return AppTab::Home;
    }
}

QString HomeViewModel::linkedTab() const
{
    return m_deps.navigator->opensOnDiscussion() ? QStringLiteral("discussion") : QString();
}

bool HomeViewModel::showMeetings() const
{
    return m_deps.navigator->indexOfCalendar() >= 0;
}

bool HomeViewModel::showTutor() const
{
    return m_deps.navigator->indexOfTutor() >= 0;
}

std::optional<TutorStudyRequest> HomeViewModel::tutorStudy() const
{
    // Without a tutor page no study is given out, even if one is still held.
    return showTutor() ? m_tutorStudy : std::nullopt;
}

std::optional<SessionRowData> HomeViewModel::selectedSession() const
{
    const std::optional<Destination> page = pageAt(m_deps.navigator->indexOfSession());
    // The title stored in the page serves until the store knows the session, whose own record then
    // wins.
    return page ? std::optional(sessionRow(page->id, page->title)) : std::nullopt;
}

std::optional<ProjectRowData> HomeViewModel::selectedProject() const
{
    const std::optional<Destination> page = pageAt(m_deps.navigator->indexOfProject());
    if (!page)
        return std::nullopt;
    // A lecture page's own id is the lecture's, so the class is looked up by parentId. The page's
    // title is not passed on, as it would not be the class's.
    if (page->kind == Destination::Kind::Lecture)
        return projectRow(page->parentId, {}, true);
    return projectRow(page->id, page->title, page->kind == Destination::Kind::Class);
}

std::optional<QString> HomeViewModel::examsProjectID() const
{
    const std::optional<Destination> page = pageAt(m_deps.navigator->indexOfProject());
    // The tab text "exams" is what openClassExams() and setClassPage() put into the page; the
    // spelling has to match in all three places.
    return page && page->kind == Destination::Kind::Class && page->tab == QLatin1String("exams") ? std::optional(page->id)
                                                                                                : std::nullopt;
}

QString HomeViewModel::classLectureID() const
{
    const std::optional<Destination> page = pageAt(m_deps.navigator->indexOfProject());
    return page && page->kind == Destination::Kind::Lecture ? page->id : QString();
}

ClassWorkspacePage::Value HomeViewModel::classPage() const
{
    return examsProjectID() ? ClassWorkspacePage::examHints : ClassWorkspacePage::lectures;
}

std::optional<QString> HomeViewModel::openedSessionID() const
{
    const std::optional<Destination> page = pageAt(m_deps.navigator->indexOfSession());
    return page ? std::optional(page->id) : std::nullopt;
}

std::optional<QString> HomeViewModel::openedProjectID() const
{
    const std::optional<Destination> page = pageAt(m_deps.navigator->indexOfProject());
    if (!page)
        return std::nullopt;
    // On a lecture page the opened project is the class around it, so the class stays marked while
    // one of its lectures is shown.
    return page->kind == Destination::Kind::Lecture ? page->parentId : page->id;
}

std::optional<QString> HomeViewModel::openedClassExamsID() const
{
    return examsProjectID();
}

std::optional<QString> HomeViewModel::openedClassLectureID() const
{
    // Three answers: no value when no project is open, an empty text for a project or class page,
    // and the lecture's id on a lecture page.
    return openedProjectID() ? std::optional(classLectureID()) : std::nullopt;
}

bool HomeViewModel::showsLanguageButton() const
{
    return selectedTab() == AppTab::Home && m_deps.account && m_deps.account->isSignedIn();
}

QVariant HomeViewModel::tutorStudyVariant() const { return optionalVariant(tutorStudy()); }
QVariant HomeViewModel::selectedSessionVariant() const { return optionalVariant(selectedSession()); }
QVariant HomeViewModel::selectedProjectVariant() const { return optionalVariant(selectedProject()); }
QVariant HomeViewModel::openedSessionIDVariant() const { return optionalVariant(openedSessionID()); }
QVariant HomeViewModel::openedProjectIDVariant() const { return optionalVariant(openedProjectID()); }
QVariant HomeViewModel::openedClassExamsIDVariant() const { return optionalVariant(openedClassExamsID()); }
QVariant HomeViewModel::openedClassLectureIDVariant() const { return optionalVariant(openedClassLectureID()); }

// ---- Opening

Destination HomeViewModel::projectDestination(const ProjectRowData &row, const QString &tab)
{
    return Destination::of(row.isClass() ? Destination::Kind::Class : Destination::Kind::Project, row.id, tab, row.title);
}

void HomeViewModel::select(AppTab::Value tab)
{
    switch (tab) {
    case AppTab::Home:
        m_deps.navigator->open(Destination());
        return;
    case AppTab::Sessions:
        m_deps.navigator->open(Destination::of(Destination::Kind::Sessions, {}, {}, QStringLiteral("Sessions")));
        return;
    case AppTab::Projects:
        m_deps.navigator->open(Destination::of(Destination::Kind::Projects, {}, {}, QStringLiteral("Projects")));
        return;
    }
}

void HomeViewModel::openCalendar()
{
    // The calendar is opened at the root here; setShowMeetings() opens the same page over the
    // current stack instead.
    m_deps.navigator->openAtRoot(Destination::of(Destination::Kind::Calendar, {}, {}, QStringLiteral("Calendar")));
}

void HomeViewModel::openFromSidebar(const std::optional<SessionRowData> &session,
                                    const std::optional<ProjectRowData> &project)
{
    openLinked(session, project, {});
}

void HomeViewModel::openLinked(const std::optional<SessionRowData> &session,
                               const std::optional<ProjectRowData> &project, const QString &tab)
{
    // With both given the session wins, and with neither nothing happens.
    if (session)
        m_deps.navigator->openAtRoot(Destination::session(session->id, tab, session->title));
    else if (project)
        m_deps.navigator->openAtRoot(projectDestination(*project, tab));
}

void HomeViewModel::openTutor()
{
    m_deps.navigator->openAtRoot(Destination::of(Destination::Kind::Tutor, {}, {}, QStringLiteral("Tutor")));
}

void HomeViewModel::openClassExams(const ProjectRowData &project)
{
    m_deps.navigator->openAtRoot(Destination::of(Destination::Kind::Class, project.id, QStringLiteral("exams"), project.title));
}

void HomeViewModel::openClassLecture(const ProjectRowData &project, const QString &lectureID)
{
    m_deps.navigator->openAtRoot(Destination::lecture(project.id, lectureID));
}

void HomeViewModel::openClassAdd(const ProjectRowData &project, ClassMenuAction action)
{
    // The page is opened before the request is set, and its tab carries the action's name. The
    // request names the class as well, so it can be matched to the right one.
    m_deps.navigator->openAtRoot(Destination::of(Destination::Kind::Class, project.id, ClassMenuActions::name(action), project.title));
    if (m_deps.classes)
        m_deps.classes->setAddRequest(MacClassLectures::AddRequest{project.id, action});
}

void HomeViewModel::closeDeleted(const QString &id)
{
    m_deps.navigator->closeItem(id);
}

// ---- Pushed over the current stack

void HomeViewModel::setShowMeetings(bool show)
{
    if (show)
        m_deps.navigator->open(Destination::of(Destination::Kind::Calendar, {}, {}, QStringLiteral("Calendar")));
    else if (const qsizetype at = m_deps.navigator->indexOfCalendar(); at >= 0)
        m_deps.navigator->dismiss(m_deps.navigator->entries().at(at).key);
}

void HomeViewModel::setShowTutor(bool show)
{
    if (show)
        m_deps.navigator->open(Destination::of(Destination::Kind::Tutor, {}, {}, QStringLiteral("Tutor")));
    else if (const qsizetype at = m_deps.navigator->indexOfTutor(); at >= 0)
        m_deps.navigator->dismiss(m_deps.navigator->entries().at(at).key);
}

void HomeViewModel::setSelectedSession(const std::optional<SessionRowData> &row)
{
    // Takes what is given as the session to push; no value closes the session page instead.
    if (row)
        m_deps.navigator->open(Destination::session(row->id, {}, row->title));
    else if (const qsizetype at = m_deps.navigator->indexOfSession(); at >= 0)
        m_deps.navigator->dismiss(m_deps.navigator->entries().at(at).key);
}

void HomeViewModel::setSelectedProject(const std::optional<ProjectRowData> &row)
{
    if (row)
        m_deps.navigator->open(projectDestination(*row));
    else if (const qsizetype at = m_deps.navigator->indexOfProject(); at >= 0)
        m_deps.navigator->dismiss(m_deps.navigator->entries().at(at).key);
}

void HomeViewModel::setClassPage(ClassWorkspacePage::Value page)
{
    const std::optional<Destination> shown = pageAt(m_deps.navigator->indexOfProject());
    // Neither page exists for a plain project, so the call is ignored there.
    if (!shown || !isClassKind(*shown))
        return;
    // From a lecture the class's id is in parentId; using the page's own id would open exams for a
    // lecture.
    const QString classID = shown->kind == Destination::Kind::Lecture ? shown->parentId : shown->id;
    if (page == ClassWorkspacePage::examHints)
        m_deps.navigator->open(Destination::of(Destination::Kind::Class, classID, QStringLiteral("exams")));
    else if (shown->tab == QLatin1String("exams")) {
        // Back to the class's lectures, on the same page.
        QList<Navigator::Entry> stack = m_deps.navigator->entries();
        // This changes a copy of the stack, which setStack() then puts in place. The entry keeps
        // its key, so it is still the same page. A lecture page, or a class page on another tab,
        // does not get here and stays as it is.
        stack[m_deps.navigator->indexOfProject()].destination.tab.clear();
        m_deps.navigator->setStack(stack);
    }
}

void HomeViewModel::setClassLectureID(const QString &id)
{
    const std::optional<Destination> shown = pageAt(m_deps.navigator->indexOfProject());
    // An empty id does not close the lecture that is open; it is ignored.
    if (!shown || !isClassKind(*shown) || id.isEmpty())
        return;
    m_deps.navigator->open(Destination::lecture(shown->kind == Destination::Kind::Lecture ? shown->parentId : shown->id, id));
}

void HomeViewModel::showSession(const QString &id, const QString &title)
{
    setSelectedSession(sessionRow(id, title));
}

void HomeViewModel::showProject(const QString &id, const QString &title)
{
    // The kind is not known from an id alone, so a project the store does not have opens as a
    // plain one. If the store has it, its own type decides.
    setSelectedProject(projectRow(id, title, false));
}

SessionRowData HomeViewModel::sessionRow(const QString &id, const QString &title) const
{
    // Without a store or a record the row has just the id and the title, which is enough to open
    // the page before the session is loaded.
    if (const NativeSessionRecord *record = m_deps.sessions ? m_deps.sessions->session(id) : nullptr)
        return record->rowData();
    SessionRowData row;
    row.id = id;
    row.title = title;
    return row;
}

ProjectRowData HomeViewModel::projectRow(const QString &id, const QString &title, bool isClass) const
{
    if (m_deps.projects) {
        // A row from the store is returned whole, so the title and isClass arguments count only
        // for an id it does not have.
        for (const ProjectRowData &row : m_deps.projects->projects()) {
            if (row.id == id)
                return row;
        }
    }
    ProjectRowData row;
    row.id = id;
    row.title = title;
    // projectDestination() picks the page by the row's type, so a class the store does not know
    // yet needs this text.
    if (isClass)
        row.projectType = QStringLiteral("class_series");
    return row;
}

// ---- Sign-in-required alert

void HomeViewModel::requireSignIn(const QString &message)
{
    // An empty message keeps the one set before. The signal below goes out even if the alert is
    // already up, so a new message replaces the old one on screen.
    if (!message.isEmpty())
        m_signInRequiredMessage = message;
    m_showSignInRequired = true;
    emit signInRequiredChanged();
}

void HomeViewModel::signInFromAlert()
{
    // The alert is taken down first so that it does not stay over the account page.
    dismissSignInRequired();
    openAccount();
}

void HomeViewModel::openAccount()
{
    m_deps.navigator->open(Destination::of(Destination::Kind::SettingsPage, QStringLiteral("account")));
}

void HomeViewModel::dismissSignInRequired()
{
    if (!m_showSignInRequired)
        return;
    m_showSignInRequired = false;
    emit signInRequiredChanged();
}

// ---- Reactions

void HomeViewModel::appear()
{
    // The saved session list comes with the sync's first step, read off the main thread so a
    // long list never holds up the window.
    if (m_deps.projects)
        ProjectsClient(m_deps.account).restoreCached(*m_deps.projects);
    // A request made before the screen was shown is taken now.
    takeTutorRequest();
    // Comes last because the steps above do not wait: projects and a waiting tutor request are in
    // place before the sync first suspends.
    launchSync();
}

void HomeViewModel::accountStateChanged()
{
    // Signing in or out changes the button at once, while the sync that follows may take a while.
    emit languageButtonChanged();
    launchSync();
}

void HomeViewModel::refresh()
{
    launchSync();
}

void HomeViewModel::launchSync()
{
    // A new sync starts even if one is running; m_syncs keeps count of them.
    Tasks::launch(syncSessionsFromAccount(), this);
}

void HomeViewModel::sessionsChanged()
{
    if (m_deps.clearFinishedCaptureStatus && m_deps.sessions)
        m_deps.clearFinishedCaptureStatus(m_deps.sessions->sessions());
}

void HomeViewModel::takeTutorRequest()
{
    // The router also signals when its request is taken or withdrawn, so there may be nothing to
    // take.
    if (!m_deps.tutorRouter || !m_deps.tutorRouter->hasRequest())
        return;
    // Held before the tutor page is made, which reads it; then tied to that page.
    m_tutorStudy = m_deps.tutorRouter->take();
    // Opening the page makes the stack change while the study is already the new one. With an old
    // key still in place, stackChanged() could miss that page and drop the study; -1 holds it off
    // until the new key is known.
    m_tutorStudyKey = -1;
    openTutor();
    // The tutor page was opened on the line above and is on top now, so this is its key.
    m_tutorStudyKey = m_deps.navigator->topKey();
    // A second signal, because the study is tied to its page only now and QML has to read it even
    // if the stack looked the same.
    emit navigationChanged();
}

AccountGrant HomeViewModel::storedGrant() const
{
    return AccountCalls(m_deps.account).storedGrant();
}

QCoro::Task<> HomeViewModel::syncSessionsFromAccount()
{
    Tasks::Guard guard(this);
    // A count and not a flag: two overlapping syncs take it through 1, 2, 1 and 0, so the end of
    // the first does not look like the end of both.
    ++m_syncs;
    emit isSyncingChanged();
    // Its destructor lowers the count however the coroutine ends, by an exception too. It is
    // declared after the guard and so is destroyed before it, which keeps the guard usable there.
    struct Finish
    {
        Tasks::Guard &guard;
        HomeViewModel *model;
        ~Finish()
        {
            // The view model may have been destroyed during a wait; its count and signal must not
            // be touched then.
            if (guard.alive()) {
                --model->m_syncs;
                emit model->isSyncingChanged();
            }
        }
    } finish{guard, this};

    // The token is read anew at every step: a renewal or another account meanwhile counts.
    const ProjectsClient client(m_deps.account);
    if (m_deps.sessions)
        co_await guard(Tasks::attempt(client.restoreCachedSessionsInBackground(*m_deps.sessions)));
    // Cached meetings need no network, so they go up before the account calls, which may be slow.
    if (m_deps.restoreMeetings)
        m_deps.restoreMeetings(storedGrant());
    if (m_deps.bootstrapAccount)
        co_await guard(Tasks::attempt(m_deps.bootstrapAccount()));
    // Asked after the bootstrap, which may be what signs the user in. A signed-out user has
    // nothing to refresh.
    if (m_deps.refreshAccount && m_deps.account && m_deps.account->isSignedIn())
        co_await guard(Tasks::attempt(m_deps.refreshAccount()));
    // Restored a second time because the account may have become known, or changed, during the two
    // steps above, and its cached list is another one.
    if (m_deps.sessions)
        co_await guard(Tasks::attempt(client.restoreCachedSessionsInBackground(*m_deps.sessions)));
    if (m_deps.projects)
        client.restoreCached(*m_deps.projects);
    // The meetings load runs beside both reloads; it starts now and is awaited last.
    std::optional<QCoro::Task<Tasks::Attempt<void>>> meetings;
    // The grant is read here, after the account refresh, so the load starts with the current one
    // and not the one used for the cached meetings.
    if (m_deps.loadMeetings)
        meetings.emplace(Tasks::attempt(m_deps.loadMeetings(storedGrant(), false)));
    if (m_deps.sessions) {
        QPointer<NativeSessionStore> sessions(m_deps.sessions);
        // A failed reload of the sessions is caught by the attempt and its result is not looked
        // at, so the projects are still reloaded after it.
        co_await guard(Tasks::attempt(client.reloadSessions(*sessions, false)));
    }
    if (m_deps.projects) {
        QPointer<ProjectCloudStore> projects(m_deps.projects);
        co_await guard(Tasks::attempt(client.reload(*projects, false)));
    }
    // Waiting here keeps the sync counted as running until the meetings are in as well.
    if (meetings)
        co_await guard(std::move(*meetings));
}
