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

// The save queue's JSON call under the account's token: "Accept" JSON, and "Content-Type" JSON
// when it carries a body.
HTTPRequest jsonRequest(const QUrl &url, const QByteArray &method, const std::optional<QByteArray> &body,
                        const AccountGrant &grant, int timeoutMs);
// The server's stage of a capture; empty when the base gives no address.
std::optional<HTTPRequest> captureStatusRequest(const QUrl &base, const QString &captureId, const AccountGrant &grant);

// The save queue's whole-file form, for servers without the direct-upload endpoints: the audio
// file is the body, the capture's facts travel in "X-" headers (percent-encoded when a text one
// is not plain ASCII, with "X-Header-Encoding: percent").
struct WholeFileCapture
{
    QString captureId;
    QString fileName;
    qint64 durationMs = 0;
    QString title;
    bool lecture = false;
    QString captureMode;
    QString platform;
    QString timeZone;
};
HTTPRequest wholeFileCaptureRequest(const QUrl &base, const WholeFileCapture &capture, const AccountGrant &grant);

// A PUT to a signed storage address that replaces what is there; the caller gives the body.
HTTPRequest storagePut(const QUrl &signedURL, const QString &contentType, int timeoutMs);

// The streaming outbox's switch (GET) and its chunk actions (a JSON body).
HTTPRequest recordingChunksSwitchRequest(const QUrl &base, const AccountGrant &grant);
HTTPRequest recordingChunksRequest(const QUrl &base, const QByteArray &body, const AccountGrant &grant);

} // namespace CaptureCalls
