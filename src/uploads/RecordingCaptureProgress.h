#pragma once

#include "backend/models/NativeCaptureUploadJob.h"
#include "backend/models/NativeCapturePurpose.h"
#include "uploads/UploadStatus.h"

#include <optional>

// What a placeholder session's processing card shows for a local recording.
struct RecordingCaptureProgress
{
    enum class Status { uploading, waitingForNetwork, processing, retryingSoon };
    Status status = Status::uploading;
    double progress = 0; // uploading only
    NativeCaptureServerStage stage = NativeCaptureServerStage::unknown;
    NativeCapturePurpose purpose = NativeCapturePurpose::Meeting;
    bool serverReachable = true;
    bool operator==(const RecordingCaptureProgress &) const = default;

    // The card of an unsaved recording: from its save state while it is queued or being saved,
    // else a coming retry (or the wait for the network) when it saves automatically; nothing
    // when it does not.
    static std::optional<RecordingCaptureProgress> of(const std::optional<UploadStatus> &status, bool awaitingAutoSave,
                                                      bool online, NativeCapturePurpose purpose);
};
