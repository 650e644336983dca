/*
 * Runs one recording at a time on the main thread, from the device checks to the finished library
 * entry. start() checks the sound server, starts the captures and only then attaches a writer to
 * the pipeline the captures share. While recording, a 100 ms timer drives tick(), which updates
 * level and time, reports progress, enforces the limit and restarts a silent microphone. stop()
 * ends the captures, detaches the writer and hands it to finalize(), which does the slow work on a
 * worker thread. m_phase guards it all: most entry points return unless it is Recording, and
 * coroutines check a QPointer after waiting because the controller may be gone.
 */
#include "RecorderController.h"

#include "platform/AudioSleepInhibitor.h"
#include "platform/Tasks.h"
#include "recorder/CaptureError.h"
#include "recorder/CapturePipeline.h"
#include "recorder/MicrophoneCapture.h"
#include "recorder/RecordingLibrary.h"
#include "recorder/RecordingMixdown.h"
#include "recorder/RecordingWriter.h"
#include "recorder/SystemAudioCapture.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QHash>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <cmath>

namespace {

const QString kSignInToRecord = QStringLiteral("Sign in to Tovrin to start recording.");

// A start without an owner, told to the user as a plain request to sign in.
class NoOwnerError : public TovrinError
{
public:
    NoOwnerError() : TovrinError(kSignInToRecord) {}
};

// Carries the worker thread's result back as plain values, so finalize() has no exception to catch
// after its wait. A set manifest means success; without one, noAudio decides whether the recording
// is deleted or kept with the error shown.
struct FinalizeOutcome
{
    std::optional<RecordingManifest> manifest;
    bool noAudio = false;
    QString error;
};

} // namespace

// The library is required. Clock and audio backend may be null, in which case the shared ones are
// used at the point of use, but a missing sleep inhibitor is created here and owned by m_ownSleep,
// so m_deps.sleep can be used without a check.
RecorderController::RecorderController(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_pipeline(std::make_shared<CapturePipeline>(m_deps.clock))
{
    Q_ASSERT(m_deps.library);
    if (!m_deps.sleep) {
        m_ownSleep = std::make_unique<AudioSleepInhibitor>();
        m_deps.sleep = m_ownSleep.get();
    }
}

RecorderController::~RecorderController()
{
    // The capture objects are children of this object and are deleted only later, by QObject's
    // destructor. The microphone is therefore stopped and the writer taken from the shared
    // pipeline while the members still exist.
    stopTimer();
    if (m_microphone)
        m_microphone->stop();
    m_pipeline->setWriter(nullptr);
}

// Seconds on the monotonic clock (2500 ms gives 2.5), not the time of day. Restart times, silence
// and the writer's timeline are all measured with it, so a changed system clock does not disturb
// them.
double RecorderController::hostNow() const
{
    const Clock &clock = m_deps.clock ? *m_deps.clock : Clock::shared();
    return double(clock.monotonicMs()) / 1000.0;
}

// Has a value only while a writer is held: from beginWriting() until stop() takes the writer away,
// before the file is finalized.
std::optional<double> RecorderController::timelineSeconds(double hostSeconds) const
{
    if (!m_writer)
        return std::nullopt;
    return m_writer->elapsedSeconds(hostSeconds);
}

QString RecorderController::startProblemKind() const
{
    if (!m_startProblem)
        return {};
    switch (m_startProblem->kind) {
    case StartProblem::Kind::failed:
        return QStringLiteral("failed");
    case StartProblem::Kind::microphoneDenied:
        return QStringLiteral("microphoneDenied");
    case StartProblem::Kind::screenRecordingNeeded:
        return QStringLiteral("screenRecordingNeeded");
    }
    return {};
}

// Like the setters below, it emits only on a real change and stores the value first, so a slot
// that reads the property sees the new one. The tick relies on this when it sets the same notice
// every second.
void RecorderController::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged();
}

