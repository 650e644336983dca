/*
 * Steps the running clocks from one shared timer, so they change together. Starting a clock adds
 * it to the driver's list and starts the timer if it is idle; each timeout hands one reading of
 * the time to the clocks still running through advance(), which emits stepped(). Removing the last
 * clock stops the timer.
 */
#include "TovrinStepClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QTimer>

// The one timer every running clock steps on.
class TovrinStepDriver : public QObject
{
public:
    static TovrinStepDriver *instance()
    {
        // The application object owns the driver and deletes it; the QPointer then turns null
        // instead of dangling.
        static QPointer<TovrinStepDriver> driver;
        if (!driver)
            driver = new TovrinStepDriver(QCoreApplication::instance());
        return driver;
    }

    void add(TovrinStepClock *clock)
    {
        if (!m_clocks.contains(clock))
            m_clocks.append(clock);
        if (!m_timer.isActive())
            m_timer.start();
    }

    void remove(TovrinStepClock *clock)
    {
        m_clocks.removeAll(clock);
        if (m_clocks.isEmpty())
            m_timer.stop();
    }

    int count() const { return int(m_clocks.size()); }

private:
    explicit TovrinStepDriver(QObject *parent) : QObject(parent)
    {
        m_timer.setInterval(TovrinStepClock::kIntervalMs);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const double now = double(QDateTime::currentMSecsSinceEpoch());
            // A clock may stop (or another start) while it steps: step the ones running now.
            const QList<QPointer<TovrinStepClock>> clocks(m_clocks.cbegin(), m_clocks.cend());
            // The guarded copies turn null if a slot deletes a clock during this tick; a clock
            // started meanwhile is not in the copy and waits for the next tick.
            for (const auto &clock : clocks) {
                if (clock && clock->running())
                    clock->advance(now);
            }
        });
    }

    QTimer m_timer;
    QList<TovrinStepClock *> m_clocks;
};

TovrinStepClock::TovrinStepClock(QObject *parent) : QObject(parent)
{
    m_now = double(QDateTime::currentMSecsSinceEpoch());
    m_startedAt = m_now;
}

TovrinStepClock::~TovrinStepClock()
{
    // Once the application object is gone so is the driver, its child, and instance() would make a
    // new one without a parent.
    if (m_running && QCoreApplication::instance())
        TovrinStepDriver::instance()->remove(this);
}

void TovrinStepClock::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    if (running) {
        // Start from the present, not from when the clock last stopped.
        m_now = double(QDateTime::currentMSecsSinceEpoch());
        m_startedAt = m_now;
        TovrinStepDriver::instance()->add(this);
        emit stepped();
    } else {
        TovrinStepDriver::instance()->remove(this);
    }
    emit runningChanged();
}

void TovrinStepClock::advance(double now)
{
    m_now = now;
    ++m_step;
    emit stepped();
}

int TovrinStepClock::runningCount()
{
    return QCoreApplication::instance() ? TovrinStepDriver::instance()->count() : 0;
}
