#pragma once

#include "platform/AudioCapture.h"
#include "platform/Clock.h"
#include "recorder/RecordingManifest.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class AudioSleepInhibitor;
class CapturePipeline;
class MicrophoneCapture;
class RecordingLibrary;
class RecordingWriter;
class SystemAudioCapture;

// Why the last start of the recorder failed.
struct StartProblem
{
    enum class Kind { failed, microphoneDenied, screenRecordingNeeded };
    Kind kind = Kind::failed;
    QString message; // the sentence of a failed start

    static StartProblem failed(QString message) { return {Kind::failed, std::move(message)}; }
    static StartProblem microphoneDenied() { return {Kind::microphoneDenied, {}}; }
    static StartProblem screenRecordingNeeded() { return {Kind::screenRecordingNeeded, {}}; }
    bool operator==(const StartProblem &) const = default;
};

// Drives the one desktop recording that can run at a time: permissions, captures, the recording
// folder and its writer, the live state the screens show, repairs while recording, the length
// limit, and the mixdown when it stops. Lives on the main thread.
class RecorderController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application owns the recorder.")
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString modeId READ modeId NOTIFY modeChanged)
    Q_PROPERTY(bool capturesSystemAudio READ capturesSystemAudio NOTIFY capturesSystemAudioChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged)
    Q_PROPERTY(int elapsedSeconds READ elapsedSeconds NOTIFY elapsedSecondsChanged)
    Q_PROPERTY(QList<qreal> levelHistory READ levelHistory NOTIFY levelHistoryChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(bool hasStartProblem READ hasStartProblem NOTIFY startProblemChanged)
    Q_PROPERTY(QString startProblemKind READ startProblemKind NOTIFY startProblemChanged)
    Q_PROPERTY(QString startProblemMessage READ startProblemMessage NOTIFY startProblemChanged)
    Q_PROPERTY(QString startedForApp READ startedForAppText NOTIFY startedForAppChanged)
public:
    enum class Phase { Idle, Starting, Recording, Finishing };
    Q_ENUM(Phase)

    // The account a new recording belongs to.
    struct Owner
    {
        QString id;
        QString email;
    };

    // Everything the controller talks to; tests replace each.
    struct Dependencies
    {
        RecordingLibrary *library = nullptr;
        AudioBackend *audio = nullptr;        // the sound server (AudioBackend::shared() when null)
        const Clock *clock = nullptr;         // host time = its monotonic time (Clock::shared() when null)
        AudioSleepInhibitor *sleep = nullptr; // created over the system bus when null
        bool timer = true;                    // false: the test calls tick() itself
        // Waits the given seconds before a reconnect; QCoro::sleepFor when empty.
        std::function<QCoro::Task<>(double seconds)> sleeper;
    };

    static constexpr double limitSeconds = 6300;
    // How long a microphone restart waits for a sound server that is coming back.
    static constexpr int microphoneServerWaitMs = 10000;
    // How soon a microphone restart that found no input tries again.
    static constexpr double microphoneRetrySeconds = 0.5;
    // A microphone restart is under way (it may be waiting for the sound server).
    bool isRestartingMicrophone() const;
    static constexpr int historyLimit = 120;
    // The notice while the microphone brings no buffers at all (more than 4 s); it goes when
    // sound arrives again.
    static QString silentMicrophoneNotice();
    // The notice while the microphone's stream records the computer's own sound (a monitor)
    // instead of an input, and cannot be moved to the default input.
    static QString microphoneOnMonitorNotice();

    RecorderController(Dependencies dependencies, QObject *parent = nullptr);
    ~RecorderController() override;

    // True when the recording runs. Refuses (false) while not idle or while an update is required.
    QCoro::Task<bool> start(RecordingMode mode, bool includeSystemAudio, QString title,
                            std::optional<Owner> owner, std::optional<QString> forApp = std::nullopt);
    // Returns when the recording is finished and the phase is idle again.
    QCoro::Task<> stop();
    Q_INVOKABLE void togglePause();
    // For the screens: starts stop() without waiting.
    Q_INVOKABLE void requestStop();
    // Opens the sound settings program; false when none is installed.
    static bool openPrivacySettings(const StartProblem &problem, AudioBackend *backend = nullptr);
    Q_INVOKABLE bool openPrivacySettings();
    Q_INVOKABLE void clearStartProblem() { setStartProblem(std::nullopt); }

    // One tick of the 0.1-second timer.
    void tick();

    Phase phase() const { return m_phase; }
    RecordingMode mode() const { return m_mode; }
    QString modeId() const { return rawValue(m_mode); }
    bool capturesSystemAudio() const { return m_capturesSystemAudio; }
    bool isPaused() const { return m_isPaused; }
    int elapsedSeconds() const { return m_elapsedSeconds; }
    QList<qreal> levelHistory() const { return m_levelHistory; }
    QString notice() const { return m_notice; }
    std::optional<StartProblem> startProblem() const { return m_startProblem; }
    // The running recording's manifest; none while idle.
    std::optional<RecordingManifest> manifest() const { return m_manifest; }
    bool hasStartProblem() const { return m_startProblem.has_value(); }
    QString startProblemKind() const;
    QString startProblemMessage() const { return m_startProblem ? m_startProblem->message : QString(); }
    std::optional<QString> startedForApp() const { return m_startedForApp; }
    QString startedForAppText() const { return m_startedForApp.value_or(QString()); }
    // The meeting monitor forgets the application once it has reported its call's end.
    void clearStartedForApp() { setStartedForApp(std::nullopt); }
    // The running recording's id; none while idle.
    std::optional<QString> manifestId() const
    {
        return m_manifest ? std::optional<QString>(m_manifest->id) : std::nullopt;
    }
    double currentLevel() const { return m_currentLevel; }
    // Where a host time (seconds on the monotonic clock) falls on the running recording's
    // timeline, pauses left out; none while idle.
    std::optional<double> timelineSeconds(double hostSeconds) const;
    std::shared_ptr<CapturePipeline> pipeline() const { return m_pipeline; }

    // Set by the application model.
    std::function<void(const RecordingManifest &)> onFinished;
    std::function<QCoro::Task<>(const RecordingManifest &, qint64 frames, bool stopped)> onCaptureProgress;
    // The update service's gate, read once at the beginning of start().
    std::function<bool()> updateRequired;
    // Posts a local notification (title, body, identifier).
    std::function<void(const QString &, const QString &, const QString &)> postNotification;

signals:
    void phaseChanged();
    void modeChanged();
    void capturesSystemAudioChanged();
    void isPausedChanged();
    void elapsedSecondsChanged();
    void levelHistoryChanged();
    void noticeChanged();
    void startProblemChanged();
    void startedForAppChanged();

private:
    double hostNow() const;
    void setPhase(Phase phase);
    void setNotice(const QString &notice);
    void setStartProblem(std::optional<StartProblem> problem);
    void setStartedForApp(std::optional<QString> app);
    void setPaused(bool paused);
    MicrophoneCapture &microphone();
    SystemAudioCapture &systemAudio();
    QCoro::Task<bool> runOnWorker(std::function<bool()> check);
    void beginWriting();
    void startTimer();
    void stopTimer();
    void stopAtLimit();
    // awaitFirstBuffer: the new stream is connected once more when it brings nothing within a second.
    void restartMicrophone(bool awaitFirstBuffer = true);
    void microphoneSourceChanged(bool recordsMonitor);
    void systemAudioStopped(bool userStopped);
    void restartSystemAudio(double afterSeconds);
    void systemWoke();
    QCoro::Task<> finalize(std::shared_ptr<RecordingWriter> writer, RecordingManifest manifest);
    QCoro::Task<> sleepFor(double seconds);

    Dependencies m_deps;
    std::unique_ptr<AudioSleepInhibitor> m_ownSleep;

    Phase m_phase = Phase::Idle;
    RecordingMode m_mode = RecordingMode::onlineMeeting;
    bool m_capturesSystemAudio = false;
    bool m_isPaused = false;
    int m_elapsedSeconds = 0;
    QList<qreal> m_levelHistory;
    QString m_notice;
    std::optional<StartProblem> m_startProblem;
    std::optional<QString> m_startedForApp;

    bool m_publishingCapture = false;
    std::shared_ptr<CapturePipeline> m_pipeline;
    MicrophoneCapture *m_microphone = nullptr;
    SystemAudioCapture *m_systemAudio = nullptr;
    std::shared_ptr<RecordingWriter> m_writer;
    std::optional<RecordingManifest> m_manifest;
    QString m_baseTitle;
    std::optional<Owner> m_owner;
    QTimer *m_timer = nullptr;
    int m_ticks = 0;
    double m_currentLevel = 0.06;
    bool m_activity = false;
    int m_systemAudioRestarts = 0;
    double m_lastMicrophoneRestart = 0;
    double m_microphoneConnectedAt = 0; // a restart's stream connected, no buffer seen since
    int m_quickMicrophoneRetries = 0;
    QMetaObject::Connection m_wakeObserver;
};
