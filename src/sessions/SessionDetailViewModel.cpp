/*
 * Drives the session screen: it finds the record to show, derives rights, tabs and body from it,
 * and owns the models for sharing, notes, lecture, playback and transcript. Those models read the
 * record through callbacks into this object, so they follow a change of record without being
 * rebuilt. Store, project, account and sharing changes all meet in onStoreChanged, which announces
 * the record and then corrects the tab. appeared() starts the background tasks; run counters let a
 * newer start, or disappeared(), end the older ones at their next check.
 */
#include "sessions/SessionDetailViewModel.h"

#include "classes/LectureResourcesModel.h"
#include "classes/MacLectureMaterialsPanelModel.h"

#include "backend/AccountSession.h"
#include "classes/MacLectureMaterials.h"
#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "backend/sessions/TovrinNativeCaptureAPISessions.h"
#include "backend/stores/NativeSessionStore.h"
#include "chat/SessionAskViewModel.h"
#include "design/NotificationCenter.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectCloudStore.h"
#include "services/RecentActivityStore.h"
#include "services/ScreenContext.h"
#include "services/TutorStudyRouter.h"
#include "classes/LectureStudyRegistry.h"
#include "uploads/AppModel.h"
#include "uploads/NativeCaptureUploader.h"
#include "platform/ReducedMotion.h"
#include "sessions/CaptureProgressCardModel.h"
#include "sessions/MacDeleteConfirmSheetModel.h"
#include "sessions/MacSeenSessions.h"
#include "sessions/MacSessionDelete.h"
#include "sessions/SessionLectureController.h"
#include "transcript/SessionPlaybackCoordinator.h"
#include "transcript/TranscriptCardModel.h"
#include "classes/MacLecturePanelTab.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>
#include <QVariantMap>
#include <qcorotimer.h>

namespace {

// The call's end, its answer dropped.
template<typename T>
QCoro::Task<> withoutAnswer(QCoro::Task<T> call)
{
    co_await std::move(call);
}

} // namespace

SessionDetailViewModel::Dependencies SessionDetailViewModel::fromContext(const ScreenContext *context, Hooks hooks)
{
    Dependencies deps;
    deps.services = std::move(hooks.services);
    deps.applicationActive = std::move(hooks.applicationActive);
    // Without a context only the hooks are set; the other dependencies stay empty, which is why
    // later code tests them before use.
    if (!context)
        return deps;
    const ScreenContext::Parts &parts = context->parts();
    deps.account = parts.account;
    deps.sessions = parts.sessions;
    deps.projects = parts.projects;
    deps.sessionDelete = parts.sessionDelete;
    deps.seen = parts.seen;
    deps.notices = parts.notices;
    deps.lectureMaterials = parts.lectureMaterials;
    deps.clock = parts.clock;
    deps.client = parts.sessionsClient;
    deps.recent = parts.recent;
    deps.tutor = parts.tutor;
    deps.recordings = parts.recordings;
    deps.uploader = parts.uploader;
    deps.motion = parts.motion;
    deps.lectureResources = parts.lectureResources;
    deps.lectureStudy = parts.lectureStudy;
    return deps;
}

