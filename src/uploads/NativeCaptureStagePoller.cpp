/*
 * Loops per capture, fetching a fresh grant and then the stage, and passes the stage on. An entry
 * in m_polls keeps a loop alive; removing it ends the loop.
 */
#include "NativeCaptureStagePoller.h"

#include <QPointer>

NativeCaptureStagePoller::NativeCaptureStagePoller(Services services)
    : m_services(std::move(services))
{
}

QCoro::Task<> NativeCaptureStagePoller::poll(QString captureId)
{
    if (m_polls.contains(captureId))
        co_return;
    const quint64 generation = m_nextGeneration++;
    m_polls.insert(captureId, generation);
    QPointer<NativeCaptureStagePoller> self(this);
    // The generation tells this loop from a later one for the same capture, so a stop followed by
    // a new poll leaves just one running.
    auto alive = [&] { return self && m_polls.value(captureId) == generation; };
    while (alive()) {
        try {
            const AccountGrant grant = co_await m_services.grant();
            if (alive() && !grant.isEmpty()) {
                const auto stage = co_await m_services.captureStage(captureId, grant);
                if (alive())
                    m_services.stage(captureId, stage);
            }
        } catch (...) {
            // A failed token or stage request keeps the last stage.
        }
        if (!alive())
            co_return;
        auto sleep = m_services.sleep;
        co_await sleep(4);
    }
}
