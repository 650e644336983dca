#include "backend/capture/CaptureCalls.h"

#include "backend/NativeBackendConfiguration.h"

using namespace Qt::Literals::StringLiterals;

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

QUrl completeCaptureURL(const QUrl &base, bool lecture)
{
    return NativeBackendConfiguration::join(base, lecture ? u"/api/native/complete-lecture"_s
                                                          : u"/api/native/complete-recording"_s);
}

QUrl beginUploadURL(const QUrl &base)
{
    return NativeBackendConfiguration::join(base, u"/api/uploads/begin"_s);
}

QUrl completeUploadURL(const QUrl &base)
{
    return NativeBackendConfiguration::join(base, u"/api/uploads/complete"_s);
}

std::optional<QUrl> captureJobURL(const QUrl &base, const QString &jobId)
{
    const std::optional<QString> segment = TovrinNativeCaptureAPI::pathSegment(jobId);
    if (!segment)
        return std::nullopt;
    return NativeBackendConfiguration::join(base, u"/api/jobs/"_s + *segment);
}

QUrl captureStatusURL(const QUrl &base)
{
    return NativeBackendConfiguration::join(base, u"/api/native/capture-status"_s);
}

QUrl recordingChunksURL(const QUrl &base)
{
    return NativeBackendConfiguration::join(base, u"/api/recording-chunks"_s);
}

} // namespace CaptureCalls