// The starting tab is worked out from m_row, since row has already been moved from. In the body
// the order counts: the services get their defaults first because the models built below copy
// them.
SessionDetailViewModel::SessionDetailViewModel(SessionRowData row, std::optional<SessionDetailTab> initialTab,
                                               std::optional<TranscriptJump> initialJump, const ScreenContext *context,
                                               Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_row(std::move(row))
    , m_deps(fromContext(context, std::move(hooks)))
    , m_selectedTab(firstTab(m_row, initialTab))
    , m_transcriptJump(std::move(initialJump))
{
    // Without a shared client the screen makes and owns one. The default services below capture
    // the raw pointer, so the client has to outlive the calls made through them.
    if (!m_deps.client) {
        m_ownClient = std::make_unique<SessionsClient>(m_deps.account);
        m_deps.client = m_ownClient.get();
    }
    SessionsClient *client = m_deps.client;
    Services &s = m_deps.services;
    // Only empty hooks get a default, so a service handed in by the caller stays in use.
    if (!s.shareRecipients)
        s.shareRecipients = [client](NativeSessionRecord record) { return client->shareRecipients(record); };
    if (!s.shareSession)
        s.shareSession = [client](NativeSessionRecord record, QString email) { return client->shareSession(record, email); };
    if (!s.stopSharing)
        s.stopSharing = [client](NativeSessionRecord record, QString email) { return client->stopSharing(record, email); };
    if (!s.loadSession)
        s.loadSession = [client](QString id) { return client->loadSession(id); };
    if (!s.retryJob)
        s.retryJob = [client](QString jobId) { return withoutAnswer(client->retryJob(jobId)); };
    if (!s.captureJob)
        s.captureJob = [client](QString jobId) { return client->captureJob(jobId); };
    if (!s.saveSpeakerNames)
        s.saveSpeakerNames = [client](NativeSessionRecord record, QMap<QString, QString> names) {
            return client->saveSpeakerNames(record, names);
        };
    if (!m_deps.applicationActive)
        m_deps.applicationActive = [] {
            // With no GUI application this reports inactive, and phaseTask then does no work.
            return qGuiApp && QGuiApplication::applicationState() == Qt::ApplicationActive;
        };

    SessionDetailSharing::Dependencies sharingDeps;
    sharingDeps.account = m_deps.account;
    sharingDeps.client = m_deps.client;
    sharingDeps.sessions = m_deps.sessions;
    sharingDeps.shareRecipients = s.shareRecipients;
    sharingDeps.shareSession = s.shareSession;
    sharingDeps.stopSharing = s.stopSharing;
    // A callback, not a copy: the store can replace the record and followSavedCapture can replace
    // the row while the sharing model lives.
    sharingDeps.record = [this] { return currentRecord(); };
    sharingDeps.canManage = [this](const NativeSessionRecord &record) { return canManage(record); };
    sharingDeps.signedIn = [this] { return signedIn(); };
    sharingDeps.isLecture = [this] { return isLecture(); };
    m_sharing = std::make_unique<SessionDetailSharing>(std::move(sharingDeps));
    connect(this, &SessionDetailViewModel::recordChanged, m_sharing.get(), &SessionDetailSharing::inviteLimitChanged);

    SessionDetailNotesFollowUp::Dependencies notesDeps;
    notesDeps.account = m_deps.account;
    notesDeps.client = m_deps.client;
    notesDeps.sessions = m_deps.sessions;
    notesDeps.loadSession = s.loadSession;
    notesDeps.retryJob = s.retryJob;
    notesDeps.wait = [this](qint64 ms) { return wait(ms); };
    notesDeps.monotonicMs = [this] { return monotonicMs(); };
    notesDeps.record = [this] { return currentRecord(); };
    notesDeps.signedIn = [this] { return signedIn(); };
    notesDeps.lectureBusy = [this] {
        // m_lecture is created further down, so it is tested here. Generating a lecture or saving
        // one of its actions holds back the list reload.
        return m_lecture && (m_lecture->isGeneratingLecture() || m_lecture->savingLectureActionID());
    };
    m_notes = std::make_unique<SessionDetailNotesFollowUp>(std::move(notesDeps));
    connect(m_notes.get(), &SessionDetailNotesFollowUp::retried, this, [this] {
        // The token goes up before the restart because pollTokenTask does nothing while it is 0;
        // the first retry is what opens that path.
        ++m_notesPollToken;
        restartPollTokenTask();
    });

    if (m_deps.lectureResources) {
        MacLectureMaterialsPanelModel::Deps materials;
        materials.account = m_deps.account;
        materials.slides = m_deps.lectureMaterials;
        materials.notices = m_deps.notices;
        // Starts on an empty record; updateLectureMaterials fills in the real one now and after
        // each recordChanged.
        m_lectureMaterials = new MacLectureMaterialsPanelModel(materials, NativeSessionRecord{}, this);
        connect(this, &SessionDetailViewModel::recordChanged, this, &SessionDetailViewModel::updateLectureMaterials);
        updateLectureMaterials();
    }

    // The record, the project's members and the signed-in account all feed the access rules, so
    // the three sources share one handler.
    if (m_deps.sessions)
        connect(m_deps.sessions, &NativeSessionStore::sessionsChanged, this, &SessionDetailViewModel::onStoreChanged);
    if (m_deps.projects)
        connect(m_deps.projects, &ProjectCloudStore::projectsChanged, this, &SessionDetailViewModel::onStoreChanged);
    if (m_deps.account)
        connect(m_deps.account, &AccountSession::changed, this, &SessionDetailViewModel::onStoreChanged);
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { setApplicationActive(state == Qt::ApplicationActive); });
    if (m_deps.notices)
        connect(m_deps.notices, &NotificationCenter::transcriptTimeLinkTapped, this,
                &SessionDetailViewModel::takeTranscriptJump);
    if (m_deps.notices)
        connect(m_deps.notices, &NotificationCenter::showLectureMaterials, this, [this](const QString &sessionId) {
            // Only the live record's own id counts; another session's request is not ours.
            const std::optional<NativeSessionRecord> record = currentRecord();
            if (record && record->id == sessionId)
                setLecturePanelTab(int(MacLecturePanelTab::Materials));
        });
    // While the screen is shown, a slide link without an owner takes the shown session's owner.
    if (m_deps.lectureMaterials)
        new LectureSlideViewer(m_deps.lectureMaterials, [this](const QString &) {
            const std::optional<NativeSessionRecord> record = currentRecord();
            return record ? record->ownerUserId : QString();
        }, this);
    // People loaded or removed can switch the discussion tab on or off, so sharing changes take
    // the same path as store changes.
    connect(m_sharing.get(), &SessionDetailSharing::changed, this, &SessionDetailViewModel::onStoreChanged);
    // The baseline for correctTab, which reacts to a change from shown to hidden. It reads the
    // people, so m_sharing has to exist by now.
    m_lastShowsDiscussion = showsDiscussion();

    CaptureProgressCardModel::Dependencies cardDeps;
    cardDeps.sessions = m_deps.sessions;
    cardDeps.account = m_deps.account;
    cardDeps.clock = m_deps.clock;
    cardDeps.record = [this] { return currentRecord(); };
    cardDeps.sources = CaptureProgressCardModel::sourcesFrom(m_deps.recordings, m_deps.uploader);
    cardDeps.captureJob = s.captureJob;
    cardDeps.wait = s.wait;
    m_progressCard = std::make_unique<CaptureProgressCardModel>(std::move(cardDeps));
    m_progressCard->watch(m_deps.recordings, m_deps.uploader);
    connect(m_progressCard.get(), &CaptureProgressCardModel::dismissRequested, this,
            &SessionDetailViewModel::dismissRequested);
    if (m_deps.motion)
        connect(m_deps.motion, &ReducedMotion::reduceMotionChanged, this, &SessionDetailViewModel::reduceMotionChanged);

    SessionLectureController::Dependencies lectureDeps;
    lectureDeps.store = m_deps.sessions;
    lectureDeps.account = m_deps.account;
    lectureDeps.clock = m_deps.clock;
    // The opening row's record, or an empty one. followSavedCapture hands over the saved record
    // later if the row is replaced.
    lectureDeps.rowRecord = m_row.nativeSession.value_or(NativeSessionRecord());
    lectureDeps.canManage = [this](const NativeSessionRecord &record) { return canManage(record); };
    lectureDeps.notices = m_deps.notices;
    m_lecture = std::make_unique<SessionLectureController>(std::move(lectureDeps));
    // The study view holds its own copy of the tab as raw text; selectTab keeps it in step from
    // here on.
    m_lecture->studyView()->setTab(SessionDetail::rawValue(m_selectedTab));
    m_lecture->studyView()->setResourcesRegistry(m_deps.lectureResources);
    m_lecture->studyView()->setTutorRouter(m_deps.tutor);
    m_lecture->studyView()->setStudyRegistry(m_deps.lectureStudy);
    connect(m_lecture.get(), &SessionLectureController::askRequested, this, &SessionDetailViewModel::askTutor);
    connect(m_lecture.get(), &SessionLectureController::sourceRequested, this, [this](const QString &query) {
        // The query is announced before the tab switches, so the transcript card already has it
        // when the tab is selected.
        m_lectureSourceQuery = query;
        emit lectureSourceQueryChanged();
        selectTab(SessionDetailTab::Transcript);
    });

    // Created ahead of the transcript card, which is given a bare pointer to it.
    m_playback = std::make_unique<SessionPlaybackCoordinator>();
    TranscriptCardModel::Dependencies transcriptDeps;
    transcriptDeps.record = [this] { return currentRecord(); };
    transcriptDeps.playback = m_playback.get();
    transcriptDeps.account = m_deps.account;
    transcriptDeps.sessions = m_deps.sessions;
    transcriptDeps.saveSpeakerNames = s.saveSpeakerNames;
    transcriptDeps.buildOffThread = true;
    m_transcriptCard = std::make_unique<TranscriptCardModel>(std::move(transcriptDeps));
    // Passes on the opening jump, for which no signal is sent; later ones arrive through
    // transcriptJumpChanged.
    m_transcriptCard->setJump(m_transcriptJump);
    connect(this, &SessionDetailViewModel::recordChanged, m_transcriptCard.get(), &TranscriptCardModel::refresh);
    connect(this, &SessionDetailViewModel::transcriptJumpChanged, m_transcriptCard.get(),
            [this] { m_transcriptCard->setJump(m_transcriptJump); });
    connect(this, &SessionDetailViewModel::lectureSourceQueryChanged, m_transcriptCard.get(), [this] {
        // A null string means no query and an empty but non-null one is passed on as a query, so
        // clearing it takes QString().
        m_transcriptCard->setSourceQuery(m_lectureSourceQuery.isNull() ? std::nullopt
                                                                       : std::optional(m_lectureSourceQuery));
    });
}

