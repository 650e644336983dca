/*
 * Works out what the progress card shows for one session, and polls the server's job while the
 * card is on screen. The getters recompute from progress(), which takes the save queue's answer
 * first, then the upload queue's, and otherwise the stage and live data the polling has stored in
 * members. The static rules above the state section depend on their arguments alone. Polling
 * starts with appeared(). Each start takes a new run number, and an older coroutine stops once it
 * sees, after a suspension, that its number is no longer current. A successful retry raises the
 * round inside followKey(), which is what makes refresh() start a new run.
 */
#include "sessions/CaptureProgressCardModel.h"

#include "backend/sessions/SessionsClient.h"

#include "backend/AccountSession.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"
#include "uploads/AppModel.h"
#include "uploads/NativeCaptureUploader.h"
#include "uploads/ProcessingLiveLine.h"

#include <QCoroTimer>
#include <QJsonValue>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

using Kind = NativeCaptureUploadStatus::Kind;
using Stage = NativeCaptureServerStage;

// A progress without a status matches no kind, so callers may read p.status freely once this has
// returned true.
bool isKind(const NativeCaptureProgress &p, Kind kind)
{
    return p.status && p.status->kind == kind;
}

// In these two stages the server's stage does not place the work, and the rules below fall back to
// the upload status.
bool stageUnknownOrFailed(const NativeCaptureProgress &p)
{
    return p.stage == Stage::unknown || p.stage == Stage::failed;
}

// Half away from zero.
QString percent(double fraction)
{
    // A fraction of 0.456 gives "46%" and 0.004 gives "0%", so callers that hide a zero have to
    // test the fraction before it is rounded.
    return QString::number(qint64(std::round(fraction * 100.0))) + QLatin1Char('%');
}

// An "error" given as text, or as an object with a "message"; blank counts as none.
QString errorText(const QJsonValue &value)
{
    QString text;
    if (value.isString())
        text = value.toString();
    else if (value.isObject() && value.toObject().value(QLatin1String("message")).isString())
        text = value.toObject().value(QLatin1String("message")).toString();
    // Trimming serves the blank test only; a text that passes is returned with its own spaces.
    return text.trimmed().isEmpty() ? QString() : text;
}

} // namespace

// Connects only the session list and the account. Changes in the two queues reach the card through
// watch(), which has to be called separately.
CaptureProgressCardModel::CaptureProgressCardModel(Dependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps))
{
    if (m_deps.sessions)
        connect(m_deps.sessions, &NativeSessionStore::sessionsChanged, this, &CaptureProgressCardModel::refresh);
    if (m_deps.account)
        connect(m_deps.account, &AccountSession::changed, this, &CaptureProgressCardModel::refresh);
}

CaptureProgressCardModel::~CaptureProgressCardModel() = default;

// Only the uploading status carries a fraction. The live data is left unset, so a recording in the
// processing status draws the bar at the fixed 0.55 of fraction().
NativeCaptureProgress CaptureProgressCardModel::fromRecording(const RecordingCaptureProgress &progress)
{
    NativeCaptureProgress out;
    switch (progress.status) {
    case RecordingCaptureProgress::Status::uploading:
        out.status = NativeCaptureUploadStatus::uploading(progress.progress);
        break;
    case RecordingCaptureProgress::Status::waitingForNetwork:
        out.status = NativeCaptureUploadStatus::waitingForNetwork();
        break;
    case RecordingCaptureProgress::Status::processing:
        out.status = NativeCaptureUploadStatus::processing();
        break;
    case RecordingCaptureProgress::Status::retryingSoon:
        out.status = NativeCaptureUploadStatus::retryingSoon();
        break;
    }
    out.stage = progress.stage;
    out.purpose = progress.purpose;
    out.serverReachable = progress.serverReachable;
    return out;
}

