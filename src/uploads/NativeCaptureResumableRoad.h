#pragma once

#include "TovrinResumableUpload.h"
#include "backend/api/HTTPSend.h"
#include "backend/models/NativeCaptureUploadJob.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>

class QNetworkAccessManager;
struct NativeCaptureTransferOutcome;

// The capture upload queue's jobs on the resumable road: the next piece of a job's file and the
// judging of a sent one, the road's record of the upload kept in the job between attempts.
class NativeCaptureResumableRoad
{
public:
    // A new ticket for the job, kept in it; false when none came (or the queue is gone).
    using Renew = std::function<QCoro::Task<bool>(NativeCaptureUploadJob &job)>;

    // Whether the job carries all a resumable piece needs.
    static bool isResumable(const NativeCaptureUploadJob &job);

    // The PATCH of the job's next piece, cut into chunkFile; the job keeps the upload and the
    // piece. A signature the storage refuses on the HEAD or the POST is renewed once and the
    // step asked again; a second refusal is the storage's refusal.
    static QCoro::Task<HTTPRequest> nextRequest(NativeCaptureUploadJob &job, QString file, QString chunkFile,
                                                QNetworkAccessManager *session, std::function<QDateTime()> now,
                                                Renew renew);

    // Judges the piece in flight from what its transfer brought back; the job keeps the road's
    // record. A refusal is thrown.
    static QCoro::Task<TovrinResumableUpload::Verdict> judge(NativeCaptureUploadJob &job,
                                                             NativeCaptureTransferOutcome transfer,
                                                             QNetworkAccessManager *session);
};
