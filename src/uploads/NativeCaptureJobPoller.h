#pragma once

#include "NativeCaptureUploadStatus.h"
#include "backend/api/AccountCalls.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/models/NativeCaptureUploadJob.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QObject>

#include <functional>
#include <optional>

// Asks the server about a capture's processing job every few seconds until it ends, and says
// how it ended; the upload queue acts on that. Meanwhile it passes on the stages and live parts
// the server reports. One poll per capture at a time.
class NativeCaptureJobPoller : public QObject
{
public:
    struct Ending
    {
        enum class Kind {
            gone,          // the job file went away
            deleted,       // the user deleted the capture
            finished,      // reply holds the server's answer with the session
            failed,        // the server's processing failed; a later attempt may mend it
            failedForGood, // a later attempt would fail the same
            refused,       // the token was refused even after a renewal
            uploadNeeded,  // the server no longer has the audio
            unanswered,    // the server did not answer many times in a row
        };
        Kind kind = Kind::gone;
        QJsonObject reply;
        QString message; // of a failed job
    };

    struct Services
    {
        std::function<bool(const QString &captureId)> jobSaved;
        std::function<bool(const QString &captureId)> deleted;
        std::function<QCoro::Task<TovrinNativeCaptureAPI::StatusPayload>(QString captureId, AccountGrant grant)>
            captureJob;
        std::function<QCoro::Task<AccountGrant>()> renewedGrant;
        std::function<QCoro::Task<>(double seconds)> sleep;
        std::function<qint64()> monotonicMs;
        std::function<void(const QString &captureId, NativeCaptureServerStage stage)> stage;
        std::function<void(const QString &captureId, const NativeProcessingLive &live)> live;
        // Called once a poll ends; not when it was stopped.
        std::function<QCoro::Task<>(NativeCaptureUploadJob job, Ending ending)> ended;
    };

    explicit NativeCaptureJobPoller(Services services);

    // Starts polling the job's capture unless a poll of it runs already.
    QCoro::Task<> poll(NativeCaptureUploadJob job, AccountGrant grant);
    bool isPolling(const QString &captureId) const { return m_polls.contains(captureId); }
    // The running poll of the capture, if any, stops at its next step.
    void stop(const QString &captureId) { m_polls.remove(captureId); }

private:
    // How the poll ended; nothing when it was stopped or the poller is gone.
    QCoro::Task<std::optional<Ending>> watch(NativeCaptureUploadJob job, AccountGrant grant, quint64 generation);

    Services m_services;
    QHash<QString, quint64> m_polls;
    quint64 m_nextGeneration = 1;
};
