#pragma once

#include "AudioCapture.h"

#include <QList>
#include <QVector>
#include <functional>
#include <mutex>

class FakeAudioBackend;

// A capture that delivers what a test pushes, on the test's thread.
class FakeAudioCapture final : public AudioCaptureStream
{
public:
    FakeAudioCapture(FakeAudioBackend *backend, AudioCaptureOptions options);
    ~FakeAudioCapture() override;

    void start() override;
    void stop() override;
    QString sourceName() const override;

    const AudioCaptureOptions &options() const { return m_options; }
    bool running() const { return m_running; }

    // Delivers interleaved float samples as if the server had captured them.
    void push(const QVector<float> &interleaved, int channels, int sampleRate, double hostSeconds);
    // Delivers interleaved 16-bit samples.
    void pushInt16(const QVector<qint16> &interleaved, int channels, int sampleRate, double hostSeconds);
    void raise(AudioEvent event, const QString &detail = {});
    // Tells what the sound server's check of the stream's source found.
    void reportSource(bool recordsMonitor, const QString &source);

private:
    friend class FakeAudioBackend;
    struct Registry;
    std::shared_ptr<Registry> m_registry;
    AudioCaptureOptions m_options;
    bool m_running = false;
    QString m_source;
};

// A sound server in memory: which devices exist, which starts fail, which captures run.
class FakeAudioBackend final : public AudioBackend
{
public:
    FakeAudioBackend();
    ~FakeAudioBackend() override;
    FakeAudioBackend(const FakeAudioBackend &) = delete;
    FakeAudioBackend &operator=(const FakeAudioBackend &) = delete;

    std::unique_ptr<AudioCaptureStream> createCapture(const AudioCaptureOptions &options) override;
    bool microphoneAvailable() override { return hasMicrophone; }
    bool systemAudioAvailable() override { return hasMonitor; }
    bool openSoundSettings() override
    {
        ++settingsOpened;
        return settingsProgramInstalled;
    }

    // Answers "unreachable" to this many checks first (a server that is restarting).
    bool waitForServer(int, const std::atomic<bool> &) override;
    void setUnreachableChecks(int count);

    // The running capture of a target, or nullptr.
    FakeAudioCapture *running(AudioTarget target) const;
    int starts(AudioTarget target) const;

    bool hasMicrophone = true;
    bool hasMonitor = true;
    bool hasEchoCancel = false;
    bool settingsProgramInstalled = true;
    int settingsOpened = 0;
    // The next starts of a target fail with this error (counted down per failure).
    void failNextStarts(AudioTarget target, int count, AudioError error);
    // Runs on the starting thread after each successful start, before start() returns: a test
    // raises here what a server reports the moment a stream is connected.
    std::function<void(FakeAudioCapture *)> afterStart;

private:
    friend class FakeAudioCapture;
    struct Failure
    {
        AudioTarget target;
        int remaining;
        AudioError error;
    };
    // Shared with the captures, which may outlive this server: the recorder lets go of a capture
    // only once a reconnect it cancelled has ended, possibly after a test has ended too.
    std::shared_ptr<FakeAudioCapture::Registry> m_registry;
    QList<Failure> m_failures;
    QList<QPair<AudioTarget, int>> m_starts;
    int m_unreachableChecks = 0;
};
