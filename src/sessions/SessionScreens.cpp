/*
 * Builds the view models of the session screens from what the shared context holds. A missing
 * context gives null instead of an object. The list and the recordings card get the parts they
 * need copied into a dependency struct, while the detail screen gets the context itself. Callbacks
 * that reach other objects hold guarded pointers, since those objects may be destroyed first.
 */
#include "sessions/SessionScreens.h"

#include "backend/capture/CaptureClient.h"
#include "backend/AccountSession.h"
#include "backend/stores/NativeSessionStore.h"
#include "recorder/NativeRecordingInbox.h"
#include "services/RecentActivityStore.h"
#include "sessions/MacSessionDelete.h"
#include "uploads/NativeCaptureUploader.h"
#include "services/MacRecording.h"
#include "services/ScreenContext.h"
#include "sessions/SessionDetailViewModel.h"
#include "sessions/SessionsViewModel.h"
#include "uploads/UnsavedRecordingsCardModel.h"

SessionScreens::SessionScreens(ScreenContext *context, QObject *parent) : QObject(parent), m_context(context) {}

SessionDetailViewModel *SessionScreens::open(const QString &sessionId, const QString &tab, const QString &title,
                                             const QVariant &timeOffset, QObject *owner) const
{
    if (!m_context)
        return nullptr;
    // The row as the lists show it: the store's record at opening time, else the id and title.
    SessionRowData row;
    // Filled first as the fallback for a session the store doesn't hold; a stored record then
    // replaces the whole row, which is why an empty title is filled in again afterwards.
    row.id = sessionId;
    row.title = title;
    if (NativeSessionStore *store = m_context->parts().sessions)
        if (const NativeSessionRecord *record = store->session(sessionId))
            row = record->rowData();
    if (row.title.isEmpty())
        row.title = title;
    std::optional<TranscriptJump> jump;
    // An absent or null offset means no jump, but 0 is a real offset and reaches make() as 0.0.
    if (timeOffset.isValid() && !timeOffset.isNull())
        jump = TranscriptJump::make(sessionId, timeOffset.toDouble());
    return new SessionDetailViewModel(row, SessionDetail::tabFromRawValue(tab), jump, m_context.data(), {}, owner);
}

SessionsViewModel *SessionScreens::sessionsList(bool isRootTab, QObject *owner) const
{
    if (!m_context)
        return nullptr;
    const ScreenContext::Parts &parts = m_context->parts();
    SessionsViewModel::Dependencies deps;
    deps.account = parts.account;
    deps.client = parts.sessionsClient;
    deps.sessions = parts.sessions;
    deps.sessionDelete = parts.sessionDelete;
    deps.recent = parts.recent;
    deps.beginCapture = CaptureClient::starter(parts.capture);
    // The callback outlives this call, so it keeps a QPointer and does nothing once the recording
    // object is gone.
    QPointer<MacRecording> recording = parts.recording;
    deps.startRecording = [recording](NativeCapturePurpose purpose) {
        if (recording)
            recording->start(purpose);
    };
    return new SessionsViewModel(isRootTab, std::move(deps), owner);
}

UnsavedRecordingsCardModel *SessionScreens::unsavedRecordings(SessionsViewModel *page, QObject *owner) const
{
    if (!m_context)
        return nullptr;
    const ScreenContext::Parts &parts = m_context->parts();
    UnsavedRecordingsCardModel::Dependencies deps;
    deps.inbox = parts.recordingInbox;
    deps.account = parts.account;
    deps.uploader = parts.uploader;
    deps.sessions = parts.sessions;
    deps.capture = parts.capture;
    auto *card = new UnsavedRecordingsCardModel(std::move(deps), owner);
    // The page may be null or destroyed before the card; a saved result is then not passed on from
    // here.
    QPointer<SessionsViewModel> target = page;
    card->onSaved = [target](const NativeCaptureResult &result) {
        if (target)
            target->capture()->handleCompletedCapture(result);
    };
    return card;
}
