#pragma once

#include "backend/models/NativeCaptureUploadJob.h"

#include <QHash>
#include <QString>

#include <exception>
#include <optional>
#include <variant>

class NativeCaptureUploader;

// The end of an upload queue's job: its result to the waiting callers, the session list and the
// notices, its audio let go once it is saved; a result nobody waited for is kept for later.
class NativeCaptureFinisher
{
public:
    using Outcome = std::variant<NativeCaptureResult, std::exception_ptr>;

    explicit NativeCaptureFinisher(NativeCaptureUploader &queue);

    // Ends the job: its file goes, its audio too when it is saved or was a staged copy.
    void finishDirect(const NativeCaptureUploadJob &job, const Outcome &outcome);
    // Tells the outcome; keptForResend: the job stays saved to be sent again.
    void finish(const QString &captureId, const Outcome &outcome, const std::optional<NativeCaptureUploadJob> &job,
                bool keptForResend);

    // A result that finished while nobody waited, for the signed-in account.
    std::optional<NativeCaptureResult> finishedResult(const QString &fileName) const;
    void forgetFinishedResults() { m_finishedResults.clear(); }

private:
    QString finishedKey(const QString &owner, const QString &fileName) const;

    NativeCaptureUploader &m_queue;
    QHash<QString, NativeCaptureResult> m_finishedResults;
};
