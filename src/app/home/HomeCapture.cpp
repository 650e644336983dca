#include "app/home/HomeCapture.h"

#include "app/AppServices.h"
#include "backend/AccountSession.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"
#include "recorder/NativeMicrophoneAccess.h"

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
    wireEntry();
}

HomeCapture::HomeCapture(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(withDefaults(std::move(dependencies)))
{
    wireEntry();
}

HomeCapture::~HomeCapture() = default;

void HomeCapture::wireEntry()
{
    CaptureEntry::Dependencies entry;
    entry.account = m_deps.account;
    entry.sessions = m_deps.sessions;
    entry.record = [this](NativeCapturePurpose purpose) { Tasks::launch(recordAfterPermission(purpose), this); };
    entry.busy = [this] { return !m_inlineRecording.isNull(); };
    entry.beginCapture = m_deps.beginCapture;
    entry.mediaDurationMs = m_deps.mediaDurationMs;
    m_entry = new CaptureEntry(std::move(entry), this);
    connect(m_entry, &CaptureEntry::captureActionChanged, this, &HomeCapture::captureActionChanged);
    connect(m_entry, &CaptureEntry::capturePurposeChanged, this, &HomeCapture::capturePurposeChanged);
    connect(m_entry, &CaptureEntry::showFileImporterChanged, this, &HomeCapture::showFileImporterChanged);
    connect(m_entry, &CaptureEntry::captureStatusChanged, this, &HomeCapture::captureStatusChanged);
    connect(m_entry, &CaptureEntry::isUploadingAudioChanged, this, &HomeCapture::isUploadingAudioChanged);
    connect(m_entry, &CaptureEntry::signInRequired, this, &HomeCapture::raiseSignInRequired);
    connect(m_entry, &CaptureEntry::captureCompleted, this, &HomeCapture::followCompletedCapture);
}

void HomeCapture::raiseSignInRequired(const QString &message)
{
    m_signInRequiredMessage = message;
    m_showSignInRequired = true;
    emit signInRequiredChanged();
}

void HomeCapture::requestUpload()
{
    if (m_entry->signedIn()) {
        beginCapture(NativeCaptureAction::upload);
        return;
    }
    setCaptureStatusText(QString::fromLatin1(signInBeforeUploadText));
    raiseSignInRequired(QString::fromLatin1(signInBeforeUploadText));
}

QCoro::Task<> HomeCapture::recordAfterPermission(NativeCapturePurpose purpose)
{
    Tasks::Guard guard(this);
    bool allowed = true;
    if (m_deps.microphoneAllows)
        allowed = co_await guard(m_deps.microphoneAllows());
    if (allowed)
        startInlineRecording(purpose);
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

void HomeCapture::followCompletedCapture(const NativeCaptureResult &result)
{
    const NativeSessionRecord &session = result.session;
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
    if (captureStatusText().startsWith(u"Creating your "_s))
        setCaptureStatusText(QString());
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
