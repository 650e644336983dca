#pragma once

#include "platform/FileChooser.h"
#include "services/CaptureEntry.h"
#include "backend/models/NativeCaptureUploadJob.h"
#include "backend/stores/SessionRowData.h"
#include "recorder/InlineRecordingSession.h"
#include "recorder/NativeCaptureAction.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>
#include <exception>
#include <functional>
#include <optional>
#include <variant>

class AccountSession;
class Clock;
class NativeSessionStore;

// The home screen's capture entry: the shared one (purpose sheet, audio file import, status
// line) with what only home adds: the in-window recording it starts in place, the status line
// following a capture in flight, and the sign-in-required alert.
// The host shows the sheet, the file dialog and the sign-in-required alert over this object
// (HomeCaptureDialogs.qml), opens the session it asks for, and clears a finished status line
// whenever the session list changes.
class HomeCapture : public CaptureEntry
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(InlineRecordingSession *inlineRecording READ inlineRecording NOTIFY inlineRecordingChanged)
    Q_PROPERTY(QString fileImportKind READ fileImportKind CONSTANT)
    Q_PROPERTY(QString captureStatusSessionID READ captureStatusSessionIDText NOTIFY captureStatusChanged)
    Q_PROPERTY(bool showSignInRequired READ showSignInRequired NOTIFY signInRequiredChanged)
    Q_PROPERTY(QString signInRequiredMessage READ signInRequiredMessage NOTIFY signInRequiredChanged)
public:
    using BeginCapture = CaptureClient::Start;
    using MakeInlineRecording = std::function<InlineRecordingSession *(
        NativeCapturePurpose purpose, std::function<void(const NativeCaptureResult &)> onCompleted,
        std::function<void()> onClosed)>;

    struct Dependencies
    {
        AccountSession *account = nullptr;
        NativeSessionStore *sessions = nullptr;
        Clock *clock = nullptr; // the shared clock when none
        // Whether the microphone may record; asks when undecided.
        std::function<QCoro::Task<bool>()> microphoneAllows;
        // The in-window recording; the session is parented to the HomeCapture by the caller.
        MakeInlineRecording makeInlineRecording;
        // Where captures go: the capture client's background start unless replaced.
        CaptureClient *capture = nullptr;
        BeginCapture beginCapture;
        // A media file's length in milliseconds, 0 when unreadable (the backend client's reader
        // unless replaced).
        std::function<QCoro::Task<double>(QString filePath)> mediaDurationMs;
    };

    // Over the application's services (the screens' constructor).
    explicit HomeCapture(QObject *parent = nullptr);
    HomeCapture(Dependencies dependencies, QObject *parent = nullptr);
    ~HomeCapture() override;

    InlineRecordingSession *inlineRecording() const { return m_inlineRecording; }
    QString fileImportKind() const { return nativeSessionImportKindText(m_fileImportKind); }
    std::optional<QString> captureStatusSessionID() const { return m_captureStatusSessionID; }
    bool showSignInRequired() const { return m_showSignInRequired; }
    QString signInRequiredMessage() const { return m_signInRequiredMessage; }

    QString captureStatusSessionIDText() const { return m_captureStatusSessionID.value_or(QString()); }

    // The dashboard's "Upload audio": signed out, the alert instead of the sheet.
    Q_INVOKABLE void requestUpload();

    void startInlineRecording(NativeCapturePurpose purpose);
    // Empties a "Creating your …" line once the session it follows is no longer in flight.
    void clearFinishedCaptureStatus(const QList<NativeSessionRecord> &sessions);
    // Over the session store's list.
    Q_INVOKABLE void clearFinishedCaptureStatus();

    // The sign-in-required alert's two buttons.
    Q_INVOKABLE void signInFromAlert();
    Q_INVOKABLE void dismissSignInRequired();

signals:
    void inlineRecordingChanged();
    void signInRequiredChanged();
    // Record a visit of the session, then open it (the host's navigation).
    void sessionVisited(const SessionRowData &row, const QDateTime &at);
    void openSession(const SessionRowData &row);
    // The alert's "Sign in": the host shows the account page.
    void showAccountRequested();

private:
    QCoro::Task<> recordAfterPermission(NativeCapturePurpose purpose);
    void followCompletedCapture(const NativeCaptureResult &result);
    void raiseSignInRequired(const QString &message);

    Clock &m_clock;
    std::function<QCoro::Task<bool>()> m_microphoneAllows;
    MakeInlineRecording m_makeInlineRecording;
    QPointer<InlineRecordingSession> m_inlineRecording;
    NativeSessionImportKind m_fileImportKind = NativeSessionImportKind::audio;
    std::optional<QString> m_captureStatusSessionID;
    bool m_showSignInRequired = false;
    QString m_signInRequiredMessage = QString::fromLatin1(signedOutText);
};
