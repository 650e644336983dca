#pragma once

#include "recorder/NativeRecordingInbox.h"
#include "recorder/RecordingNotices.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class AudioBackend;
class AudioCaptureStream;
class Clock;

// A pause-aware stopwatch over a monotonic clock, in milliseconds.
struct NativeRecordingClock
{
    double accumulated = 0; // seconds of finished segments
    std::optional<qint64> segmentStartedAt;

    void resume(qint64 nowMs);
    void pause(qint64 nowMs);
    double total(qint64 nowMs) const;
};

// The recorder's two audio hooks: another application took the audio, and the sound server
// lost the stream. This desktop has no source for the first; the capture's own failure raises
// the second. Hooks run on this object's thread.
class NativeRecordingAudioSession : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    std::function<void()> onInterruptionBegan = [] {};
    std::function<void()> onMediaServicesReset = [] {};

    // Raises onMediaServicesReset when the stream fails or is ended by the user; set before the
    // stream starts. Replaces the stream observed before.
    void observe(AudioCaptureStream &stream);
    // No hook runs for the streams observed so far.
    void stopObserving();

private:
    quint64 m_generation = 0;
};

// The in-window recorder: records the default input into one file of the recording inbox as
// AAC (44100 Hz, mono) in ADTS frames, each frame on disk as soon as it is encoded so the growing
// file can be streamed; drives a level meter and a clock, pauses and resumes (pauses are left
// out of the file), and stops at 6300 seconds. Main thread only.
class AudioLevelMonitor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its recording")
    Q_PROPERTY(QList<qreal> levels READ levels NOTIFY levelsChanged)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY elapsedChanged)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY elapsedChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY stateChanged)
    Q_PROPERTY(bool isInterrupted READ isInterrupted NOTIFY stateChanged)
    Q_PROPERTY(bool atLimit READ atLimit NOTIFY stateChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY stateChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
public:
    static constexpr double meterPeriod = 0.08;
    static constexpr double meterFloorDb = -52;
    static constexpr double smallestLevel = 0.06;
    static constexpr double silenceDb = -160;
    static constexpr int historyLength = 54;
    static constexpr double lengthLimit = 6300;
    static constexpr int sampleRate = 44100;
    static constexpr int bitRate = 64000;

    struct Dependencies
    {
        NativeRecordingInbox *inbox = nullptr;
        AudioBackend *backend = nullptr; // the shared sound server when null
        Clock *clock = nullptr;          // the shared clock when null
        QPointer<RecordingNotices> notices; // none: no notices
    };

    AudioLevelMonitor(NativeRecordingInbox::Kind kind, Dependencies dependencies, QObject *parent = nullptr);
    ~AudioLevelMonitor() override;

    static QList<qreal> idleLevels();
    // "%02d:%02d" under an hour, "%d:%02d:%02d" from an hour.
    static QString formattedTime(double seconds);
    // A level in 0.06…1.0 from a power in dB below full scale.
    static double level(double averagePowerDb);

    // Starts a new recording; nothing while one exists.
    QCoro::Task<> start();
    Q_INVOKABLE void togglePause();
    // Ends the recording and describes its file; nothing without a recording.
    std::optional<NativeAudioRecording> stopAndReturnRecording();
    // Ends the recording and deletes its file.
    Q_INVOKABLE void discard();
    // One meter step (the timer's, every 0.08 seconds).
    void tick();
    // Another application took the audio: the recording holds until the user resumes (the
    // audio session's interruption hook).
    void beginInterruption();
    // The sound server lost the stream: keeps the file, waits for Stop (the audio session's
    // reset hook).
    void handleMediaServicesReset();
    // Writing the file failed; only the message changes. Any thread.
    void encodeErrorOccurred();

    NativeRecordingAudioSession *audioSession() const { return m_audioSession; }

    QList<qreal> levels() const { return m_levels; }
    double elapsed() const { return m_elapsed; }
    QString elapsedText() const { return formattedTime(m_elapsed); }
    bool isPaused() const { return m_isPaused; }
    bool isInterrupted() const { return m_isInterrupted; }
    bool atLimit() const { return m_atLimit; }
    bool isRecording() const { return m_recordingURL.has_value(); }
    QString message() const { return m_message; }
    std::optional<QString> recordingURL() const { return m_recordingURL; }

    // Installed by the owner; called once when the limit is reached.
    std::function<void()> onLimitReached;
    // Installed by the owner; started with the file when a recording stops, not waited for
    // (streaming sends the rest of the file).
    std::function<QCoro::Task<>(QString path)> progressiveStopped;

signals:
    void levelsChanged();
    void elapsedChanged();
    void stateChanged();
    void messageChanged();

private:
    struct Sink;
    bool tryRecording(const QString &location);
    void stop();
    void setMessage(const QString &message);
    void startTimer();
    void resumeAfterInterruption();
    void setSinkPaused(bool paused);
    qint64 nowMs() const;

    NativeRecordingInbox::Kind m_kind;
    Dependencies m_deps;
    NativeRecordingAudioSession *m_audioSession;
    QList<qreal> m_levels;
    double m_elapsed = 0;
    bool m_isPaused = false;
    bool m_isInterrupted = false;
    bool m_atLimit = false;
    QString m_message = QStringLiteral("Ready to record.");
    std::optional<QString> m_recordingURL;
    NativeRecordingClock m_clock;
    QTimer m_timer;
    std::unique_ptr<AudioCaptureStream> m_stream;
    std::shared_ptr<Sink> m_sink;
};