// The closures hold guarded pointers, so they may outlive the queues: once a queue is destroyed
// they report nothing. A null argument leaves its functions empty, and callers test for that
// before calling.
CaptureProgressCardModel::Sources CaptureProgressCardModel::sourcesFrom(AppModel *recordings,
                                                                        NativeCaptureUploader *uploader)
{
    Sources sources;
    QPointer<AppModel> model(recordings);
    QPointer<NativeCaptureUploader> queue(uploader);
    if (recordings) {
        sources.recordings = [model](QString sessionId, NativeCapturePurpose purpose) -> std::optional<NativeCaptureProgress> {
            if (!model)
                return std::nullopt;
            const auto progress = model->captureProgress(sessionId, purpose);
            if (!progress)
                return std::nullopt;
            return fromRecording(*progress);
        };
        sources.unsavedRecordingID = [model](QString captureId) -> std::optional<QString> {
            return model ? model->unsavedRecordingID(captureId) : std::nullopt;
        };
    }
    if (uploader) {
        sources.uploader = [queue](QString captureId) -> std::optional<NativeCaptureProgress> {
            return queue ? queue->progress(captureId) : std::nullopt;
        };
        sources.uploaderActive = [queue](QString captureId) { return queue && queue->isActive(captureId); };
    }
    return sources;
}

// Leaves the sources as they are, so it belongs with a sourcesFrom() over the same objects. A
// second call with the same objects would connect again and run refresh() twice for each signal.
void CaptureProgressCardModel::watch(AppModel *recordings, NativeCaptureUploader *uploader)
{
    if (recordings) {
        connect(recordings, &AppModel::recordingsChanged, this, &CaptureProgressCardModel::refresh);
        connect(recordings, &AppModel::uploadStatusChanged, this, &CaptureProgressCardModel::refresh);
        connect(recordings, &AppModel::isOnlineChanged, this, &CaptureProgressCardModel::refresh);
    }
    if (uploader) {
        connect(uploader, &NativeCaptureUploader::statusesChanged, this, &CaptureProgressCardModel::refresh);
        connect(uploader, &NativeCaptureUploader::serverReachableChanged, this, &CaptureProgressCardModel::refresh);
        connect(uploader, &NativeCaptureUploader::serverStagesChanged, this, &CaptureProgressCardModel::refresh);
        connect(uploader, &NativeCaptureUploader::serverLiveChanged, this, &CaptureProgressCardModel::refresh);
    }
}

// ---- Rules ------------------------------------------------------------------------------------

NativeCapturePurpose CaptureProgressCardModel::purposeOf(const NativeSessionRecord &record)
{
    // A record that names no purpose counts as a meeting.
    return record.capturePurpose.value_or(NativeCapturePurpose::Meeting);
}

// A known server stage outranks the upload status: transcribing gives the transcribe step even
// while the status still says uploading. Without one, processing means transcribe, and everything
// else, a missing status included, means upload.
NativeCaptureStep CaptureProgressCardModel::currentStep(const NativeCaptureProgress &p)
{
    switch (p.stage) {
    case Stage::transcribing:
        return NativeCaptureStep::transcribe;
    case Stage::summarizing:
    case Stage::notes:
        return NativeCaptureStep::generate;
    case Stage::saving:
    case Stage::done:
        return NativeCaptureStep::save;
    case Stage::unknown:
    case Stage::failed:
        break;
    }
    return isKind(p, Kind::processing) ? NativeCaptureStep::transcribe : NativeCaptureStep::upload;
}

