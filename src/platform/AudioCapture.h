#pragma once

#include "TovrinError.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

// Capturing audio from the sound server.
//
// A capture reads one source: the default input (the microphone), the monitor of the default
// output (the computer's own audio), or an echo-cancelled input when the server offers one.
// Buffers arrive on the audio thread, interleaved, stamped in host seconds: seconds on the
// monotonic clock (CLOCK_MONOTONIC), the same clock as Clock::monotonicMs().

// Seconds on the monotonic clock, with sub-millisecond precision.
double audioHostSeconds();

// Audio the captures of this process lost, counted on their audio threads since the program
// started (each loss is logged too). An overflow is the server's notice that a stream's buffer
// ran over; a shortfall is a stretch in which a stream delivered less audio than the monotonic
// clock says passed (the server, or the device, dropped it before the capture could read it).
struct AudioCaptureLosses
{
    qint64 overflows = 0;
    qint64 shortfalls = 0;
    double shortfallSeconds = 0;
};
AudioCaptureLosses audioCaptureLosses();
void countAudioOverflow();
void countAudioShortfall(double seconds);

// A failure of the sound server or a device, with the sentence for the user.
class AudioError : public TovrinError
{
public:
    enum class Kind {
        NoDevice,          // no such input or output on the server
        ServerUnavailable, // the sound server could not be reached
        StreamFailed       // the server refused or ended the stream
    };
    AudioError(Kind kind, QString message) : TovrinError(std::move(message)), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

enum class AudioTarget {
    DefaultSource,      // the default input, resolved by name when the capture starts
    DefaultSinkMonitor, // the monitor of the default output; follows the default output
    EchoCancelledSource // an echo-cancelled input when the server has one, else the default input
};

struct AudioCaptureOptions
{
    AudioTarget target = AudioTarget::DefaultSource;
    // Zero asks for the device's own rate and channel count.
    int sampleRate = 0;
    int channels = 0;
    // Signed 16-bit samples instead of 32-bit float.
    bool int16 = false;
    // Preferred size of one buffer, in milliseconds.
    int bufferMs = 50;
    QString streamName = QStringLiteral("Recording");
    QString mediaRole; // for example "phone" for a voice conversation
};

// One buffer of interleaved samples; data is valid only during the call.
struct AudioChunk
{
    const void *data = nullptr;
    qsizetype frames = 0;
    int channels = 0;
    int sampleRate = 0;
    bool isFloat = true;
    double hostSeconds = 0; // when the first frame was captured
};

enum class AudioEvent {
    DeviceChanged, // the default input changed while capturing it
    Failed,        // the stream or the connection to the server ended
    Killed         // the user ended the stream (for example in a volume control)
};

class AudioCaptureStream
{
public:
    using DataHandler = std::function<void(const AudioChunk &)>;
    using EventHandler = std::function<void(AudioEvent, const QString &detail)>;
    // A capture of the default input keeps checking where the server has its stream and moves
    // it to the default input when it sits elsewhere. This tells when the stream has recorded a
    // monitor (the computer's own output) instead of an input for longer than a moment, and
    // when it records an input again.
    using SourceHandler = std::function<void(bool recordsMonitor, const QString &source)>;

    virtual ~AudioCaptureStream() = default;

    // Both are called on the audio thread; set them before start().
    void setDataHandler(DataHandler handler) { m_onData = std::move(handler); }
    void setEventHandler(EventHandler handler) { m_onEvent = std::move(handler); }
    void setSourceHandler(SourceHandler handler) { m_onSource = std::move(handler); }

    // Connects and waits until audio flows or the start failed (throws AudioError).
    virtual void start() = 0;
    // Ends the capture; no handler runs once it returns. Safe to call at any time.
    virtual void stop() = 0;
    // The name of the source being read (empty while stopped).
    virtual QString sourceName() const = 0;

protected:
    DataHandler m_onData;
    EventHandler m_onEvent;
    SourceHandler m_onSource;
};

// The sound server: makes captures and answers what devices exist.
class AudioBackend
{
public:
    virtual ~AudioBackend() = default;

    virtual std::unique_ptr<AudioCaptureStream> createCapture(const AudioCaptureOptions &options) = 0;

    // The server has a default input.
    virtual bool microphoneAvailable() = 0;
    // The default output has a monitor source.
    virtual bool systemAudioAvailable() = 0;

    // Starts the sound settings program when one is installed; false when there is none.
    virtual bool openSoundSettings();

    // Blocks until the server accepts connections, at most timeoutMs or until cancelled is set;
    // whether it does. For a worker thread: a server that restarts comes back within moments.
    virtual bool waitForServer(int timeoutMs, const std::atomic<bool> &cancelled);

    // The machine's sound server (PulseAudio). A test hands its own backend to what it builds.
    static AudioBackend &shared();
};
