/*
 * Repeats one question to the server per capture until an answer, a vanished job file or a
 * deletion settles it. poll registers the capture under a fresh generation number and hands over
 * to watch, which loops and returns an Ending, or nothing when stopped. m_polls is the shared
 * state: stop only removes the entry, and the loop notices after its next await. The ended service
 * runs last, once the entry is gone.
 */
#include "NativeCaptureJobPoller.h"

#include "backend/capture/CaptureReplies.h"

#include <QPointer>

NativeCaptureJobPoller::NativeCaptureJobPoller(Services services)
    : m_services(std::move(services))
{
}

QCoro::Task<> NativeCaptureJobPoller::poll(NativeCaptureUploadJob job, AccountGrant grant)
{
    if (m_polls.contains(job.captureId))
        co_return;
    QPointer<NativeCaptureJobPoller> self(this);
    const QString id = job.captureId;
    const quint64 generation = m_nextGeneration++;
    m_polls.insert(id, generation);
    const auto ending = co_await watch(job, grant, generation);
    // A poll stopped and started again during the await left a newer generation here; this older
    // one must neither remove that entry nor report an ending.
    if (!self || m_polls.value(id) != generation)
        co_return;
    // Removed before ended is awaited, so that its handler can start a new poll of the same
    // capture without being turned away by the contains check.
    m_polls.remove(id);
    if (ending && m_services.ended)
        co_await m_services.ended(job, *ending);
}

QCoro::Task<std::optional<NativeCaptureJobPoller::Ending>>
NativeCaptureJobPoller::watch(NativeCaptureUploadJob job, AccountGrant token, quint64 generation)
{
    QPointer<NativeCaptureJobPoller> self(this);
    const QString id = job.captureId;
    const qint64 started = m_services.monotonicMs();
    int failures = 0;
    int notFound = 0;
    bool refused = false; // the previous answer was a 401
    // A missing entry reads as 0 and generations start at 1, so a stopped poll never matches. self
    // is tested first because m_polls dies with the poller.
    auto mine = [&] { return self && m_polls.value(id) == generation; };
    using Kind = Ending::Kind;
    while (mine()) {
        if (!m_services.jobSaved(id))
            co_return Ending{Kind::gone, {}, {}};
        if (m_services.deleted && m_services.deleted(id))
            co_return Ending{Kind::deleted, {}, {}};
        TovrinNativeCaptureAPI::StatusPayload answer;
        bool failed = false;
        try {
            answer = co_await m_services.captureJob(id, token);
        } catch (...) {
            failed = true;
        }
        if (!mine())
            co_return std::nullopt;
        if (failed) {
            // Failures count in a row: 14 are waited out and the 15th ends the poll, since any
            // answer sets the count back to 0.
            if (failures >= 14)
                co_return Ending{Kind::unanswered, {}, {}};
            ++failures;
        } else {
            const CaptureReplies::ServerJob said = CaptureReplies::serverJob(answer);
            using Answer = CaptureReplies::ServerJob::Kind;
            // Only back-to-back refusals end the poll: 401, running, 401 renews twice, while 401,
            // 401 ends as refused.
            if (said.kind != Answer::tokenRefused)
                refused = false;
            if (said.kind == Answer::failed)
                co_return Ending{said.permanent ? Kind::failedForGood : Kind::failed, {}, said.message};
            if (said.kind == Answer::finished)
                co_return Ending{Kind::finished, said.reply, {}};
            if (said.kind == Answer::uploadNeeded)
                co_return Ending{Kind::uploadNeeded, {}, {}};
            if (said.kind == Answer::tokenRefused) {
                // One forced renewal; an empty token or a second refusal goes to the retry
                // schedule rather than asking every few seconds forever.
                AccountGrant renewed;
                if (!refused) {
                    try {
                        renewed = co_await m_services.renewedGrant();
                    } catch (...) {
                        renewed.clear();
                    }
                    if (!mine())
                        co_return std::nullopt;
                }
                if (refused || renewed.isBlank())
                    co_return Ending{Kind::refused, {}, {}};
                token = renewed;
                refused = true;
            } else if (said.kind == Answer::notFound) {
                // Unlike failures, this count is not reset by other answers: the third not-found
                // within one poll asks for the audio again.
                if (++notFound >= 3)
                    co_return Ending{Kind::uploadNeeded, {}, {}};
            }
            failures = 0;
            if (!said.stage.isEmpty() && m_services.stage)
                m_services.stage(id, nativeCaptureServerStage(said.stage));
            if (const auto live = NativeProcessingLive::fromPayload(answer.payload); live && m_services.live)
                m_services.live(id, *live);
        }
        const double pause = (m_services.monotonicMs() - started) < 60'000 ? 2 : 4;
        // Copied into the coroutine's frame, so the callable outlives a poller destroyed during
        // the pause.
        auto sleep = m_services.sleep;
        co_await sleep(pause);
    }
    co_return std::nullopt;
}
