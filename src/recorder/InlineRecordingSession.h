#pragma once

#include "backend/models/NativeCaptureUploadJob.h"
#include "recorder/AudioLevelMonitor.h"
#include "recorder/RecordingSaveRoad.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUuid>
#include <functional>
#include <optional>

class AccountSession;

// A recording the home screen starts in place: its own recorder, registered with the inbox, and
// the save road (RecordingSaveRoad) that hands the finished file to the backend. It reports the
// result to its owner, then asks to be closed, after every result. Main thread only.
class InlineRecordingSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home screen")
    Q_PROPERTY(AudioLevelMonitor *audio READ audio CONSTANT)
    Q_PROPERTY(QString purpose READ purposeText CONSTANT)
    Q_PROPERTY(bool isFinishing READ isFinishing NOTIFY stateChanged)
    Q_PROPERTY(bool isResolved READ isResolved NOTIFY stateChanged)
    Q_PROPERTY(bool hasPendingRecording READ hasPendingRecording NOTIFY stateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
public:
    using CaptureStart = RecordingSaveRoad::CaptureStart;

    struct Dependencies
    {
        AccountSession *account = nullptr;
        NativeRecordingInbox *inbox = nullptr;
        AudioBackend *backend = nullptr; // the shared sound server when null
        Clock *clock = nullptr;
        QPointer<RecordingNotices> notices; // none: no notices
        // Where a saved recording goes: the capture client's background start unless replaced.
        CaptureClient *capture = nullptr;
        CaptureStart beginCapture;
        // The inbox's finalize unless replaced.
        RecordingSaveRoad::Finalize finalize;
    };

    InlineRecordingSession(NativeCapturePurpose purpose, Dependencies dependencies,
                           std::function<void(const NativeCaptureResult &)> onCompleted,
                           std::function<void()> onClosed, QObject *parent = nullptr);
    ~InlineRecordingSession() override;

    QUuid id() const { return m_id; }
    NativeCapturePurpose purpose() const { return m_purpose; }
    QString purposeText() const { return nativeCapturePurposeText(m_purpose); }
    AudioLevelMonitor *audio() const { return m_audio; }
    RecordingSaveRoad *saveRoad() const { return m_road; }
    bool isFinishing() const { return m_road->isFinishing(); }
    bool isResolved() const { return m_road->isResolved(); }
    bool hasPendingRecording() const { return m_road->hasPendingRecording(); }
    std::optional<NativeAudioRecording> pendingRecording() const { return m_road->pendingRecording(); }
    QString statusText() const { return m_road->statusText(); }
    bool isSaving() const { return m_road->isSaving(); }

    // Starts recording and registers the file; called once, right after construction.
    QCoro::Task<> start();
    // Starts the save unless one runs or is finishing.
    Q_INVOKABLE void stopAndSave() { m_road->startSave(); }
    // Keeps the recording in the inbox for a later save and ends the session.
    Q_INVOKABLE void preserveRecording() { m_road->preserveRecording(); }

signals:
    void stateChanged();
    // A save started by stopAndSave() ended, whatever its outcome.
    void saveEnded();

private:
    QUuid m_id = QUuid::createUuid();
    NativeCapturePurpose m_purpose;
    Dependencies m_deps;
    AudioLevelMonitor *m_audio;
    RecordingSaveRoad *m_road;
};
