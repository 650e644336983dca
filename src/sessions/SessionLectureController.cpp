/*
 * Drives a lecture's study notes from request to stored result, and saves task check-offs. The
 * controller takes a lock in the shared state, packs what the operation needs into a Run and
 * awaits a coroutine that works from that Run. Results go to the session store, progress and
 * messages to the shared state, and change signals from both make the controller rebuild the study
 * page's inputs. Before a result is stored, the record is looked up again and its transcript
 * compared with the one the run began with, so notes don't land on changed text.
 */
#include "sessions/SessionLectureController.h"

#include "backend/sessions/SessionsClient.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPIAccount.h"
#include "backend/models/NativeLenientReaders.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"

#include <QJsonDocument>
#include <QCoroSignal>
#include <QTimer>
#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

// The flag is set before the signal goes out, so a listener that asks isCancelled() gets true. It
// can't be cleared again.
void LectureRunCancel::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit cancelled();
}

namespace {

const QString transcriptChangedMessage = u"The transcript changed. Refresh the lecture before updating its notes."_s;
const QString lectureChangedMessage = u"The lecture changed while saving. Open it again to refresh."_s;
const QString verdictCode = u"LECTURE_EVIDENCE"_s;

// Wakes a waiting run when its timer fires or it is cancelled.
class Wake : public QObject
{
    Q_OBJECT
signals:
    // qCoro() awaits one signal of one object, so the timeout and the cancellation are both routed
    // here.
    void woke();
};

QCoro::Task<> timerSleep(qint64 ms, std::shared_ptr<LectureRunCancel> cancel)
{
    // An earlier cancel emits no further signal, so without this check the wait would run its full
    // length.
    if (cancel->isCancelled())
        co_return;
    Wake wake;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &wake, &Wake::woke);
    // Queued, so cancel() returns before the sleeping coroutine resumes; a direct connection would
    // run the rest of the coroutine inside cancel(), even when the controller's destructor calls
    // it.
    QObject::connect(cancel.get(), &LectureRunCancel::cancelled, &wake, &Wake::woke, Qt::QueuedConnection);
    timer.start(int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
    co_await qCoro(&wake, &Wake::woke);
}

// What one operation needs, owned by the operation: it never reaches back into the screen.
struct Run
{
    std::shared_ptr<SessionLectureState> state;
    // Becomes null when the store is destroyed; lookups then fall back to rowRecord and upserts do
    // nothing.
    QPointer<NativeSessionStore> store;
    SessionsClient client;
    Clock *clock = nullptr;
    NativeSessionRecord rowRecord;
    SessionLectureController::Sleeper sleep;
    std::shared_ptr<LectureRunCancel> cancel;