// The bar's scale: uploading runs from 0.05 to 0.45, transcribing from 0.45 to 0.65, then come
// fixed points for the later stages. An upload at 0.5 gives 0.05 + 0.4 * 0.5 = 0.25.
double CaptureProgressCardModel::fraction(const NativeCaptureProgress &p)
{
    const auto liveFraction = [&p] {
        // With fewer than two parts there is no progress to measure, so the middle of the
        // transcribing range stands in. This also keeps a total of 0 out of the division below.
        if (!p.live || p.live->totalParts < 2)
            return 0.55;
        // The completed count is capped at the total, so the result stays at or below 0.65. Three
        // parts of four give 0.45 + 0.2 * 0.75 = 0.60.
        return 0.45 + 0.2 * double(std::min(p.live->completedParts, p.live->totalParts)) / double(p.live->totalParts);
    };
    switch (p.stage) {
    case Stage::done:
        return 1.0;
    case Stage::saving:
        return 0.94;
    case Stage::summarizing:
    case Stage::notes:
        return 0.78;
    case Stage::transcribing:
        return liveFraction();
    case Stage::unknown:
    case Stage::failed:
        break;
    }
    if (isKind(p, Kind::processing))
        return liveFraction();
    if (isKind(p, Kind::uploading))
        return 0.05 + 0.4 * p.status->progress;
    return 0.05;
}

// Waiting for the network or for a retry is a stall whatever the server's reachability. Otherwise
// it takes an unreachable server and nothing sent yet: an upload at 0.3 or a job in processing
// does not count as stalled.
bool CaptureProgressCardModel::stalled(const NativeCaptureProgress &p)
{
    if (isKind(p, Kind::waitingForNetwork) || isKind(p, Kind::retryingSoon))
        return true;
    if (p.serverReachable)
        return false;
    return !p.status || (p.status->kind == Kind::uploading && p.status->progress <= 0);
}

// A resume time equal to now is already over. The answer depends on the clock, so it can differ
// between two calls with the same progress.
bool CaptureProgressCardModel::paused(const NativeCaptureProgress &p, const QDateTime &now)
{
    return p.live && p.live->resumeAt && p.live->resumeAt->isValid() && *p.live->resumeAt > now;
}

CaptureProgressCardModel::StepState CaptureProgressCardModel::stepState(NativeCaptureStep step,
                                                                        const NativeCaptureProgress &p)
{
    const NativeCaptureStep current = currentStep(p);
    // Relies on the numeric order of the steps being upload, transcribe, generate, save. The done
    // stage needs its own test because currentStep() maps it to save, which would otherwise stay
    // active.
    if (int(step) < int(current) || p.stage == Stage::done)
        return StepState::Done;
    return step == current ? StepState::Active : StepState::Waiting;
}

// Active and waiting steps share one wording; the difference between them is carried by the state.
// Only the generate step depends on the purpose.
QString CaptureProgressCardModel::label(NativeCaptureStep step, StepState state, NativeCapturePurpose purpose)
{
    const bool done = state == StepState::Done;
    switch (step) {
    case NativeCaptureStep::upload:
        return done ? QStringLiteral("Audio uploaded") : QStringLiteral("Uploading audio");
    case NativeCaptureStep::transcribe:
        return done ? QStringLiteral("Transcribed") : QStringLiteral("Transcribing");
    case NativeCaptureStep::generate:
        if (purpose == NativeCapturePurpose::Lecture)
            return done ? QStringLiteral("Study notes written") : QStringLiteral("Writing study notes");
        return done ? QStringLiteral("Summary and tasks written") : QStringLiteral("Writing summary and tasks");
    case NativeCaptureStep::save:
        break;
    }
    return done ? QStringLiteral("Saved to Sessions") : QStringLiteral("Saving to Sessions");
}

// Does not test for a stall itself: any progress that is neither waiting nor retrying gets the
// last text, so it is meaningful only when stalled() holds.
QString CaptureProgressCardModel::stalledExplanation(const NativeCaptureProgress &p)
{
    if (isKind(p, Kind::waitingForNetwork))
        return QStringLiteral("No internet connection. The upload continues automatically when you're back online.");
    if (isKind(p, Kind::retryingSoon))
        return QStringLiteral("Saving paused. The recording is safe on this computer and is sent again shortly.");
    return QStringLiteral("Tovrin is not answering right now. The recording is safe on this computer and the upload "
                          "resumes by itself.");
}