void RecorderController::setNotice(const QString &notice)
{
    if (m_notice == notice)
        return;
    m_notice = notice;
    emit noticeChanged();
    if (notice.isEmpty())
        return;
    // Equal texts give equal identifiers, so the notification service drops repeats.
    const QString identifier = QStringLiteral("tovrin.recording.attention.") + QString::number(qHash(notice));
    // Queued, so the notification callback runs after the current call has returned and not in the
    // middle of tick() or start(). An empty notice only clears the text and posts nothing.
    QPointer<RecorderController> self(this);
    QMetaObject::invokeMethod(
        this, [self, notice, identifier] {
            if (self && self->postNotification)
                self->postNotification(QStringLiteral("Recording needs attention"), notice, identifier);
        },
        Qt::QueuedConnection);
}

void RecorderController::setStartProblem(std::optional<StartProblem> problem)
{
    if (m_startProblem == problem)
        return;
    m_startProblem = std::move(problem);
    emit startProblemChanged();
}

void RecorderController::setStartedForApp(std::optional<QString> app)
{
    if (m_startedForApp == app)
        return;
    m_startedForApp = std::move(app);
    emit startedForAppChanged();
}

void RecorderController::setPaused(bool paused)
{
    if (m_isPaused == paused)
        return;
    m_isPaused = paused;
    emit isPausedChanged();
}

// Created on first use and then kept for later recordings, with this object as parent. Code that
// must not create it, such as the destructor, tests m_microphone instead.
MicrophoneCapture &RecorderController::microphone()
{
    if (!m_microphone)
        m_microphone = new MicrophoneCapture(m_pipeline, m_deps.audio, this);
    return *m_microphone;
}

SystemAudioCapture &RecorderController::systemAudio()
{
    if (!m_systemAudio)
        m_systemAudio = new SystemAudioCapture(m_pipeline, m_deps.audio, this);
    return *m_systemAudio;
}

QCoro::Task<bool> RecorderController::runOnWorker(std::function<bool()> check)
{
    // Asking the sound server waits for its answer; keep that off the main thread.
    QFuture<bool> answer = QtConcurrent::run(std::move(check));
    co_return co_await answer;
}

QCoro::Task<> RecorderController::sleepFor(double seconds)
{
    if (m_deps.sleeper) {
        co_await m_deps.sleeper(seconds);
        co_return;
    }
    co_await QCoro::sleepFor(std::chrono::milliseconds(qint64(seconds * 1000)));
}

