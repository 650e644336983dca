/*
 * Keeps a reachable flag current while the queue has jobs, asking the backend only when an upload
 * waits for its first bytes. One loop runs at a time, and listeners hear of changes only.
 */
#include "NativeCaptureReachabilityProbe.h"

#include <QPointer>

NativeCaptureReachabilityProbe::NativeCaptureReachabilityProbe(Services services)
    : m_services(std::move(services))
{
}

void NativeCaptureReachabilityProbe::setReachable(bool reachable)
{
    if (m_serverReachable == reachable)
        return;
    m_serverReachable = reachable;
    if (m_services.reachableChanged)
        m_services.reachableChanged();
}

QCoro::Task<> NativeCaptureReachabilityProbe::run()
{
    if (m_running)
        co_return;
    m_running = true;
    QPointer<NativeCaptureReachabilityProbe> self(this);
    while (self && m_services.hasJobs()) {
        if (m_services.waitingForBytes()) {
            const bool answers = co_await m_services.backendAnswers();
            if (!self)
                co_return;
            setReachable(answers);
        } else {
            setReachable(true);
        }
        auto sleep = m_services.sleep;
        co_await sleep(8);
    }
    // With no jobs left nothing is asked any more, so an earlier "unreachable" must not linger.
    if (self) {
        setReachable(true);
        m_running = false;
    }
}
