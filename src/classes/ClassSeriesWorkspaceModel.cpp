#include "classes/ClassSeriesWorkspaceModel.h"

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

namespace {

// The session list's reload takes the account's token as held.
QString heldToken(AccountSession *account)
{
    return account ? account->storedAccessToken() : QString();
}

const QString studyNotes = u"Study notes"_s;
const QString lectureActionsTab = u"Actions"_s;
const QString transcriptTab = u"Transcript"_s;
const QString readOnlyLine = u"An active editing membership is required to update this class."_s;
const QString recordingStarted =
    u"Recording this lecture. Stop it on Home or from the tray icon; it is added to this class when saved."_s;
const QString recordingFailed = u"Recording did not start. See Home."_s;
const QString keptOnComputer = u"The lecture is saved on this computer and uploads in the background. When it "
                               u"appears in Sessions, add it to this class from Saved lectures."_s;
const QString removedText = u"Lecture removed. The original remains in Personal Sessions."_s;
const QString removalUnconfirmed = u"Removal was not confirmed. Refresh the class before retrying."_s;

// The lecture's actions as the study view reads them; empty without readable material.
QList<NativeLectureMaterial::Action> actionsOf(const NativeSessionRecord &record)
{
    return NativeLectureMaterial::fromData(record.studyMaterialData).actions();
}

QString firstLectureId(const NativeClassSeriesResponse &response)
{
    return response.lectures.isEmpty() ? QString() : response.lectures.first().record.id;
}

bool hasLectureWithId(const NativeClassSeriesResponse &response, const QString &id)
{
    for (const NativeClassLecture &l : response.lectures)
        if (l.record.id == id)
            return true;
    return false;
}

} // namespace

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
                   {"kind", [](const ExamCard &c) { return c.kind; }},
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
        if (!road.request)
            road.request = [client](QString path, QJsonObject body, int timeoutSeconds) -> QCoro::Task<QJsonObject> {
                if (!client)
                    throw NativeCaptureError::invalidBackendURL();
                co_return co_await client->classRequest(std::move(path), std::move(body), timeoutSeconds);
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

QString ClassSeriesWorkspaceModel::statusKind() const
{
    if (!m_busy)
        return {};
    return (m_generating || !shown()) ? u"spinner"_s : u"refreshing"_s;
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

QString ClassSeriesWorkspaceModel::mainArea() const
{
    const NativeClassSeriesResponse *c = shown();
    if (!c)
        return {};
    if (showingExams())
        return u"exams"_s;
    if (!c->lectures.isEmpty())
        return u"study"_s;
    return m_busy ? QString() : u"empty"_s;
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
    return l ? l->record.transcript : QString();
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
        n += card.kind == "stressed"_L1 ? 1 : 0;
    return n;
}

QString ClassSeriesWorkspaceModel::examLinkLabel() const
{
    return u"Exam sheet, "_s + QString::number(examHintTotal()) + u" hints from every lecture"_s;
}

// ---- Library --------------------------------------------------------------------------------

void ClassSeriesWorkspaceModel::setShowLibrary(bool show)
{
    if (show == m_showLibrary)
        return;
    m_showLibrary = show;
    emit changed();
    if (show)
        launch(loadLibrary());
}

void ClassSeriesWorkspaceModel::setLibraryQuery(const QString &query)
{
    if (query == m_libraryQuery)
        return;
    m_libraryQuery = query;
    emit changed();
}

QList<NativeSessionRecord> ClassSeriesWorkspaceModel::libraryCandidates() const
{
    QList<NativeSessionRecord> out;
    if (!m_sessions)
        return out;
    QSet<QString> existing;
    if (const NativeClassSeriesResponse *c = shown())
        for (const NativeClassLecture &l : c->lectures)
            existing.insert(l.record.id);
    const QString me = profileId();
    for (const NativeSessionRecord &r : m_sessions->sessions()) {
        if (r.capturePurpose != NativeCapturePurpose::Lecture || r.sharedSession || r.sharedWithMe
            || !r.shareStatus.isEmpty() || r.ownerUserId != me || existing.contains(r.id))
            continue;
        if (!m_libraryQuery.isEmpty() && !r.title.contains(m_libraryQuery, Qt::CaseInsensitive))
            continue;
        out.append(r);
    }
    return out;
}

QString ClassSeriesWorkspaceModel::libraryOverlay() const
{
    if (!m_libraryError.isEmpty())
        return u"error"_s;
    if (m_libraryRows.rowCount() > 0)
        return {};
    if (m_sessions && m_sessions->isLoading())
        return u"loading"_s;
    return u"empty"_s;
}

QString ClassSeriesWorkspaceModel::libraryEmptyText() const
{
    return m_libraryQuery.isEmpty() ? u"No saved lectures"_s : u"No matches"_s;
}

void ClassSeriesWorkspaceModel::setShowRemove(bool show)
{
    if (show == m_showRemove)
        return;
    m_showRemove = show;
    emit changed();
}

void ClassSeriesWorkspaceModel::setShowMembers(bool show)
{
    if (show == m_showMembers)
        return;
    m_showMembers = show;
    emit changed();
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

void ClassSeriesWorkspaceModel::refreshDerived()
{
    // Leaving the transcript tab ends its playback.
    if (m_tab != m_playbackTab) {
        m_playbackTab = m_tab;
        if (m_tab != transcriptTab)
            emit playbackStopRequested();
    }
    // The study view of the chosen lecture.
    LectureStudyViewModel::Inputs in;
    if (const NativeClassLecture *l = lecture()) {
        in.record = l->record;
        in.materialIsStale = l->stale;
    }
    in.canEdit = canEdit();
    in.isGenerating = m_busy;
    if (m_busy)
        in.savingActionID = m_savingActionID.value_or(u"class-sync"_s);
    in.readOnlyMessage = readOnlyLine;
    in.profileId = profileId();
    if (m_study.tab() != m_tab)
        m_study.setTab(m_tab);
    m_study.setInputs(in);

    // The library's rows.
    QList<LibraryRow> rows;
    const Services &dates = m_deps.services;
    const QDateTime now = Clock::shared().now();
    for (const NativeSessionRecord &r : libraryCandidates()) {
        LibraryRow row{r.id, r.title.isEmpty() ? u"Untitled lecture"_s : r.title, {}, {}};
        row.toolTip = row.title;
        if (const auto date = dates.rowDate ? dates.rowDate(r.createdAt) : std::nullopt) {
            row.time = dates.rowShortDate ? dates.rowShortDate(*date, now) : QString();
            if (dates.rowFullDate)
                row.toolTip += u'\n' + dates.rowFullDate(*date);
        }
        rows.append(row);
    }
    m_libraryRows.setRecords(rows);

    // The actions of every lecture, each lecture's title first.
    QList<ActionRow> actionRows;
    if (const NativeClassSeriesResponse *c = shown()) {
        for (const NativeClassLecture &l : c->lectures) {
            const QList<NativeLectureMaterial::Action> actions = actionsOf(l.record);
            if (actions.isEmpty())
                continue;
            actionRows.append({l.record.id, l.record.id, l.record.rowData().title, true, {}, {}, {}, false});
            for (const NativeLectureMaterial::Action &a : actions)
                actionRows.append({l.record.id + u'/' + a.id, l.record.id, l.record.rowData().title, false, a.id,
                                   a.title, a.dueText, a.done});
        }
    }
    m_allActionRows.setRecords(actionRows);

    // The exam sheet: the guide's sections and cards, then the topics the professor stressed.
    QList<ExamCard> cards;
    if (const NativeClassSeriesResponse *c = shown()) {
        // Each lecture id's hints and 1-based number; a repeated id resolves to its first lecture.
        QHash<QString, QList<NativeLectureMaterial::ExamHint>> hints;
        QHash<QString, qsizetype> number;
        for (qsizetype n = 0; n < c->lectures.size(); ++n) {
            const NativeSessionRecord &r = c->lectures.at(n).record;
            if (number.contains(r.id))
                continue;
            number.insert(r.id, n + 1);
            hints.insert(r.id, NativeLectureMaterial::fromData(r.studyMaterialData).examHints());
        }
        const bool headers = c->examGuide.sections.size() >= 2;
        for (const NativeClassExamGuide::Section &section : c->examGuide.sections) {
            if (headers) {
                ExamCard head;
                head.key = u"section:"_s + section.key;
                head.kind = u"section"_s;
                head.title = section.label;
                head.count = int(section.cards.size());
                cards.append(head);
            }
            for (const NativeClassExamGuide::Card &guideCard : section.cards) {
                const auto list = hints.constFind(guideCard.lectureId);
                if (list == hints.cend() || guideCard.index < 0 || guideCard.index >= list->size())
                    continue;
                const NativeLectureMaterial::ExamHint &hint = list->at(guideCard.index);
                const NativeSessionRecord &r = c->lectures.at(number.value(guideCard.lectureId) - 1).record;
                ExamCard card;
                card.key = section.key + u'/' + guideCard.id();
                card.kind = u"hint"_s;
                card.lectureId = r.id;
                card.title = hint.title;
                card.body = hint.body;
                card.quote = cleanQuote(hint.quote);
                card.searchText = searchText(card.quote, hint.evidence);
                QStringList source{u"Lecture "_s + QString::number(number.value(r.id))};
                if (const QString time = r.rowData().time; !time.isEmpty())
                    source << time;
                card.sourceLine = source.join(u" · "_s);
                card.question = hint.question;
                card.preparation = hint.preparation;
                card.start = u"hint:"_s + r.id + u':' + QString::number(guideCard.index);
                cards.append(card);
            }
        }
        const QList<NativeClassStressedTopic> topics = NativeClassStressedTopic::merged(c->lectures);
        if (!topics.isEmpty()) {
            ExamCard head;
            head.key = u"stressed"_s;
            head.kind = u"stressedHeader"_s;
            head.title = u"Professor stressed"_s;
            head.count = int(topics.size());
            cards.append(head);
        }
        for (const NativeClassStressedTopic &topic : topics) {
            ExamCard card;
            card.key = u"topic:"_s + topic.id();
            card.kind = u"stressed"_s;
            card.lectureId = topic.lectureId;
            card.title = topic.title;
            card.body = topic.point;
            card.count = int(topic.lectures);
            card.start = u"stressed:"_s + topic.lectureId + u':' + topic.topicId;
            cards.append(card);
        }
    }
    m_examCards.setRecords(cards);
}

QString ClassSeriesWorkspaceModel::countPhrase(int n, const QString &word)
{
    return QString::number(n) + u' ' + word + (n == 1 ? QString() : u"s"_s);
}

QString ClassSeriesWorkspaceModel::cleanQuote(const QString &quote)
{
    static const QRegularExpression labels(u"(^|…\\s*)(?:Section\\s+\\d+,\\s*)?Speaker\\s+\\d+:\\s*"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    QString out = quote;
    out.replace(labels, u"\\1"_s);
    return out.trimmed();
}

QString ClassSeriesWorkspaceModel::searchText(const QString &cleanQuote, const QString &evidence)
{
    const qsizetype cut = cleanQuote.indexOf(u" … "_s);
    const QString head = (cut < 0 ? cleanQuote : cleanQuote.left(cut)).trimmed();
    return head.isEmpty() ? evidence : head;
}

QString ClassSeriesWorkspaceModel::examMissingNotes() const
{
    const NativeClassSeriesResponse *c = shown();
    if (!c)
        return {};
    int missing = 0;
    for (const NativeClassLecture &l : c->lectures)
        missing += l.record.studyMaterialData ? 0 : 1;
    return missing > 0 ? countPhrase(missing, u"lecture"_s) + u" without study notes"_s : QString();
}

QString ClassSeriesWorkspaceModel::examHeaderLine() const
{
    const int total = examHintTotal();
    if (total < 1)
        return {};
    const QString missing = examMissingNotes();
    return countPhrase(total, u"hint"_s) + u" from "_s + countPhrase(int(shown()->examGuide.lectureCount), u"lecture"_s)
        + (missing.isEmpty() ? QString() : u" · "_s + missing);
}

QString ClassSeriesWorkspaceModel::examCramLine() const
{
    QStringList parts;
    if (const int total = examHintTotal(); total >= 1)
        parts << countPhrase(total, u"exam hint"_s);
    if (const int stressed = stressedCount(); stressed >= 1)
        parts << countPhrase(stressed, u"topic"_s) + u" the professor stressed"_s;
    return parts.join(u" and "_s);
}

void ClassSeriesWorkspaceModel::toggleAction(const QString &lectureId, const QString &actionId)
{
    const NativeClassSeriesResponse *c = shown();
    if (!c)
        return;
    for (const NativeClassLecture &l : c->lectures) {
        if (l.record.id != lectureId)
            continue;
        for (const NativeLectureMaterial::Action &a : actionsOf(l.record))
            if (a.id == actionId)
                launch(load(QJsonObject{{u"action"_s, u"complete"_s},
                                        {u"sessionId"_s, lectureId},
                                        {u"actionId"_s, actionId},
                                        {u"done"_s, !a.done}}));
        return;
    }
}

// ---- Tutor ----------------------------------------------------------------------------------

void ClassSeriesWorkspaceModel::handTutorUp(bool opens)
{
    const NativeClassLecture *l = lecture();
    if (!l) {
        m_tutorTarget.reset();
    } else {
        ClassTutorTarget t;
        t.lectureId = l->record.id;
        t.session = l->record.rowData();
        t.draft = opens ? m_tutorDraft : QString();
        t.opens = opens;
        m_tutorTarget = t;
    }
    // A question handed to the tutor is shown in its chat.
    if (opens && m_tutorTarget)
        setClassPanelTab(int(MacLecturePanelTab::Tutor));
    emit tutorTargetChanged();
}

void ClassSeriesWorkspaceModel::setTutorTarget(std::optional<ClassTutorTarget> target)
{
    m_tutorTarget = std::move(target);
    if (m_tutorTarget && m_tutorTarget->opens)
        setClassPanelTab(int(MacLecturePanelTab::Tutor));
    emit tutorTargetChanged();
}

void ClassSeriesWorkspaceModel::setClassPanelTab(int tab)
{
    if (tab == m_classPanelTab)
        return;
    m_classPanelTab = tab;
    emit classPanelTabChanged();
}

void ClassSeriesWorkspaceModel::updateTutorMaterials()
{
    if (!m_tutorMaterials || !m_deps.lectureResources)
        return;
    const NativeClassSeriesResponse *c = shown();
    const QString id = tutorLectureId();
    if (!c || id.isEmpty())
        return;
    for (const NativeClassLecture &l : c->lectures) {
        if (l.record.id != id)
            continue;
        m_tutorMaterials->setResources(m_deps.lectureResources->model(l.record.id, l.record.ownerUserId));
        if (!(m_tutorMaterials->record() == l.record))
            m_tutorMaterials->setRecord(l.record);
        return;
    }
}

void ClassSeriesWorkspaceModel::retitleTutor()
{
    const NativeClassLecture *l = lecture();
    if (!l || !m_tutorTarget || m_tutorTarget->lectureId != l->record.id)
        return;
    ClassTutorTarget t;
    t.lectureId = l->record.id;
    t.session = l->record.rowData();
    t.draft = m_tutorTarget->draft;
    t.opens = false;
    m_tutorTarget = t;
    emit tutorTargetChanged();
}

void ClassSeriesWorkspaceModel::askTutor()
{
    if (!lecture()) {
        setMessage(u"Add a lecture to ask the class tutor."_s);
        return;
    }
    m_tutorDraft.clear();
    handTutorUp(true);
}

void ClassSeriesWorkspaceModel::learn(const QString &start)
{
    TutorStudyRouter &router = m_deps.tutor ? *m_deps.tutor : TutorStudyRouter::shared();
    TutorStudyRequest request;
    request.kind = TutorStudyRequest::Kind::classSeries;
    request.targetID = m_project.id;
    request.ownerID = ownerUserId();
    request.title = m_project.title;
    request.mode = TutorStudyRequest::Mode::cram;
    request.start = start;
    router.setRequest(request);
}

void ClassSeriesWorkspaceModel::openMoment(const QString &lectureId, const QString &text)
{
    const NativeClassSeriesResponse *c = shown();
    if (!c)
        return;
    for (const NativeClassLecture &l : c->lectures) {
        if (l.record.id != lectureId)
            continue;
        setShowingExams(false);
        setSelected(lectureId);
        m_sourceQuery = lectureSourceQuery(l.record, text);
        m_tab = transcriptTab;
        emit changed();
        return;
    }
}

void ClassSeriesWorkspaceModel::transcriptJumpRequested(const TranscriptJump &jump)
{
    const NativeClassSeriesResponse *c = shown();
    if (!c || !hasLectureWithId(*c, jump.sessionId))
        return;
    setShowingExams(false);
    setSelected(jump.sessionId);
    m_sourceQuery.reset();
    m_transcriptJump = jump;
    m_tab = transcriptTab;
    emit changed();
}

void ClassSeriesWorkspaceModel::openLecture(const QString &sessionId)
{
    m_hostLecture = sessionId;
    const NativeClassSeriesResponse *c = shown();
    if (sessionId.isEmpty() || sessionId == m_selected || !c || !hasLectureWithId(*c, sessionId)) {
        // Before the class is shown the request is kept as the selection to open with.
        if (!c && !sessionId.isEmpty())
            m_selected = sessionId;
        return;
    }
    m_sourceQuery.reset();
    setSelected(sessionId);
    m_tab = studyNotes;
    emit changed();
}

void ClassSeriesWorkspaceModel::openOriginalSession()
{
    if (const NativeClassLecture *l = lecture())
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
    return m_deps.services.members ? m_deps.services.members(m_project, owner) : nullptr;
}

// ---- Commands -------------------------------------------------------------------------------

void ClassSeriesWorkspaceModel::perform(const QString &action)
{
    if (const auto a = menuAction(action))
        perform(*a, true);
}

void ClassSeriesWorkspaceModel::perform(MenuAction action, bool fromMenu)
{
    switch (action) {
    case MenuAction::members:
        if (fromMenu)
            setShowMembers(true);
        return;
    case MenuAction::refresh:
        if (fromMenu)
            launch(load());
        return;
    case MenuAction::addLecture:
        if (canEdit())
            setShowLibrary(true);
        return;
    case MenuAction::recordLecture:
        if (canEdit())
            startLectureRecording();
        return;
    case MenuAction::uploadAudio:
        if (canEdit())
            chooseUpload();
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
    forgetShownClass();
}

void ClassSeriesWorkspaceModel::forgetShownClass()
{
    // Only this page's own class: another page may have appeared meanwhile.
    if (m_classes && !m_preview && m_classes->workspaceClassID() == m_project.id)
        m_classes->setWorkspaceClassID(std::nullopt);
}

void ClassSeriesWorkspaceModel::refresh()
{
    launch(load());
}

void ClassSeriesWorkspaceModel::retryPending()
{
    if (m_pendingCapture)
        launch(attach({m_pendingCapture->id}));
}

void ClassSeriesWorkspaceModel::addFromLibrary(const QString &sessionId)
{
    launch(attach({sessionId}));
}

void ClassSeriesWorkspaceModel::retryLibrary()
{
    launch(loadLibrary());
}

void ClassSeriesWorkspaceModel::askRemoveSelected()
{
    const NativeClassLecture *l = lecture();
    if (!l || !canRemove(*l) || m_busy)
        return;
    m_removeID = l->record.id;
    setShowRemove(true);
}

void ClassSeriesWorkspaceModel::confirmRemove()
{
    setShowRemove(false);
    if (m_removeID)
        launch(remove(*m_removeID));
}

void ClassSeriesWorkspaceModel::startLectureRecording()
{
    setMessage(QString());
    if (!m_deps.services.startRecording)
        return;
    const quint64 gen = m_generation;
    QPointer<ClassSeriesWorkspaceModel> self(this);
    m_deps.services.startRecording(
        m_project.id, ownerUserId(),
        [self, gen](const QString &sessionId) {
            if (self && self->current(gen))
                self->launch(self->recordedLectureJoined(sessionId));
        },
        [self, gen](bool started, bool startProblem) {
            if (!self || !self->current(gen))
                return;
            if (started)
                self->setMessage(recordingStarted);
            else if (startProblem)
                self->setMessage(recordingFailed);
        });
}

void ClassSeriesWorkspaceModel::chooseUpload()
{
    if (!m_deps.services.chooseFile)
        return;
    const quint64 gen = m_generation;
    QPointer<ClassSeriesWorkspaceModel> self(this);
    m_deps.services.chooseFile([self, gen](const QString &path) {
        if (self && self->current(gen) && !path.isEmpty())
            self->launch(self->upload(path));
    });
}

// ---- Operations -----------------------------------------------------------------------------

QCoro::Task<> ClassSeriesWorkspaceModel::open()
{
    if (!m_preview && m_classes)
        m_classes->setWorkspaceClassID(m_project.id);
    if (m_preview) {
        setResponse(*m_preview);
        setSelected(firstLectureId(*m_preview));
        emit changed();
        co_return;
    }
    if (m_pendingCapture) {
        QStringList ids;
        ids << m_pendingCapture->id;
        co_await attach(ids);
        co_return;
    }
    if (!m_response && m_deps.services.cached) {
        if (auto copy = m_deps.services.cached(m_project.id, ownerUserId())) {
            setResponse(std::move(copy));
            keepSelectionValid();
            emit changed();
        }
    }
    co_await load();
}

QCoro::Task<> ClassSeriesWorkspaceModel::load(std::optional<QJsonObject> action)
{
    if (m_busy || m_preview)
        co_return;
    const quint64 gen = m_generation;
    Tasks::Guard guard(this);
    m_generating = action && action->value(u"action"_s) == QJsonValue(u"generate"_s);
    m_savingActionID.reset();
    if (action && action->value(u"actionId"_s).isString())
        m_savingActionID = action->value(u"actionId"_s).toString();
    setBusy(true);
    emit changed();

    std::exception_ptr failure;
    try {
        co_await guard(requireSession());
        if (!current(gen))
            co_return;
        const qint64 revision = shown() ? shown()->revision : 0;
        if (!m_deps.services.load)
            throw NativeCaptureError::invalidBackendURL();
        NativeClassSeriesResponse reply =
            co_await guard(m_deps.services.load(m_project.id, ownerUserId(), revision, action));
        if (!current(gen))
            co_return;
        setResponse(std::move(reply));
        keepSelectionValid();
        m_message.clear();
        emit changed();
        if (action) {
            co_await guard(refreshStores());
            if (!current(gen))
                co_return;
        }
    } catch (const Tasks::ObjectGone &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current(gen))
        co_return;
    if (failure)
        m_message = TovrinNativeCaptureAPI::friendly(failure);
    m_generating = false;
    m_savingActionID.reset();
    setBusy(false);
    emit changed();
}

QSet<QString> ClassSeriesWorkspaceModel::showAdding(const QStringList &sessionIds)
{
    QSet<QString> added;
    if (!m_response || !m_sessions)
        return added;
    QSet<QString> existing;
    for (const NativeClassLecture &l : m_response->lectures)
        existing.insert(l.record.id);
    const QString owner = ownerUserId();
    const QString me = profileId();
    const QString contributor = (!owner.isEmpty() && owner != me) ? me : QString();
    QList<NativeClassLecture> lectures = m_response->lectures;
    for (const QString &id : sessionIds) {
        if (existing.contains(id) || added.contains(id))
            continue;
        for (const NativeSessionRecord &r : m_sessions->sessions()) {
            if (r.id != id)
                continue;
            lectures.append({r, false, contributor});
            added.insert(id);
            break;
        }
    }
    if (!added.isEmpty()) {
        NativeClassSeriesResponse next = *m_response;
        next.lectures = lectures;
        setResponse(next);
        emit changed();
    }
    return added;
}

QCoro::Task<> ClassSeriesWorkspaceModel::attach(QStringList sessionIds)
{
    if (m_busy || !canEdit() || m_preview)
        co_return;
    const quint64 gen = m_generation;
    Tasks::Guard guard(this);
    setBusy(true);
    const QString first = sessionIds.value(0);
    const QSet<QString> added = showAdding(sessionIds);
    if (!added.isEmpty()) {
        m_showLibrary = false;
        setSelected(first);
        m_tab = studyNotes;
        m_message.clear();
        emit changed();
    }
    std::exception_ptr failure;
    try {
        co_await guard(requireSession());
        if (!current(gen))
            co_return;
        if (!m_deps.services.attach)
            throw NativeCaptureError::invalidBackendURL();
        co_await guard(m_deps.services.attach(sessionIds, m_project.id, ownerUserId()));
    } catch (const Tasks::ObjectGone &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current(gen))
        co_return;
    if (failure) {
        // The class goes back to what it was before the attempt.
        if (!added.isEmpty() && m_response) {
            NativeClassSeriesResponse back = *m_response;
            back.lectures.removeIf([&](const NativeClassLecture &l) { return added.contains(l.record.id); });
            setResponse(back);
            if (added.contains(m_selected))
                setSelected(firstLectureId(back));
        }
        m_message = TovrinNativeCaptureAPI::friendly(failure);
        m_libraryError = m_message;
        setBusy(false);
        emit changed();
        co_return;
    }
    m_pendingCapture.reset();
    m_showLibrary = false;
    setSelected(first);
    m_tab = studyNotes;
    m_message.clear();
    emit changed();
    if (m_classes)
        m_classes->moved(QSet<QString>(sessionIds.cbegin(), sessionIds.cend()), m_project.id);
    // A failed read keeps the rows put in early until the next read.
    co_await guard(Tasks::attempt(readClass()));
    if (!current(gen))
        co_return;
    co_await guard(refreshStores());
    if (!current(gen))
        co_return;
    setBusy(false);
}

QCoro::Task<> ClassSeriesWorkspaceModel::remove(QString sessionId)
{
    if (m_busy || m_preview)
        co_return;
    const NativeClassSeriesResponse *c = shown();
    const NativeClassLecture *found = nullptr;
    if (c)
        for (const NativeClassLecture &l : c->lectures)
            if (l.record.id == sessionId)
                found = &l;
    if (found ? !canRemove(*found) : !canManage())
        co_return;
    const quint64 gen = m_generation;
    Tasks::Guard guard(this);
    setBusy(true);
    std::exception_ptr failure;
    try {
        co_await guard(requireSession());
        if (!current(gen))
            co_return;
        if (!m_deps.services.request)
            throw NativeCaptureError::invalidBackendURL();
        const QJsonObject body{{u"projectId"_s, m_project.id},
                               {u"ownerUserId"_s, ownerUserId()},
                               {u"sessionId"_s, sessionId}};
        const QJsonObject reply =
            co_await guard(m_deps.services.request(u"api/project-session-remove"_s, body, 45));
        if (reply.value(u"removed"_s) != QJsonValue(true))
            throw NativeCaptureError::server(removalUnconfirmed);
    } catch (const Tasks::ObjectGone &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current(gen))
        co_return;
    if (failure) {
        m_message = TovrinNativeCaptureAPI::friendly(failure);
        setBusy(false);
        emit changed();
        co_return;
    }
    emit playbackStopRequested();
    setMessage(removedText);
    const auto read = co_await guard(Tasks::attempt(readClass()));
    if (!current(gen))
        co_return;
    if (!read) {
        m_message = TovrinNativeCaptureAPI::friendly(read.error);
        setBusy(false);
        emit changed();
        co_return;
    }
    co_await guard(refreshStores());
    if (!current(gen))
        co_return;
    setBusy(false);
}

QCoro::Task<> ClassSeriesWorkspaceModel::upload(QString path)
{
    if (m_busy || !canEdit() || m_preview)
        co_return;
    const quint64 gen = m_generation;
    Tasks::Guard guard(this);
    setBusy(true);
    std::optional<NativeCaptureResult> result;
    std::exception_ptr failure;
    try {
        const double duration =
            m_deps.services.mediaDurationMs ? co_await guard(m_deps.services.mediaDurationMs(path)) : 0.0;
        co_await guard(requireSession());
        if (!current(gen))
            co_return;
        if (!m_deps.services.completeUpload)
            throw NativeCaptureError::invalidBackendURL();
        const QString mime = m_deps.services.mimeType ? m_deps.services.mimeType(path)
                                                      : u"application/octet-stream"_s;
        // Halves round away from zero.
        const qint64 durationMs = std::llround(duration);
        result = co_await guard(
            m_deps.services.completeUpload(path, QFileInfo(path).fileName(), mime, durationMs));
    } catch (const Tasks::ObjectGone &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current(gen))
        co_return;
    if (failure) {
        const auto captureError = Tasks::errorAs<NativeCaptureError>(failure);
        m_message = captureError && captureError->kind() == NativeCaptureError::Kind::queuedForUpload
            ? keptOnComputer
            : TovrinNativeCaptureAPI::friendly(failure);
        setBusy(false);
        emit changed();
        co_return;
    }
    if (m_sessions)
        m_sessions->upsertCapture(result->session, result->statusText());
    m_pendingCapture = result;
    setBusy(false);
    emit changed();
    QStringList ids;
    ids << result->id;
    co_await guard(attach(ids));
}

QCoro::Task<> ClassSeriesWorkspaceModel::recordedLectureJoined(QString sessionId)
{
    const quint64 gen = m_generation;
    Tasks::Guard guard(this);
    setMessage(QString());
    co_await guard(Tasks::attempt(readClass()));
    if (!current(gen))
        co_return;
    if (m_response && hasLectureWithId(*m_response, sessionId)) {
        setSelected(sessionId);
        m_tab = studyNotes;
        emit changed();
    }
    co_await guard(refreshStores());
}

QCoro::Task<> ClassSeriesWorkspaceModel::readClass()
{
    const quint64 gen = m_generation;
    Tasks::Guard guard(this);
    if (!m_deps.services.load)
        throw NativeCaptureError::invalidBackendURL();
    NativeClassSeriesResponse reply =
        co_await guard(m_deps.services.load(m_project.id, ownerUserId(), 0, std::nullopt));
    if (!current(gen))
        co_return;
    setResponse(std::move(reply));
    keepSelectionValid();
    emit changed();
}

QCoro::Task<> ClassSeriesWorkspaceModel::refreshStores()
{
    Tasks::Guard guard(this);
    if (m_sessions) {
        const QString token = heldToken(m_account.data());
        co_await guard(m_sessions->reload(token, true));
    }
    if (m_deps.services.reloadProjects)
        co_await guard(m_deps.services.reloadProjects());
}

QCoro::Task<> ClassSeriesWorkspaceModel::loadLibrary()
{
    const quint64 gen = m_generation;
    Tasks::Guard guard(this);
    const auto session = co_await guard(Tasks::attempt(requireSession()));
    if (!current(gen))
        co_return;
    if (!session) {
        m_libraryError = TovrinNativeCaptureAPI::friendly(session.error);
        emit changed();
        co_return;
    }
    if (m_sessions) {
        const QString token = heldToken(m_account.data());
        co_await guard(m_sessions->reload(token, true));
    }
    if (!current(gen))
        co_return;
    m_libraryError = m_sessions ? m_sessions->lastLoadError() : QString();
    emit changed();
}