SessionDetailViewModel::~SessionDetailViewModel()
{
    // The lecture runs read the access rule through this object.
    if (m_lecture)
        m_lecture->cancelScreenRuns();
}

// ---- The record and its rules ------------------------------------------------------------------

std::optional<NativeSessionRecord> SessionDetailViewModel::currentRecord() const
{
    // The store's version wins over the row's. It is returned by value, since callers keep it
    // across a co_await while the store may change underneath.
    if (m_deps.sessions)
        if (const NativeSessionRecord *record = m_deps.sessions->session(m_row.id))
            return *record;
    return m_row.nativeSession;
}

bool SessionDetailViewModel::isLecture() const
{
    const auto record = currentRecord();
    return record && record->isLecture();
}

bool SessionDetailViewModel::reduceMotion() const
{
    return m_deps.motion && m_deps.motion->reduceMotion();
}

bool SessionDetailViewModel::isProcessing(const NativeSessionRecord &record)
{
    // A failed capture still counts here as long as its id is set, which keeps the progress card
    // on screen to show it.
    return record.pendingCaptureId.has_value() || record.serverCaptureId.has_value();
}

bool SessionDetailViewModel::isProcessing() const
{
    const auto record = currentRecord();
    return record && isProcessing(*record);
}

bool SessionDetailViewModel::captureIsRunning(const NativeSessionRecord &record)
{
    // Stricter than isProcessing: a recorded failure ends it. A failed capture can therefore be
    // shared or deleted while its progress card still shows.
    return isProcessing(record) && !record.captureFailure.has_value();
}

