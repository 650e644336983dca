/*
 * Keeps the open session's notes current and reports a failed list reload. watchMeetingNotes reads
 * the record, waits and calls refreshOpenSession, which loads that one session into the store or
 * falls back to refreshSessionDetail and its reload of the list. The loop sees progress by reading
 * the record again, so a reload reaches it through the store. retryMeetingNotes asks for the job
 * again, reloads, then signals the screen to start a new watch.
 */
#include "sessions/SessionDetailNotesFollowUp.h"

#include "sessions/SessionDetailViewModel.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/sessions/TovrinNativeCaptureAPISessions.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Tasks.h"
#include "backend/sessions/SessionsClient.h"

namespace {

constexpr qint64 fastPollMs = 2'000;
constexpr qint64 slowPollMs = 5'000;
// Measured from the start of a watch: at 119,999 ms the next wait is still 2 s, from 120,000 ms on
// it is 5 s.
constexpr qint64 fastPhaseMs = 120'000;
constexpr qint64 settleWindowMs = 60'000;

const QString savedCopyNotice = QStringLiteral("Showing saved lecture material. Open it again to sync.");
// refreshSessionDetail compares the store's message with this exact text; any other wording there
// shows no notice.
const QString storeRefreshFailed = QStringLiteral("Using saved sessions. Refresh failed.");

bool notesPending(const NativeSessionRecord &record)
{
    // An insight error counts as settled even while the pending flag is still set.
    return record.pendingLiveInsights && record.insightError.isEmpty();
}

} // namespace

SessionDetailNotesFollowUp::SessionDetailNotesFollowUp(Dependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps))
{
}

QCoro::Task<> SessionDetailNotesFollowUp::watchMeetingNotes(std::function<bool()> stillCurrent)
{
    Tasks::Guard guard(this);
    const qint64 start = m_deps.monotonicMs();
    std::optional<qint64> settledAt;
    const auto current = [&] { return !stillCurrent || stillCurrent(); };
    while (true) {
        if (!current() || !m_deps.signedIn())
            co_return;
        const auto record = m_deps.record();
        if (!record)
            co_return;
        if (!notesPending(*record)) {
            // Set at the first settled pass and kept if the notes turn pending again, so the 60 s
            // window is not extended.
            if (!settledAt)
                settledAt = m_deps.monotonicMs();
            if (!record->summaryChangesPending.value_or(false))
                co_return;
            if (m_deps.monotonicMs() - *settledAt >= settleWindowMs)
                co_return;
        }
        co_await guard(m_deps.wait(m_deps.monotonicMs() - start < fastPhaseMs ? fastPollMs : slowPollMs));
        if (!current())
            co_return;
        co_await guard(refreshOpenSession());
    }
}

QCoro::Task<> SessionDetailNotesFollowUp::refreshOpenSession()
{
    Tasks::Guard guard(this);
    const auto record = m_deps.record();
    const QString profileId = m_deps.account ? m_deps.account->userId() : QString();
    // Only the signed-in owner's record, with no capture running, is loaded by itself; the rest
    // goes through the list reload.
    if (!record || SessionDetailViewModel::captureIsRunning(*record) || profileId.isEmpty() || record->ownerUserId != profileId) {
        co_await guard(refreshSessionDetail());
        co_return;
    }
    if (!m_deps.signedIn())
        co_return;
    co_await guard(Tasks::attempt(m_deps.client->renewIfDue()));
    if (!m_deps.signedIn())
        co_return;
    const auto loaded = co_await guard(Tasks::attempt(m_deps.loadSession(record->id)));
    if (!loaded || !*loaded.value) {
        co_await guard(refreshSessionDetail());
        co_return;
    }
    if (m_deps.sessions)
        m_deps.sessions->upsert(**loaded.value);
}

QCoro::Task<> SessionDetailNotesFollowUp::refreshSessionDetail()
{
    if (m_deps.lectureBusy && m_deps.lectureBusy())
        co_return;
    Tasks::Guard guard(this);
    co_await guard(Tasks::attempt(m_deps.client->renewIfDue()));
    if (!m_deps.signedIn() || !m_deps.sessions)
        co_return;
    co_await guard(Tasks::attempt(m_deps.sessions->reloadForAccount(true)));
    const QString line = m_deps.sessions->message() == storeRefreshFailed ? savedCopyNotice : QString();
    if (line != m_refreshMessage) {
        m_refreshMessage = line;
        emit refreshMessageChanged();
    }
}

QCoro::Task<> SessionDetailNotesFollowUp::retryMeetingNotes(NativeSessionRecord record)
{
    if (m_retrying)
        co_return;
    const QString jobId = record.notesJobId.value_or(QString());
    if (jobId.isEmpty())
        co_return;
    // Set before the first co_await, so a second call meanwhile returns at the check above.
    m_retrying = true;
    emit retryingChanged();
    Tasks::Guard guard(this);
    bool ready = m_deps.account != nullptr;
    if (ready)
        ready = bool(co_await guard(Tasks::attempt(m_deps.account->requireSession())));
    if (ready)
        co_await guard(Tasks::attempt(m_deps.retryJob(jobId)));
    // Reached after a failed or skipped retry too, so the reload and retried() follow whatever the
    // outcome.
    co_await guard(refreshOpenSession());
    m_retrying = false;
    emit retryingChanged();
    emit retried();
}
