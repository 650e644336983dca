#include "backend/capture/CaptureCalls.h"

namespace CaptureCalls {

QCoro::Task<StatusPayload> captureJob(QString jobId, AccountGrant grant)
{
    const QString token = AccountCalls::tokenOf(grant);
    co_return co_await TovrinNativeCaptureAPI::captureJob(jobId, token);
}

QCoro::Task<NativeCaptureServerStage> captureStage(QString captureId, AccountGrant grant)
{
    const QString token = AccountCalls::tokenOf(grant);
    co_return co_await TovrinNativeCaptureAPI::captureStage(captureId, token);
}

TovrinNativeCaptureAPI::URLRequest captureUploadRequest(const NativeCaptureUploadJob &job, const AccountGrant &grant)
{
    return TovrinNativeCaptureAPI::captureUploadRequest(job, AccountCalls::tokenOf(grant));
}

QCoro::Task<DirectUploadTicket> beginDirectUpload(NativeCaptureUploadJob job, qint64 fileSize, AccountGrant grant)
{
    const QString token = AccountCalls::tokenOf(grant);
    co_return co_await TovrinNativeCaptureAPI::beginDirectUpload(job, fileSize, token);
}

QCoro::Task<StatusPayload> completeDirectUpload(NativeCaptureUploadJob job, AccountGrant grant,
                                                ProgressiveFinish stream, std::optional<double> streamedSeconds)
{
    const QString token = AccountCalls::tokenOf(grant);
    co_return co_await TovrinNativeCaptureAPI::completeDirectUpload(job, token, stream, streamedSeconds);
}

} // namespace CaptureCalls
