#pragma once

#include "platform/AudioCapture.h"

#include <QCoroTask>
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class CapturePipeline;

// The microphone: the sound server's default input, read into the pipeline's microphone track.
class MicrophoneCapture : public QObject
{
    Q_OBJECT
public:
    MicrophoneCapture(std::shared_ptr<CapturePipeline> pipeline, AudioBackend *backend = nullptr,
                      QObject *parent = nullptr);
    ~MicrophoneCapture() override;

    // Stops any running capture first. Throws CaptureError (no input) or AudioError.
    void start();
    // Stops the capture, or a restart under way. Does nothing when not capturing.
    void stop();
    bool isCapturing() const { return m_stream != nullptr; }

    // Starts the capture again off the main thread. When the sound server is gone (restarting),
    // waits up to serverWaitMs for it to accept connections first. Ends quietly when stop() or
    // another restart comes first; throws what start() throws otherwise.
    QCoro::Task<> restart(int serverWaitMs);
    bool isRestarting() const { return m_attempt != nullptr; }

    // The input changed, or the stream ended (the server restarted, the device went away, the
    // user ended it in a volume control): the capture should start again. On the main thread.
    std::function<void()> onConfigurationChange;
    // The stream has recorded a monitor (the computer's own output) instead of an input for a
    // while (true), or records an input again (false). On the main thread.
    std::function<void(bool recordsMonitor)> onSourceChange;

private:
    struct Attempt
    {
        std::atomic<bool> cancelled{false};
        // On the main thread: the number of the stream being connected, and whether it reported
        // a change or its end meanwhile.
        quint64 stream = 0;
        bool changed = false;
        std::optional<bool> recordsMonitor;
    };

    AudioBackend &backend() const;
    // A new stream and its number. Streams are told apart by number, never by address: a report
    // of a stream that was just let go can arrive after a new one took its place in memory.
    std::shared_ptr<AudioCaptureStream> makeStream(quint64 *number);
    // On the main thread: a stream of ours reported a change of input or its end.
    void streamReported(quint64 number);
    void sourceReported(quint64 number, bool recordsMonitor);

    std::shared_ptr<CapturePipeline> m_pipeline;
    AudioBackend *m_backend;
    std::shared_ptr<AudioCaptureStream> m_stream;
    quint64 m_streamNumber = 0; // of m_stream
    quint64 m_lastNumber = 0;
    std::shared_ptr<Attempt> m_attempt;
};
