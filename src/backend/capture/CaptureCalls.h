#pragma once

#include "backend/api/AccountCalls.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "backend/api/TovrinNativeCaptureAPIUpload.h"

// The capture endpoints for the upload queue, the save queue and the streaming outbox, which
// take one token for a whole upload and its job (renewing it only where they already do) and
// carry it as a sealed grant.
namespace CaptureCalls {

using TovrinNativeCaptureAPI::DirectUploadTicket;
using TovrinNativeCaptureAPI::ProgressiveFinish;
using TovrinNativeCaptureAPI::StatusPayload;

QCoro::Task<StatusPayload> captureJob(QString jobId, AccountGrant grant);
QCoro::Task<NativeCaptureServerStage> captureStage(QString captureId, AccountGrant grant);
TovrinNativeCaptureAPI::URLRequest captureUploadRequest(const NativeCaptureUploadJob &job, const AccountGrant &grant);
QCoro::Task<DirectUploadTicket> beginDirectUpload(NativeCaptureUploadJob job, qint64 fileSize, AccountGrant grant);
QCoro::Task<StatusPayload> completeDirectUpload(NativeCaptureUploadJob job, AccountGrant grant,
                                                ProgressiveFinish stream = {},
                                                std::optional<double> streamedSeconds = std::nullopt);

// The save queue's endpoints under the backend base it was given (the queue is pointed at its
// own base, so these take it rather than the configured one).
QUrl completeCaptureURL(const QUrl &base, bool lecture);
QUrl beginUploadURL(const QUrl &base);
QUrl completeUploadURL(const QUrl &base);
// Empty when the id is no path segment ("", ".", ".."), which would address another endpoint.
std::optional<QUrl> captureJobURL(const QUrl &base, const QString &jobId);
QUrl captureStatusURL(const QUrl &base);
// The streaming outbox's chunk actions and its switch.
QUrl recordingChunksURL(const QUrl &base);

} // namespace CaptureCalls