// Returns true only once the phase is Recording. The phase leaves Idle before the first wait, so a
// second start() during the device checks returns false. Each failure that is shown to the user
// sets a start problem and goes back to Idle.
QCoro::Task<bool> RecorderController::start(RecordingMode mode, bool includeSystemAudio, QString title,
                                            std::optional<Owner> owner, std::optional<QString> forApp)
{
    if (m_phase != Phase::Idle)
        co_return false;
    if (updateRequired && updateRequired())
        co_return false;
    QPointer<RecorderController> self(this);
    setPhase(Phase::Starting);
    setStartProblem(std::nullopt);
    setNotice(QString());

    AudioBackend *audio = m_deps.audio ? m_deps.audio : &AudioBackend::shared();
    // On Linux the microphone counts as allowed when the sound server has a default input, and
    // computer audio when the default output has a monitor; asking again re-checks.
    auto microphoneCheck = runOnWorker([audio] { return audio->microphoneAvailable(); });
    const bool microphoneAllowed = co_await std::move(microphoneCheck);
    if (!self)
        co_return false;
    if (!microphoneAllowed) {
        setStartProblem(StartProblem::microphoneDenied());
        setPhase(Phase::Idle);
        co_return false;
    }
    if (includeSystemAudio) {
        auto preflight = runOnWorker([audio] { return audio->systemAudioAvailable(); });
        bool allowed = co_await std::move(preflight);
        if (self && !allowed) {
            // A first no is asked once more before the start is given up.
            auto request = runOnWorker([audio] { return audio->systemAudioAvailable(); });
            allowed = co_await std::move(request);
        }
        if (!self)
            co_return false;
        if (!allowed) {
            setStartProblem(StartProblem::screenRecordingNeeded());
            setPhase(Phase::Idle);
            co_return false;
        }
    }

    // beginWriting() builds the manifest from the mode, the system audio flag, the title and the
    // owner, so all four have to be in place before it is called.
    if (m_mode != mode) {
        m_mode = mode;
        emit modeChanged();
    }
    if (m_capturesSystemAudio != includeSystemAudio) {
        m_capturesSystemAudio = includeSystemAudio;
        emit capturesSystemAudioChanged();
    }
    m_baseTitle = title.trimmed();
    m_owner = std::move(owner);

    // The exception is kept and handled after the try block because C++ does not allow co_await
    // inside a catch handler, and the cleanup has to wait for the system audio to stop.
    std::exception_ptr failure;
    try {
        // The captures start before there is a writer. The timeline then begins when the sources
        // are already running, and a device that fails to start leaves no entry in the library.
        microphone().start();
        if (includeSystemAudio)
            co_await systemAudio().start();
        if (!self)
            co_return false;
        beginWriting();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (failure) {
        // Both are stopped whichever step failed, so this also runs for a system audio capture
        // that was not started or not asked for.
        microphone().stop();
        co_await systemAudio().stop();
        if (!self)
            co_return false;
        setStartProblem(StartProblem::failed(Tasks::messageFor(failure)));
        setPhase(Phase::Idle);
        co_return false;
    }

    // The callbacks stay set after the recording ends. That works because each handler they call
    // returns unless the phase is Recording; a new handler needs the same check.
    microphone().onConfigurationChange = [self] {
        if (self)
            self->restartMicrophone();
    };
    microphone().onSourceChange = [self](bool recordsMonitor) {
        if (self)
            self->microphoneSourceChanged(recordsMonitor);
    };
    systemAudio().onStopped = [self](bool userStopped) {
        if (self)
            self->systemAudioStopped(userStopped);
    };
    m_wakeObserver = connect(m_deps.sleep, &AudioSleepInhibitor::woke, this, &RecorderController::systemWoke);
    m_activity = m_deps.sleep->acquire(QStringLiteral("Recording audio"));
    setStartedForApp(std::move(forApp));
    m_systemAudioRestarts = 0;
    setPaused(false);
    if (m_elapsedSeconds != 0) {
        m_elapsedSeconds = 0;
        emit elapsedSecondsChanged();
    }
    m_levelHistory.clear();
    emit levelHistoryChanged();
    m_currentLevel = 0.06;
    startTimer();
    setPhase(Phase::Recording);
    co_return true;
}

// Throws when there is no owner or the files cannot be created; start() turns either into a start
// problem. Members and pipeline are set only after the last step that is expected to fail.
void RecorderController::beginWriting()
{
    if (!m_owner)
        throw NoOwnerError();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    const RecordingManifest manifest(id, m_mode, m_capturesSystemAudio, m_baseTitle,
                                     (m_deps.clock ? *m_deps.clock : Clock::shared()).now(), m_owner->id,
                                     m_owner->email);
    // The entry comes first because the writer is given its directory. If the writer cannot be
    // created, the entry is deleted again so that no empty recording stays behind.
    m_deps.library->create(manifest);
    std::shared_ptr<RecordingWriter> writer;
    try {
        writer = std::make_shared<RecordingWriter>(m_deps.library->directory(id), manifest.tracks(), hostNow());
    } catch (...) {
        m_deps.library->deleteRecording(id);
        throw;
    }
    m_pipeline->setWriter(writer);
    m_writer = writer;
    m_manifest = manifest;
    QPointer<RecorderController> self(this);
    // The first report has 0 frames and is queued. start() does not wait again after this point,
    // so on success the report goes out with the phase already Recording.
    QMetaObject::invokeMethod(
        this, [self, manifest] {
            if (self && self->onCaptureProgress)
                Tasks::launch(self->onCaptureProgress(manifest, 0, false), self.data());
        },
        Qt::QueuedConnection);
}

// Without m_deps.timer no timer is made and tick() has to be called by other means; the tick count
// starts over in both cases.
void RecorderController::startTimer()
{
    m_ticks = 0;
    if (!m_deps.timer)
        return;
    stopTimer();
    m_timer = new QTimer(this);
    m_timer->setInterval(100);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &RecorderController::tick);
    m_timer->start();
}

