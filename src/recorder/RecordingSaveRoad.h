#pragma once

#include "backend/models/NativeCaptureUploadJob.h"
#include "recorder/NativeRecordingInbox.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <functional>
#include <optional>

class AccountSession;
class AudioLevelMonitor;

// The save state of one in-window recording and the road that saves it: stop the recorder,
// finalize the file in the inbox, then hand it to the backend (in the background with a
// placeholder row when signed in with a stored token, else waiting for the server), or keep it
// as an unsaved recording. The recording screen and the home screen's inline recording each own
// one. Every step after a wait reads isResolved: the owner may have been left meanwhile, and a
// cancelled save task would not stop a road that is already running. Main thread only.
class RecordingSaveRoad : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its recording's owner")
    Q_PROPERTY(bool isFinishing READ isFinishing NOTIFY stateChanged)
    Q_PROPERTY(bool isResolved READ isResolved NOTIFY stateChanged)
    Q_PROPERTY(bool hasPendingRecording READ hasPendingRecording NOTIFY stateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
public:
    using CaptureStart = CaptureClient::Start;
    using Finalize = std::function<QCoro::Task<NativeAudioRecording>(NativeAudioRecording recording)>;

    // Who closes after a result: the recording screen only when it was still open, the inline
    // recording every time.
    enum class Close { whenOpen, always };

    struct Dependencies
    {
        AccountSession *account = nullptr;
        NativeRecordingInbox *inbox = nullptr;
        // The capture client's background start (the owner gives it); without one a saved
        // recording stays queued in the inbox.
        CaptureStart beginCapture;
        // The inbox's finalize unless replaced.
        Finalize finalize;
    };

    RecordingSaveRoad(NativeCapturePurpose purpose, AudioLevelMonitor *recorder, Dependencies dependencies,
                      Close close, QObject *parent = nullptr);

    // Filled by the owner: the result for whoever opened it, and how it closes.
    std::function<void(const NativeCaptureResult &)> onCompleted;
    std::function<void()> onClose;

    NativeCapturePurpose purpose() const { return m_purpose; }
    bool isFinishing() const { return m_isFinishing; }
    bool isResolved() const { return m_isResolved; }
    bool hasPendingRecording() const { return m_pendingRecording.has_value(); }
    std::optional<NativeAudioRecording> pendingRecording() const { return m_pendingRecording; }
    QString statusText() const { return m_statusText; }
    bool startedSignedIn() const { return m_startedSignedIn; }
    // The save task runs.
    bool isSaving() const { return m_saving; }

    // Notes whether the account is signed in as recording starts.
    void noteRecordingStarts();
    void setStatus(const QString &text);
    // The owner was left with nothing to save, or its recording went another way.
    void resolve();

    // Starts the road once: nothing while a save task runs or the road is finishing.
    Q_INVOKABLE void startSave();
    // The road itself; never throws.
    QCoro::Task<> finishRecording();
    // Keeps the recording on this computer as an unsaved recording.
    Q_INVOKABLE void preserveRecording();
    // Deletes the recording: a finalized one from the inbox, a running one from the recorder.
    Q_INVOKABLE void deleteRecording();

signals:
    void stateChanged();
    // A save started by startSave() ended, whatever its outcome.
    void saveEnded();

private:
    void cancelSaveTask();
    void changed() { emit stateChanged(); }

    NativeCapturePurpose m_purpose;
    QPointer<AudioLevelMonitor> m_recorder;
    Dependencies m_deps;
    Close m_close;
    bool m_isFinishing = false;
    std::optional<NativeAudioRecording> m_pendingRecording;
    QString m_statusText = QStringLiteral("Saving automatically");
    bool m_startedSignedIn = false;
    bool m_isResolved = false;
    bool m_saving = false;
    int m_saveGeneration = 0; // a cancelled save task no longer clears the running one
};
