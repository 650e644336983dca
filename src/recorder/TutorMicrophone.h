#pragma once

#include "platform/AudioCapture.h"
#include "platform/TovrinError.h"

#include <QByteArray>
#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

struct SwrContext;

// Why the tutor's microphone cannot start, with the sentence for the user.
class TutorMicrophoneError : public TovrinError
{
public:
    enum class Kind { noMicrophone, unsupportedFormat };
    explicit TutorMicrophoneError(Kind kind);
    Kind kind() const { return m_kind; }
    static QString sentence(Kind kind);

private:
    Kind m_kind;
};

// The user's voice for the tutor page: an echo-cancelled input when the sound server offers one,
// converted to 16 kHz mono signed 16-bit and handed out in chunks of 1600 bytes (50 ms).
// Nothing is written to disk and nothing is played back.
class TutorMicrophone : public QObject
{
    Q_OBJECT
public:
    static constexpr int chunkBytes = 1600;
    static constexpr int targetRate = 16000;
    static constexpr int inputRate = 48000;

    explicit TutorMicrophone(AudioBackend *backend = nullptr, QObject *parent = nullptr);
    ~TutorMicrophone() override;

    // Called on the microphone's own serial thread, one chunk at a time, in order.
    std::function<void(const QByteArray &chunk)> onChunk;
    // "device-changed" or "engine"; on the main thread, after the microphone stopped, at most once
    // per start.
    std::function<void(const QString &reason)> onStopped;

    // Main thread. Throws TutorMicrophoneError or AudioError.
    void start();
    // Main thread; safe when not streaming.
    void stop();
    bool isStreaming() const { return m_stream != nullptr; }
    // The input being read (empty while stopped).
    QString sourceName() const;

    // Adds converted bytes to the carry and hands out every whole chunk. Runs on the serial
    // thread; bytes of an earlier start (another generation) are dropped.
    void append(const QByteArray &bytes, quint64 generation);
    quint64 generation() const { return m_generation.load(); }

private:
    void reportStop(const QString &reason, quint64 generation);

    AudioBackend *m_backend;
    std::unique_ptr<AudioCaptureStream> m_stream;
    QThread m_queueThread;
    QObject *m_queue = nullptr; // lives on m_queueThread
    QByteArray m_carry;         // touched only on the queue thread
    std::atomic<quint64> m_generation{0};
};