QString CaptureProgressCardModel::uploadPercent(const NativeCaptureProgress &p)
{
    // Once the server reports a real stage, a leftover uploading status no longer yields a
    // percentage.
    if (stageUnknownOrFailed(p) && isKind(p, Kind::uploading) && p.status->progress > 0)
        return percent(p.status->progress);
    return {};
}

QString CaptureProgressCardModel::factLine(const NativeCaptureProgress &p, qint64 durationMs, bool isStalled,
                                           bool isPaused, const QDateTime &now)
{
    // The same fallback as in currentStep(): without a usable stage, the processing status counts
    // as transcribing.
    const bool transcribing = p.stage == Stage::transcribing || (stageUnknownOrFailed(p) && isKind(p, Kind::processing));
    if (!transcribing || isStalled)
        return {};
    // A count of parts takes precedence over the minutes and needs no duration. The completed
    // count is capped, so 5 of 4 reads as "Part 4 of 4".
    if (p.live && p.live->totalParts > 1) {
        return QStringLiteral("Part %1 of %2 transcribed")
            .arg(std::min(p.live->completedParts, p.live->totalParts))
            .arg(p.live->totalParts);
    }
    if (durationMs < 1)
        return {};
    // Rounds to whole minutes but shows at least one: 90000 ms is 1.5 and gives 2, while 20000 ms
    // rounds to 0 and is raised to 1.
    const qint64 minutes = std::max<qint64>(1, qint64(std::round(double(durationMs) / 60000.0)));
    // The clock is left out during a pause, so the waiting time is not shown as transcription
    // time.
    if (p.live && p.live->transcribingSince && p.live->transcribingSince->isValid() && !isPaused) {
        const double seconds = double(p.live->transcribingSince->msecsTo(now)) / 1000.0;
        return QString::number(minutes) + QStringLiteral(" min of audio · ") + ProcessingLiveLine::clock(seconds);
    }
    return QString::number(minutes) + QStringLiteral(" min of audio");
}

// Missing live data and any reason other than the two tested get the last text.
QString CaptureProgressCardModel::pausedText(const std::optional<NativeProcessingLive> &live)
{
    const QString reason = live ? live->resumeReason : QString();
    if (reason == QLatin1String("restart"))
        return QStringLiteral("Paused for a server update");
    if (reason == QLatin1String("retry"))
        return QStringLiteral("Waiting to try again");
    return QStringLiteral("Waiting for a free slot");
}

// A failed job status decides first, then the presence of a session means success even beside an
// error, and only then does an error key count. The key's presence is enough: {"error": null}
// without a session is a failure with the default text, while an empty payload is none.
std::optional<QString> CaptureProgressCardModel::endedFailure(const QJsonObject &payload)
{
    const QJsonValue jobValue = payload.value(QLatin1String("job"));
    const QJsonObject job = jobValue.isObject() ? jobValue.toObject() : QJsonObject();
    bool failed;
    if (job.value(QLatin1String("status")).toString() == QLatin1String("failed"))
        failed = true;
    else if (payload.contains(QLatin1String("session")))
        failed = false;
    else
        failed = payload.contains(QLatin1String("error"));
    if (!failed)
        return std::nullopt;
    const QString text = errorText(payload.value(QLatin1String("error")));
    return text.isEmpty() ? notProcessedText : text;
}

// ---- State ------------------------------------------------------------------------------------

std::optional<NativeSessionRecord> CaptureProgressCardModel::record() const
{
    return m_deps.record ? m_deps.record() : std::nullopt;
}

