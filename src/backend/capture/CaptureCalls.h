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

} // namespace CaptureCalls
