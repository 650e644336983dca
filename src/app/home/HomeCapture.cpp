#include "app/home/HomeCapture.h"

#include "app/AppServices.h"
#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "backend/api/TovrinNativeCaptureAPIImport.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"
#include "recorder/NativeMicrophoneAccess.h"
#include "services/FilePicker.h"

#include <QFileInfo>
#include <QTimer>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

HomeCapture::Dependencies withDefaults(HomeCapture::Dependencies deps)
{
    if (!deps.clock)
        deps.clock = &Clock::shared();
    if (!deps.beginCapture)
        deps.beginCapture = CaptureClient::starter(deps.capture);
    if (!deps.mediaDurationMs)
        deps.mediaDurationMs = &TovrinNativeCaptureAPI::mediaDurationMs;
    return deps;
}

HomeCapture::Dependencies fromServices(QObject *owner)
{
    AppServices &services = AppServices::shared();
    HomeCapture::Dependencies deps;
    deps.account = services.account();
    deps.sessions = services.sessionStore();
    deps.capture = services.captureClient();
    auto *microphone = new NativeMicrophoneAccess(nullptr, owner);
    deps.microphoneAllows = [microphone] { return microphone->allowsRecording(); };
    NativeRecordingInbox *inbox = services.recordingInbox();
    AccountSession *account = deps.account;
    QPointer<CaptureClient> capture = deps.capture;
    QPointer<RecordingNotices> notices = services.recordingNotices();
    deps.makeInlineRecording = [inbox, account, capture, notices](NativeCapturePurpose purpose,
                                                std::function<void(const NativeCaptureResult &)> onCompleted,
                                                std::function<void()> onClosed) -> InlineRecordingSession * {
        if (!inbox)
            return nullptr;
        InlineRecordingSession::Dependencies sessionDeps;
        sessionDeps.account = account;
        sessionDeps.inbox = inbox;
        sessionDeps.capture = capture;
        sessionDeps.notices = notices;
        return new InlineRecordingSession(purpose, sessionDeps, std::move(onCompleted), std::move(onClosed));
    };
    return deps;
}

} // namespace

HomeCapture::HomeCapture(QObject *parent) : QObject(parent)
{
    m_deps = withDefaults(fromServices(this));
}

