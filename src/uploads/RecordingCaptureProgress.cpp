/*
 * Maps a local recording's save state to what its card shows. An upload status decides alone when
 * there is one; without it a card exists only while an automatic save is due, and the network
 * state picks its text.
 */
#include "uploads/RecordingCaptureProgress.h"

std::optional<RecordingCaptureProgress> RecordingCaptureProgress::of(const std::optional<UploadStatus> &status,
                                                                     bool awaitingAutoSave, bool online,
                                                                     NativeCapturePurpose purpose)
{
    RecordingCaptureProgress out;
    out.purpose = purpose;
    if (status) {
        switch (status->kind) {
        case UploadStatus::Kind::uploading:
            out.status = Status::uploading;
            out.progress = status->fraction;
            break;
        case UploadStatus::Kind::processing:
            out.status = Status::processing;
            out.stage = nativeCaptureServerStage(status->stage);
            break;
        // Shown as an upload whose progress stays at the default 0.
        case UploadStatus::Kind::waiting:
            out.status = Status::uploading;
            break;
        }
        return out;
    }
    if (!awaitingAutoSave)
        return std::nullopt;
    out.status = online ? Status::retryingSoon : Status::waitingForNetwork;
    return out;
}
