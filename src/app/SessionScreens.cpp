/*
 * Assembles the session screens' view models from the shared AppServices: one session's detail,
 * the list of sessions, and the card of unsaved recordings. Each method fills a Dependencies
 * struct and gives the new object to the caller's owner. Objects used later from callbacks are
 * held through QPointer, so a callback that outlives its target does nothing. The card reports a
 * saved recording back to the list page through such a callback.
 */
#include "app/SessionScreens.h"

#include "app/AppServices.h"
#include "backend/stores/NativeSessionStore.h"
#include "design/NotificationCenter.h"
#include "services/RecentActivityStore.h"
#include "services/TutorStudyRouter.h"
#include "sessions/SessionDetailViewModel.h"
#include "sessions/SessionsViewModel.h"
#include "uploads/UnsavedRecordingsCardModel.h"

SessionDetailViewModel *SessionScreens::open(const QString &sessionId, const QString &tab, const QString &title,
                                             const QVariant &timeOffset, QObject *owner) const
{
    AppServices &services = AppServices::shared();
    NativeSessionStore *store = services.sessionStore();
    // The row as the lists show it: the store's record at opening time, else the id and title.
    SessionRowData row;
    // Used when the store has no record with this id, so the screen can still open with the id and
    // title it was given.
    row.id = sessionId;
    row.title = title;
    for (const NativeSessionRecord &record : store->sessions()) {
        if (record.id == sessionId) {
            row = record.rowData();
            break;
        }
    }
    // The record replaced the whole row, title included. If its title is empty, the caller's title
    // is put back: a nameless record opened as "Biology" shows "Biology".
    if (row.title.isEmpty())
        row.title = title;

    SessionDetailViewModel::Dependencies deps;
    deps.account = services.account();
    deps.sessions = store;
    deps.projects = services.projectStore();
    deps.sessionDelete = services.sessionDelete();
    deps.seen = services.seenSessions();
    deps.notices = &NotificationCenter::shared();
    deps.lectureMaterials = services.lectureMaterials();
    deps.recent = &RecentActivityStore::shared();
    deps.tutor = &TutorStudyRouter::shared();
    deps.recordings = services.model();
    deps.uploader = services.captureUploader();
    deps.motion = services.reducedMotion();
    deps.lectureResources = services.lectureResourcesRegistry();
    deps.lectureStudy = services.lectureStudy();
    std::optional<TranscriptJump> jump;
    // Undefined and null from QML both mean no jump. An offset of 0 is a real value and still asks
    // for a jump to the start.
    if (timeOffset.isValid() && !timeOffset.isNull())
        jump = TranscriptJump::make(sessionId, timeOffset.toDouble());
    return new SessionDetailViewModel(row, SessionDetail::tabFromRawValue(tab), jump, deps, owner);
}

SessionsViewModel *SessionScreens::sessionsList(bool isRootTab, QObject *owner) const
{
    AppServices &services = AppServices::shared();
    SessionsViewModel::Dependencies deps;
    deps.account = services.account();
    deps.sessions = services.sessionStore();
    deps.sessionDelete = services.sessionDelete();
    deps.recent = services.recentActivity();
    deps.beginCapture = CaptureClient::starter(services.captureClient());
    // The page keeps this callback for its lifetime, while the recorder may be absent or go away
    // earlier; starting a recording then does nothing.
    QPointer<MacRecording> recording = services.macRecording();
    deps.startRecording = [recording](NativeCapturePurpose purpose) {
        if (recording)
            recording->start(purpose);
    };
    // The struct is moved, so nothing may read deps after this point.
    return new SessionsViewModel(isRootTab, std::move(deps), owner);
}

UnsavedRecordingsCardModel *SessionScreens::unsavedRecordings(SessionsViewModel *page, QObject *owner) const
{
    AppServices &services = AppServices::shared();
    UnsavedRecordingsCardModel::Dependencies deps;
    deps.inbox = services.recordingInbox();
    deps.account = services.account();
    deps.uploader = services.captureUploader();
    deps.sessions = services.sessionStore();
    deps.capture = services.captureClient();
    auto *card = new UnsavedRecordingsCardModel(std::move(deps), owner);
    // The card belongs to `owner`, not to the page, so it may outlive the page. A result saved
    // after that, or with no page given, is not passed on from here.
    QPointer<SessionsViewModel> target = page;
    // Set after construction because it is a member of the card and not one of its dependencies; a
    // save reaches the list only through this hook.
    card->onSaved = [target](const NativeCaptureResult &result) {
        if (target)
            target->handleCompletedCapture(result);
    };
    return card;
}
