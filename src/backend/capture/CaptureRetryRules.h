#pragma once

#include <QList>
#include <QSet>

// How long an upload road waits before it sends a capture again, and which failure statuses end
// it for good. The save queue and the capture upload queue share the schedule's shape (a short
// table, then growing threefold to a cap); each road's numbers are its own table below.
struct CaptureRetryRoad
{
    QList<double> early;        // the waits before attempts 1, 2, ... in seconds
    double growth = 3;          // past the table, each wait this many times the last entry's ...
    double cap = 21600;         // ... up to this
    bool belowOneCountsAsOne = true; // attempt 0 or less waits as attempt 1 (else as past the table)
    QSet<int> permanentFailureStatuses;

    // The wait before the given attempt, counted from 1.
    double delay(int attempt) const;
    bool isPermanent(int status) const { return permanentFailureStatuses.contains(status); }
};

namespace CaptureRetryRules {

// The save queue of recorder saves: a failure whose status is permanent stops automatic saving;
// a payment the account still owes (402) is one of them.
const CaptureRetryRoad &saveQueue();

// The capture upload queue of in-window recordings and imports: a failed server job with a
// permanent status ends the job without a retry.
const CaptureRetryRoad &captureQueue();

// The capture upload queue's answers worth another send (a transfer error aside).
const QSet<int> &captureQueueResendStatuses();
// The capture upload queue's busy answers: sent again after 60, 120 and 240 seconds, three
// times in a job's life.
const QSet<int> &captureQueueBusyStatuses();

} // namespace CaptureRetryRules
