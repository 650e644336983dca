/*
 * Leads the user from a capture button through the purpose sheet to a recording or an audio
 * upload, and reports progress in one status text. beginCapture() offers an action,
 * choosePurpose() confirms it, and purposeSheetDismissed() carries it out once the sheet is gone.
 * A recording is handed to the owner's callback; an upload goes on through the file importer to
 * the handleAudioImport() coroutine, which ends in handleCompletedCapture() when it succeeds.
 */
#include "services/CaptureEntry.h"

#include "backend/AccountSession.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "platform/Tasks.h"
#include "services/FilePicker.h"

using namespace Qt::Literals::StringLiterals;

CaptureEntry::CaptureEntry(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
}

QStringList CaptureEntry::fileImportNameFilters()
{
    return TovrinNativeCaptureAPI::importNameFilters();
}

QString CaptureEntry::captureActionText() const
{
    return m_captureAction ? nativeCaptureActionText(*m_captureAction) : QString();
}

QString CaptureEntry::confirmedCaptureActionText() const
{
    return m_confirmedCaptureAction ? nativeCaptureActionText(*m_confirmedCaptureAction) : QString();
}

QString CaptureEntry::capturePurposeText() const
{
    return nativeCapturePurposeText(m_capturePurpose);
}

bool CaptureEntry::signedIn() const
{
    // Without an account object the user counts as signed out.
    return m_deps.account && m_deps.account->isSignedIn();
}

void CaptureEntry::setCaptureStatusText(const QString &text)
{
    if (m_captureStatusText == text)
        return;
    m_captureStatusText = text;
    emit captureStatusChanged();
}

void CaptureEntry::setCaptureAction(std::optional<NativeCaptureAction> action,
                                    std::optional<NativeCaptureAction> confirmed)
{
    // Both properties share one notify signal, sent only after both values are in place, so a
    // listener never sees half a change.
    if (m_captureAction == action && m_confirmedCaptureAction == confirmed)
        return;
    m_captureAction = action;
    m_confirmedCaptureAction = confirmed;
    emit captureActionChanged();
}

void CaptureEntry::setUploadingAudio(bool uploading)
{
    if (m_isUploadingAudio == uploading)
        return;
    m_isUploadingAudio = uploading;
    emit isUploadingAudioChanged();
}

void CaptureEntry::beginCapture(NativeCaptureAction action)
{
    if (m_isUploadingAudio || m_fileImporter.isShown() || (m_deps.busy && m_deps.busy()))
        return;
    if (!signedIn()) {
        setCaptureStatusText(QString::fromLatin1(signedOutText));
        return;
    }
    // Confirmed first, so the sheet never opens over an answer of an earlier one.
    setCaptureAction(m_captureAction, std::nullopt);
    setCaptureAction(action, std::nullopt);
}

void CaptureEntry::beginCapture(const QString &action)
{
    if (const auto parsed = nativeCaptureActionFromText(action))
        beginCapture(*parsed);
}

void CaptureEntry::choosePurpose(NativeCapturePurpose purpose)
{
    if (!m_captureAction)
        return; // a second tap after the sheet was answered
    if (m_capturePurpose != purpose) {
        m_capturePurpose = purpose;
        emit capturePurposeChanged();
    }
    // An offered upload goes from (upload, none) to (none, upload). The arguments are copies, so
    // clearing m_captureAction does not lose the action being confirmed.
    setCaptureAction(std::nullopt, m_captureAction);
}

void CaptureEntry::choosePurpose(const QString &purpose)
{
    if (const auto parsed = nativeCapturePurposeFromText(purpose))
        choosePurpose(*parsed);
}

void CaptureEntry::cancelPurpose()
{
    // With nothing confirmed, the dismissal that follows the closing sheet does nothing.
    setCaptureAction(std::nullopt, std::nullopt);
}

void CaptureEntry::purposeSheetDismissed()
{
    // A sheet closed by a drag or a click outside has no answer.
    if (m_captureAction)
        setCaptureAction(std::nullopt, m_confirmedCaptureAction);
    const std::optional<NativeCaptureAction> confirmed = m_confirmedCaptureAction;
    if (!confirmed)
        return;
    // Cleared before acting on the copy, so a repeated dismissal cannot start the same capture
    // twice.
    setCaptureAction(std::nullopt, std::nullopt);
    if (*confirmed == NativeCaptureAction::upload) {
        presentFileImporter();
        return;
    }
    if (m_deps.record)
        m_deps.record(m_capturePurpose);
}

void CaptureEntry::presentFileImporter()
{
    m_fileImporter.present(this, [this] { emit showFileImporterChanged(); });
}

void CaptureEntry::fileImporterClosed()
{
    if (m_fileImporter.close())
        emit showFileImporterChanged();
}

void CaptureEntry::chooseImportFile()
{
    // m_picking stays set until the dialog answers, so a repeated call opens no second one.
    if (!m_fileImporter.isShown() || m_picking)
        return;
    m_picking = true;
    FilePicker::chooseImport(this, [this](std::optional<QUrl> url) {
        m_picking = false;
        if (url)
            fileImporterAccepted(*url);
        else
            fileImporterClosed();
    });
}

void CaptureEntry::fileImporterAccepted(const QUrl &file)
{
    fileImporterClosed();
    Tasks::launch(handleAudioImport(TovrinNativeCaptureAPI::importResultFor(file)), this);
}

QCoro::Task<> CaptureEntry::handleAudioImport(ImportResult result)
{
    // Nothing suspends between this test and setUploadingAudio(true), so two imports cannot both
    // get through.
    if (m_isUploadingAudio)
        co_return;
    if (!signedIn()) {
        setCaptureStatusText(QString::fromLatin1(signInBeforeUploadText));
        emit signInRequired(QString::fromLatin1(signInBeforeUploadText));
        co_return;
    }
    // Only a result holding a QString is imported; any other, an error included, ends here with
    // the same text.
    if (!std::holds_alternative<QString>(result)) {
        setCaptureStatusText(u"Audio upload cancelled."_s);
        co_return;
    }
    setUploadingAudio(true);
    setCaptureStatusText(TovrinNativeCaptureAPI::importStartText(m_deps.account));
    // Files chosen in the dialog are readable as they are: there is no scoped access to take.
    Tasks::Guard guard(this);
    // result was taken by value, so it lives in the coroutine while this waits. The purpose is the
    // one held when the import starts.
    const auto captured = co_await guard(Tasks::attempt(TovrinNativeCaptureAPI::importPickedAudio(
        m_deps.account, std::get<QString>(result), m_capturePurpose, m_deps.beginCapture, m_deps.mediaDurationMs)));
    if (captured)
        handleCompletedCapture(*captured.value);
    else
        setCaptureStatusText(TovrinNativeCaptureAPI::sentenceFor(captured.error));
    // Lowered last: code run directly by captureCompleted still finds the upload under way, and a
    // beginCapture() from there returns at once.
    setUploadingAudio(false);
}

void CaptureEntry::handleCompletedCapture(const NativeCaptureResult &result)
{
    // Stored first, so slots of captureCompleted run with the row handed over and the status text
    // set.
    TovrinNativeCaptureAPI::storeCompletedCapture(m_deps.sessions, result);
    setCaptureStatusText(result.statusText());
    emit captureCompleted(result);
}
