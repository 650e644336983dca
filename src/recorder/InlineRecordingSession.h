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
    // The save state and its road: stop and save, or keep the recording for later.
    Q_PROPERTY(RecordingSaveRoad *saveRoad READ saveRoad CONSTANT)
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

    // Starts recording and registers the file; called once, right after construction.
    QCoro::Task<> start();

private:
    QUuid m_id = QUuid::createUuid();
    NativeCapturePurpose m_purpose;
    Dependencies m_deps;
    AudioLevelMonitor *m_audio;
    RecordingSaveRoad *m_road;
};
