#pragma once

#include "backend/models/NativeCaptureUploadJob.h"

#include <optional>

// When the upload queue sends a capture again: the waits between attempts and which answers
// are worth another attempt at all.
class NativeCaptureRetrySchedule
{
public:
    // The wait in seconds before the given attempt (counted from 1): short at first, then
    // growing to six hours.
    static double resendDelay(int attempt);
    // The wait before the attempt when the server asked for one of its own: the longer of the
    // two, the server's taken up to five minutes.
    static double delayFor(int attempt, std::optional<double> serverDelay);
    static bool worthSendingAgain(const NativeCaptureUploadOutcome &outcome);
    // A busy backend's answer: sent again after a longer wait, a few times in a job's life.
    static bool isBusy(const NativeCaptureUploadOutcome &outcome);
    // A processing failure that no later attempt would mend.
    static bool isPermanentFailureStatus(int status);
};