// The first source that answers is returned whole; nothing is merged field by field. Without a
// record the result is a default progress.
NativeCaptureProgress CaptureProgressCardModel::progress() const
{
    NativeCaptureProgress out;
    const auto rec = record();
    if (!rec)
        return out;
    const NativeCapturePurpose purpose = purposeOf(*rec);
    if (m_deps.sources.recordings) {
        if (auto local = m_deps.sources.recordings(rec->id, purpose))
            return *local;
    }
    if (m_deps.sources.uploader) {
        // The pending id is preferred when the record has both. With neither, the uploader is
        // asked with an empty id.
        const QString captureId = rec->pendingCaptureId.value_or(rec->serverCaptureId.value_or(QString()));
        if (auto queued = m_deps.sources.uploader(captureId))
            return *queued;
    }
    out.purpose = purpose;
    // A server id means the server has the capture, so the status is set to processing and the
    // polled stage refines it. Without one, only the purpose is filled in.
    if (rec->serverCaptureId) {
        out.status = NativeCaptureUploadStatus::processing();
        out.stage = m_serverStage;
        out.live = m_serverLive;
    }
    return out;
}

bool CaptureProgressCardModel::isLecture() const
{
    const auto rec = record();
    return rec && purposeOf(*rec) == NativeCapturePurpose::Lecture;
}

// A failure stored in the record hides the polled one. A successful retry resets only the polled
// one here.
std::optional<QString> CaptureProgressCardModel::failure() const
{
    const auto rec = record();
    if (rec && rec->captureFailure)
        return rec->captureFailure;
    return m_serverFailure;
}

QString CaptureProgressCardModel::failureTitle() const
{
    return isLecture() ? QStringLiteral("Lecture not created") : QStringLiteral("Meeting not created");
}

// A pending id wins over a server id, since removal works by the pending id. Retry is offered
// under the same non-empty id condition that retryServerJob() checks.
CaptureProgressCardModel::WayOut CaptureProgressCardModel::wayOut() const
{
    const auto rec = record();
    if (!rec)
        return WayOut::None;
    if (rec->pendingCaptureId)
        return WayOut::Remove;
    if (rec->serverCaptureId && !rec->serverCaptureId->isEmpty())
        return WayOut::Retry;
    return WayOut::None;
}

// The unsaved recording is tested before the upload queue, so a capture known to both gets the
// instruction to save it again. With neither source set, the import hint remains.
QString CaptureProgressCardModel::wayOutHint() const
{
    const auto rec = record();
    if (!rec || !rec->pendingCaptureId)
        return {};
    const QString c = *rec->pendingCaptureId;
    if (m_deps.sources.unsavedRecordingID && m_deps.sources.unsavedRecordingID(c))
        return QStringLiteral("Your recording is kept on this computer. Save it again from Not saved yet on Home.");
    if (m_deps.sources.uploaderActive && m_deps.sources.uploaderActive(c))
        return QStringLiteral("It is sent again automatically.");
    return QStringLiteral("Import the file again to retry.");
}

bool CaptureProgressCardModel::paused() const
{
    return paused(progress(), now());
}

// A stall outranks a pause when both hold.
CaptureProgressCardModel::StatusKind CaptureProgressCardModel::statusKind() const
{
    if (stalled())
        return StatusKind::Stalled;
    return paused() ? StatusKind::Paused : StatusKind::Words;
}

QString CaptureProgressCardModel::statusIcon() const
{
    const NativeCaptureProgress p = progress();
    if (isKind(p, Kind::waitingForNetwork))
        return QStringLiteral("wifi.slash");
    if (isKind(p, Kind::retryingSoon))
        return QStringLiteral("clock.arrow.circlepath");
    return QStringLiteral("exclamationmark.circle");
}

// Empty for the working words, which the view takes from words() instead.
QString CaptureProgressCardModel::statusText() const
{
    switch (statusKind()) {
    case StatusKind::Stalled:
        return progress().headline();
    case StatusKind::Paused:
        return pausedText(progress().live);
    case StatusKind::Words:
        break;
    }
    return {};
}

QStringList CaptureProgressCardModel::words() const
{
    const auto rec = record();
    return WorkingWords::words(currentStep(), rec ? purposeOf(*rec) : NativeCapturePurpose::Meeting);
}

