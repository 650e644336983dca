#pragma once

#include <QCoroTask>
#include <QObject>

#include <functional>

// Whether the backend answers at all while an upload waits for its first bytes to go: asked
// every few seconds while the queue has jobs, and taken as reachable otherwise.
class NativeCaptureReachabilityProbe : public QObject
{
public:
    struct Services
    {
        std::function<bool()> hasJobs;
        // Some job is online and still waiting for its first bytes to go.
        std::function<bool()> waitingForBytes;
        std::function<QCoro::Task<bool>()> backendAnswers;
        std::function<QCoro::Task<>(double seconds)> sleep;
        std::function<void()> reachableChanged;
    };

    explicit NativeCaptureReachabilityProbe(Services services);

    bool serverReachable() const { return m_serverReachable; }
    // Probes until the queue has no jobs; nothing when a probe runs already.
    QCoro::Task<> run();

private:
    void setReachable(bool reachable);

    Services m_services;
    bool m_serverReachable = true;
    bool m_running = false;
};