    // Returns a copy, because a pointer into the store might not survive the next suspension. A
    // stored record wins over rowRecord; with neither a stored record nor a row id the result is
    // empty.
    std::optional<NativeSessionRecord> current() const
    {
        if (store)
            if (const NativeSessionRecord *record = store->session(rowRecord.id))
                return *record;
        if (rowRecord.id.isEmpty())
            return std::nullopt;
        return rowRecord;
    }
    bool signedIn() const { return client.isSignedIn(); }
    void upsert(const NativeSessionRecord &record) const
    {
        if (store)
            store->upsert(record);
    }
    // Renews the stored session when due; a failure changes nothing.
    QCoro::Task<> renewIfDue() const
    {
        if (!signedIn())
            co_return;
        try {
            co_await client.renewIfDue();
        } catch (...) {
        }
    }
    bool cancelled() const { return cancel->isCancelled(); }
};

// The end of an interruption wait: go on, or stop (the run has ended).
enum class WaitEnd { tryAgain, stop };

std::optional<NativeCaptureError> captureError(const std::exception_ptr &error)
{
    return Tasks::errorAs<NativeCaptureError>(error);
}

// Ends a run with an error: a verdict is stored on the record, anything else becomes the message.
void endWithError(const Run &run, const NativeSessionRecord &record, const std::exception_ptr &error)
{
    SessionLectureState &s = *run.state;
    const auto typed = captureError(error);
    // This branch comes before the cancellation check, so a verdict is stored even for a cancelled
    // run, while other errors of a cancelled run leave no message.
    if (typed && typed->kind() == NativeCaptureError::Kind::noLectureNotes) {
        s.lectureNotesSoFar.reset();
        s.notify();
        const auto current = run.current();
        // A verdict on the old transcript says nothing about a new one, so it is dropped if the
        // text has changed.
        if (current && current->transcript == record.transcript) {
            NativeSessionRecord copy = *current;
            copy.studyMaterialError = typed->text();
            copy.studyMaterialErrorCode = verdictCode;
            run.upsert(copy);
        }
        return;
    }
    if (run.cancelled())
        return;
    s.lectureGenerationMessage = TovrinNativeCaptureAPI::sentenceFor(error);
    s.notify();
}

// Waits 10 × n seconds after the n-th interruption of the run; the seventh ends the run.
QCoro::Task<WaitEnd> waitAfterInterruption(const Run &run, const NativeSessionRecord &record, int &interruptions,
                                           std::exception_ptr error)
{
    SessionLectureState &s = *run.state;
    // The count covers the whole run, and successful polls don't reset it. The third interruption
    // waits 30,000 ms and the sixth 60,000 ms; the seventh exceeds maxWaits and ends the run,
    // after waits of 210 seconds in total.
    ++interruptions;
    if (interruptions > SessionLectureController::maxWaits) {
        endWithError(run, record, error);
        co_return WaitEnd::stop;
    }
    const qint64 ms = 10'000LL * interruptions;
    s.lectureNotesState.resumeAt = run.clock->now().addMSecs(ms);
    s.notify();
    co_await run.sleep(ms, run.cancel);
    if (run.cancelled()) {
        s.lectureNotesState.resumeAt.reset();
        s.notify();
        co_return WaitEnd::stop;
    }
    co_await run.renewIfDue();
    s.lectureNotesState.resumeAt.reset();
    s.notify();
    co_return WaitEnd::tryAgain;
}

// Stores the finished material on the record, unless the lecture changed meanwhile.
void storeMaterial(const Run &run, const NativeSessionRecord &record, const NativeLectureNotesJob &job)
{
    // Expects job.material to be set, since it is dereferenced below. The record is read afresh,
    // so other edits made during the run are kept.
    const auto current = run.current();
    if (!current || current->transcript != record.transcript)
        return;
    NativeSessionRecord updated = current->renamed(job.title.isEmpty() ? current->title : job.title);
    updated.updatedAt = nativeTimestamp(run.clock->now());
    updated.studyMaterialData = QJsonDocument(*job.material).toJson(QJsonDocument::Compact);
    updated.studyMaterialError = QString();
    run.upsert(updated);
    run.state->lectureNotesSoFar.reset();
    run.state->notify();
}

// Starts a job, then polls it until it brings material, fails for good, is cancelled or loses its
// transcript. While job is empty the request starts one; once filled, it asks for that job's
// status. The shared pointer parameter keeps the Run, and through it the state behind s, alive
// across suspensions.
QCoro::Task<> generationCycles(std::shared_ptr<Run> run, NativeSessionRecord record)
{
    SessionLectureState &s = *run->state;
    co_await run->renewIfDue();
    std::optional<NativeLectureNotesJob> job;
    int interruptions = 0;
    for (;;) {
        if (run->cancelled())
            co_return;
        const auto current = run->current();
        if (!current || current->transcript != record.transcript) {
            s.lectureGenerationMessage = transcriptChangedMessage;
            s.notify();
            co_return;
        }
        // co_await isn't allowed in a catch block, so the exception is carried out of it and the
        // waiting happens below.
        std::exception_ptr failure;
        NativeLectureNotesJob reply;
        try {
            // Two statements: GCC 12 mishandles co_await inside a conditional expression.
            if (job)
                reply = co_await run->client.lectureNotesStatus(record.id, *job);
            else
                reply = co_await run->client.startLectureNotes(*current);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            const auto typed = captureError(failure);
            // These two end the run at once. Other exceptions count as interruptions and leave job
            // as it is, so the next round asks after the same job, or tries to start one if none
            // was received.
            if (typed && (typed->kind() == NativeCaptureError::Kind::unauthorized
                          || typed->kind() == NativeCaptureError::Kind::noLectureNotes)) {
                endWithError(*run, record, failure);
                co_return;
            }
            if (co_await waitAfterInterruption(*run, record, interruptions, failure) == WaitEnd::stop)
                co_return;
            continue;
        }
        job = reply;
        // Cancellation isn't tested between the reply and this point, so material that arrives
        // during a cancel is still stored.
        if (reply.material) {
            storeMaterial(*run, record, reply);
            co_return;
        }
        if (reply.status == u"failed"_s) {
            if (reply.errorCode == verdictCode || reply.errorStatus == 422) {
                endWithError(*run, record, std::make_exception_ptr(NativeCaptureError::noLectureNotes(reply.error)));
                co_return;
            }
            if (reply.failedForNow()) {
                // A temporary failure finishes this job, so it is forgotten and the round after
                // the wait starts a new one.
                job.reset();
                const auto error = std::make_exception_ptr(NativeCaptureError::server(reply.error));
                if (co_await waitAfterInterruption(*run, record, interruptions, error) == WaitEnd::stop)
                    co_return;
                continue;
            }
            const QString text = reply.error.isEmpty() ? u"Study material could not be generated."_s : reply.error;
            endWithError(*run, record, std::make_exception_ptr(NativeCaptureError::server(text)));
            co_return;
        }
        if (reply.preview)
            s.lectureNotesSoFar = *reply.preview;
        s.lectureNotesProgress = reply.progressText();
        s.lectureNotesState = {reply.completed, reply.drafted, reply.total, reply.heartbeatAt, std::nullopt};
        s.notify();
        co_await run->sleep(SessionLectureController::pollPauseMs, run->cancel);
        if (run->cancelled())
            co_return;
        co_await run->renewIfDue();
    }
}

// Wraps the cycles so that one place resets the running state, whichever way they end; otherwise
// isGeneratingLecture would stay true and block later runs and check-offs. The message is left for
// the page to show.
QCoro::Task<> generation(std::shared_ptr<Run> run, NativeSessionRecord record)
{
    try {
        co_await generationCycles(run, record);
    } catch (...) {
        // The cycles report every failure themselves; nothing else may end the run unclean.
        endWithError(*run, record, std::current_exception());
    }
    SessionLectureState &s = *run->state;
    s.isGeneratingLecture = false;
    s.lectureNotesProgress.clear();
    s.lectureNotesState = {};
    s.notify();
}

// The new mark is the opposite of the one in the passed action, so done == false sends true. The
// material in the reply replaces the stored one as a whole; a reply without it is thrown into the
// catch below and becomes a message.
QCoro::Task<> checkOff(std::shared_ptr<Run> run, NativeLectureMaterial::Action action, NativeSessionRecord record)
{
    SessionLectureState &s = *run->state;
    try {
        co_await run->renewIfDue();
        const bool done = !action.done;
        const QJsonObject reply = co_await run->client.checkOffLectureAction(record.id, action.id, done);
        const QJsonValue material = reply.value(u"material"_s);
        if (!material.isObject())
            throw NativeCaptureError::invalidResponse();
        const auto current = run->current();
        if (!current || current->transcript != record.transcript) {
            s.lectureGenerationMessage = lectureChangedMessage;
        } else {
            NativeSessionRecord copy = *current;
            copy.studyMaterialData = QJsonDocument(material.toObject()).toJson(QJsonDocument::Compact);
            copy.studyMaterialError = QString();
            run->upsert(copy);
        }
    } catch (...) {
        s.lectureGenerationMessage = TovrinNativeCaptureAPI::sentenceFor(std::current_exception());
    }
    s.savingLectureActionID.reset();
    s.notify();
}

} // namespace