QString CaptureProgressCardModel::wordsDetail() const
{
    return uploadPercent(progress());
}

// Tells the view that the fact line changes with time and has to be asked for again. A count of
// parts carries no clock, so it is excluded.
bool CaptureProgressCardModel::factTicks() const
{
    const NativeCaptureProgress p = progress();
    return p.live && p.live->transcribingSince && !paused() && !factText(now()).isEmpty()
           && !(p.live->totalParts > 1);
}

QString CaptureProgressCardModel::factText(const QDateTime &at) const
{
    const auto rec = record();
    const NativeCaptureProgress p = progress();
    // An invalid time falls back to the model's clock. The same instant then serves both the pause
    // test and the elapsed seconds, so the two agree.
    const QDateTime when = at.isValid() ? at.toUTC() : now();
    return factLine(p, rec ? rec->durationMs : 0, stalled(p), paused(p, when), when);
}

QVariantList CaptureProgressCardModel::stepsVariant() const
{
    // Read once for the whole list, so the four rows describe the same moment.
    const NativeCaptureProgress p = progress();
    const auto rec = record();
    const NativeCapturePurpose purpose = rec ? purposeOf(*rec) : NativeCapturePurpose::Meeting;
    const bool isStalled = stalled(p);
    QVariantList out;
    for (NativeCaptureStep step : {NativeCaptureStep::upload, NativeCaptureStep::transcribe,
                                   NativeCaptureStep::generate, NativeCaptureStep::save}) {
        const StepState state = stepState(step, p);
        const QString title = label(step, state, purpose);
        QString detail;
        // Tested before rounding, as in uploadPercent(): an upload at exactly 0 shows no number,
        // while 0.42 shows "42%".
        if (step == NativeCaptureStep::upload && state == StepState::Active && !isStalled
            && isKind(p, Kind::uploading) && p.status->progress > 0)
            detail = percent(p.status->progress);
        const QString word = state == StepState::Done     ? QStringLiteral("done")
                             : state == StepState::Active ? QStringLiteral("in progress")
                                                          : QStringLiteral("waiting");
        out.append(QVariantMap{{QStringLiteral("step"), int(step)},
                               {QStringLiteral("title"), title},
                               {QStringLiteral("state"), int(state)},
                               {QStringLiteral("detail"), detail},
                               {QStringLiteral("accessibleName"), title + QStringLiteral(": ") + word}});
    }
    return out;
}

// A stall hides the line even when a heartbeat is known. Otherwise either a heartbeat or a running
// pause is enough to show it.
bool CaptureProgressCardModel::showsLiveLine() const
{
    const NativeCaptureProgress p = progress();
    if (stalled(p))
        return false;
    return (p.live && p.live->heartbeatAt) || paused(p, now());
}

// An invalid date stands for no heartbeat, since the property has no other way to express absence.
QDateTime CaptureProgressCardModel::liveHeartbeatAt() const
{
    const auto live = progress().live;
    return live && live->heartbeatAt ? *live->heartbeatAt : QDateTime();
}

QDateTime CaptureProgressCardModel::liveResumeAt() const
{
    const auto live = progress().live;
    return live && live->resumeAt ? *live->resumeAt : QDateTime();
}

QString CaptureProgressCardModel::liveResumeReason() const
{
    const auto live = progress().live;
    return live ? live->resumeReason : QString();
}

int CaptureProgressCardModel::liveAttempt() const
{
    const auto live = progress().live;
    return live ? live->attempt : 0;
}

// The key goes from "-#0" to "abc#0" when the record gains the server id abc, and to "abc#1" after
// a successful retry.
QString CaptureProgressCardModel::followKey() const
{
    const auto rec = record();
    const QString id = rec && rec->serverCaptureId ? *rec->serverCaptureId : QStringLiteral("-");
    return id + QLatin1Char('#') + QString::number(m_followRound);
}

