#include "NativeCaptureFinisher.h"

#include "NativeCaptureUploader.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"

#include <QFile>
namespace {

QString kindName(const NativeCaptureUploadJob &job)
{
    return job.purpose == NativeCapturePurpose::Lecture ? QStringLiteral("Lecture") : QStringLiteral("Meeting");
}

} // namespace

NativeCaptureFinisher::NativeCaptureFinisher(NativeCaptureUploader &queue)
    : m_queue(queue)
{
}

QString NativeCaptureFinisher::finishedKey(const QString &owner, const QString &fileName) const
{
    return owner + QLatin1Char('\n') + fileName;
}

std::optional<NativeCaptureResult> NativeCaptureFinisher::finishedResult(const QString &fileName) const
{
    const QString owner = m_queue.m_account ? m_queue.m_account->userId() : QString();
    // Results of the signed-in account, or of a capture made while nobody was signed in.
    for (const QString &key : {finishedKey(owner, fileName), finishedKey(QString(), fileName)}) {
        const auto it = m_finishedResults.constFind(key);
        if (it != m_finishedResults.cend())
            return *it;
    }
    return std::nullopt;
}

void NativeCaptureFinisher::finishDirect(const NativeCaptureUploadJob &job, const Outcome &outcome)
{
    m_queue.dropJob(job.captureId, job.uploadFileName);
    m_queue.m_jobs.deleteJob(job.captureId);
    if (const auto *result = std::get_if<NativeCaptureResult>(&outcome)) {
        if (result->savedToCloud && result->audioSaved) {
            if (job.location == NativeCaptureUploadJob::Location::recordingInbox) {
                if (m_queue.m_services.removeInboxRecording)
                    m_queue.m_services.removeInboxRecording(job.uploadFileName);
            } else if (const auto audio = m_queue.m_jobs.fileURL(job)) {
                QFile::remove(*audio);
            }
        }
    } else if (job.location == NativeCaptureUploadJob::Location::staged) {
        if (const auto audio = m_queue.m_jobs.fileURL(job))
            QFile::remove(*audio);
    }
    finish(job.captureId, outcome, job, false);
}

void NativeCaptureFinisher::finish(const QString &captureId, const Outcome &outcome,
                                   const std::optional<NativeCaptureUploadJob> &job, bool keptForResend)
{
    const bool someoneWaited = m_queue.m_waiters.isWaitedFor(captureId);
    m_queue.m_waiters.release(captureId, outcome);
    if (!job)
        return;
    // A job of another account: its owner hears of it at the next sign-in, nobody else.
    if (!m_queue.belongsToCurrentAccount(*job))
        return;
    // A capture the user deleted ends without a word.
    const bool deleted
        = m_queue.m_services.deletedCaptureIds && m_queue.m_services.deletedCaptureIds().contains(captureId);
    auto notify = [&](const QString &title, const QString &body) {
        if (!deleted && m_queue.m_services.notify)
            m_queue.m_services.notify(title, body);
    };
    const QString kind = kindName(*job);
    if (const auto *error = std::get_if<std::exception_ptr>(&outcome)) {
        if (deleted)
            return;
        if (m_queue.m_services.refreshInbox)
            m_queue.m_services.refreshInbox();
        const QString text = TovrinNativeCaptureAPI::friendly(*error);
        if (m_queue.m_services.markCaptureFailed)
            m_queue.m_services.markCaptureFailed(captureId, text);
        QString body;
        if (keptForResend)
            body = text + QStringLiteral(" It is kept on this computer and sent again when you open Tovrin.");
        else if (job->location == NativeCaptureUploadJob::Location::recordingInbox)
            body = text + QStringLiteral(" Open Tovrin to save it again from Not saved yet on Home.");
        else
            body = text + QStringLiteral(" Import the file again to retry.");
        notify(kind + QStringLiteral(" not saved yet"), body);
        return;
    }
    const auto &result = std::get<NativeCaptureResult>(outcome);
    if (!someoneWaited) {
        // A deleted capture keeps no result; the session list removes its session on the server.
        if (!deleted && (!result.savedToCloud || result.audioSaved))
            m_finishedResults.insert(finishedKey(job->ownerUserId.value_or(QString()), job->uploadFileName), result);
        if (m_queue.m_services.upsertCapture)
            m_queue.m_services.upsertCapture(result);
    }
    QString body;
    if (result.savedToCloud && result.audioSaved)
        body = result.title + QStringLiteral(" is ready in Sessions.");
    else if (result.savedToCloud)
        body = result.title + QStringLiteral(" is in Sessions. Its audio is still on this computer.");
    else
        body = QStringLiteral("Transcript ready. Sign in to save sessions.");
    notify(kind + QStringLiteral(" saved"), body);
}

// The road of one job after it was queued, up to its stored audio: transfer requests (ticket,
// resumable piece, whole file), the transfers themselves, the judgement of their outcome and the
// retry schedule.
