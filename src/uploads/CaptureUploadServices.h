#pragma once

#include "NativeProgressiveCapture.h"
#include "backend/models/NativeCaptureUploadJob.h"
#include "backend/models/NativeSessionRecord.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

// What the capture upload queue and its jobs need of the rest of the application; the queue's
// shared() wires the real ones.
struct CaptureUploadServices
{
    std::function<QSet<QString>()> deletedCaptureIds;
    std::function<void(const QString &captureId)> allowCapture;
    std::function<void(const NativeSessionRecord &placeholder)> upsertPlaceholder;
    std::function<void(const NativeCaptureResult &result)> upsertCapture;
    std::function<void(const QString &captureId, const QString &message)> markCaptureFailed;
    std::function<QString()> inboxDirectory;
    std::function<void(const QString &fileName)> removeInboxRecording;
    std::function<void()> refreshInbox;
    std::function<void(const QString &title, const QString &body)> notify;
    // Waits that many seconds; tests record the waits instead.
    std::function<QCoro::Task<>(double seconds)> sleep;
    std::function<QString()> pendingCaptureDirectory;
    // The in-window recordings' streaming: how a recording's stream ended, for its
    // completion, and giving streaming up when the backend takes no direct uploads. None:
    // nothing streamed.
    QPointer<NativeProgressiveCapture> progressive;

    bool isDeleted(const QString &captureId) const
    {
        return deletedCaptureIds && deletedCaptureIds().contains(captureId);
    }
};