// ---- Following --------------------------------------------------------------------------------

QDateTime CaptureProgressCardModel::now() const
{
    return (m_deps.clock ? *m_deps.clock : Clock::shared()).now();
}

QCoro::Task<> CaptureProgressCardModel::wait(qint64 ms)
{
    if (m_deps.wait) {
        co_await m_deps.wait(ms);
        co_return;
    }
    // The timer lives in the coroutine's frame and so lasts through the suspension. The waits used
    // here are at most 15000 ms, well within int.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(int(ms));
    co_await qCoro(timer).waitForTimeout();
}

void CaptureProgressCardModel::appeared()
{
    // Set before the start, because current() requires it and the new run would otherwise end at
    // its first loop test.
    m_shown = true;
    restartFollowing();
}

// The polled stage, live data and failure are kept, so a card shown again begins with what was
// last known.
void CaptureProgressCardModel::disappeared()
{
    m_shown = false;
    ++m_run; // the running follow ends at its next step
    m_followingKey.reset();
}

void CaptureProgressCardModel::refresh()
{
    emit changed();
    // A list reload made by the running follow can lead back here through sessionsChanged.
    // Comparing keys lets that run continue instead of replacing it on every reload.
    if (m_shown && m_followingKey != followKey())
        restartFollowing();
}

void CaptureProgressCardModel::restartFollowing()
{
    const quint64 run = ++m_run;
    // Stored before the launch: the coroutine runs at once up to its first suspension, and a
    // refresh() arriving during that stretch has to find the new key.
    m_followingKey = followKey();
    Tasks::launch(followServerJob(run), this);
}

