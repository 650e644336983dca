/*
 * Holds the state of one class page and runs its backend work as coroutines on the main thread.
 * Answers go through setResponse(), which hands the copy to the sidebar and keeps the tutor on the
 * chosen lecture. A changed signal then makes refreshDerived() rebuild the study inputs and the
 * rows before the parts tell QML. An operation notes the activity's round before it waits and
 * compares it afterwards, so a page that has moved to another class isn't written to by older
 * work. The busy flag keeps load, attach, remove and upload from starting over one another.
 */
#include "classes/ClassSeriesWorkspaceModel.h"
#include "classes/ClassWorkspacePage.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/stores/NativeSessionStore.h"
#include "classes/MacClassLectures.h"
#include "classes/MacLectureMaterials.h"
#include "classes/MacLecturePanelTab.h"
#include "design/NotificationCenter.h"
#include "platform/Clock.h"
#include "design/TranscriptTime.h"
#include "platform/Tasks.h"
#include "projects/ProjectMembersViewModel.h"
#include "services/TutorStudyRouter.h"

using namespace Qt::StringLiterals;
using namespace ClassWorkspacePage;

// Members are built in the order the header declares them, not the order listed here. The services
// are moved out of m_deps into m_commands, so m_rows, declared after it, has to read them through
// m_commands.services(). The focus and library get lambdas instead of values because they ask for
// the class or session later.
ClassSeriesWorkspaceModel::ClassSeriesWorkspaceModel(Dependencies deps, ProjectRowData project,
                                                     std::optional<NativeClassSeriesResponse> preview,
                                                     QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_account(m_deps.account)
    , m_sessions(m_deps.sessions)
    , m_project(std::move(project))
    , m_preview(std::move(preview))
    , m_sidebar(m_deps.classes, m_preview.has_value())
    , m_focus([this] { return shown(); })
    , m_adding(m_deps.sessions)
    , m_commands(std::move(m_deps.services), m_deps.client, m_deps.account, m_deps.sessions)
    , m_rows({m_commands.services().rowDate, m_commands.services().rowShortDate, m_commands.services().rowFullDate})
    , m_capture(m_commands, m_activity, m_deps.sessions,
                [this](quint64 round, std::function<QCoro::Task<>()> step) { return signedIn(round, std::move(step)); })
    , m_library(m_commands, m_activity, m_deps.sessions, [this] { return requireSession(); })
    , m_tutor({m_deps.account, m_deps.notices, m_deps.lectureResources, m_deps.lectureMaterials})
{
    connect(&m_capture, &ClassSeriesWorkspaceCapture::recorded, this,
            [this](const QString &sessionId) { launch(recordedLectureJoined(sessionId)); });
    // A chosen file goes through upload(), which ends in attach(). A recording skips attach(), as
    // recordedLectureJoined() only reads the class again.
    connect(&m_capture, &ClassSeriesWorkspaceCapture::chosen, this,
            [this](const QString &path) { launch(upload(path)); });
    connect(&m_tutor, &ClassSeriesWorkspaceTutor::targetChanged, this, &ClassSeriesWorkspaceModel::tutorTargetChanged);
    m_study.setNotices(m_deps.notices);
    m_study.setResourcesRegistry(m_deps.lectureResources);
    m_study.setTutorRouter(m_deps.tutor);
    m_study.setStudyRegistry(m_deps.lectureStudy);
    // A change in one of these parts becomes a change of the whole page, so a derived value that
    // mixes several parts needs no signal of its own.
    connect(&m_activity, &ClassSeriesWorkspaceActivity::changed, this, &ClassSeriesWorkspaceModel::changed);
    connect(&m_library, &ClassSeriesWorkspaceLibrary::changed, this, &ClassSeriesWorkspaceModel::changed);
    connect(&m_focus, &ClassSeriesWorkspaceFocus::changed, this, &ClassSeriesWorkspaceModel::changed);
    connect(&m_sheets, &ClassSeriesWorkspaceSheets::changed, this, &ClassSeriesWorkspaceModel::changed);
    connect(&m_focus, &ClassSeriesWorkspaceFocus::playbackStopRequested, this,
            &ClassSeriesWorkspaceModel::playbackStopRequested);
    // Choosing another lecture moves the tutor's target along but does not open the chat; only the
    // ask paths pass true.
    connect(&m_focus, &ClassSeriesWorkspaceFocus::lectureChanged, this, [this] { handTutorUp(false); });
    // load() still checks the busy flag and the preview itself, so a load that comes due at a bad
    // moment is dropped there.
    connect(&m_activity, &ClassSeriesWorkspaceActivity::loadDue, this, [this] { launch(load()); });
    // Qt calls direct slots in the order they were connected. This connection has to stay above
    // the pageChanged ones, or QML would read rows and study inputs from before the change.
    connect(this, &ClassSeriesWorkspaceModel::changed, this, &ClassSeriesWorkspaceModel::refreshDerived);
    // The page tells its changes once, here: the parts' values QML reads follow it (the lists
    // are rebuilt first).
    connect(this, &ClassSeriesWorkspaceModel::changed, &m_activity, &ClassSeriesWorkspaceActivity::pageChanged);
    connect(this, &ClassSeriesWorkspaceModel::changed, &m_focus, &ClassSeriesWorkspaceFocus::pageChanged);
    connect(this, &ClassSeriesWorkspaceModel::changed, &m_library, &ClassSeriesWorkspaceLibrary::pageChanged);
    connect(this, &ClassSeriesWorkspaceModel::changed, &m_rows, &ClassSeriesWorkspaceRows::pageChanged);
    connect(this, &ClassSeriesWorkspaceModel::changed, &m_capture, &ClassSeriesWorkspaceCapture::pageChanged);
    connect(this, &ClassSeriesWorkspaceModel::changed, &m_sheets, &ClassSeriesWorkspaceSheets::pageChanged);
    if (m_deps.notices)
        connect(m_deps.notices, &NotificationCenter::tovrinAccountChanged, this,
                &ClassSeriesWorkspaceModel::onAccountChanged);
    if (m_deps.notices)
        connect(m_deps.notices, &NotificationCenter::transcriptTimeLinkTapped, &m_focus,
                &ClassSeriesWorkspaceFocus::openJump);
    if (m_deps.classes) {
        // Another place in the app may have read or changed the same class, so the page takes over
        // the store's copy when it is newer.
        connect(m_deps.classes, &MacClassLectures::classesChanged, this, &ClassSeriesWorkspaceModel::adoptFromStore);
        // Handled a turn later, as the store's publication ends first.
        connect(m_deps.classes, &MacClassLectures::addRequestChanged, this, &ClassSeriesWorkspaceModel::takeAddRequest,
                Qt::QueuedConnection);
    }
    // The library's candidates depend on the saved sessions, so a change in that list has to
    // rebuild the rows even when the class stays the same.
    if (m_sessions)
        connect(m_sessions, &NativeSessionStore::sessionsChanged, this, &ClassSeriesWorkspaceModel::changed);
    if (m_sessions)
        connect(m_sessions, &NativeSessionStore::isLoadingChanged, this, &ClassSeriesWorkspaceModel::changed);

    // The tutor's materials face follows its lecture as the class shows it.
    if (m_tutor.materials()) {
        // Two triggers are needed: the tutor can turn to another lecture while the class stays the
        // same, and the class can be read again while the target stays the same.
        connect(this, &ClassSeriesWorkspaceModel::tutorTargetChanged, this, [this] { m_tutor.updateMaterials(shown()); });
        connect(this, &ClassSeriesWorkspaceModel::changed, this, [this] { m_tutor.updateMaterials(shown()); });
    }
    // While the page lives, a slide link without an owner takes the owner of the class's lecture.
    if (m_deps.lectureMaterials)
        new LectureSlideViewer(m_deps.lectureMaterials, [this](const QString &sessionId) {
            return lectureOwner(sessionId);
        }, this);

    // Generation travels as an action inside an ordinary load(), so it shares the busy guard and
    // its answer replaces the class like any other read.
    connect(&m_study, &LectureStudyViewModel::generateRequested, this, [this] {
        if (const NativeClassLecture *l = m_focus.lecture())
            launch(load(ClassSeriesWorkspaceCommands::generateAction(l->record.id)));
    });
    connect(&m_study, &LectureStudyViewModel::toggleRequested, this,
            [this](const NativeLectureMaterial::Action &action) {
                // Sends the opposite of the state on show: a task with done false is sent as true.
                // The view changes only when the answer arrives.
                if (const NativeClassLecture *l = m_focus.lecture())
                    launch(load(ClassSeriesWorkspaceCommands::completeAction(l->record.id, action.id, !action.done)));
            });
    connect(&m_study, &LectureStudyViewModel::sourceRequested, &m_focus, &ClassSeriesWorkspaceFocus::showSource);
    connect(&m_study, &LectureStudyViewModel::askRequested, this, [this](const QString &text) {
        if (!m_focus.lecture())
            return;
        // The draft is set before the hand-over, because the target made by handTutorUp(true) is
        // what carries the question to the chat.
        m_tutor.setDraft(text);
        handTutorUp(true);
    });
    // Nothing has emitted changed yet, so the study view and rows get their first values here.
    refreshDerived();
}

ClassSeriesWorkspaceModel::~ClassSeriesWorkspaceModel() = default;

AccountSession *ClassSeriesWorkspaceModel::account() const
{
    // Held in a QPointer, so this turns null once the account object is destroyed.
    return m_account;
}

NativeSessionStore *ClassSeriesWorkspaceModel::sessionStore() const
{
    return m_sessions;
}

// ---- Project --------------------------------------------------------------------------------

void ClassSeriesWorkspaceModel::setProject(const ProjectRowData &project)
{
    if (project == m_project)
        return;
    // The ids are compared before m_project is overwritten. A new title on the same id only
    // updates the page, while a new id drops everything and opens again.
    const bool another = project.id != m_project.id;
    // Has to run while m_project still holds the old id, as the sidebar is told which class is no
    // longer on show.
    if (another)
        m_sidebar.forget(m_project.id);
    m_project = project;
    if (another) {
        // The old state is cleared before the signals, so listeners never see the new project's id
        // beside the last class's response.
        reset();
        emit projectChanged();
        emit changed();
        launch(open());
        return;
    }
    emit projectChanged();
    emit changed();
}

void ClassSeriesWorkspaceModel::reset()
{
    // Work still running for the last class ends without writing here.
    m_activity.reset();
    m_response.reset();
    m_sidebar.reset();
    m_library.reset();
    m_capture.clearPending();
    m_sheets.reset();
    m_allActions = false;
    m_tutor.reset();
    m_focus.reset();
}

// ---- Derived values -------------------------------------------------------------------------

const NativeClassSeriesResponse *ClassSeriesWorkspaceModel::shown() const
{
    // The copy last set wins over the preview. The pointer leads into a member, so it and the
    // lectures found through it must not be kept across setResponse() or a co_await.
    if (m_response)
        return &*m_response;
    if (m_preview)
        return &*m_preview;
    return nullptr;
}

int ClassSeriesWorkspaceModel::lectureCount() const
{
    return shown() ? int(shown()->lectures.size()) : 0;
}

QString ClassSeriesWorkspaceModel::lectureCountText() const
{
    const int n = lectureCount();
    // Gives "0 lectures", "1 lecture", "2 lectures".
    return QString::number(n) + (n == 1 ? u" lecture"_s : u" lectures"_s);
}

QString ClassSeriesWorkspaceModel::accessNote() const
{
    // Someone who can manage the class gets no note, and neither does a page that has no class to
    // show yet.
    if (!shown() || canManage())
        return {};
    return canEdit() ? u"Shared class"_s : u"Shared class · Read-only"_s;
}

bool ClassSeriesWorkspaceModel::canEdit() const
{
    return shown() && shown()->canEdit;
}

bool ClassSeriesWorkspaceModel::canManage() const
{
    return shown() && shown()->canManage;
}

bool ClassSeriesWorkspaceModel::canRemove(const NativeClassLecture &lecture) const
{
    if (canManage())
        return true;
    // The empty check matters when signed out: profileId() is then "", which would equal the
    // missing contributor of a lecture and allow its removal.
    return !lecture.contributedByUserId.isEmpty() && lecture.contributedByUserId == profileId();
}

int ClassSeriesWorkspaceModel::actionCount() const
{
    const NativeClassSeriesResponse *c = shown();
    if (!c)
        return 0;
    int open = 0;
    // Counts only open tasks. A lecture with three tasks, one of them done, and another with one
    // open task give 2 + 1 = 3.
    for (const NativeClassLecture &l : c->lectures)
        for (const NativeLectureMaterial::Action &a : actionsOf(l.record))
            open += a.done ? 0 : 1;
    return open;
}

ClassSeriesWorkspaceModel::StatusKind ClassSeriesWorkspaceModel::statusKind() const
{
    if (!m_activity.busy())
        return StatusKind::NotWorking;
    // A busy page with a class on show reports Refreshing, unless it is generating; with nothing
    // on show, the same work is a Spinner.
    return (m_activity.generating() || !shown()) ? StatusKind::Spinner : StatusKind::Refreshing;
}

ClassSeriesWorkspaceModel::MainArea ClassSeriesWorkspaceModel::mainArea() const
{
    const NativeClassSeriesResponse *c = shown();
    if (!c)
        return MainArea::NoArea;
    // The exam sheet is tested before the lecture list, so it stays on show even for a class
    // without lectures.
    if (m_focus.showingExams())
        return MainArea::Exams;
    if (!c->lectures.isEmpty())
        return MainArea::Study;
    // While work runs an empty list may be about to fill, so the page stays blank until the work
    // ends before it says there are no lectures.
    return m_activity.busy() ? MainArea::NoArea : MainArea::NoLectures;
}

QStringList ClassSeriesWorkspaceModel::tabTitles() const
{
    QStringList titles;
    for (const QString &t : tabs())
        titles << tabTitle(t);
    return titles;
}

QString ClassSeriesWorkspaceModel::lectureTitle() const
{
    const NativeClassLecture *l = m_focus.lecture();
    return l ? l->record.rowData().title : QString();
}

QString ClassSeriesWorkspaceModel::lectureTime() const
{
    const NativeClassLecture *l = m_focus.lecture();
    return l ? l->record.rowData().time : QString();
}

QString ClassSeriesWorkspaceModel::lectureTranscript() const
{
    const NativeClassLecture *l = m_focus.lecture();
    return l ? l->record.transcript.toString() : QString();
}

bool ClassSeriesWorkspaceModel::canRemoveSelected() const
{
    const NativeClassLecture *l = m_focus.lecture();
    return l && canRemove(*l);
}

void ClassSeriesWorkspaceModel::setAllActions(bool all)
{
    if (all == m_allActions)
        return;
    m_allActions = all;
    emit changed();
}

int ClassSeriesWorkspaceModel::examHintTotal() const
{
    // The total comes from the class's exam guide as read and is not counted from the rows on the
    // sheet.
    return shown() ? int(shown()->examGuide.total) : 0;
}

QString ClassSeriesWorkspaceModel::examLinkLabel() const
{
    return u"Exam sheet, "_s + QString::number(examHintTotal()) + u" hints from every lecture"_s;
}

// ---- State helpers --------------------------------------------------------------------------

QString ClassSeriesWorkspaceModel::profileId() const
{
    return m_account ? m_account->userId() : QString();
}

QCoro::Task<> ClassSeriesWorkspaceModel::requireSession()
{
    // Thrown inside the coroutine, so signedIn() catches it as a failed attempt and the sentence
    // can reach the message line like a backend error.
    if (!m_account)
        throw NativeAccountError::server(u"Sign in to sync your workspace."_s);
    co_await m_account->requireSession();
}

QCoro::Task<Tasks::Attempt<void>> ClassSeriesWorkspaceModel::signedIn(quint64 round,
                                                                      std::function<QCoro::Task<>()> step)
{
    Tasks::Guard guard(this);
    const auto session = co_await guard(Tasks::attempt(requireSession()));
    // A failed sign-in returns its error and the step never starts. If only the round has moved
    // on, the result carries no error, so callers must test the round themselves before they take
    // it for success.
    if (!session || !m_activity.current(round))
        co_return session;
    co_return co_await guard(Tasks::attempt(step()));
}

void ClassSeriesWorkspaceModel::launch(QCoro::Task<> task)
{
    Tasks::launch(std::move(task), this);
}

// Does not emit changed: the caller may still have to correct the selection for the new list. The
// title and id are copied out first because the assignment can invalidate the old lecture pointer.
void ClassSeriesWorkspaceModel::setResponse(std::optional<NativeClassSeriesResponse> response)
{
    const QString titleBefore = lectureTitle();
    const QString lectureBefore = m_focus.lecture() ? m_focus.lecture()->record.id : QString();
    m_response = std::move(response);
    // Every copy the page holds reaches the sidebar.
    if (m_sidebar.publish(m_response, m_project.id))
        QMetaObject::invokeMethod(this, &ClassSeriesWorkspaceModel::takeAddRequest, Qt::QueuedConnection);
    const QString lectureAfter = m_focus.lecture() ? m_focus.lecture()->record.id : QString();
    // Another lecture gives the tutor a new target. The same lecture under a new title is only
    // renamed there, which leaves the rest of the target alone.
    if (lectureBefore != lectureAfter)
        handTutorUp(false);
    else if (titleBefore != lectureTitle() && m_focus.lecture())
        m_tutor.retitle(*m_focus.lecture());
}

void ClassSeriesWorkspaceModel::adoptFromStore()
{
    if (auto stored = m_sidebar.newer(m_project.id, m_response)) {
        setResponse(std::move(stored));
        emit changed();
    }
}

void ClassSeriesWorkspaceModel::takeAddRequest()
{
    // A preview is not enough here. Returning before the sidebar is asked leaves the request
    // untaken, so a later call can still pick it up.
    if (!m_response || !canEdit())
        return;
    // Passes fromMenu as false, so only the three lecture commands can act; members and refresh
    // are ignored on this road.
    if (const auto command = m_sidebar.takeAddRequest(m_project.id))
        perform(*command, false);
}

void ClassSeriesWorkspaceModel::onAccountChanged()
{
    if (m_preview)
        return;
    // load() would silently drop this call while busy and the page would keep what the previous
    // account could see, so the read is put off instead.
    if (m_activity.busy()) {
        m_activity.loadLater();
        return;
    }
    launch(load());
}

// ---- Rows and exam texts --------------------------------------------------------------------

void ClassSeriesWorkspaceModel::refreshDerived()
{
    m_focus.followPlayback();
    // The study view of the chosen lecture.
    LectureStudyViewModel::Inputs in;
    // With no lecture chosen the inputs keep their defaults, which clears the last lecture out of
    // the study view.
    if (const NativeClassLecture *l = m_focus.lecture()) {
        in.record = l->record;
        in.materialIsStale = l->stale;
    }
    in.canEdit = canEdit();
    in.isGenerating = m_activity.busy();
    // Work without an action id of its own, such as attaching a lecture, is reported as
    // "class-sync", so the study view has a saving id whenever the page is busy.
    if (m_activity.busy())
        in.savingActionID = m_activity.savingActionID().value_or(u"class-sync"_s);
    in.readOnlyMessage = readOnlyLine;
    in.profileId = profileId();
    // The tab is passed on before the inputs, so the study view takes the new lecture with the
    // right tab already set.
    if (m_study.tab() != m_focus.tab())
        m_study.setTab(m_focus.tab());
    m_study.setInputs(in);

    // One reading of the clock serves the whole rebuild, so all its rows are dated against the
    // same moment.
    m_rows.rebuild(shown(), libraryCandidates(), Clock::shared().now());
}

QString ClassSeriesWorkspaceModel::examMissingNotes() const
{
    return shown() ? ClassSeriesWorkspaceRows::missingNotes(*shown()) : QString();
}

QString ClassSeriesWorkspaceModel::examHeaderLine() const
{
    return shown() ? ClassSeriesWorkspaceRows::headerLine(*shown()) : QString();
}

QString ClassSeriesWorkspaceModel::examCramLine() const
{
    // The stressed count is taken from the built rows, so it is current only after
    // refreshDerived() has run for the present class.
    return ClassSeriesWorkspaceRows::cramLine(examHintTotal(), m_rows.stressedCount());
}

// ---- Tutor and lecture requests -------------------------------------------------------------

void ClassSeriesWorkspaceModel::askTutor()
{
    if (!m_focus.lecture()) {
        m_activity.setMessage(u"Add a lecture to ask the class tutor."_s);
        return;
    }
    // Clears what an earlier ask left behind; otherwise the chat would open with an old question
    // in its composer.
    m_tutor.setDraft(QString());
    handTutorUp(true);
}

void ClassSeriesWorkspaceModel::learn(const QString &start)
{
    if (!m_deps.tutor)
        return;
    TutorStudyRequest request;
    request.kind = TutorStudyRequest::Kind::classSeries;
    request.targetID = m_project.id;
    // Empty for a project without a cloud record.
    request.ownerID = ownerUserId();
    request.title = m_project.title;
    request.mode = TutorStudyRequest::Mode::cram;
    request.start = start;
    m_deps.tutor->setRequest(request);
}

void ClassSeriesWorkspaceModel::openOriginalSession()
{
    if (const NativeClassLecture *l = m_focus.lecture())
        emit openSessionRequested(l->record.rowData());
}

QString ClassSeriesWorkspaceModel::lectureOwner(const QString &sessionId) const
{
    if (const NativeClassSeriesResponse *c = shown())
        for (const NativeClassLecture &l : c->lectures)
            if (l.record.id == sessionId)
                return l.record.ownerUserId;
    return {};
}

ProjectMembersViewModel *ClassSeriesWorkspaceModel::membersModel(QObject *owner)
{
    return m_commands.members(m_project, owner);
}

// ---- Commands -------------------------------------------------------------------------------

void ClassSeriesWorkspaceModel::toggleAction(const QString &lectureId, const QString &actionId)
{
    const NativeClassSeriesResponse *c = shown();
    if (!c)
        return;
    // Both ids have to match the class on show; an id that is gone by now sends nothing. The
    // search ends at the first lecture with the given id.
    for (const NativeClassLecture &l : c->lectures) {
        if (l.record.id != lectureId)
            continue;
        for (const NativeLectureMaterial::Action &a : actionsOf(l.record))
            if (a.id == actionId)
                launch(load(ClassSeriesWorkspaceCommands::completeAction(lectureId, actionId, !a.done)));
        return;
    }
}

void ClassSeriesWorkspaceModel::perform(const QString &action)
{
    // A name that is no known command is ignored.
    if (const auto a = menuAction(action))
        perform(*a, true);
}

void ClassSeriesWorkspaceModel::perform(MenuAction action, bool fromMenu)
{
    // Members and refresh work only from the menu, while the adding commands also come from the
    // sidebar and need edit rights. The busy flag is left to the operations these commands start.
    switch (action) {
    case MenuAction::members:
        if (fromMenu)
            m_sheets.setShowMembers(true);
        return;
    case MenuAction::refresh:
        if (fromMenu)
            launch(load());
        return;
    case MenuAction::addLecture:
        if (canEdit())
            m_library.setShown(true);
        return;
    case MenuAction::recordLecture:
        if (canEdit())
            startLectureRecording();
        return;
    case MenuAction::uploadAudio:
        if (canEdit())
            m_capture.choose();
        return;
    }
}

void ClassSeriesWorkspaceModel::appeared()
{
    launch(open());
}

void ClassSeriesWorkspaceModel::disappeared()
{
    emit playbackStopRequested();
    m_sidebar.forget(m_project.id);
}

void ClassSeriesWorkspaceModel::refresh()
{
    launch(load());
}

void ClassSeriesWorkspaceModel::retryPending()
{
    // The upload has already reached the backend, so a retry only joins it to the class and sends
    // no audio again.
    if (m_capture.pending())
        launch(attach({m_capture.pending()->id}));
}

void ClassSeriesWorkspaceModel::addFromLibrary(const QString &sessionId)
{
    launch(attach({sessionId}));
}

void ClassSeriesWorkspaceModel::retryLibrary()
{
    launch(m_library.load());
}

void ClassSeriesWorkspaceModel::askRemoveSelected()
{
    const NativeClassLecture *l = m_focus.lecture();
    if (!l || !canRemove(*l) || m_activity.busy())
        return;
    // The id is stored with the question, so the confirmation removes the lecture it asked about
    // even if the selection changes meanwhile.
    m_sheets.askRemove(l->record.id);
}

void ClassSeriesWorkspaceModel::confirmRemove()
{
    m_sheets.setShowRemove(false);
    // Read after the sheet is hidden, so setShowRemove(false) must leave the stored id in place.
    if (const auto id = m_sheets.removeID())
        launch(remove(*id));
}

void ClassSeriesWorkspaceModel::startLectureRecording()
{
    m_capture.startRecording(m_project.id, ownerUserId());
}

// ---- Operations -----------------------------------------------------------------------------

QCoro::Task<> ClassSeriesWorkspaceModel::open()
{
    m_sidebar.show(m_project.id);
    // A preview is shown as it is: no cached copy is looked up and nothing is read from the
    // backend.
    if (m_preview) {
        setResponse(*m_preview);
        m_focus.setSelected(firstLectureId(*m_preview));
        emit changed();
        co_return;
    }
    // A finished upload that never joined the class is tried first. A successful attach() reads
    // the class itself, so no load() follows.
    if (m_capture.pending()) {
        QStringList ids;
        ids << m_capture.pending()->id;
        co_await attach(ids);
        co_return;
    }
    // The cached copy is used only when the page holds none, as it could be older than the one on
    // show. It fills the page while load() fetches the current class.
    if (!m_response) {
        if (auto copy = m_commands.cached(m_project.id, ownerUserId())) {
            setResponse(std::move(copy));
            m_focus.keepValid();
            emit changed();
        }
    }
    co_await load();
}

QCoro::Task<> ClassSeriesWorkspaceModel::load(std::optional<QJsonObject> action)
{
    // The flag is set below before the first wait. With everything on the main thread, no second
    // operation can slip in between this test and that.
    if (m_activity.busy() || m_preview)
        co_return;
    const quint64 gen = m_activity.round();
    Tasks::Guard guard(this);
    m_activity.beginRead(action);
    m_activity.setBusy(true);
    emit changed();

    std::optional<NativeClassSeriesResponse> reply;
    // The step captures these locals by reference, which works because this coroutine's frame
    // lives on while it awaits. The revision is read after the session wait, so it belongs to the
    // copy on show when the request goes out; with none it is 0.
    std::exception_ptr failure = (co_await guard(signedIn(gen, [&]() -> QCoro::Task<> {
        const qint64 revision = shown() ? shown()->revision : 0;
        reply = co_await m_commands.read(m_project.id, ownerUserId(), revision, action);
    }))).error;
    // The page has moved to another class, so the busy flag and the message belong to newer work
    // and are left alone.
    if (!m_activity.current(gen))
        co_return;
    if (reply) {
        setResponse(std::move(reply));
        m_focus.keepValid();
        m_activity.putMessage(QString());
        emit changed();
        // An action can change more than the class, so the session and project lists are read
        // again. If that fails, the class just received stays and only the message tells of it.
        if (action) {
            failure = (co_await guard(Tasks::attempt(refreshStores()))).error;
            if (!m_activity.current(gen))
                co_return;
        }
    }
    if (failure)
        m_activity.putMessage(TovrinNativeCaptureAPI::sentenceFor(failure));
    m_activity.endRead();
    m_activity.setBusy(false);
    emit changed();
}

QSet<QString> ClassSeriesWorkspaceModel::showAdding(const QStringList &sessionIds)
{
    if (!m_response)
        return {};
    // Works on a copy, so the page's response stays as it is when no session could be added.
    NativeClassSeriesResponse next = *m_response;
    const QSet<QString> added = m_adding.add(next, sessionIds, ownerUserId(), profileId());
    if (!added.isEmpty()) {
        setResponse(std::move(next));
        emit changed();
    }
    return added;
}

QCoro::Task<> ClassSeriesWorkspaceModel::attach(QStringList sessionIds)
{
    if (m_activity.busy() || !canEdit() || m_preview)
        co_return;
    const quint64 gen = m_activity.round();
    Tasks::Guard guard(this);
    m_activity.setBusy(true);
    // Gives "" for an empty list instead of failing.
    const QString first = sessionIds.value(0);
    const QSet<QString> added = showAdding(sessionIds);
    // The new lecture appears before the backend has agreed. Adding one to a class of three shows
    // four at once, and a failure below brings it back to three.
    if (!added.isEmpty()) {
        m_library.setShown(false);
        m_focus.setSelected(first);
        m_focus.putTab(studyNotes);
        m_activity.putMessage(QString());
        emit changed();
    }
    const std::exception_ptr failure =
        (co_await guard(signedIn(gen, [&] { return m_commands.attach(sessionIds, m_project.id, ownerUserId()); })))
            .error;
    if (!m_activity.current(gen))
        co_return;
    if (failure) {
        // The class goes back to what it was before the attempt.
        if (!added.isEmpty() && m_response) {
            // Takes only the added ids out of the present copy instead of restoring a saved one,
            // since adoptFromStore() may have brought in a newer class during the wait.
            const NativeClassSeriesResponse back = ClassSeriesWorkspaceAdding::without(*m_response, added);
            setResponse(back);
            // The selection moves only if it stands on a row that has just vanished; a lecture the
            // user chose meanwhile stays chosen.
            if (added.contains(m_focus.selected()))
                m_focus.setSelected(firstLectureId(back));
        }
        // While this error is set, libraryRowsEnabled() is false and the library's rows can't be
        // picked.
        m_library.setError(TovrinNativeCaptureAPI::sentenceFor(failure));
        m_activity.fail(m_library.error());
        co_return;
    }
    // The backend has accepted. The selection and tab are set again because showAdding() may have
    // put in nothing, or the user may have moved elsewhere during the wait.
    m_capture.clearPending();
    m_library.setShown(false);
    m_focus.setSelected(first);
    m_focus.putTab(studyNotes);
    m_activity.putMessage(QString());
    emit changed();
    // The sidebar hears of the move only now, so a refused attach needs no correction there.
    m_sidebar.moved(sessionIds, m_project.id);
    // A failed read keeps the rows put in early until the next read.
    co_await guard(Tasks::attempt(readClass()));
    if (!m_activity.current(gen))
        co_return;
    co_await guard(refreshStores());
    if (!m_activity.current(gen))
        co_return;
    m_activity.setBusy(false);
}

QCoro::Task<> ClassSeriesWorkspaceModel::remove(QString sessionId)
{
    if (m_activity.busy() || m_preview)
        co_return;
    const NativeClassLecture *found = nullptr;
    if (const NativeClassSeriesResponse *c = shown())
        for (const NativeClassLecture &l : c->lectures)
            if (l.record.id == sessionId)
                found = &l;
    // For a listed lecture its contributor or a manager may go on. If the id is not in the copy on
    // show the contributor is unknown, so only a manager may.
    if (found ? !canRemove(*found) : !canManage())
        co_return;
    const quint64 gen = m_activity.round();
    Tasks::Guard guard(this);
    m_activity.setBusy(true);
    const std::exception_ptr failure =
        (co_await guard(signedIn(gen, [&] { return m_commands.remove(m_project.id, ownerUserId(), sessionId); })))
            .error;
    if (!m_activity.current(gen))
        co_return;
    if (failure) {
        m_activity.fail(failure);
        co_return;
    }
    // Playback stops only after the backend has removed the lecture, so a failed removal does not
    // interrupt it.
    emit playbackStopRequested();
    m_activity.setMessage(removedText);
    const auto read = co_await guard(Tasks::attempt(readClass()));
    if (!m_activity.current(gen))
        co_return;
    // The removal itself went through here. Only the new list is missing, so the lecture stays on
    // show until a later read succeeds.
    if (!read) {
        m_activity.fail(read.error);
        co_return;
    }
    co_await guard(refreshStores());
    if (!m_activity.current(gen))
        co_return;
    m_activity.setBusy(false);
}

QCoro::Task<> ClassSeriesWorkspaceModel::upload(QString path)
{
    if (m_activity.busy() || !canEdit() || m_preview)
        co_return;
    Tasks::Guard guard(this);
    // attach() below refuses to run while the page is busy, so the upload must have given up the
    // busy flag by the time it returns an id.
    const std::optional<QString> uploaded = co_await guard(m_capture.upload(std::move(path)));
    if (!uploaded)
        co_return;
    emit changed();
    QStringList ids;
    ids << *uploaded;
    co_await guard(attach(ids));
}

QCoro::Task<> ClassSeriesWorkspaceModel::recordedLectureJoined(QString sessionId)
{
    const quint64 gen = m_activity.round();
    Tasks::Guard guard(this);
    m_activity.setMessage(QString());
    // A failed read is passed over in silence: the lecture is then missing from the copy on show
    // and the selection stays where it was.
    co_await guard(Tasks::attempt(readClass()));
    if (!m_activity.current(gen))
        co_return;
    // Selecting an id the class doesn't list would leave the page without a lecture, so the fresh
    // copy is checked first.
    if (m_response && hasLectureWithId(*m_response, sessionId)) {
        m_focus.setSelected(sessionId);
        m_focus.putTab(studyNotes);
        emit changed();
    }
    co_await guard(refreshStores());
}

QCoro::Task<> ClassSeriesWorkspaceModel::readClass()
{
    const quint64 gen = m_activity.round();
    Tasks::Guard guard(this);
    // Sends revision 0, as load() does when it has no copy. A failure is thrown on to the callers,
    // which wrap this in an attempt and each decide what it means.
    NativeClassSeriesResponse reply = co_await guard(m_commands.read(m_project.id, ownerUserId(), 0, std::nullopt));
    if (!m_activity.current(gen))
        co_return;
    setResponse(std::move(reply));
    m_focus.keepValid();
    emit changed();
}

QCoro::Task<> ClassSeriesWorkspaceModel::refreshStores()
{
    Tasks::Guard guard(this);
    // The two reloads run one after the other, so if the sessions fail the projects are not read
    // and the error goes to the caller.
    co_await guard(m_commands.reloadSessions());
    co_await guard(m_commands.reloadProjects());
}
