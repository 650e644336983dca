/*
 * Captures lectures for the class page, either by starting a recording or by uploading a picked
 * file. Each of these actions notes the activity's round before handing over to the commands, and
 * a late answer counts only while that round is still current. Recording and choosing report back
 * through signals. An upload marks the page busy, measures the file, sends it once the account has
 * a session, lists the new session in the store and keeps the result as the pending capture.
 */
#include "classes/ClassSeriesWorkspaceCapture.h"

#include "backend/NativeCaptureError.h"
#include "backend/stores/NativeSessionStore.h"
#include "classes/ClassSeriesWorkspaceActivity.h"
#include "classes/ClassSeriesWorkspaceCommands.h"
#include "classes/ClassWorkspacePage.h"

using namespace Qt::StringLiterals;
using namespace ClassWorkspacePage;

ClassSeriesWorkspaceCapture::ClassSeriesWorkspaceCapture(const ClassSeriesWorkspaceCommands &commands,
                                                         ClassSeriesWorkspaceActivity &activity,
                                                         NativeSessionStore *sessions, SignedIn signedIn,
                                                         QObject *parent)
    : QObject(parent)
    , m_commands(commands)
    , m_activity(activity)
    , m_sessions(sessions)
    , m_signedIn(std::move(signedIn))
{
}

QString ClassSeriesWorkspaceCapture::pendingText() const
{
    if (!m_pending)
        return {};
    return m_pending->title + u" is saved in Personal Sessions. Its class link still needs to be confirmed."_s;
}

void ClassSeriesWorkspaceCapture::startRecording(const QString &projectId, const QString &ownerUserId)
{
    m_activity.setMessage(QString());
    const quint64 gen = m_activity.round();
    // The callbacks may run after this object is destroyed, so they test a QPointer before
    // touching any member.
    QPointer<ClassSeriesWorkspaceCapture> self(this);
    m_commands.startRecording(
        projectId, ownerUserId,
        [self, gen](const QString &sessionId) {
            if (self && self->m_activity.current(gen))
                emit self->recorded(sessionId);
        },
        [self, gen](bool started, bool startProblem) {
            if (!self || !self->m_activity.current(gen))
                return;
            // When both flags are false neither branch runs, and the message stays as it was.
            if (started)
                self->m_activity.setMessage(recordingStarted);
            else if (startProblem)
                self->m_activity.setMessage(recordingFailed);
        });
}

void ClassSeriesWorkspaceCapture::choose()
{
    const quint64 gen = m_activity.round();
    QPointer<ClassSeriesWorkspaceCapture> self(this);
    m_commands.chooseFile([self, gen](const QString &path) {
        if (self && self->m_activity.current(gen) && !path.isEmpty())
            emit self->chosen(path);
    });
}

QCoro::Task<std::optional<QString>> ClassSeriesWorkspaceCapture::upload(QString path)
{
    const quint64 gen = m_activity.round();
    Tasks::Guard guard(this);
    m_activity.setBusy(true);
    std::optional<NativeCaptureResult> result;
    const auto duration = co_await guard(Tasks::attempt(m_commands.durationMs(path)));
    std::exception_ptr failure = duration.error;
    // The step captures this frame's locals by reference and leaves its outcome in `result`, so it
    // has to finish before this coroutine does. A failed duration read skips the upload.
    if (!failure)
        failure = (co_await guard(m_signedIn(gen, [&]() -> QCoro::Task<> {
                      result = co_await m_commands.upload(path, *duration.value);
                  }))).error;
    // This has to come before `result` is read: a step skipped because the page moved on leaves no
    // upload behind. The busy flag and the message are not touched on this exit.
    if (!m_activity.current(gen))
        co_return std::nullopt;
    if (failure) {
        // A queued upload still ends without a session id, but it gets its own message instead of
        // the general error.
        const auto captureError = Tasks::errorAs<NativeCaptureError>(failure);
        if (captureError && captureError->kind() == NativeCaptureError::Kind::queuedForUpload)
            m_activity.fail(keptOnComputer);
        else
            m_activity.fail(failure);
        co_return std::nullopt;
    }
    // The store may be gone by now; the pending capture is kept either way.
    if (m_sessions)
        m_sessions->upsertCapture(result->session, result->statusText());
    m_pending = result;
    m_activity.setBusy(false);
    co_return result->id;
}
