#pragma once

#include "platform/AudioCapture.h"

#include <QObject>
#include <functional>
#include <memory>

class CapturePipeline;

// The microphone: the sound server's default input, read into the pipeline's microphone track.
class MicrophoneCapture : public QObject
{
    Q_OBJECT
public:
    MicrophoneCapture(std::shared_ptr<CapturePipeline> pipeline, AudioBackend *backend = nullptr,
                      QObject *parent = nullptr);
    ~MicrophoneCapture() override;

    // Stops any running capture first, so a start is also a restart. Throws CaptureError
    // (no input) or AudioError.
    void start();
    // Does nothing when not capturing.
    void stop();
    bool isCapturing() const { return m_stream != nullptr; }

    // The default input changed; called on the main thread.
    std::function<void()> onConfigurationChange;

private:
    std::shared_ptr<CapturePipeline> m_pipeline;
    AudioBackend *m_backend;
    std::unique_ptr<AudioCaptureStream> m_stream;
};
