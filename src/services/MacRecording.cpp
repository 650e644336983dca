/*
 * Starts recordings in two stages. start() checks synchronously that someone is signed in and the
 * recorder is idle, and settles the audio choice; run() then awaits the recorder and, on success,
 * registers the class and the saved callback under the new manifest's id. A refused start is kept
 * in m_failedStart, from which retryWithMicrophoneOnly() builds the next attempt through the same
 * start().
 */
#include "services/MacRecording.h"

#include "platform/Defaults.h"
#include "platform/Tasks.h"
#include "recorder/RecorderController.h"
#include "uploads/AppModel.h"

MacRecording::MacRecording(AppModel *model, Defaults *defaults, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_defaults(defaults)
{
}

RecordingMode MacRecording::mode(NativeCapturePurpose purpose)
{
    return purpose == NativeCapturePurpose::Lecture ? RecordingMode::lecture : RecordingMode::onlineMeeting;
}

// microphoneOnly overrides everything else. A lecture with the setting on gives true, but false
// once microphoneOnly is set; an online meeting ignores the lecture setting.
bool MacRecording::includesComputerAudio(RecordingMode mode, bool microphoneOnly, bool lectureSetting)
{
    switch (mode) {
    case RecordingMode::onlineMeeting: return !microphoneOnly;
    case RecordingMode::lecture: return lectureSetting && !microphoneOnly;
    case RecordingMode::microphone: break;
    }
    return false;
}

std::optional<RecordingMode> MacRecording::failedStartMode() const
{
    if (!m_failedStart)
        return std::nullopt;
    return m_failedStart->mode;
}

void MacRecording::start(NativeCapturePurpose purpose, std::optional<ClassTarget> joinClass, SavedCallback onSaved,
                         StartedCallback onStarted)
{
    start(mode(purpose), std::move(joinClass), false, std::move(onSaved), std::move(onStarted));
}

void MacRecording::start(RecordingMode mode, std::optional<ClassTarget> joinClass, bool microphoneOnly,
                         SavedCallback onSaved, StartedCallback onStarted)
{
    RecorderController *recorder = m_model ? m_model->recorder() : nullptr;
    const std::optional<AccountProfile> profile = m_model ? m_model->profile() : std::nullopt;
    // A missing model leaves both the profile and the recorder empty, so it ends here as well.
    if (!profile || !recorder || recorder->phase() != RecorderController::Phase::Idle) {
        if (onStarted)
            onStarted(false);
        return;
    }
    // Read now: a change of the setting after this call does not change this recording.
    const bool lectureSetting =
        m_defaults && m_defaults->value(lectureComputerAudioKey, false).toBool();
    const bool computerAudio = includesComputerAudio(mode, microphoneOnly, lectureSetting);
    // Cleared only after the checks above: an attempt turned away there leaves the earlier failure
    // in place, and it can still be retried.
    m_failedStart.reset();
    Tasks::launch(run(mode, computerAudio, *profile, std::move(joinClass), std::move(onSaved), std::move(onStarted)),
                  this);
}

QCoro::Task<> MacRecording::run(RecordingMode mode, bool computerAudio, AccountProfile profile,
                                std::optional<ClassTarget> joinClass, SavedCallback onSaved,
                                StartedCallback onStarted)
{
    // The recorder may be destroyed while the start is awaited; the manifest is then read as none.
    QPointer<RecorderController> recorder = m_model->recorder();
    Tasks::Guard guard(this);
    // The start's arguments are built outside the co_await: g++ 12 destroys temporaries of a
    // co_await expression twice.
    std::optional<RecorderController::Owner> owner = RecorderController::Owner{profile.id, profile.email};
    QCoro::Task<bool> starting = recorder->start(mode, computerAudio, QString(), std::move(owner));
    const bool started = co_await guard(std::move(starting));
    // The manifest's id ties the follow-up work to this recording, so it is read only after the
    // start has finished.
    const std::optional<RecordingManifest> manifest = recorder ? recorder->manifest() : std::nullopt;
    if (started && manifest && m_model) {
        if (mode == RecordingMode::lecture && joinClass)
            m_model->joinClassWhenSaved(manifest->id, joinClass->projectId, joinClass->ownerUserId);
        if (onSaved)
            m_model->registerSavedCallback(manifest->id, onSaved);
    } else if (!started) {
        // Keeps the mode, class and callback, but not onStarted, which is answered below for this
        // attempt only.
        m_failedStart = FailedStart{mode, joinClass, onSaved};
    }
    if (onStarted)
        onStarted(started);
}

void MacRecording::retryWithMicrophoneOnly()
{
    const std::optional<FailedStart> failed = m_failedStart;
    // A refused online meeting comes back as a plain microphone recording. A refused lecture keeps
    // its mode and class, and the true passed below turns its computer audio off.
    const RecordingMode mode =
        failed && failed->mode == RecordingMode::lecture ? RecordingMode::lecture : RecordingMode::microphone;
    start(mode, failed ? failed->joinClass : std::nullopt, true, failed ? failed->onSaved : SavedCallback(), {});
}
