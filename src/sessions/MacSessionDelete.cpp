/*
 * Takes a session off the user's list, by deleting it on the server or by leaving its share, and
 * then refreshes the lists. perform() and leaveShare() both obtain a grant, send their request,
 * and only after it succeeds call removeSession() and start the reload. Their result is nullopt on
 * success, or the sentence to show when the request failed. The work on recordings, uploads and
 * projects goes through the hooks in Dependencies, each tested before its call because it may be
 * unset.
 */
#include "sessions/MacSessionDelete.h"

#include "backend/AccountSession.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/sessions/SessionsClient.h"
#include "backend/stores/NativeSessionStore.h"
#include "design/NotificationCenter.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectCloudStore.h"
#include "backend/projects/ProjectsClient.h"
#include "uploads/AppModel.h"
#include "uploads/NativeCaptureUploader.h"

namespace {
const QString placeholderPrefix = QStringLiteral("native-session-");
}

MacSessionDelete::Dependencies MacSessionDelete::Dependencies::of(AccountSession *account, NativeSessionStore *sessions,
                                                                  AppModel *model, NativeCaptureUploader *uploads,
                                                                  ProjectCloudStore *projects)
{
    Dependencies deps;
    deps.account = account;
    deps.sessions = sessions;
    // The hooks hold QPointers, so a hook called after its object is destroyed does nothing or
    // returns nullopt. The account and sessions members are plain pointers and must stay valid
    // while they are used.
    QPointer<AppModel> m(model);
    QPointer<NativeCaptureUploader> u(uploads);
    QPointer<ProjectCloudStore> p(projects);
    deps.unsavedRecordingID = [m](QString captureId) -> std::optional<QString> {
        return m ? m->unsavedRecordingID(captureId) : std::nullopt;
    };
    deps.deleteRecording = [m](QString id) {
        if (m)
            m->deleteRecording(id);
    };
    deps.cancelUpload = [u](QString captureId) -> QCoro::Task<> {
        if (u)
            co_await u->cancelUpload(captureId);
    };
    QPointer<AccountSession> a(account);
    deps.reloadProjects = [p, a]() -> QCoro::Task<> {
        const ProjectsClient client(a.data());
        if (p)
            co_await client.reload(*p, true);
    };
    deps.postAccountChanged = [] { emit NotificationCenter::shared().tovrinAccountChanged(); };
    return deps;
}

MacSessionDelete::MacSessionDelete(Dependencies deps, QObject *parent) : QObject(parent), m_deps(std::move(deps)) {}

bool MacSessionDelete::canDelete(const NativeSessionRecord &record, const QString &profileId)
{
    // A known owner settles the question alone; the sharing fields count only when the owner is
    // empty.
    if (!record.ownerUserId.isEmpty())
        return record.ownerUserId == profileId;
    return !record.sharedSession && !record.sharedWithMe && record.shareStatus.isEmpty();
}

bool MacSessionDelete::canLeaveShare(const NativeSessionRecord &record, const QString &profileId)
{
    // For a record with an owner exactly one of canDelete() and this is true; without an owner
    // this is false.
    return !record.ownerUserId.isEmpty() && record.ownerUserId != profileId;
}

std::optional<QString> MacSessionDelete::captureOf(const NativeSessionRecord &record)
{
    if (record.pendingCaptureId)
        return record.pendingCaptureId;
    if (record.id.startsWith(placeholderPrefix)) {
        const QString rest = record.id.mid(placeholderPrefix.size());
        // A rest of 12 characters gives no capture, while a 36-character UUID is returned as the
        // capture id.
        if (rest.size() > 15)
            return rest;
    }
    return std::nullopt;
}

QCoro::Task<> MacSessionDelete::renewWhenDue()
{
    const SessionsClient client(m_deps.account);
    // The grant is dropped: the call is made only for the renewal it performs when one is due.
    co_await client.grantAfterDueRenewal();
}

// The record is taken by value because the coroutine still reads it after suspending, when a
// caller's reference might no longer be valid.
QCoro::Task<std::optional<QString>> MacSessionDelete::perform(NativeSessionRecord record)
{
    Tasks::Guard guard(this);
    const SessionsClient client(m_deps.account);
    const AccountGrant grant = co_await guard(client.grantAfterDueRenewal());

    const std::optional<QString> capture = captureOf(record);
    std::optional<QString> unsaved;
    // Looked up before anything is removed, because the answer decides which cleanup runs before
    // and after the server request.
    if (capture && m_deps.unsavedRecordingID)
        unsaved = m_deps.unsavedRecordingID(*capture);

    // A capture still on its way with no audio here: stop its upload before the server is asked,
    // so it cannot bring the session back.
    if (record.pendingCaptureId && !unsaved) {
        if (m_deps.cancelUpload)
            co_await guard(m_deps.cancelUpload(*record.pendingCaptureId));
        if (m_deps.sessions)
            m_deps.sessions->markCaptureDeleted(*record.pendingCaptureId);
    }

    try {
        co_await guard(client.deleteSession(record.id, grant));
    } catch (const Tasks::ObjectGone &) {
        throw;
    } catch (...) {
        // An unsaved recording has not been touched at this point, so its audio is still there for
        // another try.
        co_return TovrinNativeCaptureAPI::sentenceFor(std::current_exception());
    }

    if (unsaved) {
        if (m_deps.sessions && capture)
            m_deps.sessions->markCaptureDeleted(*capture);
        if (m_deps.deleteRecording)
            m_deps.deleteRecording(*unsaved);
    } else if (!record.pendingCaptureId && capture) {
        if (m_deps.cancelUpload)
            co_await guard(m_deps.cancelUpload(*capture));
        if (m_deps.sessions)
            m_deps.sessions->markCaptureDeleted(*capture);
    }

    if (m_deps.sessions)
        m_deps.sessions->removeSession(record.id);
    if (m_deps.lectureRemoved)
        m_deps.lectureRemoved(record.id);
    // Not awaited, so the caller gets its success without waiting for the lists to load.
    reloadAfterChange();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> MacSessionDelete::leaveShare(NativeSessionRecord record)
{
    Tasks::Guard guard(this);
    const SessionsClient client(m_deps.account);
    const AccountGrant grant = co_await guard(client.grantAfterDueRenewal());
    try {
        co_await guard(client.removeSharedSession(record, grant));
    } catch (const Tasks::ObjectGone &) {
        throw;
    } catch (...) {
        co_return TovrinNativeCaptureAPI::sentenceFor(std::current_exception());
    }
    // There is no capture cleanup when leaving: the session stays with its owner and only the
    // entry in this list goes.
    if (m_deps.sessions)
        m_deps.sessions->removeSession(record.id);
    reloadAfterChange();
    co_return std::nullopt;
}

void MacSessionDelete::reloadAfterChange()
{
    // reloadEnded comes from this launch only; awaiting reloadAfterChangeTask() directly does not
    // emit it.
    Tasks::launch(reloadAfterChangeTask(), this, [this] { emit reloadEnded(); });
}

QCoro::Task<> MacSessionDelete::reloadAfterChangeTask()
{
    Tasks::Guard guard(this);
    if (m_deps.sessions) {
        const ProjectsClient client(m_deps.account);
        co_await guard(client.reloadSessions(*m_deps.sessions, true));
    }
    if (m_deps.reloadProjects)
        co_await guard(m_deps.reloadProjects());
    // Comes last, so listeners are told after both reloads have been awaited.
    if (m_deps.postAccountChanged)
        m_deps.postAccountChanged();
}
