#include "NativeCaptureRetrySchedule.h"

#include <QSet>

#include <algorithm>
#include <cmath>

double NativeCaptureRetrySchedule::resendDelay(int attempt)
{
    static const double early[] = {5, 10, 20, 30, 60, 120, 300};
    if (attempt >= 1 && attempt <= 7)
        return early[attempt - 1];
    return std::min(300.0 * std::pow(3.0, std::max(attempt - 7, 0)), 21600.0);
}

double NativeCaptureRetrySchedule::delayFor(int attempt, std::optional<double> serverDelay)
{
    double server = serverDelay.value_or(0);
    if (!std::isfinite(server) || server < 0)
        server = 0;
    server = std::min(server, 300.0);
    return std::max(resendDelay(attempt), server);
}

bool NativeCaptureRetrySchedule::worthSendingAgain(const NativeCaptureUploadOutcome &outcome)
{
    if (outcome.transferError)
        return true;
    static const QSet<int> transient = {0, 408, 409, 425, 429, 500, 502, 503, 504};
    return transient.contains(outcome.status);
}

bool NativeCaptureRetrySchedule::isPermanentFailureStatus(int status)
{
    return status == 400 || status == 410 || status == 413 || status == 415 || status == 422;
}
