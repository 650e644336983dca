/*
 * Adds a saved recording's session to the class chosen for it. The choice is stored in the
 * recording's manifest and cleared only after the attach call succeeds, so a failed join stays
 * pending and can be tried again. joinWhenSaved() stores it, and joinIfPending() does the work for
 * one recording, for joinAll() too. setCalls() has to supply the attach call first, or each
 * attempt fails.
 */
#include "uploads/RecordingClassJoin.h"

#include "backend/AccountSession.h"
#include "platform/Tasks.h"
#include "recorder/RecordingLibrary.h"
#include "uploads/CaptureUploader.h"

#include <QPointer>

RecordingClassJoin::RecordingClassJoin(RecordingLibrary *library, AccountSession *account,
                                       std::function<bool(const QString &)> isCurrentUser, QObject *parent)
    : QObject(parent), m_library(library), m_account(account), m_isCurrentUser(std::move(isCurrentUser))
{
}

void RecordingClassJoin::setCalls(Attach attach, Moved moved)
{
    m_attach = std::move(attach);
    m_moved = std::move(moved);
}

void RecordingClassJoin::joinWhenSaved(const QString &recordingId, const QString &projectId, const QString &ownerUserId)
{
    const auto m = m_library->update(recordingId, [&](RecordingManifest &r) {
        r.classProjectId = projectId;
        r.classOwnerUserId = ownerUserId;
    });
    // A recording that is not saved yet has no join started here; the stored class waits for a
    // later joinIfPending().
    if (m && m->state == RecordingState::saved)
        Tasks::launch(joinIfPending(recordingId), this, std::function<void(bool)>([](bool) {}));
}

// True means nothing is left to join, which includes a recording that is gone or has no class.
// False means the class is still pending.
QCoro::Task<bool> RecordingClassJoin::joinIfPending(QString id)
{
    QPointer<RecordingClassJoin> self(this);
    const std::optional<RecordingManifest> m = m_library->manifest(id);
    if (!m)
        co_return true;
    const std::optional<QString> classId = m->pendingClassId();
    if (!classId)
        co_return true;
    if (m->state != RecordingState::saved || m->sessionId.isEmpty())
        co_return false;
    if (!m_isCurrentUser(m->ownerUserId))
        co_return false;
    // Holds off a second call while the first is suspended, which would attach the same session
    // twice.
    if (m_joining.contains(id))
        co_return false;
    m_joining.insert(id);
    try {
        if (m_account)
            co_await m_account->requireSession();
        if (!self)
            co_return false;
        AccountGrant token;
        if (m_account) {
            const AccountCalls calls(m_account);
            token = co_await calls.grant(AccountCalls::Token::Stored);
        }
        if (!m_attach)
            throw CaptureUploadError(CaptureUploadError::Kind::serverFault, QStringLiteral("Could not join the class."));
        const QStringList sessionIds{m->sessionId};
        const QString classOwner = m->classOwnerUserId.value_or(QString());
        co_await m_attach(sessionIds, *classId, classOwner, token);
    } catch (...) {
        // Released on failure too, or the recording could not be tried again in this run.
        if (self)
            m_joining.remove(id);
        co_return false;
    }
    if (!self)
        co_return false;
    // The pending class is cleared before the id leaves m_joining, so the next call finds nothing
    // to do.
    m_library->update(id, [](RecordingManifest &r) {
        r.classProjectId.reset();
        r.classOwnerUserId.reset();
    });
    if (m_moved) {
        const QSet<QString> moved{m->sessionId};
        m_moved(moved, *classId);
    }
    m_joining.remove(id);
    co_return true;
}

QCoro::Task<> RecordingClassJoin::joinAll(QStringList ids)
{
    QPointer<RecordingClassJoin> self(this);
    for (const QString &id : ids) {
        // The result is ignored, so one failed join does not stop the others.
        co_await joinIfPending(id);
        if (!self)
            co_return;
    }
}
