#pragma once

#include "backend/models/NativeCaptureUploadJob.h"

#include <QCoroTask>
#include <QHash>
#include <QMap>
#include <QUuid>

#include <exception>
#include <memory>
#include <variant>

class NativeCaptureWaiter;

// The callers waiting for a capture's result. Each is let go exactly once, by whoever releases
// the capture first; a caller that went away misses nothing of the job.
class NativeCaptureWaiters
{
public:
    using Outcome = std::variant<NativeCaptureResult, std::exception_ptr>;

    NativeCaptureWaiters();
    ~NativeCaptureWaiters();

    // The capture's outcome once it is released; the error is thrown.
    QCoro::Task<NativeCaptureResult> wait(const QString &captureId);
    void release(const QString &captureId, const Outcome &outcome);
    bool isWaitedFor(const QString &captureId) const { return !m_waiters.value(captureId).isEmpty(); }

private:
    QHash<QString, QMap<QUuid, std::shared_ptr<NativeCaptureWaiter>>> m_waiters;
};