HomeCapture::HomeCapture(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(withDefaults(std::move(dependencies)))
{
}

HomeCapture::~HomeCapture() = default;

QStringList HomeCapture::fileImportNameFilters()
{
    return TovrinNativeCaptureAPI::importNameFilters();
}

QString HomeCapture::captureActionText() const
{
    return m_captureAction ? nativeCaptureActionText(*m_captureAction) : QString();
}

QString HomeCapture::confirmedCaptureActionText() const
{
    return m_confirmedCaptureAction ? nativeCaptureActionText(*m_confirmedCaptureAction) : QString();
}

QString HomeCapture::capturePurposeText() const
{
    return nativeCapturePurposeText(m_capturePurpose);
}

bool HomeCapture::signedIn() const
{
    return m_deps.account && m_deps.account->isSignedIn();
}

void HomeCapture::setCaptureStatusText(const QString &text)
{
    if (m_captureStatusText == text)
        return;
    m_captureStatusText = text;
    emit captureStatusChanged();
}

void HomeCapture::setCaptureAction(std::optional<NativeCaptureAction> action,
                                   std::optional<NativeCaptureAction> confirmed)
{
    if (m_captureAction == action && m_confirmedCaptureAction == confirmed)
        return;
    m_captureAction = action;
    m_confirmedCaptureAction = confirmed;
    emit captureActionChanged();
}

void HomeCapture::setUploadingAudio(bool uploading)
{
    if (m_isUploadingAudio == uploading)
        return;
    m_isUploadingAudio = uploading;
    emit isUploadingAudioChanged();
}

void HomeCapture::raiseSignInRequired(const QString &message)
{
    m_signInRequiredMessage = message;
    m_showSignInRequired = true;
    emit signInRequiredChanged();
}

void HomeCapture::beginCapture(NativeCaptureAction action)
{
    if (m_isUploadingAudio || m_inlineRecording || m_fileImporter.isShown())
        return;
    if (signedIn()) {
        // Confirmed first, so the sheet never opens over an answer of an earlier one.
        setCaptureAction(m_captureAction, std::nullopt);
        setCaptureAction(action, std::nullopt);
        return;
    }
    setCaptureStatusText(QString::fromLatin1(signedOutText));
}

void HomeCapture::beginCapture(const QString &action)
{
    if (const auto parsed = nativeCaptureActionFromText(action))
        beginCapture(*parsed);
}

void HomeCapture::requestUpload()
{
    if (signedIn()) {
        beginCapture(NativeCaptureAction::upload);
        return;
    }
    setCaptureStatusText(QString::fromLatin1(signInBeforeUploadText));
    raiseSignInRequired(QString::fromLatin1(signInBeforeUploadText));
}

void HomeCapture::choosePurpose(NativeCapturePurpose purpose)
{
    if (!m_captureAction)
        return; // a second tap after the sheet was answered
    if (m_capturePurpose != purpose) {
        m_capturePurpose = purpose;
        emit capturePurposeChanged();
    }
    setCaptureAction(std::nullopt, m_captureAction);
}

void HomeCapture::choosePurpose(const QString &purpose)
{
    if (const auto parsed = nativeCapturePurposeFromText(purpose))
        choosePurpose(*parsed);
}

void HomeCapture::cancelPurpose()
{
    setCaptureAction(std::nullopt, std::nullopt);
}

void HomeCapture::purposeSheetDismissed()
{
    // A sheet closed by a drag or a click outside has no answer.
    if (m_captureAction)
        setCaptureAction(std::nullopt, m_confirmedCaptureAction);
    const std::optional<NativeCaptureAction> confirmed = m_confirmedCaptureAction;
    if (!confirmed)
        return;
    setCaptureAction(std::nullopt, std::nullopt);
    if (*confirmed == NativeCaptureAction::upload) {
        presentFileImporter();
        return;
    }
    Tasks::launch(recordAfterPermission(), this);
}

QCoro::Task<> HomeCapture::recordAfterPermission()
{
    Tasks::Guard guard(this);
    bool allowed = true;
    if (m_deps.microphoneAllows)
        allowed = co_await guard(m_deps.microphoneAllows());
    if (allowed)
        startInlineRecording(m_capturePurpose);
}

void HomeCapture::presentFileImporter()
{
    m_fileImporter.present(this, [this] { emit showFileImporterChanged(); });
}

void HomeCapture::fileImporterClosed()
{
    if (m_fileImporter.close())
        emit showFileImporterChanged();
}

void HomeCapture::chooseImportFile()
{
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

void HomeCapture::fileImporterAccepted(const QUrl &file)
{
    fileImporterClosed();
    Tasks::launch(handleAudioImport(TovrinNativeCaptureAPI::importResultFor(file)), this);
}

QCoro::Task<> HomeCapture::handleAudioImport(ImportResult result)
{
    if (m_isUploadingAudio)
        co_return;
    if (!signedIn()) {
        setCaptureStatusText(QString::fromLatin1(signInBeforeUploadText));
        raiseSignInRequired(QString::fromLatin1(signInBeforeUploadText));
        co_return;
    }
    if (!std::holds_alternative<QString>(result)) {
        setCaptureStatusText(u"Audio upload cancelled."_s);
        co_return;
    }
    const QString filePath = std::get<QString>(result);
    setUploadingAudio(true);
    setCaptureStatusText(TovrinNativeCaptureAPI::importStartText(m_deps.account));
    // Files chosen in the dialog are readable as they are: there is no scoped access to take.
    Tasks::Guard guard(this);
    std::exception_ptr failure;
    std::optional<NativeCaptureResult> captured;
    try {
        captured = co_await guard(TovrinNativeCaptureAPI::importPickedAudio(
            m_deps.account, filePath, m_capturePurpose, m_deps.beginCapture, m_deps.mediaDurationMs));
    } catch (const Tasks::ObjectGone &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (captured)
        handleCompletedCapture(*captured);
    else
        setCaptureStatusText(TovrinNativeCaptureAPI::friendly(failure));
    setUploadingAudio(false);
}

void HomeCapture::startInlineRecording(NativeCapturePurpose purpose)
{
    if (m_inlineRecording || !m_deps.makeInlineRecording)
        return;
    QPointer<HomeCapture> self(this);
    InlineRecordingSession *session = m_deps.makeInlineRecording(
        purpose,
        [self](const NativeCaptureResult &result) {
            if (self)
                self->handleCompletedCapture(result);
        },
        [self] {
            if (!self || !self->m_inlineRecording)
                return;
            // Released once the save that called this has unwound.
            self->m_inlineRecording->deleteLater();
            self->m_inlineRecording = nullptr;
            emit self->inlineRecordingChanged();
        });
    if (!session)
        return;
    if (!session->parent())
        session->setParent(this);
    m_inlineRecording = session;
    emit inlineRecordingChanged();
    Tasks::launch(session->start(), session);
}

void HomeCapture::handleCompletedCapture(const NativeCaptureResult &result)
{
    const NativeSessionRecord &session = result.session;
    TovrinNativeCaptureAPI::storeCompletedCapture(m_deps.sessions, result);
    setCaptureStatusText(result.statusText());
    const bool inFlight = (session.pendingCaptureId || session.serverCaptureId) && !session.captureFailure;
    const std::optional<QString> followed = inFlight ? std::optional<QString>(session.id) : std::nullopt;
    if (m_captureStatusSessionID != followed) {
        m_captureStatusSessionID = followed;
        emit captureStatusChanged();
    }
    const SessionRowData row = session.rowData();
    emit sessionVisited(row, m_deps.clock->now());
    emit openSession(row);
}

void HomeCapture::clearFinishedCaptureStatus(const QList<NativeSessionRecord> &sessions)
{
    if (!m_captureStatusSessionID)
        return;
    for (const NativeSessionRecord &record : sessions) {
        if (record.id != *m_captureStatusSessionID)
            continue;
        if ((record.pendingCaptureId || record.serverCaptureId) && !record.captureFailure)
            return;
        break;
    }
    m_captureStatusSessionID.reset();
    if (m_captureStatusText.startsWith(u"Creating your "_s))
        m_captureStatusText.clear();
    emit captureStatusChanged();
}

void HomeCapture::clearFinishedCaptureStatus()
{
    if (m_deps.sessions)
        clearFinishedCaptureStatus(m_deps.sessions->sessions());
}

void HomeCapture::signInFromAlert()
{
    dismissSignInRequired();
    emit showAccountRequested();
}

void HomeCapture::dismissSignInRequired()
{
    if (!m_showSignInRequired)
        return;
    m_showSignInRequired = false;
    emit signInRequiredChanged();
}
