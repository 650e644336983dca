/*
 * Adds in-window recording, a followed capture status and a sign-in alert to the shared capture
 * entry. A confirmed "record" passes through recordAfterPermission() to startInlineRecording(),
 * whose session reports back through two callbacks. Completed captures arrive at
 * followCompletedCapture(), which remembers a session still in flight and asks the host to open
 * it. The host then calls clearFinishedCaptureStatus() as the session list changes, which ends the
 * following.
 */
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
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

HomeCapture::Dependencies fromServices()
{
    AppServices &services = AppServices::shared();
    HomeCapture::Dependencies deps;
    deps.account = services.account();
    deps.sessions = services.sessionStore();
    deps.capture = services.captureClient();
    // Lives as long as the capture's dependencies.
    auto microphone = std::make_shared<NativeMicrophoneAccess>(nullptr, nullptr);
    deps.microphoneAllows = [microphone] { return microphone->allowsRecording(); };
    NativeRecordingInbox *inbox = services.recordingInbox();
    AccountSession *account = deps.account;
    QPointer<CaptureClient> capture = deps.capture;
    QPointer<RecordingNotices> notices = services.recordingNotices();
    deps.makeInlineRecording = [inbox, account, capture, notices](NativeCapturePurpose purpose,
                                                std::function<void(const NativeCaptureResult &)> onCompleted,
                                                std::function<void()> onClosed) -> InlineRecordingSession * {
        // Null means no recording can be made; startInlineRecording() then leaves its state as it
        // was.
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

// The shared entry over home's dependencies (it keeps those the two share): a confirmed
// "record" starts the in-window recording once the microphone may record, and no sheet opens
// while one is under way.
CaptureEntry::Dependencies entryDependencies(HomeCapture *capture, const HomeCapture::Dependencies &deps,
                                             std::function<void(NativeCapturePurpose)> record)
{
    CaptureEntry::Dependencies entry;
    entry.account = deps.account;
    entry.sessions = deps.sessions;
    entry.record = std::move(record);
    // This closure is made before the members of HomeCapture exist, so it must not be called until
    // construction has finished.
    entry.busy = [capture] { return capture->inlineRecording() != nullptr; };
    entry.beginCapture = deps.beginCapture ? deps.beginCapture : CaptureClient::starter(deps.capture);
    // Empty: the import measures with the backend client's reader.
    entry.mediaDurationMs = deps.mediaDurationMs;
    return entry;
}

} // namespace

HomeCapture::HomeCapture(QObject *parent) : HomeCapture(fromServices(), parent)
{
}

// The base class is initialized before the members, so entryDependencies() reads the dependencies
// before the functions are moved out of them below. The recording closure only stores this at that
// point.
HomeCapture::HomeCapture(Dependencies dependencies, QObject *parent)
    : CaptureEntry(entryDependencies(this, dependencies,
                                     [this](NativeCapturePurpose purpose) {
                                         Tasks::launch(recordAfterPermission(purpose), this);
                                     }),
                   parent)
    , m_clock(dependencies.clock ? *dependencies.clock : Clock::shared())
    , m_microphoneAllows(std::move(dependencies.microphoneAllows))
    , m_makeInlineRecording(std::move(dependencies.makeInlineRecording))
{
    connect(this, &CaptureEntry::signInRequired, this, &HomeCapture::raiseSignInRequired);
    connect(this, &CaptureEntry::captureCompleted, this, &HomeCapture::followCompletedCapture);
}

HomeCapture::~HomeCapture() = default;

void HomeCapture::raiseSignInRequired(const QString &message)
{
    // One signal covers both properties, so the message and the flag are both set before it is
    // emitted.
    m_signInRequiredMessage = message;
    m_showSignInRequired = true;
    emit signInRequiredChanged();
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

QCoro::Task<> HomeCapture::recordAfterPermission(NativeCapturePurpose purpose)
{
    Tasks::Guard guard(this);
    // Without a microphone check, recording counts as allowed. A refusal ends here without
    // starting anything.
    bool allowed = true;
    if (m_microphoneAllows)
        allowed = co_await guard(m_microphoneAllows());
    if (allowed)
        startInlineRecording(purpose);
}

void HomeCapture::startInlineRecording(NativeCapturePurpose purpose)
{
    // Checked again although the entry has its own busy test: the permission question can stay
    // open for a while. If two requests wait on it, the first answer starts a recording and the
    // second returns here.
    if (m_inlineRecording || !m_makeInlineRecording)
        return;
    // The callbacks belong to the session and may be called after this object is gone; the
    // QPointer then reads null.
    QPointer<HomeCapture> self(this);
    InlineRecordingSession *session = m_makeInlineRecording(
        purpose,
        [self](const NativeCaptureResult &result) {
            if (self)
                self->handleCompletedCapture(result);
        },
        [self] {
            // A second close finds no recording and does nothing.
            if (!self || !self->m_inlineRecording)
                return;
            // Released once the save that called this has unwound.
            self->m_inlineRecording->deleteLater();
            // Emptied by hand, because the QPointer would stay set until the deferred deletion
            // runs, and the entry would look busy until then.
            self->m_inlineRecording = nullptr;
            emit self->inlineRecordingChanged();
        });
    if (!session)
        return;
    // Ties the session's life to this object unless the maker has already given it a parent.
    if (!session->parent())
        session->setParent(this);
    // Stored before start() runs, so that a close during the start finds the session and releases
    // it.
    m_inlineRecording = session;
    emit inlineRecordingChanged();
    Tasks::launch(session->start(), session);
}

void HomeCapture::followCompletedCapture(const NativeCaptureResult &result)
{
    const NativeSessionRecord &session = result.session;
    // In flight means that a pending or a server capture id is present and no failure is recorded.
    // A session with a serverCaptureId is followed; the same session with a captureFailure is not,
    // and any earlier following ends.
    const bool inFlight = (session.pendingCaptureId || session.serverCaptureId) && !session.captureFailure;
    const std::optional<QString> followed = inFlight ? std::optional<QString>(session.id) : std::nullopt;
    if (m_captureStatusSessionID != followed) {
        m_captureStatusSessionID = followed;
        emit captureStatusChanged();
    }
    const SessionRowData row = session.rowData();
    // The visit is announced before the opening, so the host has recorded it by the time it
    // navigates. Both signals carry the same copy of the row.
    emit sessionVisited(row, m_clock.now());
    emit openSession(row);
}

void HomeCapture::clearFinishedCaptureStatus(const QList<NativeSessionRecord> &sessions)
{
    if (!m_captureStatusSessionID)
        return;
    // Only a followed session still in flight returns early. One that has finished, has failed or
    // is no longer in the list falls through to the reset below.
    for (const NativeSessionRecord &record : sessions) {
        if (record.id != *m_captureStatusSessionID)
            continue;
        if ((record.pendingCaptureId || record.serverCaptureId) && !record.captureFailure)
            return;
        break;
    }
    m_captureStatusSessionID.reset();
    // The status line is shared with other messages, so it is emptied only while it still holds
    // the progress text; the followed id is dropped either way.
    if (captureStatusText().startsWith(u"Creating your "_s))
        setCaptureStatusText(QString());
    emit captureStatusChanged();
}

void HomeCapture::clearFinishedCaptureStatus()
{
    if (NativeSessionStore *store = sessions())
        clearFinishedCaptureStatus(store->sessions());
}

void HomeCapture::signInFromAlert()
{
    // The alert is closed first, so it is already down when the host shows the account page.
    dismissSignInRequired();
    emit showAccountRequested();
}

void HomeCapture::dismissSignInRequired()
{
    // Dismissing twice, as when a button and the closing alert both call this, emits one signal.
    // The message is kept, so the text does not vanish while the alert closes.
    if (!m_showSignInRequired)
        return;
    m_showSignInRequired = false;
    emit signInRequiredChanged();
}