void RecorderController::stopTimer()
{
    if (m_timer) {
        m_timer->stop();
        // Deleted later rather than at once, since tick() can get here through stopAtLimit() while
        // this timer is still emitting its timeout signal.
        m_timer->deleteLater();
        m_timer = nullptr;
    }
}

// Level, elapsed time and limit are handled on every tick. Everything after the modulo check runs
// on every tenth tick, about once a second.
void RecorderController::tick()
{
    if (m_phase != Phase::Recording || !m_writer)
        return;
    ++m_ticks;
    const std::optional<float> loudness = m_pipeline->takeLoudness();
    if (!m_writer->isPaused()) {
        if (loudness) {
            // Maps -52 dB to 0 and 0 dB to 1, with a floor that keeps log10 away from zero. A
            // loudness of 0.001 is -30 dB, so 22 / 52 = 0.42; smoothed from a level of 0.06 it
            // gives 0.42 * 0.65 + 0.06 * 0.35 = 0.30.
            float level = (10.0f * std::log10(std::max(*loudness, 1e-10f)) + 52.0f) / 52.0f;
            level = std::clamp(level, 0.06f, 1.0f);
            m_currentLevel = double(level) * 0.65 + m_currentLevel * 0.35;
        }
        // Without new loudness the last level is repeated, so the history gains one entry per tick
        // as long as the recording is not paused.
        m_levelHistory.append(m_currentLevel);
        while (m_levelHistory.size() > historyLimit)
            m_levelHistory.removeFirst();
        emit levelHistoryChanged();
    }
    const double elapsed = m_writer->elapsedSeconds(hostNow());
    const int whole = int(elapsed);
    if (whole != m_elapsedSeconds) {
        m_elapsedSeconds = whole;
        emit elapsedSecondsChanged();
    }
    if (elapsed >= limitSeconds) {
        stopAtLimit();
        return;
    }
    if (m_ticks % 10 != 0)
        return;

    // At most one report is under way. While the flag is set, later seconds skip theirs, so a slow
    // receiver gets fewer reports and not a growing queue.
    if (!m_publishingCapture && m_manifest) {
        std::optional<qint64> frames;
        try {
            frames = m_writer->flushedCommonFrames();
        } catch (...) {
            // No report this second.
        }
        if (frames) {
            m_publishingCapture = true;
            // Copied, because stop() may have cleared m_manifest by the time the queued call runs.
            const RecordingManifest manifest = *m_manifest;
            const qint64 count = *frames;
            QPointer<RecorderController> self(this);
            QMetaObject::invokeMethod(
                this, [self, manifest, count] {
                    if (!self)
                        return;
                    if (!self->onCaptureProgress) {
                        self->m_publishingCapture = false;
                        return;
                    }
                    auto clear = [self] {
                        if (self)
                            self->m_publishingCapture = false;
                    };
                    // The flag is cleared on success and on failure alike. If a failed report left
                    // it set, no further progress would be sent.
                    Tasks::launch(self->onCaptureProgress(manifest, count, false), nullptr, clear,
                                  [clear](const QString &message) {
                                      clear();
                                      Tasks::report(message);
                                  });
                },
                Qt::QueuedConnection);
        }
    }

    if (const auto failure = m_writer->failureMessage())
        setNotice(QStringLiteral("Audio can no longer be written to disk (") + *failure
                  + QStringLiteral("). Stop and save what was recorded."));

    const double now = hostNow();
    const double silence = now - m_pipeline->lastMicrophoneAudio();
    // A stream that the server took on but that brings no buffers looks like a good start: the
    // silence itself is told, at once, and stays until sound arrives again.
    if (silence < 1.0 && m_notice == silentMicrophoneNotice())
        setNotice(QString());
    // A stream connected again after it ended or moved that has brought no buffer a second later
    // may never bring one (a sound server still setting its devices up, seen on PipeWire): it is
    // connected once more at once rather than after the silence below, a few times at most until
    // sound comes. A restart of the watchdog below waits for its own schedule.
    if (m_microphoneConnectedAt > 0 && m_pipeline->lastMicrophoneAudio() > m_microphoneConnectedAt) {
        // Sound newer than the last connection proves that it works, so the quick retries are
        // available again in full.
        m_microphoneConnectedAt = 0;
        m_quickMicrophoneRetries = 0;
    } else if (m_microphoneConnectedAt > 0 && now - m_microphoneConnectedAt > 1.0 && !isRestartingMicrophone()
               && m_quickMicrophoneRetries < 3) {
        // For example, connected at 100.0 with no buffer since: the first check after 101.0
        // reconnects. The time is zeroed until the new connection sets it again, so one connection
        // causes one retry. After three without sound, only the silence check below is left.
        ++m_quickMicrophoneRetries;
        m_microphoneConnectedAt = 0;
        restartMicrophone();
        return;
    }
    if (silence > 4.0 && now - m_lastMicrophoneRestart > 5.0) {
        // A notice that already says the microphone stopped may name a more exact reason, so it is
        // not replaced by the general one.
        if (!m_notice.startsWith(QLatin1String("The microphone stopped")))
            setNotice(silentMicrophoneNotice());
        // False keeps this reconnect from setting m_microphoneConnectedAt, so it does not start
        // the quick retries. It is tried again only when more than 5 seconds have passed since the
        // last restart.
        restartMicrophone(false);
    }
}

