#pragma once

#include "recorder/AudioLevelMonitor.h"
#include "recorder/RecordingSaveRoad.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <functional>

class AccountSession;

// The full-window recording screen: starts its own recorder shortly after it is shown, stops and
// saves through its save road, offers a retry or a sign-in after a failed save, and asks before
// the user leaves a recording that is not saved. The screen closes when it emits dismiss().
// Main thread only.
class RecordingViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the screen that opens the recording")
    Q_PROPERTY(AudioLevelMonitor *audio READ audio CONSTANT)
    Q_PROPERTY(RecordingSaveRoad *saveRoad READ saveRoad CONSTANT)
    Q_PROPERTY(QString purpose READ purposeText CONSTANT)
    Q_PROPERTY(QString purposeTitle READ purposeTitle CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool showsPendingActions READ showsPendingActions NOTIFY stateChanged)
    Q_PROPERTY(bool needsSignIn READ needsSignIn NOTIFY stateChanged)
    Q_PROPERTY(bool showSignIn READ showSignIn WRITE setShowSignIn NOTIFY stateChanged)
    // "", "recording", "unsaved" or "saving": the leave confirmation shown.
    Q_PROPERTY(QString leavePrompt READ leavePromptText NOTIFY stateChanged)
    Q_PROPERTY(QString leavePromptTitle READ leavePromptTitle NOTIFY stateChanged)
    Q_PROPERTY(QString leavePromptMessage READ leavePromptMessage NOTIFY stateChanged)
    // The account the sign-in sheet signs in (the account store in the application).
    Q_PROPERTY(QObject *account READ accountObject CONSTANT)
public:
    enum class RecordingLeavePrompt { recording, unsaved, saving };

    struct Dependencies
    {
        AccountSession *account = nullptr;
        NativeRecordingInbox *inbox = nullptr;
        AudioBackend *backend = nullptr; // the shared sound server when null
        Clock *clock = nullptr;
        QPointer<RecordingNotices> notices; // none: no notices
        CaptureClient *capture = nullptr;             // where a saved recording goes
        RecordingSaveRoad::CaptureStart beginCapture; // the capture client's background start unless replaced
        RecordingSaveRoad::Finalize finalize;         // the inbox's unless replaced
        // The pause before the recorder starts (0.35 s on a timer unless replaced).
        std::function<QCoro::Task<>()> startDelay;
    };

    RecordingViewModel(NativeCapturePurpose purpose, Dependencies dependencies,
                       std::function<void(const NativeCaptureResult &)> onCompleted, QObject *parent = nullptr);
    ~RecordingViewModel() override;

    static QString leavePromptTitle(RecordingLeavePrompt prompt);
    static QString leavePromptMessage(RecordingLeavePrompt prompt, const QString &purposeTitle);

    AudioLevelMonitor *audio() const { return m_audio; }
    QObject *accountObject() const;
    RecordingSaveRoad *saveRoad() const { return m_road; }
    NativeCapturePurpose purpose() const { return m_purpose; }
    QString purposeText() const { return nativeCapturePurposeText(m_purpose); }
    QString purposeTitle() const;
    QString title() const;
    bool showsPendingActions() const { return m_road->hasPendingRecording() && !m_road->isFinishing(); }
    bool needsSignIn() const;
    bool showSignIn() const { return m_showSignIn; }
    void setShowSignIn(bool show);
    std::optional<RecordingLeavePrompt> leavePrompt() const { return m_leavePrompt; }
    QString leavePromptText() const;
    QString leavePromptTitle() const { return m_leavePrompt ? leavePromptTitle(*m_leavePrompt) : QString(); }
    QString leavePromptMessage() const;

    // The screen came on screen: the recorder starts after a short pause unless the screen was
    // left first. Once only.
    Q_INVOKABLE void appeared();
    QCoro::Task<> start();
    // The screen went away: a recording nobody dealt with is kept as unsaved.
    Q_INVOKABLE void disappeared();

    // The top bar's back control.
    Q_INVOKABLE void requestLeave();
    // The leave confirmation: its answers (saving again is the road's) and its dismissal
    // (however it closed).
    Q_INVOKABLE void keepForLater();
    Q_INVOKABLE void deleteRecording();
    Q_INVOKABLE void dismissLeavePrompt();
    // The control panel's pause, ignored while the save runs.
    Q_INVOKABLE void togglePause();

signals:
    void stateChanged();
    // Close the screen.
    void dismiss();

private:
    void setLeavePrompt(std::optional<RecordingLeavePrompt> prompt);
    void accountChanged();

    NativeCapturePurpose m_purpose;
    Dependencies m_deps;
    AudioLevelMonitor *m_audio;
    RecordingSaveRoad *m_road;
    bool m_showSignIn = false;
    std::optional<RecordingLeavePrompt> m_leavePrompt;
    bool m_started = false;
    bool m_startCancelled = false; // the screen went away before the recorder started
};
