#pragma once

#include "backend/api/TovrinNativeCaptureAPIImport.h"
#include "recorder/NativeCaptureAction.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class AccountSession;
class NativeSessionStore;

// The way into a new capture that the screens with a "Record" and an "Upload audio" share: the
// purpose sheet, the audio file importer and the import it hands on, and the status line that
// reports on them. The screen that owns it says how a recording starts and what follows a
// finished capture.
class CaptureEntry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The screen that offers a capture makes its entry.")
    // "", "record" or "upload": the purpose sheet is shown while it is not empty.
    Q_PROPERTY(QString captureAction READ captureActionText NOTIFY captureActionChanged)
    Q_PROPERTY(QString confirmedCaptureAction READ confirmedCaptureActionText NOTIFY captureActionChanged)
    // "meeting" or "lecture": the purpose chosen last.
    Q_PROPERTY(QString capturePurpose READ capturePurposeText NOTIFY capturePurposeChanged)
    Q_PROPERTY(bool showFileImporter READ showFileImporter NOTIFY showFileImporterChanged)
    Q_PROPERTY(QStringList fileImportNameFilters READ fileImportNameFilters CONSTANT)
    Q_PROPERTY(QString captureStatusText READ captureStatusText WRITE setCaptureStatusText NOTIFY captureStatusChanged)
    Q_PROPERTY(bool isUploadingAudio READ isUploadingAudio NOTIFY isUploadingAudioChanged)
public:
    using ImportResult = TovrinNativeCaptureAPI::ImportResult;

    struct Dependencies
    {
        AccountSession *account = nullptr;
        // Where a finished capture's row goes.
        NativeSessionStore *sessions = nullptr;
        // Starts a recording for the purpose chosen on the sheet.
        std::function<void(NativeCapturePurpose)> record;
        // Another capture of the screen is under way: no sheet opens. Never when empty.
        std::function<bool()> busy;
        // The capture road's start and a media file's length (the import's own when empty).
        TovrinNativeCaptureAPI::BeginCapture beginCapture;
        TovrinNativeCaptureAPI::MediaDuration mediaDurationMs;
    };

    static constexpr const char *signedOutText = "Sign in before recording or uploading audio.";
    static constexpr const char *signInBeforeUploadText = "Sign in before uploading audio.";

    explicit CaptureEntry(Dependencies dependencies, QObject *parent = nullptr);

    std::optional<NativeCaptureAction> captureAction() const { return m_captureAction; }
    std::optional<NativeCaptureAction> confirmedCaptureAction() const { return m_confirmedCaptureAction; }
    QString captureActionText() const;
    QString confirmedCaptureActionText() const;
    NativeCapturePurpose capturePurpose() const { return m_capturePurpose; }
    QString capturePurposeText() const;
    bool showFileImporter() const { return m_fileImporter.isShown(); }
    // Audio and video files, as the file dialog's name filters.
    static QStringList fileImportNameFilters();
    QString captureStatusText() const { return m_captureStatusText; }
    bool isUploadingAudio() const { return m_isUploadingAudio; }
    bool signedIn() const;

    // The status line is the screen's: its other actions write it too.
    void setCaptureStatusText(const QString &text);

    // Asks for the purpose of a new capture (the sheet opens), unless a capture is under way;
    // signed out, the status line says to sign in.
    void beginCapture(NativeCaptureAction action);
    Q_INVOKABLE void beginCapture(const QString &action);
    // The purpose sheet's two answers and its dismissal (however it closed): a confirmed
    // "upload" presents the importer, a confirmed "record" starts the recording.
    void choosePurpose(NativeCapturePurpose purpose);
    Q_INVOKABLE void choosePurpose(const QString &purpose);
    Q_INVOKABLE void cancelPurpose();
    Q_INVOKABLE void purposeSheetDismissed();

    // The importer opens on the next turn of the event loop, after the sheet has gone.
    void presentFileImporter();
    // While the importer is shown: the picker (one audio or video file), then
    // fileImporterAccepted or fileImporterClosed. A file that is not local counts as the
    // importer's error; a cancelled dialog only closes.
    Q_INVOKABLE void chooseImportFile();
    Q_INVOKABLE void fileImporterAccepted(const QUrl &file);
    Q_INVOKABLE void fileImporterClosed();
    // One import at a time: the picked file goes to the capture road as a session.
    QCoro::Task<> handleAudioImport(ImportResult result);
    // A capture that ended (imported or recorded): its row is stored, the status line tells,
    // then captureCompleted.
    void handleCompletedCapture(const NativeCaptureResult &result);

signals:
    void captureActionChanged();
    void capturePurposeChanged();
    void showFileImporterChanged();
    void captureStatusChanged();
    void isUploadingAudioChanged();
    // An import was asked for while signed out.
    void signInRequired(const QString &message);
    void captureCompleted(const NativeCaptureResult &result);

protected:
    // Where a finished capture's row goes.
    NativeSessionStore *sessions() const { return m_deps.sessions; }

private:
    void setCaptureAction(std::optional<NativeCaptureAction> action, std::optional<NativeCaptureAction> confirmed);
    void setUploadingAudio(bool uploading);

    Dependencies m_deps;
    std::optional<NativeCaptureAction> m_captureAction;
    std::optional<NativeCaptureAction> m_confirmedCaptureAction;
    NativeCapturePurpose m_capturePurpose = NativeCapturePurpose::Meeting;
    TovrinNativeCaptureAPI::FileImporterFlag m_fileImporter;
    bool m_picking = false;
    QString m_captureStatusText;
    bool m_isUploadingAudio = false;
};