QCoro::Task<> CaptureProgressCardModel::followServerJob(quint64 run)
{
    // The model can be destroyed during any suspension. After each one self is tested first,
    // because current() reads members.
    QPointer<CaptureProgressCardModel> self(this);
    const auto started = record();
    // Without a server id the run ends at once. Its key stays stored, and refresh() starts a new
    // run when the id arrives.
    if (!started || !started->serverCaptureId)
        co_return;
    // The run keeps the record it started with.
    const NativeSessionRecord rec = *started;
    const QString jobId = *rec.serverCaptureId;
    const NativeCapturePurpose purpose = purposeOf(rec);
    QPointer<NativeSessionStore> sessions(m_deps.sessions);
    QPointer<AccountSession> account(m_deps.account);
    const SessionsClient client(m_deps.account);
    // Counts the 404 replies of the whole run; other replies in between do not reset it.
    int notFound = 0;

    while (self && current(run)) {
        // The default pause covers a job held by a local queue, a missing token, a 404 below the
        // limit and a job still running.
        qint64 pause = cycleWaitMs;
        // While a local queue reports this capture the server is not asked, but the loop goes on,
        // so polling takes over within a cycle of the queue letting go.
        const bool localOwns = (m_deps.sources.recordings && m_deps.sources.recordings(rec.id, purpose))
                               || (m_deps.sources.uploader && m_deps.sources.uploader(jobId));
        if (!localOwns) {
            bool hasToken = false;
            try {
                if (account)
                    hasToken = co_await client.hasCurrentToken();
            } catch (...) {
                // A failed token check is treated as having no token: this cycle asks nothing and
                // the next one tries again.
                hasToken = false;
            }
            if (!self || !current(run))
                co_return;
            if (hasToken) {
                // If the account object is gone the user id is empty, and a record with an owner
                // then takes the list-only branch.
                const QString me = account ? account->userId() : QString();
                if (jobId.isEmpty() || rec.ownerUserId != me) {
                    // Someone else's session is followed through the list only.
                    if (sessions)
                        co_await sessions->reloadForAccount(true);
                    pause = listWaitMs;
                } else {
                    std::optional<TovrinNativeCaptureAPI::StatusPayload> reply;
                    try {
                        if (m_deps.captureJob)
                            reply = co_await m_deps.captureJob(jobId);
                        else
                            reply = co_await client.captureJob(jobId);
                    } catch (...) {
                        // A request that throws leaves no reply, which leads to a list reload and
                        // the longer 15 s pause.
                        reply.reset();
                    }
                    if (!self || !current(run))
                        co_return;
                    if (!reply) {
                        if (sessions)
                            co_await sessions->reloadForAccount(true);
                        pause = listWaitMs;
                    } else if (reply->status == 200) {
                        // A reported failure ends the run. The stored key is unchanged, so later
                        // refreshes do not start polling again until a retry raises the round.
                        if (const auto failedWith = endedFailure(reply->payload)) {
                            m_serverFailure = *failedWith;
                            emit changed();
                            co_return;
                        }
                        // The run does not end on success: it asks again and reloads the list
                        // every 10 s until the key changes or the card leaves the screen.
                        m_serverStage = Stage::done;
                        emit changed();
                        if (sessions)
                            co_await sessions->reloadForAccount(true);
                        pause = doneWaitMs;
                    } else if (reply->status == 404) {
                        // The first two 404 replies only wait out the normal pause; the third ends
                        // the run with the text for a job that is gone.
                        if (++notFound >= notFoundLimit) {
                            m_serverFailure = goneText;
                            emit changed();
                            co_return;
                        }
                    } else {
                        // Every other status is read as a job still under way. A reply without a
                        // stage or live data leaves the earlier values in place, so the card keeps
                        // what it last showed.
                        const QJsonValue jobValue = reply->payload.value(QLatin1String("job"));
                        const QJsonObject job = jobValue.isObject() ? jobValue.toObject() : QJsonObject();
                        const QJsonValue stage = job.value(QLatin1String("stage"));
                        if (stage.isString() && !stage.toString().isEmpty())
                            m_serverStage = nativeCaptureServerStage(stage.toString());
                        if (auto live = NativeProcessingLive::fromPayload(reply->payload))
                            m_serverLive = live;
                        emit changed();
                    }
                }
            }
        }
        // Needed before the wait as well, since wait() is a member and the list reloads above may
        // have outlived the model.
        if (!self || !current(run))
            co_return;
        co_await wait(pause);
    }
}

void CaptureProgressCardModel::retry()
{
    Tasks::launch(retryServerJob(), this);
}

QCoro::Task<> CaptureProgressCardModel::retryServerJob()
{
    const auto rec = record();
    // The retrying flag turns a second press into a no-op while the first request is still
    // running.
    if (!rec || !rec->serverCaptureId || rec->serverCaptureId->isEmpty() || m_retrying || !m_deps.sessions)
        co_return;
    QPointer<CaptureProgressCardModel> self(this);
    m_retrying = true;
    m_retryError.clear();
    emit changed();
    const std::optional<QString> message = co_await m_deps.sessions->retryCaptureJob(*rec->serverCaptureId);
    if (!self)
        co_return;
    // A returned message means the retry was refused. The old failure and the round stay as they
    // are, so no new run starts.
    if (message) {
        m_retryError = *message;
        m_retrying = false;
        emit changed();
        co_return;
    }
    // The old failure and stage are cleared before refresh() emits, so the card redraws as working
    // again and not with the ended job's result.
    m_serverFailure.reset();
    m_serverStage = Stage::unknown;
    ++m_followRound;
    m_retrying = false;
    refresh(); // the new round is a new key: following starts again with a fresh count
}

void CaptureProgressCardModel::removeFromSessions()
{
    // The local copy keeps the pending id valid while the store drops the rows it came from. The
    // screen is asked to close even when there is no store.
    const auto rec = record();
    if (!rec || !rec->pendingCaptureId)
        return;
    if (m_deps.sessions)
        m_deps.sessions->removePlaceholder(*rec->pendingCaptureId);
    emit dismissRequested();
}
