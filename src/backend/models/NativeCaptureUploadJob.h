#pragma once

// The capture upload queue's records, as the backend client builds and reads them: the job of
// one capture, the result of a finished capture, the outcome of one transfer, the server's
// processing stage. The queue itself (its files, delivery and retries) lives with the uploads.

#include "backend/models/NativeCapturePurpose.h"
#include "backend/models/NativeSessionRecord.h"

#include <QDateTime>
#include <QString>
#include <optional>

enum class NativeAudioOrigin { recording, upload };

QString nativeAudioOriginText(NativeAudioOrigin origin);

struct NativeCaptureUploadJob
{
    enum class Location { staged, recordingInbox };
    enum class Phase { uploading, completing, processing };

    QString captureId;
    QString uploadFileName;
    Location location = Location::staged;
    QString fileName;
    QString mimeType;
    QString title;
    qint64 durationMs = 0;
    NativeCapturePurpose purpose = NativeCapturePurpose::Meeting;
    bool authenticated = false;
    QDateTime createdAt;
    int authRetries = 0;
    std::optional<int> busyRetries;
    std::optional<QDateTime> retryAfter;
    std::optional<QString> ownerUserId;
    std::optional<int> resendAttempts;
    std::optional<Phase> phase;
    std::optional<QString> uploadURL;
    std::optional<QString> storagePath;
    std::optional<QDateTime> signedAt;
    std::optional<int> directRetries;
    std::optional<QString> tusEndpoint;
    std::optional<QString> tusToken;
    std::optional<QString> tusBucket;
    std::optional<QString> tusURL;
    std::optional<qint64> tusOffset;
    std::optional<qint64> tusChunkLength;
    std::optional<qint64> tusTotal;
    std::optional<QString> tusChunkPath;
    // The resumable road's own record of the file's upload: its expiry, the uploads made for it
    // and the offset of a piece whose connection broke with the upload kept there.
    std::optional<QDateTime> tusExpires;
    std::optional<int> tusUploads;
    std::optional<qint64> tusBrokenAt;
    std::optional<NativeAudioOrigin> origin;

    bool operator==(const NativeCaptureUploadJob &) const = default;

    // An imported file: origin "upload" and not a file of the in-app recorder's inbox.
    bool isImportedFile() const
    {
        return origin == NativeAudioOrigin::upload && location != Location::recordingInbox;
    }

    // The stable capture id of an audio file: the id in the manifest of a streaming outbox
    // beside the file (when it is a well-formed id), else 32 hex digits of a SHA-256 over the
    // file's name, size, modification time and purpose.
    static QString captureIdFor(const QString &filePath, qint64 fileSize, NativeCapturePurpose purpose);
};

// The outcome of one capture.
struct NativeCaptureResult
{
    QString id;
    QString title;
    QString transcript;
    bool savedToCloud = false;
    QString insightError;
    NativeSessionRecord session;
    bool audioSaved = false;

    // The sentence that reports the result.
    QString statusText() const;
};

// What one finished transfer of the queue gives.
struct NativeCaptureUploadOutcome
{
    int status = 0;
    QByteArray body;
    std::optional<QString> transferError; // the sentence of the transfer's own failure
};

enum class NativeCaptureServerStage { unknown, transcribing, summarizing, notes, saving, done, failed };

// Exactly one of the case names gives that case; anything else is unknown.
NativeCaptureServerStage nativeCaptureServerStage(const QString &text);
QString nativeCaptureServerStageText(NativeCaptureServerStage stage);
