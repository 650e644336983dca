// The session screen following its server work: the meeting notes job as it runs, a reload of
// the open session or of the list, a retry of failed notes.
#include "sessions/SessionDetailViewModel.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/sessions/TovrinNativeCaptureAPISessions.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectCloudStore.h"
#include "sessions/SessionLectureController.h"

#include <QRegularExpression>

namespace {

constexpr qint64 fastPollMs = 2'000;
constexpr qint64 slowPollMs = 5'000;
constexpr qint64 fastPhaseMs = 120'000;
constexpr qint64 settleWindowMs = 60'000;

const QString savedCopyNotice = QStringLiteral("Showing saved lecture material. Open it again to sync.");
const QString storeRefreshFailed = QStringLiteral("Using saved sessions. Refresh failed.");

bool notesPending(const NativeSessionRecord &record)
{
    return record.pendingLiveInsights && record.insightError.isEmpty();
}

} // namespace

// ---- Notes follow-up ---------------------------------------------------------------------------

QCoro::Task<> SessionDetailViewModel::watchMeetingNotes(std::function<bool()> stillCurrent)
{
    Tasks::Guard guard(this);
    const qint64 start = monotonicMs();
    std::optional<qint64> settledAt;
    const auto current = [&] { return !stillCurrent || stillCurrent(); };
    while (true) {
        if (!current() || !signedIn())
            co_return;
        const auto record = currentRecord();
        if (!record)
            co_return;
        if (!notesPending(*record)) {
            if (!settledAt)
                settledAt = monotonicMs();
            if (!record->summaryChangesPending.value_or(false))
                co_return;
            if (monotonicMs() - *settledAt >= settleWindowMs)
                co_return;
        }
        co_await guard(wait(monotonicMs() - start < fastPhaseMs ? fastPollMs : slowPollMs));
        if (!current())
            co_return;
        co_await guard(refreshOpenSession());
    }
}

QCoro::Task<> SessionDetailViewModel::refreshOpenSession()
{
    Tasks::Guard guard(this);
    const auto record = currentRecord();
    const QString profileId = m_deps.account ? m_deps.account->userId() : QString();
    if (!record || captureIsRunning(*record) || profileId.isEmpty() || record->ownerUserId != profileId) {
        co_await guard(refreshSessionDetail());
        co_return;
    }
    if (!signedIn())
        co_return;
    co_await guard(Tasks::attempt(m_deps.client->renewIfDue()));
    if (!signedIn())
        co_return;
    const auto loaded = co_await guard(Tasks::attempt(m_deps.services.loadSession(record->id)));
    if (!loaded || !*loaded.value) {
        co_await guard(refreshSessionDetail());
        co_return;
    }
    if (m_deps.sessions)
        m_deps.sessions->upsert(**loaded.value);
}

QCoro::Task<> SessionDetailViewModel::refreshSessionDetail()
{
    if (m_lecture->isGeneratingLecture() || m_lecture->savingLectureActionID())
        co_return;
    Tasks::Guard guard(this);
    co_await guard(Tasks::attempt(m_deps.client->renewIfDue()));
    if (!signedIn() || !m_deps.sessions)
        co_return;
    co_await guard(Tasks::attempt(m_deps.sessions->reloadForAccount(true)));
    const QString line = m_deps.sessions->message() == storeRefreshFailed ? savedCopyNotice : QString();
    if (line != m_lectureGenerationMessage) {
        m_lectureGenerationMessage = line;
        emit lectureGenerationMessageChanged();
    }
}

QCoro::Task<> SessionDetailViewModel::retryMeetingNotes(NativeSessionRecord record)
{
    if (m_retryingNotes)
        co_return;
    const QString jobId = record.notesJobId.value_or(QString());
    if (jobId.isEmpty())
        co_return;
    m_retryingNotes = true;
    emit retryingNotesChanged();
    Tasks::Guard guard(this);
    bool ready = m_deps.account != nullptr;
    if (ready)
        ready = bool(co_await guard(Tasks::attempt(m_deps.account->requireSession())));
    if (ready)
        co_await guard(Tasks::attempt(m_deps.services.retryJob(jobId)));
    co_await guard(refreshOpenSession());
    ++m_notesPollToken;
    m_retryingNotes = false;
    emit retryingNotesChanged();
    restartPollTokenTask();
}

void SessionDetailViewModel::retryNotes()
{
    if (!offersNotesRetry())
        return;
    Tasks::launch(retryMeetingNotes(*currentRecord()));
}

void SessionDetailViewModel::pullToRefresh()
{
    Tasks::launch(refreshSessionDetail(), this);
}
