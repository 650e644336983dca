#include "recorder/InlineRecordingSession.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "platform/Tasks.h"

#include <QFileInfo>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

InlineRecordingSession::InlineRecordingSession(NativeCapturePurpose purpose, Dependencies dependencies,
                                               std::function<void(const NativeCaptureResult &)> onCompleted,
                                               std::function<void()> onClosed, QObject *parent)
    : QObject(parent),
      m_purpose(purpose),
      m_deps(std::move(dependencies)),
      m_audio(new AudioLevelMonitor(NativeRecordingInbox::Kind::recording,
                                    {m_deps.inbox, m_deps.backend, m_deps.clock, m_deps.notices}, this)),
      m_onCompleted(std::move(onCompleted)),
      m_onClosed(std::move(onClosed))
{
    if (!m_deps.beginCapture)
        m_deps.beginCapture = &TovrinNativeCaptureAPI::beginCaptureInBackground;
    QPointer<InlineRecordingSession> self(this);
    m_audio->onLimitReached = [self] {
        if (self)
            self->stopAndSave();
    };
}

InlineRecordingSession::~InlineRecordingSession() = default;

void InlineRecordingSession::setStatus(const QString &text)
{
    if (m_statusText == text)
        return;
    m_statusText = text;
    changed();
}

QCoro::Task<> InlineRecordingSession::start()
{
    m_startedSignedIn = m_deps.account && m_deps.account->isSignedIn();
    Tasks::Guard guard(this);
    co_await guard(m_audio->start());
    if (m_isResolved) {
        m_audio->discard();
        co_return;
    }
    if (const auto location = m_audio->recordingURL())
        m_deps.inbox->track(*location, m_purpose);
    setStatus(m_audio->message() == u"Recording audio."_s ? u"Saving automatically"_s : m_audio->message());
}

void InlineRecordingSession::stopAndSave()
{
    if (m_saving || m_isFinishing)
        return;
    m_saving = true;
    // The task keeps the session until it ends: the owner may close it meanwhile.
    Tasks::launch(finish(), nullptr, [self = QPointer<InlineRecordingSession>(this)] {
        if (!self)
            return;
        self->m_saving = false;
        emit self->saveEnded();
    });
}

QCoro::Task<> InlineRecordingSession::finish()
{
    if (m_isFinishing)
        co_return;
    if (!m_pendingRecording && !m_audio->isRecording()) {
        setStatus(u"No active recording to save."_s);
        co_return;
    }
    m_isFinishing = true;
    setStatus(u"Preparing audio."_s);
    if (!m_pendingRecording) {
        m_pendingRecording = m_audio->stopAndReturnRecording();
        if (!m_pendingRecording) {
            m_isFinishing = false;
            setStatus(m_audio->message());
            co_return;
        }
    }
    Tasks::Guard guard(this);
    const NativeAudioRecording recording = co_await guard(m_deps.inbox->finalize(*m_pendingRecording));
    m_pendingRecording = recording;
    m_deps.inbox->markFinished(recording, m_purpose);
    if (m_isResolved)
        m_deps.inbox->release(recording.fileName);
    const bool signedIn = m_deps.account && m_deps.account->isSignedIn();
    setStatus(signedIn ? u"Saving session with Tovrin."_s : u"Sending audio to Tovrin."_s);

    const double ms = recording.duration * 1000.0;
    const qint64 durationMs = std::isfinite(ms) && ms >= 0 && ms < 9.0e18 ? qint64(ms) : 0;
    std::optional<NativeCaptureResult> result;
    std::exception_ptr failure;
    try {
        result = co_await guard(m_deps.beginCapture(m_deps.account, m_startedSignedIn, recording.url,
                                                    recording.fileName, recording.mimeType, durationMs, QString(),
                                                    m_purpose, NativeAudioOrigin::recording));
    } catch (const Tasks::ObjectGone &) {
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
            m_deps.inbox->markFinished(recording, m_purpose);
            m_deps.inbox->release(recording.fileName);
        }
        m_isResolved = true;
        m_statusText = result->statusText();
        m_pendingRecording.reset();
        changed();
        if (m_onCompleted)
            m_onCompleted(*result);
        if (m_onClosed)
            m_onClosed();
        co_return;
    }
    if (m_isResolved)
        co_return;
    const auto captureError = Tasks::errorAs<NativeCaptureError>(failure);
    if (captureError && captureError->kind() == NativeCaptureError::Kind::queuedForUpload) {
        m_isFinishing = false;
        preserveRecording();
        if (m_onClosed)
            m_onClosed();
        co_return;
    }
    m_isFinishing = false;
    m_statusText = TovrinNativeCaptureAPI::friendly(failure);
    changed();
}

void InlineRecordingSession::preserveRecording()
{
    m_isResolved = true;
    if (!m_pendingRecording && m_audio->isRecording())
        m_pendingRecording = m_audio->stopAndReturnRecording();
    if (m_pendingRecording) {
        m_deps.inbox->markFinished(*m_pendingRecording, m_purpose);
        m_deps.inbox->release(m_pendingRecording->fileName);
    }
    m_pendingRecording.reset();
    changed();
}