QString RecorderController::silentMicrophoneNotice()
{
    return QStringLiteral("The microphone stopped (no sound arrives from it). Tovrin keeps trying to reconnect.");
}

QString RecorderController::microphoneOnMonitorNotice()
{
    return QStringLiteral("The microphone stopped (the sound server gives it the computer's own sound instead of an "
                          "input). Tovrin keeps trying to reconnect.");
}

void RecorderController::microphoneSourceChanged(bool recordsMonitor)
{
    if (m_phase != Phase::Recording)
        return;
    // Said only while it lasts: the capture keeps moving the stream to the default input.
    if (recordsMonitor)
        setNotice(microphoneOnMonitorNotice());
    else if (m_notice == microphoneOnMonitorNotice())
        setNotice(QString());
}

void RecorderController::stopAtLimit()
{
    // The timer stops first so that no further tick can find the limit passed and queue a second
    // stop. The stop itself is queued to run after the current tick has returned.
    stopTimer();
    setNotice(QStringLiteral("Recording stopped at the 1 hr 45 min limit. Tovrin saves it automatically."));
    QPointer<RecorderController> self(this);
    QMetaObject::invokeMethod(
        this, [self] {
            if (self)
                Tasks::launch(self->stop(), self.data());
        },
        Qt::QueuedConnection);
}

bool RecorderController::isRestartingMicrophone() const
{
    // Reads the member directly, since microphone() would create the capture just to answer the
    // question.
    return m_microphone && m_microphone->isRestarting();
}

namespace {

// A stored exception can be examined only by throwing it again, so its kind is found in the catch
// clauses. Errors of other types count as false.
bool isNoMicrophone(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CaptureError &error) {
        return error.kind() == CaptureError::Kind::noMicrophone;
    } catch (...) {
        return false;
    }
}

} // namespace

