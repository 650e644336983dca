/*
 * Callers suspend in wait() under a capture id until release() hands one outcome, a result or an
 * exception, to all waiters registered under that id at that moment. A caller that registers after
 * a release waits for the next one.
 */
#include "NativeCaptureWaiters.h"

#include <QCoroSignal>
#include <QObject>

#include <optional>

// A caller waiting for a capture's result; resolved exactly once by whoever takes it out of the
// table first.
class NativeCaptureWaiter : public QObject
{
    Q_OBJECT
public:
    std::optional<NativeCaptureWaiters::Outcome> outcome;
signals:
    void resolved();
};

NativeCaptureWaiters::NativeCaptureWaiters() = default;
NativeCaptureWaiters::~NativeCaptureWaiters() = default;

void NativeCaptureWaiters::release(const QString &captureId, const Outcome &outcome)
{
    // The entry leaves the table before any signal is emitted, so a resumed caller that waits
    // again for the same id joins a new entry and not this pass.
    const auto waiters = m_waiters.take(captureId);
    for (const auto &waiter : waiters) {
        if (waiter->outcome)
            continue;
        // Stored before the signal, because the resumed coroutine reads it straight away.
        waiter->outcome = outcome;
        emit waiter->resolved();
    }
}

QCoro::Task<NativeCaptureResult> NativeCaptureWaiters::wait(const QString &captureId)
{
    auto waiter = std::make_shared<NativeCaptureWaiter>();
    m_waiters[captureId].insert(QUuid::createUuid(), waiter);
    co_return co_await [](std::shared_ptr<NativeCaptureWaiter> w) -> QCoro::Task<NativeCaptureResult> {
        if (!w->outcome)
            co_await qCoro(w.get(), &NativeCaptureWaiter::resolved);
        if (const auto *error = std::get_if<std::exception_ptr>(&*w->outcome))
            std::rethrow_exception(*error);
        co_return std::get<NativeCaptureResult>(*w->outcome);
    }(waiter);
}

#include "NativeCaptureWaiters.moc"