bool SessionDetailViewModel::captureRunning() const
{
    const auto record = currentRecord();
    return record && captureIsRunning(*record);
}

bool SessionDetailViewModel::canManage(const NativeSessionRecord &record) const
{
    // A known owner settles the matter: the account's id must match, and without an account the
    // answer is no. A record without an owner counts as the viewer's own if it bears no sign of
    // sharing, even when signed out.
    if (!record.ownerUserId.isEmpty())
        return m_deps.account && record.ownerUserId == m_deps.account->userId();
    return !record.sharedSession && !record.sharedWithMe && record.shareStatus.isEmpty();
}

bool SessionDetailViewModel::canManageCurrent() const
{
    const auto record = currentRecord();
    return record && canManage(*record);
}

bool SessionDetailViewModel::showsDiscussion() const
{
    if (!signedIn())
        return false;
    const auto record = currentRecord();
    if (!record)
        return false;
    if (captureIsRunning(*record))
        return false;
    // Someone who may not manage the session is a guest in it, so there is an owner to talk to.
    // The owner gets the tab once the session or its project has another person.
    if (!canManage(*record))
        return true;
    if (!m_sharing->people().isEmpty())
        return true;
    const QString projectId = record->projectId.value_or(QString());
    if (projectId.isEmpty() || !m_deps.projects)
        return false;
    const QString ownEmail = m_deps.account ? m_deps.account->userEmail().toLower() : QString();
    for (const ProjectRowData &project : m_deps.projects->projects()) {
        if (project.id != projectId)
            continue;
        // Only a cloud project carries the member list read below.
        if (!project.cloud)
            return false;
        for (const ProjectCloudMember &member : project.cloud->members) {
            // Members without an address are skipped. A project listing just the viewer's own
            // address, in any letter case, gives false; one more address gives true.
            if (!member.email.isEmpty() && member.email.toLower() != ownEmail)
                return true;
        }
        return false;
    }
    return false;
}

