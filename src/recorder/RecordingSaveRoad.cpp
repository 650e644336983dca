/*
 * Carries one recording from the recorder through finalizing to the capture call. startSave
 * launches the finishRecording coroutine, and the outcome decides whether the inbox entry is
 * removed, released or left alone. preserveRecording and deleteRecording can end the road while
 * that coroutine is suspended; they share m_isResolved with it, so it reads the flag again after
 * waiting. m_pendingRecording outlives a failed send, which lets another startSave retry after the
 * recorder has stopped.
 */
#include "recorder/RecordingSaveRoad.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/capture/CaptureClient.h"
#include "platform/Tasks.h"
#include "recorder/AudioLevelMonitor.h"

#include <QFileInfo>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Milliseconds of a duration in seconds, truncated; 0 for what the recorder never reports
// (not finite, negative, beyond 64 bits), which the capture call then measures from the file.
qint64 wholeMilliseconds(double seconds)
{
    const double ms = seconds * 1000.0;
    // The upper bound lies below the largest 64-bit value, about 9.22e18, so the cast is defined.
    // 1.2345 seconds give 1234.
    return std::isfinite(ms) && ms >= 0 && ms < 9.0e18 ? qint64(ms) : 0;
}

} // namespace

RecordingSaveRoad::RecordingSaveRoad(NativeCapturePurpose purpose, AudioLevelMonitor *recorder,
                                     Dependencies dependencies, Close close, QObject *parent)
    : QObject(parent), m_purpose(purpose), m_recorder(recorder), m_deps(std::move(dependencies)), m_close(close)
{
    if (!m_deps.beginCapture)
        m_deps.beginCapture = CaptureClient::starter(nullptr);
    if (!m_deps.finalize) {
        // The inbox is held weakly: if it is gone when the task runs, the recording passes through
        // unchanged.
        QPointer<NativeRecordingInbox> inbox = m_deps.inbox;
        m_deps.finalize = [inbox](NativeAudioRecording recording) -> QCoro::Task<NativeAudioRecording> {
            if (!inbox)
                co_return recording;
            co_return co_await inbox->finalize(std::move(recording));
        };
    }
}

void RecordingSaveRoad::noteRecordingStarts()
{
    // Sampled at the start and handed to beginCapture later, so signing in or out during the
    // recording does not change that argument. The status text uses the current state instead.
    m_startedSignedIn = m_deps.account && m_deps.account->isSignedIn();
}

void RecordingSaveRoad::setStatus(const QString &text)
{
    if (m_statusText == text)
        return;
    m_statusText = text;
    changed();
}

void RecordingSaveRoad::resolve()
{
    if (m_isResolved)
        return;
    m_isResolved = true;
    changed();
}

void RecordingSaveRoad::startSave()
{
    // The flags cover different spans: cancelSaveTask clears m_saving, while m_isFinishing still
    // blocks a second run as long as the first is under way.
    if (m_saving || m_isFinishing)
        return;
    m_saving = true;
    // The number tells an old task from a new one. If save 1 is cancelled, the count becomes 2 and
    // the next save is 3; when task 1 ends, 1 differs from 3 and m_saving stays set.
    const int generation = ++m_saveGeneration;
    Tasks::launch(finishRecording(), nullptr, [self = QPointer<RecordingSaveRoad>(this), generation] {
        if (!self)
            return;
        if (self->m_saveGeneration == generation)
            self->m_saving = false;
        emit self->saveEnded();
    });
}

void RecordingSaveRoad::cancelSaveTask()
{
    // The road goes on to its end; isResolved keeps it off the owner.
    m_saving = false;
    ++m_saveGeneration;
}