void RecorderController::restartMicrophone(bool awaitFirstBuffer)
{
    if (m_phase != Phase::Recording)
        return;
    // Noted even when a restart is already running, which also pushes back the next silence check
    // by 5 seconds.
    m_lastMicrophoneRestart = hostNow();
    if (microphone().isRestarting())
        return; // the restart under way already waits for the server
    // The lambda captures nothing and takes its values as parameters. Parameters are copied into
    // the coroutine and survive its waits, while captures would belong to a lambda object that is
    // gone once this function returns.
    auto attempt = [](QPointer<RecorderController> self, bool awaitFirstBuffer) -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            co_await self->microphone().restart(microphoneServerWaitMs);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || self->m_phase != Phase::Recording)
            co_return;
        if (failure) {
            self->setNotice(QStringLiteral("The microphone stopped (") + Tasks::messageFor(failure)
                            + QStringLiteral("). Tovrin keeps trying to reconnect."));
            // A server without an input (one still bringing its devices up, or a microphone
            // unplugged) is asked again shortly, until an input exists, not only at the
            // watchdog's spacing.
            if (!isNoMicrophone(failure))
                co_return;
            // Only the missing input is retried from here. Another restart may have succeeded
            // during the wait, so the capture is checked before trying again.
            co_await self->sleepFor(microphoneRetrySeconds);
            if (self && self->m_phase == Phase::Recording && !self->microphone().isCapturing())
                self->restartMicrophone(awaitFirstBuffer);
            co_return;
        }
        if (awaitFirstBuffer)
            self->m_microphoneConnectedAt = self->hostNow();
        // The silence notice stays, because a connection does not prove that sound arrives; tick()
        // clears it once a buffer comes in.
        if (self->m_notice.startsWith(QLatin1String("The microphone stopped")) && self->m_notice != silentMicrophoneNotice())
            self->setNotice(QString());
    };
    Tasks::launch(attempt(QPointer<RecorderController>(this), awaitFirstBuffer), this);
}

void RecorderController::systemAudioStopped(bool userStopped)
{
    if (m_phase != Phase::Recording || !m_capturesSystemAudio)
        return;
    if (userStopped) {
        setNotice(QStringLiteral("Computer audio was stopped from the sound settings. Your microphone is still recording."));
        return;
    }
    setNotice(QStringLiteral("Computer audio was interrupted. Reconnecting; your microphone is still recording."));
    restartSystemAudio(2);
}

// Makes up to five attempts in a row. After an interruption they wait 2, 4, 4, 4 and 4 seconds, 18
// in all besides the starts themselves; the sixth call finds the count at 5 and gives up. A
// success, a wake from sleep or a new recording sets the count back to 0.
void RecorderController::restartSystemAudio(double afterSeconds)
{
    if (m_systemAudioRestarts > 4) {
        setNotice(QStringLiteral("Computer audio could not be reconnected. Your microphone is still recording."));
        return;
    }
    ++m_systemAudioRestarts;
    QPointer<RecorderController> self(this);
    auto attempt = [](QPointer<RecorderController> self, double seconds) -> QCoro::Task<> {
        co_await self->sleepFor(seconds);
        if (!self || self->m_phase != Phase::Recording || !self->m_capturesSystemAudio)
            co_return;
        bool ok = true;
        try {
            co_await self->systemAudio().start();
        } catch (...) {
            ok = false;
        }
        // Checked again after the start, since the recording may have been stopped while it was
        // under way.
        if (!self || self->m_phase != Phase::Recording || !self->m_capturesSystemAudio)
            co_return;
        if (ok) {
            self->m_systemAudioRestarts = 0;
            if (self->m_notice.startsWith(QLatin1String("Computer audio was interrupted")))
                self->setNotice(QString());
        } else {
            self->restartSystemAudio(4);
        }
    };
    Tasks::launch(attempt(self, afterSeconds), this);
}

void RecorderController::systemWoke()
{
    if (m_phase != Phase::Recording)
        return;
    restartMicrophone();
    if (m_capturesSystemAudio) {
        // Waking gives system audio a fresh set of attempts, even if it had been given up before
        // the sleep.
        m_systemAudioRestarts = 0;
        restartSystemAudio(1);
    }
}