SessionDetailTab SessionDetailViewModel::firstTab(const SessionRowData &row, std::optional<SessionDetailTab> asked)
{
    // A requested tab is taken as it is, without asking whether tabs() offers it.
    if (asked)
        return *asked;
    if (row.nativeSession && row.nativeSession->isLecture())
        return SessionDetailTab::StudyNotes;
    return SessionDetailTab::Overview;
}

QList<SessionDetailTab> SessionDetailViewModel::tabs() const
{
    return SessionDetail::tabsFor(isLecture(), showsDiscussion());
}

QVariantList SessionDetailViewModel::tabsVariant() const
{
    QVariantList list;
    for (SessionDetailTab tab : tabs()) {
        // The number is the enum's value, the same one selectTab(int) accepts back.
        list.append(QVariantMap{{QStringLiteral("tab"), int(tab)},
                                {QStringLiteral("title"), SessionDetail::barTitle(tab)},
                                {QStringLiteral("barId"), SessionDetail::barId(tab)}});
    }
    return list;
}

void SessionDetailViewModel::selectTab(int tab)
{
    // Valid numbers run from 0 (StudyNotes) to 9 (Discussion). The check relies on Discussion
    // being the last enumerator; a tab declared after it would be refused.
    if (tab < 0 || tab > int(SessionDetailTab::Discussion))
        return;
    selectTab(SessionDetailTab(tab));
}

void SessionDetailViewModel::selectTab(SessionDetailTab tab)
{
    if (tab == m_selectedTab)
        return;
    m_selectedTab = tab;
    // Told before the signals go out, so a listener that reads the study view finds the new tab
    // there.
    m_lecture->studyView()->setTab(SessionDetail::rawValue(tab));
    emit selectedTabChanged();
    emit contentChanged();
}

SessionDetailViewModel::Content SessionDetailViewModel::content() const
{
    const auto record = currentRecord();
    // When the discussion is selected but not offered, this falls through to Scrolling, and body()
    // then gives Nothing.
    if (m_selectedTab == SessionDetailTab::Discussion && record && showsDiscussion())
        return Content::Discussion;
    // Any capture id, failed captures included, sends the transcript tab to Scrolling, where
    // body() puts the progress card.
    if (m_selectedTab == SessionDetailTab::Transcript && (!record || !isProcessing(*record)))
        return Content::Transcript;
    return Content::Scrolling;
}

SessionDetailViewModel::Body SessionDetailViewModel::body() const
{
    if (content() != Content::Scrolling)
        return Body::Nothing;
    const auto record = currentRecord();
    const bool processing = record && isProcessing(*record);
    switch (m_selectedTab) {
    case SessionDetailTab::Overview:
        // Processing is tested before the lecture kind, so a lecture still being captured shows
        // its progress, not empty study material.
        if (processing)
            return Body::ProgressCard;
        if (record && record->isLecture())
            return Body::LectureStudy;
        return Body::Overview;
    case SessionDetailTab::Decisions:
        // Does not depend on processing, unlike the overview and the lecture tabs.
        return Body::Decisions;
    case SessionDetailTab::Transcript:
        // content() lets the transcript tab get this far only while the record is processing, so
        // no further test is needed.
        return Body::ProgressCard;
    case SessionDetailTab::StudyNotes:
    case SessionDetailTab::ExamHints:
    case SessionDetailTab::Practice:
    case SessionDetailTab::Flashcards:
    case SessionDetailTab::LectureActions:
        if (!record)
            return Body::Nothing;
        return processing ? Body::ProgressCard : Body::LectureStudy;
    case SessionDetailTab::Files:
    case SessionDetailTab::Discussion:
        return Body::Nothing;
    }
    return Body::Nothing;
}

bool SessionDetailViewModel::offersNotesRetry() const
{
    const auto record = currentRecord();
    // A retry needs the job's id, so without one it is not offered, even to the owner.
    return record && canManage(*record) && !record->notesJobId.value_or(QString()).isEmpty();
}

std::optional<MacSidebarDeleteTarget> SessionDetailViewModel::deleteTarget() const
{
    const auto record = currentRecord();
    // A running capture offers no removal; a failed one does.
    if (!record || captureIsRunning(*record))
        return std::nullopt;
    const QString profileId = m_deps.account ? m_deps.account->userId() : QString();
    // Deleting is tried before leaving, so a viewer for whom both hold gets the delete.
    if (MacSessionDelete::canDelete(*record, profileId))
        return MacSidebarDeleteTarget::session(*record);
    if (MacSessionDelete::canLeaveShare(*record, profileId))
        return MacSidebarDeleteTarget::leaveShare(*record);
    return std::nullopt;
}

