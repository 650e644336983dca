#pragma once

#include "NativeCaptureJobPoller.h"
#include "backend/models/NativeCaptureUploadJob.h"

#include <QCoroTask>

class NativeCaptureUploader;

// What the upload queue does once a job's audio is stored: the completion call and its answer,
// and acting on how the server's processing of the capture ended.
class NativeCaptureCompletion
{
public:
    explicit NativeCaptureCompletion(NativeCaptureUploader &queue);

    // Takes the saved job on from where its audio is stored; one continuation of a capture at a time.
    QCoro::Task<> continueAfterUpload(NativeCaptureUploadJob given);
    // Ends the job or books its next attempt, by how its processing ended.
    QCoro::Task<> jobPollEnded(NativeCaptureUploadJob job, NativeCaptureJobPoller::Ending ending);

private:
    NativeCaptureUploader &m_queue;
};
