#pragma once

#include "backend/models/NativeCaptureUploadJob.h"
#include "recorder/AudioLevelMonitor.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUuid>
#include <functional>
#include <optional>

class AccountSession;

// A recording the home screen starts in place: its own recorder, registered with the inbox, and
// the save road that hands the finished file to the backend (a placeholder row at once when
// signed in, else a wait for the server). It reports the result to its owner, then asks to be
// closed. Main thread only.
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
    using CaptureStart = std::function<QCoro::Task<NativeCaptureResult>(
        AccountSession *account, bool requireSignedIn, QString filePath, QString fileName, QString mimeType,
        qint64 durationMs, QString title, NativeCapturePurpose purpose, NativeAudioOrigin origin)>;

    struct Dependencies
    {
        AccountSession *account = nullptr;
        NativeRecordingInbox *inbox = nullptr;
        AudioBackend *backend = nullptr; // the shared sound server when null
        Clock *clock = nullptr;
        QPointer<RecordingNotices> notices; // none: no notices
        // The backend client's background capture start unless replaced.
        CaptureStart beginCapture;
    };

    InlineRecordingSession(NativeCapturePurpose purpose, Dependencies dependencies,
                           std::function<void(const NativeCaptureResult &)> onCompleted,
                           std::function<void()> onClosed, QObject *parent = nullptr);
    ~InlineRecordingSession() override;

    QUuid id() const { return m_id; }
    NativeCapturePurpose purpose() const { return m_purpose; }
    QString purposeText() const { return nativeCapturePurposeText(m_purpose); }
    AudioLevelMonitor *audio() const { return m_audio; }
    bool isFinishing() const { return m_isFinishing; }
    bool isResolved() const { return m_isResolved; }
    bool hasPendingRecording() const { return m_pendingRecording.has_value(); }
    std::optional<NativeAudioRecording> pendingRecording() const { return m_pendingRecording; }
    QString statusText() const { return m_statusText; }
    bool isSaving() const { return m_saving; }

    // Starts recording and registers the file; called once, right after construction.
    QCoro::Task<> start();
    // Starts the save unless one runs or is finishing.
    Q_INVOKABLE void stopAndSave();
    // Keeps the recording in the inbox for a later save and ends the session.
    Q_INVOKABLE void preserveRecording();

signals:
    void stateChanged();
    // A save started by stopAndSave() ended, whatever its outcome.
    void saveEnded();

private:
    QCoro::Task<> finish();
    void setStatus(const QString &text);
    void changed() { emit stateChanged(); }

    QUuid m_id = QUuid::createUuid();
    NativeCapturePurpose m_purpose;
    Dependencies m_deps;
    AudioLevelMonitor *m_audio;
    bool m_isFinishing = false;
    std::optional<NativeAudioRecording> m_pendingRecording;
    QString m_statusText = QStringLiteral("Saving automatically");
    bool m_isResolved = false;
    std::function<void(const NativeCaptureResult &)> m_onCompleted;
    std::function<void()> m_onClosed;
    bool m_startedSignedIn = false;
    bool m_saving = false; // the save task runs
};