// ---- Header and title block --------------------------------------------------------------------

bool SessionDetailViewModel::showsTutorButton() const
{
    const auto record = currentRecord();
    // The tutor works from study material, so a lecture without it has no button yet.
    return record && record->isLecture() && record->studyMaterialData && !captureIsRunning(*record);
}

bool SessionDetailViewModel::showsShareButton() const
{
    const auto record = currentRecord();
    return record && canManage(*record) && !captureIsRunning(*record);
}

// ---- Details sheet -----------------------------------------------------------------------------

void SessionDetailViewModel::setShowSessionInfo(bool show)
{
    if (m_showSessionInfo == show)
        return;
    m_showSessionInfo = show;
    emit showSessionInfoChanged();
}

// ---- Screen lifetime ---------------------------------------------------------------------------

void SessionDetailViewModel::appeared()
{
    // A repeated call while visible is ignored; otherwise it would mark the session again and
    // start the tasks twice.
    if (m_visible)
        return;
    m_visible = true;
    if (m_deps.seen)
        m_deps.seen->markSeen(m_row.id);
    if (m_deps.recent)
        m_deps.recent->markSession(m_row.id, now());
    // Read afresh before the phase task starts, as that task returns at once when the application
    // is inactive.
    m_active = m_deps.applicationActive();
    restartPhaseTask();
    const auto record = currentRecord();
    // Stored before the launch, so onStoreChanged starts the task again only when the transcript
    // appears or vanishes after this point.
    m_lastTranscriptKey = record && !record->transcript.isEmpty();
    Tasks::launch(transcriptTask(++m_transcript.run), this);
    restartPollTokenTask();
}

void SessionDetailViewModel::disappeared()
{
    m_visible = false;
    m_lecture->cancelScreenRuns();
    // Raising a counter stops nothing at once: a phase task started as run 3 sees 4 at its next
    // check and ends there.
    ++m_phase.run;
    ++m_transcript.run;
    ++m_pollToken.run;
}

void SessionDetailViewModel::setApplicationActive(bool active)
{
    if (m_active == active)
        return;
    // Both directions restart the phase task. On going inactive the new run returns immediately,
    // but its higher number ends the run before it.
    m_active = active;
    if (m_visible)
        restartPhaseTask();
}

void SessionDetailViewModel::restartPhaseTask()
{
    Tasks::launch(phaseTask(++m_phase.run), this);
}

void SessionDetailViewModel::restartPollTokenTask()
{
    if (m_visible)
        Tasks::launch(pollTokenTask(++m_pollToken.run), this);
}

QCoro::Task<> SessionDetailViewModel::phaseTask(quint64 run)
{
    if (!m_active)
        co_return;
    // Tested after each wait in the sequence, so a hidden screen or a newer run starts no further
    // step. The notes watch receives the same test.
    const auto current = [this, run] { return m_visible && m_phase.run == run; };
    Tasks::Guard guard(this);
    if (m_deps.account)
        co_await guard(Tasks::attempt(m_deps.account->bootstrapIfNeeded()));
    if (!current())
        co_return;
    // Brings back the cached sessions before the server reload, so the screen does not depend on
    // that reply to have something to show.
    if (m_deps.sessions)
        m_deps.sessions->restoreCachedForAccount();
    co_await guard(m_notes->refreshSessionDetail());
    if (!current())
        co_return;
    co_await guard(m_sharing->loadPeople());
    if (!current())
        co_return;
    // The two kinds part here: a lecture has its study material made if missing, a meeting has its
    // notes job followed.
    if (isLecture())
        co_await guard(m_lecture->generateLectureIfMissing());
    else
        co_await guard(m_notes->watchMeetingNotes(current));
}

QCoro::Task<> SessionDetailViewModel::transcriptTask(quint64)
{
    // Started when the screen appears and when a transcript arrives or goes, since a lecture's
    // material may become possible at that moment.
    if (!isLecture())
        co_return;
    Tasks::Guard guard(this);
    co_await guard(m_lecture->generateLectureIfMissing());
}

QCoro::Task<> SessionDetailViewModel::pollTokenTask(quint64 run)
{
    // The token is 0 until a retry has ended, so on a first appearance this returns and the phase
    // task alone does the polling.
    if (m_notesPollToken <= 0 || !m_active)
        co_return;
    const auto record = currentRecord();
    if (!record || record->isLecture())
        co_return;
    Tasks::Guard guard(this);
    co_await guard(m_notes->watchMeetingNotes([this, run] { return m_visible && m_pollToken.run == run; }));
}

