/*
 * Answers the queue's timing and retry questions from the shared capture rules, adding only the
 * handling of a server's requested wait.
 */
#include "NativeCaptureRetrySchedule.h"

#include "backend/capture/CaptureRetryRules.h"

#include <algorithm>
#include <cmath>

double NativeCaptureRetrySchedule::resendDelay(int attempt)
{
    return CaptureRetryRules::captureQueue().delay(attempt);
}

double NativeCaptureRetrySchedule::delayFor(int attempt, std::optional<double> serverDelay)
{
    // NaN, infinite and negative waits count as none. A server asking for 900 seconds gets 300,
    // unless the schedule's own wait for this attempt is longer.
    double server = serverDelay.value_or(0);
    if (!std::isfinite(server) || server < 0)
        server = 0;
    server = std::min(server, 300.0);
    return std::max(resendDelay(attempt), server);
}

bool NativeCaptureRetrySchedule::worthSendingAgain(const NativeCaptureUploadOutcome &outcome)
{
    return outcome.transferError || CaptureRetryRules::captureQueueResendStatuses().contains(outcome.status);
}

bool NativeCaptureRetrySchedule::isBusy(const NativeCaptureUploadOutcome &outcome)
{
    return CaptureRetryRules::captureQueueBusyStatuses().contains(outcome.status);
}

bool NativeCaptureRetrySchedule::isPermanentFailureStatus(int status)
{
    return CaptureRetryRules::captureQueue().isPermanent(status);
}
