#pragma once

#include "backend/api/TovrinNativeCaptureAPIUpload.h"

#include <optional>

namespace TovrinNativeCaptureAPI {

// The folder of pending copies of imported files.
QString pendingCaptureDirectory();
// A private copy of a file in that folder; throws when it cannot be made.
QString pendingCaptureCopy(const QString &filePath);

QCoro::Task<StatusPayload> captureJob(QString jobId, QString accessToken);
QCoro::Task<StatusPayload> retryCaptureJob(QString jobId, QString accessToken);
QCoro::Task<NativeCaptureServerStage> captureStage(QString captureId, QString accessToken);
// True when the backend answers its health probe. Never fails.
QCoro::Task<bool> backendAnswers();

NativeCaptureResult captureResult(const QJsonObject &reply, const QString &fallbackTitle, qint64 fallbackDurationMs,
                                  bool savedToCloud);
// The result of a whole-file upload's reply; throws the error the reply means.
NativeCaptureResult captureResult(const NativeCaptureUploadJob &job, const NativeCaptureUploadOutcome &outcome);

// An identifier as one path segment: percent-encoded; empty, "." and ".." refused (nothing).
std::optional<QString> pathSegment(const QString &id);

} // namespace TovrinNativeCaptureAPI
