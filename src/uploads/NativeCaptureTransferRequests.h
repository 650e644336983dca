#pragma once

#include "CaptureJobFolder.h"
#include "NativeProgressiveCapture.h"
#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/api/HTTPSend.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "backend/models/NativeCaptureUploadJob.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <exception>
#include <optional>

class Clock;
class QNetworkAccessManager;

// The upload queue's requests for one job's transfer: the direct upload's ticket (and its
// renewal), the next resumable piece, the whole file for servers without direct uploads, and the
// completion call once the audio is stored. The job keeps what the tickets gave it.
class NativeCaptureTransferRequests : public QObject
{
public:
    // progressive: the in-window recordings' streaming; none when nothing streamed.
    NativeCaptureTransferRequests(const CaptureJobFolder &jobs, Clock &clock, AccountSession *account,
                                  NativeProgressiveCapture *progressive, QNetworkAccessManager *session);

    // The request that sends the job's audio: the next piece or the whole upload under a fresh
    // or still valid ticket, or the whole-file form. A connectivity failure throws
    // NativeCaptureError::queuedForUpload.
    QCoro::Task<HTTPRequest> transferRequest(NativeCaptureUploadJob &job, AccountGrant grant);
    // The completion of a direct upload, with how the recording's stream ended.
    QCoro::Task<TovrinNativeCaptureAPI::StatusPayload> completeDirect(NativeCaptureUploadJob job, AccountGrant grant);
    // The next piece's PATCH; a signature the storage refuses on the HEAD or the POST is
    // renewed once (a new ticket) and the step asked again.
    QCoro::Task<HTTPRequest> resumableRequest(NativeCaptureUploadJob &job);
    // A transfer held back until a later start: its token or signature may have run out.
    QCoro::Task<HTTPRequest> renewedDelayedRequest(QString captureId, HTTPRequest request);

    // The jobs of the signed-in account, and those made while nobody was signed in.
    bool belongsToCurrentAccount(const NativeCaptureUploadJob &job) const;

    // The storage's refusal as the queue tells it; none when the failure is not one.
    static std::optional<NativeCaptureError> storageRefusal(const NativeCaptureUploadJob &job,
                                                            const std::exception_ptr &failure);
    // Added to a failure of an in-window recording, whose audio stays in the inbox.
    static QString inboxKeptSentence();

private:
    // The direct upload's begin; an in-window recording gives streaming up when the backend
    // takes no direct uploads.
    QCoro::Task<TovrinNativeCaptureAPI::DirectUploadTicket> beginDirect(NativeCaptureUploadJob job, qint64 size,
                                                                        AccountGrant grant);
    // A new ticket for the job's resumable upload, kept in the job; false when none came.
    QCoro::Task<bool> renewTicket(NativeCaptureUploadJob &job);
    // Where the job's audio goes now, and when that was signed.
    void takeTicket(NativeCaptureUploadJob &job, const TovrinNativeCaptureAPI::DirectUploadTicket &ticket) const;

    const CaptureJobFolder &m_jobs;
    Clock &m_clock;
    QPointer<AccountSession> m_account;
    QPointer<NativeProgressiveCapture> m_progressive;
    QNetworkAccessManager *m_session;
};