// The state is released with deleteLater because a run may drop the last reference while one of
// its signals is still being delivered. The default clock and sleeper are filled in here, before a
// run can copy them.
SessionLectureController::SessionLectureController(Dependencies deps, QObject *parent)
    : QObject(parent),
      m_deps(std::move(deps)),
      m_state(new SessionLectureState, [](SessionLectureState *state) { state->deleteLater(); }),
      m_screenCancel(std::make_shared<LectureRunCancel>())
{
    if (!m_deps.clock)
        m_deps.clock = &Clock::shared();
    if (!m_deps.sleep)
        m_deps.sleep = timerSleep;
    m_studyView.setNotices(m_deps.notices);
    connect(m_state.get(), &SessionLectureState::changed, this, [this] {
        refreshStudyView();
        emit stateChanged();
    });
    if (m_deps.store)
        connect(m_deps.store, &NativeSessionStore::sessionsChanged, this, &SessionLectureController::refreshStudyView);
    connect(&m_studyView, &LectureStudyViewModel::generateRequested, this,
            &SessionLectureController::startGenerateLecture);
    connect(&m_studyView, &LectureStudyViewModel::toggleRequested, this,
            [this](const NativeLectureMaterial::Action &action) { startToggleLectureAction(action.id); });
    connect(&m_studyView, &LectureStudyViewModel::sourceRequested, this, [this](const QString &text) {
        const auto record = currentRecord();
        emit sourceRequested(record ? lectureSourceQuery(*record, text) : text.trimmed());
    });
    connect(&m_studyView, &LectureStudyViewModel::askRequested, this, &SessionLectureController::askRequested);
    refreshStudyView();
}

SessionLectureController::~SessionLectureController()
{
    // Runs still going write only to the shared state; nobody here listens any more.
    disconnect(m_state.get(), nullptr, this, nullptr);
    m_screenCancel->cancel();
}

std::optional<NativeSessionRecord> SessionLectureController::currentRecord() const
{
    // A short-lived Run is built just for its lookup rule, so the screen and the runs agree on
    // which record is current.
    Run run{m_state, m_deps.store, SessionsClient(m_deps.account), m_deps.clock, m_deps.rowRecord, m_deps.sleep, m_screenCancel};
    return run.current();
}

