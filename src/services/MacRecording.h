#pragma once

#include "backend/models/NativeCapturePurpose.h"
#include "recorder/RecordingManifest.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AppModel;
class Defaults;
struct AccountProfile;

// The one road through which screens and the tray menu start a desktop recording: it checks
// that a start may be tried, picks the mode and whether the computer's audio is captured, hands
// the start to the recorder, ties a lecture to its class and the caller's saved callback to the
// save queue, and keeps a refused start so it can be tried again with the microphone only.
// The meeting monitor and the notification action start the recorder directly. Main thread.
class MacRecording : public QObject
{
    Q_OBJECT
public:
    // The class a lecture joins once it is saved.
    struct ClassTarget
    {
        QString projectId;
        QString ownerUserId;
        bool operator==(const ClassTarget &) const = default;
    };
    // Called with the id of the backend session made from the recording.
    using SavedCallback = std::function<void(QString sessionId)>;
    // Called with whether the recording started.
    using StartedCallback = std::function<void(bool started)>;

    static inline const QString lectureComputerAudioKey = QStringLiteral("lectureIncludesComputerAudio");

    // The model gives the signed-in profile, the recorder and the save queue; the defaults the
    // lecture's computer-audio choice.
    MacRecording(AppModel *model, Defaults *defaults, QObject *parent = nullptr);

    static RecordingMode mode(NativeCapturePurpose purpose);
    // Whether the computer's audio is recorded along with the microphone.
    static bool includesComputerAudio(RecordingMode mode, bool microphoneOnly, bool lectureSetting);

    // The purpose form: the mode form with microphoneOnly false.
    void start(NativeCapturePurpose purpose, std::optional<ClassTarget> joinClass = std::nullopt,
               SavedCallback onSaved = {}, StartedCallback onStarted = {});
    // The mode form. Signed out or a recorder that is not idle: onStarted(false) before it
    // returns, nothing else changes. Otherwise the start runs in a task and the call returns.
    void start(RecordingMode mode, std::optional<ClassTarget> joinClass, bool microphoneOnly, SavedCallback onSaved,
               StartedCallback onStarted);
    // Starts again what the last refused start asked for, without the computer's audio: a
    // lecture stays a lecture, anything else (or nothing remembered) records the microphone.
    void retryWithMicrophoneOnly();

    // What the last refused start asked for; for the screens and tests.
    bool hasFailedStart() const { return m_failedStart.has_value(); }
    std::optional<RecordingMode> failedStartMode() const;

private:
    struct FailedStart
    {
        RecordingMode mode = RecordingMode::microphone;
        std::optional<ClassTarget> joinClass;
        SavedCallback onSaved;
    };

    QCoro::Task<> run(RecordingMode mode, bool computerAudio, AccountProfile profile,
                      std::optional<ClassTarget> joinClass, SavedCallback onSaved, StartedCallback onStarted);

    QPointer<AppModel> m_model;
    Defaults *m_defaults = nullptr;
    std::optional<FailedStart> m_failedStart;
};