// The writer holds the pause state and m_isPaused only mirrors it, so the property is read back
// from the writer.
void RecorderController::togglePause()
{
    if (m_phase != Phase::Recording || !m_writer)
        return;
    if (m_writer->isPaused())
        m_writer->resume(hostNow());
    else
        m_writer->pause(hostNow());
    setPaused(m_writer->isPaused());
}

void RecorderController::requestStop()
{
    Tasks::launch(stop(), this);
}

bool RecorderController::openPrivacySettings(const StartProblem &, AudioBackend *backend)
{
    // One sound settings program covers both problems on Linux.
    return (backend ? *backend : AudioBackend::shared()).openSoundSettings();
}

// The fallback problem only fills the parameter; the function called ignores it and opens the same
// settings for every kind.
bool RecorderController::openPrivacySettings()
{
    return openPrivacySettings(m_startProblem.value_or(StartProblem::microphoneDenied()), m_deps.audio);
}

// Changing the phase first makes a second stop() return at once and ends restarts that wake up
// during the waits below. Idle comes only after finalize(), so no new recording can start while
// this one is being saved.
QCoro::Task<> RecorderController::stop()
{
    if (m_phase != Phase::Recording)
        co_return;
    QPointer<RecorderController> self(this);
    setPhase(Phase::Finishing);
    stopTimer();
    microphone().stop();
    co_await systemAudio().stop();
    if (!self)
        co_return;
    disconnect(m_wakeObserver);
    if (m_activity) {
        m_deps.sleep->release();
        m_activity = false;
    }
    m_pipeline->setWriter(nullptr);
    std::shared_ptr<RecordingWriter> writer = std::move(m_writer);
    std::optional<RecordingManifest> manifest = std::move(m_manifest);
    m_writer.reset();
    // Needed after the move: a moved-from optional still counts as holding a value.
    m_manifest.reset();
    setStartedForApp(std::nullopt);
    if (writer && manifest)
        co_await finalize(writer, *manifest);
    if (!self)
        co_return;
    setPaused(false);
    setPhase(Phase::Idle);
}

// Reports the final frame count first, then closes the files and has the library finalize the
// recording. A failed report is only logged and does not keep the audio from being saved.
QCoro::Task<> RecorderController::finalize(std::shared_ptr<RecordingWriter> writer, RecordingManifest manifest)
{
    QPointer<RecorderController> self(this);
    const qint64 frames = writer->finishFrames();
    if (onCaptureProgress) {
        try {
            co_await onCaptureProgress(manifest, frames, true);
        } catch (...) {
            Tasks::report(Tasks::messageFor(std::current_exception()));
        }
        if (!self)
            co_return;
    }
    RecordingLibrary *library = m_deps.library;
    const QString id = manifest.id;
    // The worker shares ownership of the writer, so it can finish even if the controller is
    // destroyed meanwhile. The library is a plain pointer and has to outlive this work.
    QFuture<FinalizeOutcome> finishing = QtConcurrent::run([writer, library, id]() -> FinalizeOutcome {
        FinalizeOutcome result;
        try {
            writer->finish();
            result.manifest = library->finalize(id);
        } catch (const RecordingMixdownError &error) {
            result.noAudio = error.kind() == RecordingMixdownError::Kind::noAudio;
            result.error = error.userMessage();
        } catch (...) {
            result.error = Tasks::messageFor(std::current_exception());
        }
        return result;
    });
    const FinalizeOutcome outcome = co_await finishing;
    if (!self)
        co_return;
    if (outcome.manifest) {
        if (onFinished)
            onFinished(*outcome.manifest);
    } else if (outcome.noAudio) {
        // Only a recording without audio is deleted. After any other error the files stay where
        // they are, as the notice below tells the user.
        library->deleteRecording(id);
        setNotice(QStringLiteral("Nothing was recorded."));
    } else {
        setNotice(QStringLiteral("The audio is kept on this computer and will be recovered when Tovrin reopens. (")
                  + outcome.error + QStringLiteral(")"));
    }
}
