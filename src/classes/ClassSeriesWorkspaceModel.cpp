#include "classes/ClassSeriesWorkspaceModel.h"
#include "classes/ClassWorkspacePage.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/classes/ClassesClient.h"
#include "backend/stores/NativeSessionStore.h"
#include "classes/LectureResourcesModel.h"
#include "classes/MacClassLectures.h"
#include "classes/MacLectureMaterials.h"
#include "classes/MacLectureMaterialsPanelModel.h"
#include "classes/MacLecturePanelTab.h"
#include "design/NotificationCenter.h"
#include "platform/Clock.h"
#include "design/TranscriptTime.h"
#include "platform/Tasks.h"
#include "projects/ProjectMembersViewModel.h"
#include "services/TutorStudyRouter.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <cmath>


using namespace Qt::StringLiterals;
using namespace ClassWorkspacePage;

std::optional<ClassSeriesWorkspaceModel::MenuAction> ClassSeriesWorkspaceModel::menuAction(const QString &name)
{
    if (name == "members"_L1)
        return MenuAction::members;
    if (name == "refresh"_L1)
        return MenuAction::refresh;
    if (name == "addLecture"_L1)
        return MenuAction::addLecture;
    if (name == "recordLecture"_L1)
        return MenuAction::recordLecture;
    if (name == "uploadAudio"_L1)
        return MenuAction::uploadAudio;
    return std::nullopt;
}

const QStringList &ClassSeriesWorkspaceModel::tabs()
{
    static const QStringList list{studyNotes, u"Exam hints"_s, u"Practice"_s, u"Flashcards"_s, lectureActionsTab,
                                  transcriptTab};
    return list;
}

QString ClassSeriesWorkspaceModel::tabTitle(const QString &tab)
{
    if (tab == studyNotes)
        return u"Notes"_s;
    if (tab == lectureActionsTab)
        return u"Tasks"_s;
    return tab;
}

