#pragma once

#include "backend/capture/CaptureReplies.h"
#include "backend/models/NativeCapturePurpose.h"
#include "backend/models/NativeCaptureUploadJob.h"

#include <QString>

#include <optional>

// The queue's own state of one job, with the short text a capture card shows.
struct NativeCaptureUploadStatus
{
    enum class Kind { uploading, waitingForNetwork, processing, retryingSoon };
    Kind kind = Kind::uploading;
    double progress = 0; // fraction sent, uploading only

    static NativeCaptureUploadStatus uploading(double progress) { return {Kind::uploading, progress}; }
    static NativeCaptureUploadStatus waitingForNetwork() { return {Kind::waitingForNetwork, 0}; }
    static NativeCaptureUploadStatus processing() { return {Kind::processing, 0}; }
    static NativeCaptureUploadStatus retryingSoon() { return {Kind::retryingSoon, 0}; }

    bool operator==(const NativeCaptureUploadStatus &other) const
    {
        return kind == other.kind && (kind != Kind::uploading || progress == other.progress);
    }

    QString title() const;
};

// The fixed steps of a capture's progress strip.
enum class NativeCaptureStep { upload = 0, transcribe = 1, generate = 2, save = 3 };
std::optional<NativeCaptureStep> nativeCaptureStep(int rawValue);

// Everything a capture's progress card shows.
struct NativeCaptureProgress
{
    std::optional<NativeCaptureUploadStatus> status;
    NativeCaptureServerStage stage = NativeCaptureServerStage::unknown;
    NativeCapturePurpose purpose = NativeCapturePurpose::Meeting;
    bool serverReachable = true;
    std::optional<NativeProcessingLive> live;

    bool operator==(const NativeCaptureProgress &) const = default;

    QString headline() const;
};