bool SessionDetailViewModel::followSavedCapture()
{
    // Applies to a row opened on a capture that was still pending; other rows keep their record.
    if (!m_deps.sessions || !m_row.nativeSession || !m_row.nativeSession->pendingCaptureId)
        return false;
    const QString saved = m_deps.sessions->savedSessionFor(m_row.id);
    if (saved.isEmpty())
        return false;
    if (m_deps.sessions->session(m_row.id))
        return false; // the placeholder is still listed
    const NativeSessionRecord *record = m_deps.sessions->session(saved);
    // The saved session may be known by id before the store lists it; the row stays as it is until
    // a later change brings it.
    if (!record)
        return false;
    // Copied out of the store before anything is changed, so the steps below do not depend on the
    // store's pointer staying valid.
    const NativeSessionRecord followed = *record;
    // From here currentRecord looks up the saved session. A row "p1" saved as "s9" takes over the
    // row of "s9" once "p1" has left the store.
    m_row = followed.rowData();
    if (m_lecture)
        m_lecture->setRowRecord(followed);
    emit sessionIdChanged();
    return true;
}

void SessionDetailViewModel::onStoreChanged()
{
    // Comes first, so those who hear recordChanged already read the followed session.
    followSavedCapture();
    emit recordChanged();
    emit contentChanged();
    const auto record = currentRecord();
    // Only whether there is a transcript counts; an edit to existing text does not start the task
    // again.
    const bool transcriptKey = record && !record->transcript.isEmpty();
    if (m_visible && m_lastTranscriptKey != transcriptKey) {
        m_lastTranscriptKey = transcriptKey;
        Tasks::launch(transcriptTask(++m_transcript.run), this);
    }
    correctTab();
}

void SessionDetailViewModel::correctTab()
{
    const bool shows = showsDiscussion();
    // Acts on the change from offered to not offered, not on the mere absence. A screen opened on
    // the discussion before it is offered keeps that tab and shows it once the people or members
    // arrive.
    const bool turnedOff = m_lastShowsDiscussion && !shows;
    m_lastShowsDiscussion = shows;
    if (turnedOff && m_selectedTab == SessionDetailTab::Discussion)
        selectTab(isLecture() ? SessionDetailTab::StudyNotes : SessionDetailTab::Overview);
}

bool SessionDetailViewModel::usesLectureSidePanel() const
{
    const auto record = currentRecord();
    // Looks at the pending capture alone, so a lecture with just a server capture id keeps its
    // side panel.
    return record && record->isLecture() && !record->pendingCaptureId;
}

void SessionDetailViewModel::askTutor(const QString &text)
{
    // Kept as well as signalled: a chat already open hears the signal, while one created by ask()
    // afterwards starts with the stored text.
    m_tutorDraft = text;
    emit tutorDraftRequested(text);
    setLecturePanelTab(int(MacLecturePanelTab::Tutor));
}

SessionAskViewModel *SessionDetailViewModel::ask(QObject *owner)
{
    SessionRowData session;
    session.id = sessionId();
    session.title = title();
    SessionAskViewModel::Dependencies deps;
    deps.account = m_deps.account;
    deps.sessions = m_deps.sessions;
    deps.projects = m_deps.projects;
    deps.clock = m_deps.clock;
    // Belongs to the given owner, not to this object. The id and title are those of this moment.
    auto *chat = new SessionAskViewModel(std::move(session), m_tutorDraft, std::nullopt, std::move(deps), owner);
    // "Ask tutor" puts its text into the composer, also when it equals the last one.
    connect(this, &SessionDetailViewModel::tutorDraftRequested, chat, [chat](const QString &text) {
        if (!text.isEmpty())
            chat->setDraft(text);
    });
    return chat;
}

void SessionDetailViewModel::setLecturePanelTab(int tab)
{
    if (m_lecturePanelTab == tab)
        return;
    m_lecturePanelTab = tab;
    emit lecturePanelTabChanged();
}

QString SessionDetailViewModel::ownerUserId() const
{
    const auto record = currentRecord();
    return record ? record->ownerUserId : QString();
}

// ---- Header actions ----------------------------------------------------------------------------

