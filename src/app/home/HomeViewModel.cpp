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
#include "platform/Clock.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectCloudStore.h"
#include "backend/projects/ProjectsClient.h"
#include "services/TutorStudyRouter.h"
#include "uploads/AppModel.h"


namespace {
template<typename T>
QVariant optionalVariant(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}
} // namespace

HomeViewModel::HomeViewModel(QObject *parent) : HomeViewModel([] {
    AppServices &services = AppServices::shared();
    AccountStore *store = services.accountStore();
    Dependencies d;
    d.navigator = &services.navigator();
    d.account = services.account();
    d.sessions = services.sessionStore();
    d.projects = services.projectStore();
    d.model = services.model();
    d.tutorRouter = &TutorStudyRouter::shared();
    d.classes = services.classLectures();
    if (store) {
        QPointer<AccountStore> account(store);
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
    connectPieces();
    if (AccountStore *store = AppServices::shared().accountStore())
        connect(store, &AccountStore::authStateVersionChanged, this, &HomeViewModel::accountStateChanged);
}

HomeViewModel::HomeViewModel(Dependencies dependencies, AppTab::Value initialTab, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_selectedTab(initialTab)
{
    // The stack lives in a navigator: without the window's, in one of its own.
    if (!m_deps.navigator)
        m_deps.navigator = new Navigator(this);
    m_deps.navigator->setHost(this);
    m_deps.navigator->setStack({{m_deps.navigator->newKey(), rootDestination()}});
    if (m_deps.sessions)
        connect(m_deps.sessions, &NativeSessionStore::sessionsChanged, this, &HomeViewModel::sessionsChanged);
    if (m_deps.model)
        connect(m_deps.model, &AppModel::recordingToOpenChanged, this, &HomeViewModel::takeRecordingToOpen);
    if (m_deps.tutorRouter)
        connect(m_deps.tutorRouter, &TutorStudyRouter::requestChanged, this, &HomeViewModel::takeTutorRequest);
    if (m_deps.account)
        connect(m_deps.account, &AccountSession::changed, this, &HomeViewModel::languageButtonChanged);
    connectPieces();
}

void HomeViewModel::connectPieces()
{
    if (HomeCapture *capture = m_deps.capture) {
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
        connect(capture, &HomeCapture::showAccountRequested, this, [this] { setShowAccount(true); });
        // One sign-in alert for the whole screen: the capture's request is shown here.
        connect(capture, &HomeCapture::signInRequiredChanged, this, [this, capture] {
            if (!capture->showSignInRequired())
                return;
            const QString message = capture->signInRequiredMessage();
            capture->dismissSignInRequired();
            requireSignIn(message);
        });
    }
    if (HomeNeedsAttention *attention = m_deps.needsAttention) {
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

HomeViewModel::~HomeViewModel()
{
    if (m_deps.navigator->parent() != this && m_deps.navigator->host() == this) {
        m_deps.navigator->setHost(nullptr);
        // Without the home screen the window starts again at home.
        m_deps.navigator->setStack({{m_deps.navigator->newKey(), Destination()}});
    }
}

// ---- Derived values

ClassWorkspacePage::Value HomeViewModel::classPage() const
{
    return m_examsProjectID && m_selectedProject && *m_examsProjectID == m_selectedProject->id
        ? ClassWorkspacePage::examHints
        : ClassWorkspacePage::lectures;
}

std::optional<QString> HomeViewModel::openedSessionID() const
{
    return m_selectedSession ? std::optional<QString>(m_selectedSession->id) : std::nullopt;
}

std::optional<QString> HomeViewModel::openedProjectID() const
{
    return m_selectedProject ? std::optional<QString>(m_selectedProject->id) : std::nullopt;
}

std::optional<QString> HomeViewModel::openedClassExamsID() const
{
    return m_selectedProject && classPage() == ClassWorkspacePage::examHints ? std::optional<QString>(m_selectedProject->id)
                                                                            : std::nullopt;
}

std::optional<QString> HomeViewModel::openedClassLectureID() const
{
    return m_selectedProject ? std::optional<QString>(m_classLectureID) : std::nullopt;
}

bool HomeViewModel::showsLanguageButton() const
{
    return m_selectedTab == AppTab::Home && m_deps.account && m_deps.account->isSignedIn();
}

QVariant HomeViewModel::tutorStudyVariant() const { return optionalVariant(m_tutorStudy); }
QVariant HomeViewModel::selectedSessionVariant() const { return optionalVariant(m_selectedSession); }
QVariant HomeViewModel::selectedProjectVariant() const { return optionalVariant(m_selectedProject); }
QVariant HomeViewModel::examsProjectIDVariant() const { return optionalVariant(m_examsProjectID); }
QVariant HomeViewModel::openedSessionIDVariant() const { return optionalVariant(openedSessionID()); }
QVariant HomeViewModel::openedProjectIDVariant() const { return optionalVariant(openedProjectID()); }
QVariant HomeViewModel::openedClassExamsIDVariant() const { return optionalVariant(openedClassExamsID()); }
QVariant HomeViewModel::openedClassLectureIDVariant() const { return optionalVariant(openedClassLectureID()); }

// ---- Navigation operations

void HomeViewModel::select(AppTab::Value tab)
{
    apply([&] {
        m_selectedSession.reset();
        m_sessionJump.reset();
        m_selectedProject.reset();
        m_showMeetings = false;
        clearField(Field::tutor);
        raiseEpoch();
        m_selectedTab = tab;
    });
}

void HomeViewModel::openCalendar()
{
    apply([&] {
        m_selectedSession.reset();
        m_sessionJump.reset();
        m_selectedProject.reset();
        raiseEpoch();
        clearField(Field::tutor);
        m_showMeetings = true;
    });
}

void HomeViewModel::openFromSidebar(const std::optional<SessionRowData> &session,
                                    const std::optional<ProjectRowData> &project)
{
    apply([&] {
        m_showMeetings = false;
        clearField(Field::tutor);
        m_linkedTab.clear();
        raiseEpoch();
        m_selectedSession = session;
        m_sessionJump.reset();
        m_selectedProject = project;
        m_examsProjectID.reset();
        m_classLectureID.clear();
        m_classLectureTitle.clear();
    });
}

void HomeViewModel::openLinked(const std::optional<SessionRowData> &session,
                               const std::optional<ProjectRowData> &project, const QString &tab)
{
    apply([&] {
        openFromSidebar(session, project);
        m_linkedTab = tab;
    });
}

void HomeViewModel::openTutor()
{
    apply([&] {
        m_selectedSession.reset();
        m_sessionJump.reset();
        m_selectedProject.reset();
        m_showMeetings = false;
        raiseEpoch();
        m_showTutor = true;
    });
}

bool HomeViewModel::classAlreadyShown(const ProjectRowData &project) const
{
    return m_selectedProject && m_selectedProject->id == project.id && !m_selectedSession && !m_showMeetings
        && !m_showTutor;
}

void HomeViewModel::openClassExams(const ProjectRowData &project)
{
    apply([&] {
        if (!classAlreadyShown(project))
            openFromSidebar(std::nullopt, project);
        m_examsProjectID = project.id;
    });
}

void HomeViewModel::openClassLecture(const ProjectRowData &project, const QString &lectureID)
{
    apply([&] {
        if (!classAlreadyShown(project))
            openFromSidebar(std::nullopt, project);
        m_examsProjectID.reset();
        m_classLectureID = lectureID;
    });
}

void HomeViewModel::openClassAdd(const ProjectRowData &project, ClassMenuAction action)
{
    apply([&] {
        if (!classAlreadyShown(project))
            openFromSidebar(std::nullopt, project);
        m_examsProjectID.reset();
    });
    if (m_deps.classes)
        m_deps.classes->setAddRequest(MacClassLectures::AddRequest{project.id, action});
}

void HomeViewModel::closeDeleted(const QString &id)
{
    apply([&] {
        if (m_selectedSession && m_selectedSession->id == id)
            popped(Field::session);
        if (m_selectedProject && m_selectedProject->id == id) {
            popped(Field::project);
            m_examsProjectID.reset();
            m_classLectureID.clear();
        }
        if (m_classLectureID == id)
            m_classLectureID.clear();
    });
}

void HomeViewModel::openStoppedRecording(const SessionRowData &row)
{
    // The request is consumed whatever follows.
    if (m_deps.model)
        m_deps.model->clearRecordingToOpen();
    if (m_showTutor)
        return;
    // A tutor session is not interrupted.
    if (m_selectedSession && m_selectedSession->id.startsWith(QLatin1String("tutor-")))
        return;
    if (m_deps.markSessionVisit)
        m_deps.markSessionVisit(row, (m_deps.clock ? *m_deps.clock : Clock::shared()).now());
    openFromSidebar(row, std::nullopt);
}

// ---- Direct assignments

void HomeViewModel::setShowAccount(bool show)
{
    if (m_showAccount == show)
        return;
    m_showAccount = show;
    emit showAccountChanged();
}

void HomeViewModel::setShowMeetings(bool show)
{
    if (m_showMeetings == show)
        return;
    apply([&] {
        if (show) {
            m_showMeetings = true;
            pushed(Field::meetings);
        } else {
            popped(Field::meetings);
        }
    });
}

void HomeViewModel::setShowTutor(bool show)
{
    if (m_showTutor == show)
        return;
    apply([&] {
        if (show) {
            m_showTutor = true;
            pushed(Field::tutor);
        } else {
            popped(Field::tutor);
        }
    });
}

void HomeViewModel::setSelectedSession(const std::optional<SessionRowData> &row)
{
    if (m_selectedSession == row && !m_sessionJump)
        return;
    apply([&] {
        if (row) {
            m_selectedSession = row;
            m_sessionJump.reset();
            pushed(Field::session);
        } else {
            popped(Field::session);
        }
    });
}

void HomeViewModel::setSelectedProject(const std::optional<ProjectRowData> &row)
{
    if (m_selectedProject == row)
        return;
    apply([&] {
        if (row) {
            m_selectedProject = row;
            pushed(Field::project);
        } else {
            popped(Field::project);
        }
    });
}

void HomeViewModel::setClassPage(ClassWorkspacePage::Value page)
{
    apply([&] {
        if (page == ClassWorkspacePage::examHints)
            m_examsProjectID = m_selectedProject ? std::optional<QString>(m_selectedProject->id) : std::nullopt;
        else
            m_examsProjectID.reset();
    });
}

void HomeViewModel::setClassLectureID(const QString &id)
{
    if (m_classLectureID == id)
        return;
    apply([&] { m_classLectureID = id; });
}

void HomeViewModel::showSession(const QString &id, const QString &title)
{
    setSelectedSession(sessionRow(id, title));
}

void HomeViewModel::showProject(const QString &id, const QString &title)
{
    setSelectedProject(projectRow(id, title, false));
}

SessionRowData HomeViewModel::sessionRow(const QString &id, const QString &title) const
{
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
        for (const ProjectRowData &row : m_deps.projects->projects()) {
            if (row.id == id)
                return row;
        }
    }
    ProjectRowData row;
    row.id = id;
    row.title = title;
    if (isClass)
        row.projectType = QStringLiteral("class_series");
    return row;
}

// ---- Sign-in-required alert

void HomeViewModel::requireSignIn(const QString &message)
{
    if (!message.isEmpty())
        m_signInRequiredMessage = message;
    m_showSignInRequired = true;
    emit signInRequiredChanged();
}

void HomeViewModel::signInFromAlert()
{
    dismissSignInRequired();
    setShowAccount(true);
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
    // Requests made before the screen was shown are taken now.
    takeRecordingToOpen();
    takeTutorRequest();
    launchSync();
}

void HomeViewModel::accountStateChanged()
{
    emit languageButtonChanged();
    launchSync();
}

void HomeViewModel::refresh()
{
    launchSync();
}

void HomeViewModel::launchSync()
{
    Tasks::launch(syncSessionsFromAccount(), this);
}

void HomeViewModel::sessionsChanged()
{
    if (m_deps.clearFinishedCaptureStatus && m_deps.sessions)
        m_deps.clearFinishedCaptureStatus(m_deps.sessions->sessions());
}

void HomeViewModel::takeRecordingToOpen()
{
    if (!m_deps.model)
        return;
    const std::optional<SessionRowData> row = m_deps.model->recordingToOpen();
    if (row)
        openStoppedRecording(*row);
}

void HomeViewModel::takeTutorRequest()
{
    if (!m_deps.tutorRouter || !m_deps.tutorRouter->hasRequest())
        return;
    std::optional<TutorStudyRequest> request = m_deps.tutorRouter->take();
    apply([&] {
        m_tutorStudy = std::move(request);
        openTutor();
    });
}

AccountGrant HomeViewModel::storedGrant() const
{
    return AccountCalls(m_deps.account).storedGrant();
}

QCoro::Task<> HomeViewModel::syncSessionsFromAccount()
{
    Tasks::Guard guard(this);
    ++m_syncs;
    emit isSyncingChanged();
    struct Finish
    {
        Tasks::Guard &guard;
        HomeViewModel *model;
        ~Finish()
        {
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
    if (m_deps.restoreMeetings)
        m_deps.restoreMeetings(storedGrant());
    if (m_deps.bootstrapAccount)
        co_await guard(Tasks::attempt(m_deps.bootstrapAccount()));
    if (m_deps.refreshAccount && m_deps.account && m_deps.account->isSignedIn())
        co_await guard(Tasks::attempt(m_deps.refreshAccount()));
    if (m_deps.sessions)
        co_await guard(Tasks::attempt(client.restoreCachedSessionsInBackground(*m_deps.sessions)));
    if (m_deps.projects)
        client.restoreCached(*m_deps.projects);
    // The meetings load runs beside both reloads; it starts now and is awaited last.
    std::optional<QCoro::Task<Tasks::Attempt<void>>> meetings;
    if (m_deps.loadMeetings)
        meetings.emplace(Tasks::attempt(m_deps.loadMeetings(storedGrant(), false)));
    if (m_deps.sessions) {
        QPointer<NativeSessionStore> sessions(m_deps.sessions);
        co_await guard(Tasks::attempt(client.reloadSessions(*sessions, false)));
    }
    if (m_deps.projects) {
        QPointer<ProjectCloudStore> projects(m_deps.projects);
        co_await guard(Tasks::attempt(client.reload(*projects, false)));
    }
    if (meetings)
        co_await guard(std::move(*meetings));
}
