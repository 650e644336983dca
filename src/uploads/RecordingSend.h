#pragma once

#include "uploads/CaptureUploader.h"
#include "uploads/UploadStatus.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>

#include <functional>
#include <optional>

// One local recording's audio on its way to the backend: the upload with its progress, and the
// server's stage polled while it processes the recording. Each send can be called off. Main
// thread only.
class RecordingSend : public QObject
{
public:
    struct Services
    {
        CaptureUploader *uploader = nullptr;
        // Interval of the stage poll while the server processes a recording.
        int stagePollMs = 4000;
        // The save state the screens show of a recording, kept by the model.
        std::function<std::optional<UploadStatus>(const QString &recordingId)> status;
        std::function<void(const QString &recordingId, const UploadStatus &status)> setStatus;
    };

    explicit RecordingSend(Services services, QObject *parent = nullptr);
    // Sends still running are called off.
    ~RecordingSend() override;

    QCoro::Task<CaptureUploadResult> send(RecordingManifest manifest, QString audioURL, AccountGrant token);
    // Calls off the recording's send, if one runs.
    void cancel(const QString &recordingId);

private:
    Services m_services;
    QHash<QString, CaptureUploadCancel> m_sending;
};
