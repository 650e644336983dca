#pragma once

#include "platform/AudioCapture.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class CapturePipeline;

// The computer's own audio: the monitor of the sound server's default output, followed when the
// default output changes, read into the pipeline's computer-audio track.
class SystemAudioCapture : public QObject
{
    Q_OBJECT
public:
    SystemAudioCapture(std::shared_ptr<CapturePipeline> pipeline, AudioBackend *backend = nullptr,
                       QObject *parent = nullptr);
    ~SystemAudioCapture() override;

    // Stops first; connects off the main thread. Throws CaptureError (no output) or AudioError.
    QCoro::Task<> start();
    // Never fails; no onStopped call follows.
    QCoro::Task<> stop();
    bool isCapturing() const;
    // The monitor being read (empty while stopped).
    QString sourceName() const;

    // The stream ended by itself: userStopped is true when the user stopped it (for example
    // in a volume control). Called on the main thread.
    std::function<void(bool userStopped)> onStopped;

private:
    // On the main thread: a stream reported its end.
    void streamEnded(AudioCaptureStream *raw, bool userStopped);

    std::shared_ptr<CapturePipeline> m_pipeline;
    AudioBackend *m_backend;
    mutable std::mutex m_lock;
    std::shared_ptr<AudioCaptureStream> m_stream;
    quint64 m_generation = 0;
    // The stream start() is connecting, and how it ended if it did before start() took it on.
    AudioCaptureStream *m_connecting = nullptr;
    std::optional<bool> m_endedWhileConnecting;
};
