#pragma once

#include "NativeCaptureTransfers.h"
#include "backend/api/HTTPSend.h"
#include "backend/models/NativeCaptureUploadJob.h"

#include <QCoroTask>
#include <QString>

class NativeCaptureUploader;

// What the upload queue does with one finished transfer: judges what came back and sends the
// job on (its next resumable piece, the completion call), sends it again (a fresh token, a busy
// backend's waits, the retry schedule) or ends it.
class NativeCaptureDelivery
{
public:
    explicit NativeCaptureDelivery(NativeCaptureUploader &queue);

    QCoro::Task<> deliver(NativeCaptureTransferOutcome outcome, QString captureId);

private:
    // A direct upload's transfer, whole or one resumable piece.
    QCoro::Task<> deliverDirectUpload(NativeCaptureTransferOutcome outcome, NativeCaptureUploadJob job);
    // Sends the job's next resumable piece; a failure to build it books a retry, or ends the job
    // when it is the storage's refusal.
    QCoro::Task<> sendNextPiece(NativeCaptureUploadJob job);
    // The request and file of the job's next send under a fresh token; false when the job may
    // not go again (no account, deleted, changed meanwhile when requireUnchanged).
    QCoro::Task<bool> prepareResend(NativeCaptureUploadJob &job, HTTPRequest &request, QString &file,
                                    bool requireUnchanged);

    NativeCaptureUploader &m_queue;
};
