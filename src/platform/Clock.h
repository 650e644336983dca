#pragma once

#include <QDateTime>
#include <QTimeZone>

// The one source of time. Stores and schedulers take a Clock so tests control time.
class Clock
{
public:
    virtual ~Clock() = default;
    // Wall-clock time, UTC.
    virtual QDateTime now() const;
    // Milliseconds on a monotonic clock (never jumps back).
    virtual qint64 monotonicMs() const;

    // The process-wide clock: the system clock unless a test installed another.
    static Clock &shared();
    static void setShared(Clock *clock); // nullptr restores the system clock
};

// A clock that moves only when told to.
class ManualClock : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime::fromSecsSinceEpoch(1'800'000'000, QTimeZone::utc()))
        : m_now(start.toUTC())
    {
    }
    QDateTime now() const override { return m_now; }
    qint64 monotonicMs() const override { return m_monotonic; }
    void advance(qint64 ms)
    {
        m_now = m_now.addMSecs(ms);
        m_monotonic += ms;
    }
    void setNow(const QDateTime &now) { m_now = now.toUTC(); }

private:
    QDateTime m_now;
    qint64 m_monotonic = 0;
};