QCoro::Task<> SessionLectureController::generateLecture(NativeSessionRecord record, bool outlivesScreen)
{
    SessionLectureState &s = *m_state;
    // Generation and check-off both rewrite the stored material, so either one in progress turns
    // the call away. A missing canManage counts as no permission.
    if (s.isGeneratingLecture || s.savingLectureActionID || !m_deps.canManage || !m_deps.canManage(record))
        co_return;
    // Set before the first suspension, so a second call made while this one waits is refused by
    // the check above.
    s.isGeneratingLecture = true;
    s.lectureGenerationMessage.clear();
    s.notify();
    // A screen-bound run shares m_screenCancel; an outliving one gets a cancel object that nothing
    // outside the run holds.
    auto run = std::make_shared<Run>(Run{m_state, m_deps.store, SessionsClient(m_deps.account), m_deps.clock, m_deps.rowRecord,
                                         m_deps.sleep,
                                         outlivesScreen ? std::make_shared<LectureRunCancel>() : m_screenCancel});
    // `this` may be gone once the run suspends: only `run` is used from here on.
    co_await generation(std::move(run), std::move(record));
}

QCoro::Task<> SessionLectureController::generateLectureIfMissing()
{
    const auto record = currentRecord();
    if (!record || !record->isLecture() || !m_deps.canManage || !m_deps.canManage(*record))
        co_return;
    if (record->studyMaterialData)
        co_return;
    // A stored error blocks the automatic run until the verdict counts as stale, so a lecture that
    // yielded no notes isn't submitted again at each call.
    if (!record->studyMaterialError.value_or(QString()).isEmpty() && !record->lectureVerdictIsStale())
        co_return;
    if (record->transcript.isBlank())
        co_return;
    if (!m_deps.account || !m_deps.account->isSignedIn())
        co_return;
    co_await generateLecture(*record);
}

QCoro::Task<> SessionLectureController::toggleLectureAction(NativeLectureMaterial::Action action,
                                                            NativeSessionRecord record)
{
    SessionLectureState &s = *m_state;
    if (s.isGeneratingLecture || s.savingLectureActionID)
        co_return;
    if (!m_deps.canManage || !m_deps.canManage(record))
        co_return;
    if (!record.lectureMaterialIsCurrent())
        co_return;
    s.savingLectureActionID = action.id;
    s.lectureGenerationMessage.clear();
    s.notify();
    // checkOff doesn't look at the cancel object, and nothing outside the run holds this one, so a
    // started check-off goes on when the screen's runs are cancelled.
    auto run = std::make_shared<Run>(Run{m_state, m_deps.store, SessionsClient(m_deps.account), m_deps.clock, m_deps.rowRecord,
                                         m_deps.sleep, std::make_shared<LectureRunCancel>()});
    co_await checkOff(std::move(run), std::move(action), std::move(record));
}

void SessionLectureController::startGenerateLecture()
{
    const auto record = currentRecord();
    if (record)
        Tasks::launch(generateLecture(*record, true));
}

// Finds the action in the stored material, so the flip starts from the stored done mark; an
// unknown id or a missing record does nothing.
void SessionLectureController::startToggleLectureAction(const QString &actionId)
{
    const auto record = currentRecord();
    if (!record)
        return;
    for (const NativeLectureMaterial::Action &action : NativeLectureMaterial::fromData(record->studyMaterialData).actions()) {
        if (action.id == actionId) {
            Tasks::launch(toggleLectureAction(action, *record));
            return;
        }
    }
}

void SessionLectureController::cancelScreenRuns()
{
    m_screenCancel->cancel();
    // A cancelled object stays cancelled, so later runs need a fresh one; running ones keep the
    // old one through their own pointer.
    m_screenCancel = std::make_shared<LectureRunCancel>();
}

// Rebuilds the complete input set, so callers needn't say what changed. Without a record or a
// canManage function the page can't be edited.
void SessionLectureController::refreshStudyView()
{
    const SessionLectureState &s = *m_state;
    LectureStudyViewModel::Inputs in;
    in.record = currentRecord();
    in.canEdit = in.record && m_deps.canManage && m_deps.canManage(*in.record);
    in.isGenerating = s.isGeneratingLecture;
    in.savingActionID = s.savingLectureActionID.value_or(QString());
    in.message = s.lectureGenerationMessage;
    in.readOnlyMessage = u"Only the lecture owner can generate or update its study material."_s;
    in.materialIsStale = false;
    in.notesSoFar = s.lectureNotesSoFar;
    in.progress = s.lectureNotesProgress;
    in.notesState = s.lectureNotesState;
    in.profileId = m_deps.account ? m_deps.account->userId() : QString();
    m_studyView.setInputs(in);
}

#include "SessionLectureController.moc"
