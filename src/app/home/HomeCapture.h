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

// The home screen's capture entry (the shared one: purpose sheet, audio file import, status
// line) with what only home adds: the in-window recording it starts in place, the status line
// following a capture in flight, and the sign-in-required alert.
// The host shows the sheet, the file dialog and the sign-in-required alert over this object
// (HomeCaptureDialogs.qml), opens the session it asks for, and clears a finished status line
// whenever the session list changes.
class HomeCapture : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // "", "record" or "upload": the sheet is shown while it is not empty.
    Q_PROPERTY(QString captureAction READ captureActionText NOTIFY captureActionChanged)
    Q_PROPERTY(QString confirmedCaptureAction READ confirmedCaptureActionText NOTIFY captureActionChanged)
    // "meeting" or "lecture": the purpose chosen last.
    Q_PROPERTY(QString capturePurpose READ capturePurposeText NOTIFY capturePurposeChanged)
    Q_PROPERTY(InlineRecordingSession *inlineRecording READ inlineRecording NOTIFY inlineRecordingChanged)
    Q_PROPERTY(bool showFileImporter READ showFileImporter NOTIFY showFileImporterChanged)
    Q_PROPERTY(QString fileImportKind READ fileImportKind NOTIFY showFileImporterChanged)
    Q_PROPERTY(QStringList fileImportNameFilters READ fileImportNameFilters CONSTANT)
    Q_PROPERTY(QString captureStatusText READ captureStatusText WRITE setCaptureStatusText NOTIFY captureStatusChanged)
    Q_PROPERTY(QString captureStatusSessionID READ captureStatusSessionIDText NOTIFY captureStatusChanged)
    Q_PROPERTY(bool isUploadingAudio READ isUploadingAudio NOTIFY isUploadingAudioChanged)
    Q_PROPERTY(bool showSignInRequired READ showSignInRequired NOTIFY signInRequiredChanged)
    Q_PROPERTY(QString signInRequiredMessage READ signInRequiredMessage NOTIFY signInRequiredChanged)
public:
    // What the importer hands over: a local file, or the error it reported instead.
    using ImportResult = CaptureEntry::ImportResult;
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

    static constexpr const char *signedOutText = CaptureEntry::signedOutText;
    static constexpr const char *signInBeforeUploadText = CaptureEntry::signInBeforeUploadText;

    // Over the application's services (the screens' constructor).
    explicit HomeCapture(QObject *parent = nullptr);
    HomeCapture(Dependencies dependencies, QObject *parent = nullptr);
    ~HomeCapture() override;

    std::optional<NativeCaptureAction> captureAction() const { return m_entry->captureAction(); }
    std::optional<NativeCaptureAction> confirmedCaptureAction() const { return m_entry->confirmedCaptureAction(); }
    NativeCapturePurpose capturePurpose() const { return m_entry->capturePurpose(); }
    InlineRecordingSession *inlineRecording() const { return m_inlineRecording; }
    bool showFileImporter() const { return m_entry->showFileImporter(); }
    QString fileImportKind() const { return nativeSessionImportKindText(m_fileImportKind); }
    static QStringList fileImportNameFilters() { return CaptureEntry::fileImportNameFilters(); }
    QString captureStatusText() const { return m_entry->captureStatusText(); }
    std::optional<QString> captureStatusSessionID() const { return m_captureStatusSessionID; }
    bool isUploadingAudio() const { return m_entry->isUploadingAudio(); }
    bool showSignInRequired() const { return m_showSignInRequired; }
    QString signInRequiredMessage() const { return m_signInRequiredMessage; }

    QString captureActionText() const { return m_entry->captureActionText(); }
    QString confirmedCaptureActionText() const { return m_entry->confirmedCaptureActionText(); }
    QString capturePurposeText() const { return m_entry->capturePurposeText(); }
    QString captureStatusSessionIDText() const { return m_captureStatusSessionID.value_or(QString()); }

    // The status line is shared with the home screen's other actions, which write it too.
    void setCaptureStatusText(const QString &text) { m_entry->setCaptureStatusText(text); }

    // Asks for the purpose of a new capture (the sheet opens), unless a capture is under way.
    void beginCapture(NativeCaptureAction action) { m_entry->beginCapture(action); }
    Q_INVOKABLE void beginCapture(const QString &action) { m_entry->beginCapture(action); }
    // The dashboard's "Upload audio": signed out, the alert instead of the sheet.
    Q_INVOKABLE void requestUpload();

    // The purpose sheet's two answers and its dismissal (however it closed).
    void choosePurpose(NativeCapturePurpose purpose) { m_entry->choosePurpose(purpose); }
    Q_INVOKABLE void choosePurpose(const QString &purpose) { m_entry->choosePurpose(purpose); }
    Q_INVOKABLE void cancelPurpose() { m_entry->cancelPurpose(); }
    Q_INVOKABLE void purposeSheetDismissed() { m_entry->purposeSheetDismissed(); }

    // The importer and the file dialog's answers, as the shared entry has them.
    void presentFileImporter() { m_entry->presentFileImporter(); }
    Q_INVOKABLE void chooseImportFile() { m_entry->chooseImportFile(); }
    Q_INVOKABLE void fileImporterAccepted(const QUrl &file) { m_entry->fileImporterAccepted(file); }
    Q_INVOKABLE void fileImporterClosed() { m_entry->fileImporterClosed(); }
    QCoro::Task<> handleAudioImport(ImportResult result) { return m_entry->handleAudioImport(std::move(result)); }

    void startInlineRecording(NativeCapturePurpose purpose);
    void handleCompletedCapture(const NativeCaptureResult &result) { m_entry->handleCompletedCapture(result); }
    // Empties a "Creating your …" line once the session it follows is no longer in flight.
    void clearFinishedCaptureStatus(const QList<NativeSessionRecord> &sessions);
    // Over the session store's list.
    Q_INVOKABLE void clearFinishedCaptureStatus();

    // The sign-in-required alert's two buttons.
    Q_INVOKABLE void signInFromAlert();
    Q_INVOKABLE void dismissSignInRequired();

signals:
    void captureActionChanged();
    void capturePurposeChanged();
    void inlineRecordingChanged();
    void showFileImporterChanged();
    void captureStatusChanged();
    void isUploadingAudioChanged();
    void signInRequiredChanged();
    // Record a visit of the session, then open it (the host's navigation).
    void sessionVisited(const SessionRowData &row, const QDateTime &at);
    void openSession(const SessionRowData &row);
    // The alert's "Sign in": the host shows the account page.
    void showAccountRequested();

private:
    void wireEntry();
    QCoro::Task<> recordAfterPermission(NativeCapturePurpose purpose);
    void followCompletedCapture(const NativeCaptureResult &result);
    void raiseSignInRequired(const QString &message);

    Dependencies m_deps;
    CaptureEntry *m_entry = nullptr;
    QPointer<InlineRecordingSession> m_inlineRecording;
    NativeSessionImportKind m_fileImportKind = NativeSessionImportKind::audio;
    std::optional<QString> m_captureStatusSessionID;
    bool m_showSignInRequired = false;
    QString m_signInRequiredMessage = QString::fromLatin1(signedOutText);
};