void SessionDetailViewModel::requestDelete()
{
    // Worked out again at the click, so a capture that has started since leaves nothing to
    // confirm.
    const auto target = deleteTarget();
    if (!target)
        return;
    QPointer<MacSessionDelete> remover = m_deps.sessionDelete;
    // The sheet acts on this copy, so what is removed is what the user was asked about even if the
    // record changes meanwhile.
    const MacSidebarDeleteTarget chosen = *target;
    m_deleteSheet = std::make_unique<MacDeleteConfirmSheetModel>(
        chosen, [remover, chosen]() -> QCoro::Task<std::optional<QString>> {
            // The sheet's action can run after the remover is gone; the QPointer is then null and
            // the user gets a text instead.
            if (!remover)
                co_return QStringLiteral("This session can't be removed right now.");
            if (chosen.kind == MacSidebarDeleteTarget::Kind::leaveShare)
                co_return co_await remover->leaveShare(chosen.record);
            co_return co_await remover->perform(chosen.record);
        });
    connect(m_deleteSheet.get(), &MacDeleteConfirmSheetModel::cancelled, this, [this] {
        // The sheet is the sender of this signal, so it must not be destroyed here. Releasing it
        // first also leaves m_deleteSheet null when the change is announced.
        m_deleteSheet.release()->deleteLater();
        emit deleteSheetChanged();
    });
    connect(m_deleteSheet.get(), &MacDeleteConfirmSheetModel::done, this, [this] {
        m_deleteSheet.release()->deleteLater();
        emit deleteSheetChanged();
        // Unlike a cancel, a finished removal closes the screen as well, since its session is gone
        // from the list.
        emit dismissRequested();
    });
    emit deleteSheetChanged();
}

void SessionDetailViewModel::learnWithTovrin()
{
    const auto record = currentRecord();
    // Applies the button's own rule again, because the record may have changed since the button
    // was drawn.
    if (!record || !showsTutorButton() || !m_deps.tutor)
        return;
    TutorStudyRequest request;
    request.kind = TutorStudyRequest::Kind::lecture;
    request.targetID = record->id;
    request.ownerID = record->ownerUserId;
    request.title = record->title;
    request.mode = TutorStudyRequest::Mode::learn;
    m_deps.tutor->setRequest(request);
}

void SessionDetailViewModel::takeTranscriptJump(const TranscriptJump &jump)
{
    const auto record = currentRecord();
    // Links reach this object for any session. The live record's id decides, or the row's when
    // there is no record.
    if (jump.sessionId != (record ? record->id : m_row.id))
        return;
    selectTab(SessionDetailTab::Transcript);
    // No test for equality, so following the same link twice sends the jump again.
    m_transcriptJump = jump;
    emit transcriptJumpChanged();
}

// ---- Helpers -----------------------------------------------------------------------------------

QCoro::Task<> SessionDetailViewModel::wait(qint64 ms)
{
    // A supplied wait replaces the real timer, which lets the polling run without real delays.
    if (m_deps.services.wait)
        co_await m_deps.services.wait(ms);
    else
        co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}

const Clock &SessionDetailViewModel::clock() const
{
    // One fallback clock shared by all screens without their own; static, so the returned
    // reference stays valid.
    static const Clock system;
    return m_deps.clock ? *m_deps.clock : system;
}

qint64 SessionDetailViewModel::monotonicMs() const
{
    return clock().monotonicMs();
}

QDateTime SessionDetailViewModel::now() const
{
    return clock().now();
}


bool SessionDetailViewModel::signedIn() const
{
    return m_deps.account && m_deps.account->isSignedIn();
}

// The lecture's materials follow the record the screen shows.
void SessionDetailViewModel::updateLectureMaterials()
{
    const std::optional<NativeSessionRecord> record = currentRecord();
    // Returns without clearing anything: the panel keeps its last record while there is none to
    // show or its capture is pending.
    if (!m_lectureMaterials || !m_deps.lectureResources || !record || !usesLectureSidePanel())
        return;
    m_lectureMaterials->setResources(m_deps.lectureResources->model(record->id, record->ownerUserId));
    m_lectureMaterials->setRecord(*record);
}

void SessionDetailViewModel::retryNotes()
{
    if (!offersNotesRetry())
        return;
    // offersNotesRetry has just confirmed that there is a record, and nothing is awaited in
    // between, so the dereference holds.
    Tasks::launch(m_notes->retryMeetingNotes(*currentRecord()));
}

void SessionDetailViewModel::pullToRefresh()
{
    // Reloads the list, not the single session, and does nothing while a lecture is being made or
    // saved.
    Tasks::launch(m_notes->refreshSessionDetail(), this);
}
