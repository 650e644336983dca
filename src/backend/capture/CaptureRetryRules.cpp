/*
 * Computes retry waits and holds the two upload queues' schedules and status sets as
 * function-local statics, built on first use and shared by reference.
 */
#include "CaptureRetryRules.h"

#include <algorithm>
#include <cmath>

double CaptureRetryRoad::delay(int attempt) const
{
    if (attempt < 1 && belowOneCountsAsOne)
        attempt = 1;
    if (attempt >= 1 && attempt <= early.size())
        return early.at(attempt - 1);
    const double last = early.isEmpty() ? 0 : early.last();
    // With a table of seven entries ending in 300, attempt 8 waits 900 and attempt 11 would wait
    // 24300, cut to 21600. Attempt 0 without belowOneCountsAsOne gets exponent 0, so 300.
    return std::min(last * std::pow(growth, std::max<qsizetype>(attempt - early.size(), 0)), cap);
}

namespace CaptureRetryRules {

const CaptureRetryRoad &saveQueue()
{
    static const CaptureRetryRoad road{{5, 10, 20, 30, 60, 120, 300}, 3, 21600, true, {400, 402, 410, 413, 415, 422}};
    return road;
}

const CaptureRetryRoad &captureQueue()
{
    static const CaptureRetryRoad road{{5, 10, 20, 30, 60, 120, 300}, 3, 21600, false, {400, 410, 413, 415, 422}};
    return road;
}

const QSet<int> &captureQueueResendStatuses()
{
    static const QSet<int> statuses{0, 408, 409, 425, 429, 500, 502, 503, 504};
    return statuses;
}

const QSet<int> &captureQueueBusyStatuses()
{
    static const QSet<int> statuses{429, 503};
    return statuses;
}

} // namespace CaptureRetryRules
