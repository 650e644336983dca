#pragma once

#include <QString>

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
