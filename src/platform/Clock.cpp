#include "Clock.h"

#include <atomic>
#include <ctime>

namespace {
std::atomic<Clock *> installed{nullptr};
}

QDateTime Clock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

qint64 Clock::monotonicMs() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

Clock &Clock::shared()
{
    static Clock system;
    Clock *c = installed.load();
    return c ? *c : system;
}

void Clock::setShared(Clock *clock)
{
    installed.store(clock);
}