ClassSeriesWorkspaceModel::ClassSeriesWorkspaceModel(Dependencies deps, ProjectRowData project,
                                                     std::optional<NativeClassSeriesResponse> preview,
                                                     QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_account(m_deps.account)
    , m_sessions(m_deps.sessions)
    , m_classes(m_deps.classes)
    , m_project(std::move(project))
    , m_preview(std::move(preview))
    , m_tab(studyNotes)
    , m_playbackTab(studyNotes)
    , m_libraryRows([](const LibraryRow &r) { return r.id; },
                    {{"sessionId", [](const LibraryRow &r) { return r.id; }},
                     {"title", [](const LibraryRow &r) { return r.title; }},
                     {"time", [](const LibraryRow &r) { return r.time; }},
                     {"toolTip", [](const LibraryRow &r) { return r.toolTip; }}})
    , m_allActionRows([](const ActionRow &r) { return r.key; },
                      {{"lectureId", [](const ActionRow &r) { return r.lectureId; }},
                       {"lectureTitle", [](const ActionRow &r) { return r.lectureTitle; }},
                       {"heading", [](const ActionRow &r) { return r.heading; }},
                       {"actionId", [](const ActionRow &r) { return r.actionId; }},
                       {"title", [](const ActionRow &r) { return r.title; }},
                       {"due", [](const ActionRow &r) { return r.due; }},
                       {"done", [](const ActionRow &r) { return r.done; }}})
    , m_examCards([](const ExamCard &c) { return c.key; },
                  {{"lectureId", [](const ExamCard &c) { return c.lectureId; }},
                   {"title", [](const ExamCard &c) { return c.title; }},
                   {"body", [](const ExamCard &c) { return c.body; }},
                   {"quote", [](const ExamCard &c) { return c.quote; }},
                   {"searchText", [](const ExamCard &c) { return c.searchText; }},
                   {"sourceLine", [](const ExamCard &c) { return c.sourceLine; }},
                   {"question", [](const ExamCard &c) { return c.question; }},
                   {"preparation", [](const ExamCard &c) { return c.preparation; }},
                   {"start", [](const ExamCard &c) { return c.start; }},
                   {"kind", [](const ExamCard &c) { return QVariant(int(c.kind)); }},
                   {"count", [](const ExamCard &c) { return c.count; }}})
{
    if (const QPointer<ClassesClient> client = m_deps.client) {
        Services &road = m_deps.services;
        if (!road.load)
            road.load = [client](QString projectId, QString ownerUserId, qint64 revision,
                                 std::optional<QJsonObject> action) -> QCoro::Task<NativeClassSeriesResponse> {
                if (!client)
                    throw NativeCaptureError::invalidBackendURL();
                co_return co_await client->loadClass(std::move(projectId), std::move(ownerUserId), revision,
                                                     std::move(action));
            };
        if (!road.attach)
            road.attach = [client](QStringList sessionIds, QString projectId, QString ownerUserId) -> QCoro::Task<> {
                if (!client)
                    throw NativeCaptureError::invalidBackendURL();
                co_await client->attachLectures(std::move(sessionIds), std::move(projectId), std::move(ownerUserId));
            };
        if (!road.removeLecture)
            road.removeLecture = [client](QString projectId, QString ownerUserId,
                                          QString sessionId) -> QCoro::Task<QJsonObject> {
                if (!client)
                    throw NativeCaptureError::invalidBackendURL();
                co_return co_await client->removeLecture(std::move(projectId), std::move(ownerUserId),
                                                         std::move(sessionId));
            };
    }
    m_study.setNotices(m_deps.notices);
    m_study.setResourcesRegistry(m_deps.lectureResources);
    m_study.setTutorRouter(m_deps.tutor);
    m_study.setStudyRegistry(m_deps.lectureStudy);
    connect(this, &ClassSeriesWorkspaceModel::changed, this, &ClassSeriesWorkspaceModel::refreshDerived);
    if (m_deps.notices)
        connect(m_deps.notices, &NotificationCenter::tovrinAccountChanged, this,
                &ClassSeriesWorkspaceModel::onAccountChanged);
    if (m_deps.notices)
        connect(m_deps.notices, &NotificationCenter::transcriptTimeLinkTapped, this,
                &ClassSeriesWorkspaceModel::transcriptJumpRequested);
    if (m_classes) {
        connect(m_classes, &MacClassLectures::classesChanged, this, &ClassSeriesWorkspaceModel::adoptFromStore);
        // Handled a turn later, as the store's publication ends first.
        connect(m_classes, &MacClassLectures::addRequestChanged, this, &ClassSeriesWorkspaceModel::takeAddRequest,
                Qt::QueuedConnection);
    }
    if (m_sessions)
        connect(m_sessions, &NativeSessionStore::sessionsChanged, this, &ClassSeriesWorkspaceModel::changed);
    if (m_sessions)
        connect(m_sessions, &NativeSessionStore::isLoadingChanged, this, &ClassSeriesWorkspaceModel::changed);

    // The side panel around the class tutor: its materials face follows the tutor's lecture, and
    // a request to show that lecture's materials turns the panel to them.
    if (m_deps.lectureResources) {
        MacLectureMaterialsPanelModel::Deps materials;
        materials.account = m_deps.account;
        materials.slides = m_deps.lectureMaterials;
        materials.notices = m_deps.notices;
        m_tutorMaterials = new MacLectureMaterialsPanelModel(materials, NativeSessionRecord{}, this);
        connect(this, &ClassSeriesWorkspaceModel::tutorTargetChanged, this,
                &ClassSeriesWorkspaceModel::updateTutorMaterials);
        connect(this, &ClassSeriesWorkspaceModel::changed, this, &ClassSeriesWorkspaceModel::updateTutorMaterials);
    }
    if (m_deps.notices)
        connect(m_deps.notices, &NotificationCenter::showLectureMaterials, this, [this](const QString &sessionId) {
            if (!sessionId.isEmpty() && sessionId == tutorLectureId())
                setClassPanelTab(int(MacLecturePanelTab::Materials));
        });
    // While the page lives, a slide link without an owner takes the owner of the class's lecture.
    if (m_deps.lectureMaterials)
        new LectureSlideViewer(m_deps.lectureMaterials, [this](const QString &sessionId) {
            return lectureOwner(sessionId);
        }, this);

    connect(&m_study, &LectureStudyViewModel::generateRequested, this, [this] {
        if (const NativeClassLecture *l = lecture())
            launch(load(QJsonObject{{u"action"_s, u"generate"_s}, {u"sessionId"_s, l->record.id}}));
    });
    connect(&m_study, &LectureStudyViewModel::toggleRequested, this,
            [this](const NativeLectureMaterial::Action &action) {
                if (const NativeClassLecture *l = lecture())
                    launch(load(QJsonObject{{u"action"_s, u"complete"_s},
                                            {u"sessionId"_s, l->record.id},
                                            {u"actionId"_s, action.id},
                                            {u"done"_s, !action.done}}));
            });
    connect(&m_study, &LectureStudyViewModel::sourceRequested, this, [this](const QString &text) {
        if (const NativeClassLecture *l = lecture()) {
            m_sourceQuery = lectureSourceQuery(l->record, text);
            setTab(transcriptTab);
            emit changed();
        }
    });
    connect(&m_study, &LectureStudyViewModel::askRequested, this, [this](const QString &text) {
        if (!lecture())
            return;
        m_tutorDraft = text;
        handTutorUp(true);
    });
    refreshDerived();
}

ClassSeriesWorkspaceModel::~ClassSeriesWorkspaceModel() = default;

AccountSession *ClassSeriesWorkspaceModel::account() const
{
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
    const bool another = project.id != m_project.id;
    if (another)
        forgetShownClass();
    m_project = project;
    if (another) {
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
    ++m_generation;
    m_response.reset();
    m_lastKey.clear();
    // The host's lecture, if any, is the one the new class opens with.
    m_selected = m_hostLecture;
    m_tab = studyNotes;
    m_busy = false;
    m_loadWhenFree = false;
    m_message.clear();
    m_generating = false;
    m_savingActionID.reset();
    m_showLibrary = false;
    m_libraryQuery.clear();
    m_libraryError.clear();
    m_pendingCapture.reset();
    m_removeID.reset();
    m_showRemove = false;
    m_tutorDraft.clear();
    m_sourceQuery.reset();
    m_transcriptJump.reset();
    emit playbackStopRequested();
    m_allActions = false;
    m_showMembers = false;
    const bool wasExams = m_page == Page::examHints;
    m_page = Page::lectures;
    m_tutorTarget.reset();
    setClassPanelTab(int(MacLecturePanelTab::Tutor));
    emit tutorTargetChanged();
    if (wasExams)
        emit showingExamsChanged(false);
}

// ---- Derived values -------------------------------------------------------------------------

const NativeClassSeriesResponse *ClassSeriesWorkspaceModel::shown() const
{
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
    return QString::number(n) + (n == 1 ? u" lecture"_s : u" lectures"_s);
}

QString ClassSeriesWorkspaceModel::accessNote() const
{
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
    return !lecture.contributedByUserId.isEmpty() && lecture.contributedByUserId == profileId();
}

const NativeClassLecture *ClassSeriesWorkspaceModel::lecture() const
{
    const NativeClassSeriesResponse *c = shown();
    if (!c)
        return nullptr;
    for (const NativeClassLecture &l : c->lectures)
        if (l.record.id == m_selected)
            return &l;
    return nullptr;
}

int ClassSeriesWorkspaceModel::actionCount() const
{
    const NativeClassSeriesResponse *c = shown();
    if (!c)
        return 0;
    int open = 0;
    for (const NativeClassLecture &l : c->lectures)
        for (const NativeLectureMaterial::Action &a : actionsOf(l.record))
            open += a.done ? 0 : 1;
    return open;
}

ClassSeriesWorkspaceModel::StatusKind ClassSeriesWorkspaceModel::statusKind() const
{
    if (!m_busy)
        return StatusKind::NotWorking;
    return (m_generating || !shown()) ? StatusKind::Spinner : StatusKind::Refreshing;
}

QString ClassSeriesWorkspaceModel::statusText() const
{
    if (!m_busy)
        return {};
    if (m_generating)
        return u"Building study material…"_s;
    if (!shown())
        return u"Syncing class…"_s;
    return u"Refreshing…"_s;
}

QString ClassSeriesWorkspaceModel::bannerText() const
{
    if (m_message.isEmpty())
        return {};
    return shown() ? u"Showing the last saved copy. "_s + m_message : m_message;
}

QString ClassSeriesWorkspaceModel::pendingText() const
{
    if (!m_pendingCapture)
        return {};
    return m_pendingCapture->title
        + u" is saved in Personal Sessions. Its class link still needs to be confirmed."_s;
}

void ClassSeriesWorkspaceModel::setShowingExams(bool exams)
{
    const Page page = exams ? Page::examHints : Page::lectures;
    if (page == m_page)
        return;
    m_page = page;
    emit showingExamsChanged(exams);
    emit changed();
}

ClassSeriesWorkspaceModel::MainArea ClassSeriesWorkspaceModel::mainArea() const
{
    const NativeClassSeriesResponse *c = shown();
    if (!c)
        return MainArea::NoArea;
    if (showingExams())
        return MainArea::Exams;
    if (!c->lectures.isEmpty())
        return MainArea::Study;
    return m_busy ? MainArea::NoArea : MainArea::NoLectures;
}

QStringList ClassSeriesWorkspaceModel::tabTitles() const
{
    QStringList titles;
    for (const QString &t : tabs())
        titles << tabTitle(t);
    return titles;
}

void ClassSeriesWorkspaceModel::setTabIndex(int index)
{
    if (index >= 0 && index < tabs().size())
        setTab(tabs().at(index));
}

void ClassSeriesWorkspaceModel::setTab(const QString &tab)
{
    if (!tabs().contains(tab) || tab == m_tab)
        return;
    m_tab = tab;
    emit changed();
}

QString ClassSeriesWorkspaceModel::lectureTitle() const
{
    const NativeClassLecture *l = lecture();
    return l ? l->record.rowData().title : QString();
}

QString ClassSeriesWorkspaceModel::lectureTime() const
{
    const NativeClassLecture *l = lecture();
    return l ? l->record.rowData().time : QString();
}

QString ClassSeriesWorkspaceModel::lectureTranscript() const
{
    const NativeClassLecture *l = lecture();
    return l ? l->record.transcript.toString() : QString();
}

bool ClassSeriesWorkspaceModel::canRemoveSelected() const
{
    const NativeClassLecture *l = lecture();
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
    return shown() ? int(shown()->examGuide.total) : 0;
}

int ClassSeriesWorkspaceModel::stressedCount() const
{
    int n = 0;
    for (const ExamCard &card : m_examCards.records())
        n += card.kind == ExamCardKind::Stressed ? 1 : 0;
    return n;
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
    if (!m_account)
        throw NativeAccountError::server(u"Sign in to sync your workspace."_s);
    co_await m_account->requireSession();
}

void ClassSeriesWorkspaceModel::launch(QCoro::Task<> task)
{
    Tasks::launch(std::move(task), this);
}

void ClassSeriesWorkspaceModel::setSelected(const QString &id)
{
    if (id == m_selected)
        return;
    const QString before = lecture() ? lecture()->record.id : QString();
    m_selected = id;
    emit playbackStopRequested();
    emit selectedChanged(id);
    const QString after = lecture() ? lecture()->record.id : QString();
    if (before != after)
        handTutorUp(false);
}

void ClassSeriesWorkspaceModel::keepSelectionValid()
{
    const NativeClassSeriesResponse *c = shown();
    if (!c) {
        setSelected(QString());
        return;
    }
    if (!hasLectureWithId(*c, m_selected))
        setSelected(firstLectureId(*c));
}

void ClassSeriesWorkspaceModel::setResponse(std::optional<NativeClassSeriesResponse> response)
{
    const QString titleBefore = lectureTitle();
    const QString lectureBefore = lecture() ? lecture()->record.id : QString();
    m_response = std::move(response);
    // Every copy the page holds reaches the sidebar.
    const QString key = MacClassLectures::key(m_response);
    if (!m_preview && m_response && key != m_lastKey) {
        m_lastKey = key;
        if (m_classes)
            m_classes->update(*m_response, m_project.id);
    }
    m_lastKey = key;
    if (m_response && m_response->canEdit && m_classes && m_classes->addRequest())
        QMetaObject::invokeMethod(this, &ClassSeriesWorkspaceModel::takeAddRequest, Qt::QueuedConnection);
    const QString lectureAfter = lecture() ? lecture()->record.id : QString();
    if (lectureBefore != lectureAfter)
        handTutorUp(false);
    else if (titleBefore != lectureTitle())
        retitleTutor();
}

void ClassSeriesWorkspaceModel::adoptFromStore()
{
    if (m_preview || !m_classes)
        return;
    const auto found = m_classes->classes().constFind(m_project.id);
    if (found == m_classes->classes().cend())
        return;
    const NativeClassSeriesResponse &stored = found.value();
    if (MacClassLectures::key(stored) == MacClassLectures::key(m_response))
        return;
    const bool adopt = m_response ? stored.revision >= m_response->revision : stored.revision >= 0;
    if (!adopt)
        return;
    setResponse(stored);
    emit changed();
}

void ClassSeriesWorkspaceModel::takeAddRequest()
{
    if (m_preview || !m_classes || !m_response || !canEdit())
        return;
    const std::optional<ClassMenuAction> action = m_classes->takeAddRequest(m_project.id);
    if (!action)
        return;
    if (const auto command = menuAction(ClassMenuActions::name(*action)))
        perform(*command, false);
}

void ClassSeriesWorkspaceModel::onAccountChanged()
{
    if (m_preview)
        return;
    if (m_busy) {
        m_loadWhenFree = true;
        return;
    }
    launch(load());
}

void ClassSeriesWorkspaceModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit changed();
    // An account change that came while busy reads the class once, now.
    if (!busy && m_loadWhenFree) {
        m_loadWhenFree = false;
        launch(load());
    }
}

void ClassSeriesWorkspaceModel::setMessage(const QString &message)
{
    if (message == m_message)
        return;
    m_message = message;
    emit changed();
}