QCoro::Task<> RecordingSaveRoad::finishRecording()
{
    if (m_isFinishing)
        co_return;
    // A recording kept from a failed attempt is enough here; the recorder need not be running.
    if (!m_pendingRecording && !(m_recorder && m_recorder->isRecording())) {
        setStatus(u"No active recording to save."_s);
        co_return;
    }
    m_isFinishing = true;
    setStatus(u"Preparing audio."_s);
    if (!m_pendingRecording) {
        m_pendingRecording = m_recorder->stopAndReturnRecording();
        if (!m_pendingRecording) {
            m_isFinishing = false;
            setStatus(m_recorder->message());
            co_return;
        }
    }

    Tasks::Guard guard(this);
    const NativeAudioRecording recording = co_await guard(m_deps.finalize(*m_pendingRecording));
    // The finalized recording replaces the raw one, so a retry or preserveRecording works with it.
    m_pendingRecording = recording;
    m_deps.inbox->markFinished(recording, m_purpose);
    // Left meanwhile: the recording is listed as unsaved at once; the road still hands it over.
    if (m_isResolved)
        m_deps.inbox->release(recording.fileName);
    const bool signedIn = m_deps.account && m_deps.account->isSignedIn();
    setStatus(signedIn ? u"Saving session with Tovrin."_s : u"Sending audio to Tovrin."_s);

    std::optional<NativeCaptureResult> result;
    std::exception_ptr failure;
    try {
        result = co_await guard(m_deps.beginCapture(m_startedSignedIn, recording.url,
                                                    recording.fileName, recording.mimeType,
                                                    wholeMilliseconds(recording.duration), QString(), m_purpose,
                                                    NativeAudioOrigin::recording));
    } catch (const Tasks::ObjectGone &) {
        // This handler must stand before the catch-all, which would store the exception and go on
        // to use members of an object that is gone.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }

    if (result) {
        const NativeSessionRecord &session = result->session;
        if (result->savedToCloud && result->audioSaved) {
            m_deps.inbox->remove(QFileInfo(recording.url).fileName(), true);
        } else if (session.pendingCaptureId && !session.captureFailure) {
            // Still travelling: the upload queue takes the file out of the inbox once saved.
        } else {
            // Reached when the capture was not stored together with its audio and is not pending
            // without a failure either. The file stays in the inbox and is released as unsaved.
            m_deps.inbox->markFinished(recording, m_purpose);
            m_deps.inbox->release(recording.fileName);
        }
        // Read before the flag is set, to tell whether the road was already resolved. In that case
        // onClose runs only with Close::always, while onCompleted runs either way.
        const bool wasResolved = m_isResolved;
        m_isResolved = true;
        m_statusText = result->statusText();
        m_pendingRecording.reset();
        changed();
        if (onCompleted)
            onCompleted(*result);
        if ((m_close == Close::always || !wasResolved) && onClose)
            onClose();
        // m_isFinishing stays set after a result, so a later startSave on this road does nothing.
        co_return;
    }
    if (m_isResolved)
        co_return;
    const auto captureError = Tasks::errorAs<NativeCaptureError>(failure);
    if (captureError && captureError->kind() == NativeCaptureError::Kind::queuedForUpload) {
        // Offline: the upload queue has the file; it waits among the unsaved recordings.
        m_isFinishing = false;
        preserveRecording();
        if (onClose)
            onClose();
        co_return;
    }
    m_isFinishing = false;
    // m_pendingRecording is kept here and m_isFinishing is cleared, so startSave can try again.
    m_statusText = TovrinNativeCaptureAPI::sentenceFor(failure);
    changed();
}

void RecordingSaveRoad::preserveRecording()
{
    m_isResolved = true;
    cancelSaveTask();
    // Stops a recorder that is still running and takes its audio, so leaving in mid-recording
    // keeps what was captured.
    if (!m_pendingRecording && m_recorder && m_recorder->isRecording())
        m_pendingRecording = m_recorder->stopAndReturnRecording();
    if (m_pendingRecording) {
        m_deps.inbox->markFinished(*m_pendingRecording, m_purpose);
        m_deps.inbox->release(m_pendingRecording->fileName);
    }
    m_pendingRecording.reset();
    changed();
}

void RecordingSaveRoad::deleteRecording()
{
    m_isResolved = true;
    cancelSaveTask();
    if (m_pendingRecording)
        m_deps.inbox->remove(QFileInfo(m_pendingRecording->url).fileName(), false);
    m_pendingRecording.reset();
    // Before the recorder has been stopped there is no pending recording to remove, so the
    // recorder is told to discard as well.
    if (m_recorder)
        m_recorder->discard();
    changed();
}
