#pragma once

#include <QString>

#include <exception>

// What a failed save of a local recording means for it: nothing (it was called off), waiting
// for a sign-in, another attempt later, or no more automatic attempts.
struct RecordingSaveFailure
{
    enum class Next { nothing, waitForSignIn, retry, stop };
    Next next = Next::nothing;
    QString message;      // retry and stop
    bool counted = false; // retry: counts as a failure of the server

    static RecordingSaveFailure of(const std::exception_ptr &error);
};
