/*
 * Follows the link inbox and turns its target into a navigation or a notice. followTarget() starts
 * one run() per item; run() tries the lists already loaded, prepares the account, reloads, and
 * looks again after a pause before giving up. A generation counter tells a task after its pause
 * that the inbox has moved on. Clearing the target emits targetChanged(), so followTarget() also
 * runs from inside a task that has just finished with its link.
 */
#include "app/TovrinLinkOpener.h"

#include "account/AccountStore.h"
#include "app/AppServices.h"
#include "services/MacNotificationInbox.h"
#include "backend/stores/NativeSessionStore.h"
#include "backend/stores/SessionRowData.h"
#include "backend/sessions/TovrinNativeCaptureAPISessions.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectCloudStore.h"
#include "backend/projects/ProjectsClient.h"

#include <QCoroTimer>

namespace {

// Arguments by value: the task may outlive the closure that started it.
QCoro::Task<> prepare(QPointer<AccountStore> account)
{
    if (account)
        co_await account->bootstrapIfNeeded();
}

QCoro::Task<> removeFrom(QPointer<MacNotificationInbox> inbox, QString notificationId)
{
    if (inbox)
        co_await inbox->remove(std::move(notificationId));
}

} // namespace

TovrinLinkOpener::TovrinLinkOpener(QObject *parent)
    : QObject(parent)
    , m_usesShared(true)
{
    // The stores are reached only once a link arrives.
    m_deps.links = AppServices::shared().linkInbox();
}

TovrinLinkOpener::TovrinLinkOpener(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
}

TovrinLinkOpener::Dependencies TovrinLinkOpener::sharedDependencies()
{
    AppServices &services = AppServices::shared();
    Dependencies d;
    d.links = services.linkInbox();
    d.navigator = &services.navigator();
    // The closures hold QPointers, so a store destroyed before they run reads as null and the step
    // is skipped.
    d.prepareAccount = [account = QPointer<AccountStore>(services.accountStore())] { return prepare(account); };
    d.account = services.account();
    d.sessions = services.sessionStore();
    d.projects = services.projectStore();
    const SessionsClient sessionsClient =
        services.sessionsClient() ? *services.sessionsClient() : SessionsClient(services.account());
    d.invitedEmail = invitedEmailOf(sessionsClient);
    d.removeNotification = [inbox = QPointer<MacNotificationInbox>(services.notificationInbox())](QString id) {
        return removeFrom(inbox, std::move(id));
    };
    d.sleep = [](std::chrono::milliseconds delay) -> QCoro::Task<> { co_await QCoro::sleepFor(delay); };
    return d;
}

std::function<QCoro::Task<QString>(TovrinLinkTarget)> TovrinLinkOpener::invitedEmailOf(SessionsClient client)
{
    return [client](TovrinLinkTarget target) {
        TovrinNativeCaptureAPI::InviteLink link;
        link.kind = target.kind == TovrinLinkTarget::Kind::project ? TovrinNativeCaptureAPI::InviteLink::Kind::project
                                                                   : TovrinNativeCaptureAPI::InviteLink::Kind::session;
        link.itemId = target.itemId;
        link.ownerUserId = target.ownerUserId;
        link.invite = target.invite;
        return client.invitedEmail(std::move(link));
    };
}

QString TovrinLinkOpener::inviteNotice(const QString &invitedEmail, const QString &signedInEmail)
{
    return QStringLiteral("This invite is for ") + invitedEmail + QStringLiteral(". You're signed in as ") + signedInEmail
        + QStringLiteral(". Sign in with ") + invitedEmail + QStringLiteral(", then open the link again.");
}

void TovrinLinkOpener::start()
{
    // Without an inbox m_started stays false, so a later call can still begin.
    if (m_started || !m_deps.links)
        return;
    m_started = true;
    connect(m_deps.links, &TovrinLinkInbox::targetChanged, this, &TovrinLinkOpener::followTarget);
    // A link that arrived before the connection was made sends no further signal, so the inbox is
    // read once here.
    followTarget();
}

void TovrinLinkOpener::followTarget()
{
    const auto &target = m_deps.links->target();
    // No target gives the empty identity. m_identity has no value at all before the first call, so
    // that call passes the comparison below even when the inbox is empty.
    const QString identity = target ? target->id() : QString();
    // While "session-42" is held, another link to session 42 with a different tab returns here,
    // and the task keeps the tab it was started with. Once the target is cleared the identity is
    // empty, so the same link opened again starts a new task.
    if (m_identity && *m_identity == identity)
        return; // the same item: the running task goes on
    m_identity = identity;
    // A newer link to another item cancels the running task (it stops at its wait).
    const quint64 generation = ++m_generation;
    if (!target)
        return;
    // Runs for the first link of an opener made over the shared services, which until then holds
    // only the inbox and perhaps a navigator. A navigator set through the property is kept over
    // the shared one.
    if (m_usesShared && !m_deps.sessions) {
        Navigator *navigator = m_deps.navigator;
        m_deps = sharedDependencies();
        if (navigator)
            m_deps.navigator = navigator;
    }
    // The target is copied into the task: the reference points into the inbox and does not survive
    // clearTarget().
    Tasks::launch(run(generation, *target), this);
}

// Looks only in the lists as they are now, without a request. True means the item was found and
// the link is used up, even when there is no navigator to show it. False leaves the inbox
// untouched so that run() can reload and try again.
bool TovrinLinkOpener::tryOpen(const TovrinLinkTarget &target)
{
    if (target.kind == TovrinLinkTarget::Kind::session) {
        if (!m_deps.sessions)
            return false;
        const NativeSessionRecord *record = m_deps.sessions->session(target.itemId);
        if (!record)
            return false;
        if (m_deps.navigator)
            m_deps.navigator->openAtRoot(Destination::session(record->id, target.tab, record->rowData().title));
        clearTargetIf(target);
        return true;
    }
    if (!m_deps.projects)
        return false;
    // The owner is not compared: the project's id names it.
    for (const ProjectRowData &row : m_deps.projects->projects()) {
        if (row.id == target.itemId) {
            if (m_deps.navigator) {
                // A class is a project of its own type with its own workspace.
                Destination destination = Destination::project(row.id, target.tab, row.title);
                if (row.isClass())
                    destination.kind = Destination::Kind::Class;
                m_deps.navigator->openAtRoot(destination);
            }
            clearTargetIf(target);
            return true;
        }
    }
    return false;
}

void TovrinLinkOpener::clearTargetIf(const TovrinLinkTarget &target)
{
    // A newer link to another item that arrived meanwhile stays for its own task.
    const auto &current = m_deps.links->target();
    // Compared by id, not by the whole target: a link to the same item with another tab counts as
    // handled as well.
    if (current && current->id() == target.id())
        m_deps.links->clearTarget();
}

// The reference stays valid across the waits because run() holds the target in its own frame until
// this task ends. The client is a local for the same reason.
QCoro::Task<> TovrinLinkOpener::reloadList(const TovrinLinkTarget &target)
{
    // Both read with the token the account holds as they start.
    const ProjectsClient client(m_deps.account);
    if (target.kind == TovrinLinkTarget::Kind::session) {
        if (m_deps.sessions)
            co_await client.reloadSessions(*m_deps.sessions, true);
    } else if (m_deps.projects) {
        co_await client.reload(*m_deps.projects, true);
    }
}

QCoro::Task<> TovrinLinkOpener::run(quint64 generation, TovrinLinkTarget target)
{
    // The opener may be destroyed during any wait below, so self is tested after each one before a
    // member is touched.
    QPointer<TovrinLinkOpener> self(this);

    // An item already in the loaded list opens at once, with no account preparation and no reload.
    if (tryOpen(target))
        co_return;

    if (m_deps.prepareAccount) {
        try {
            co_await m_deps.prepareAccount();
        } catch (...) {
            // The account is used as it is.
        }
    }
    if (!self)
        co_return;
    // The account pointer can be null as well as signed out; both leave the same notice. Clearing
    // the target lets the user open the same link again after signing in.
    if (!m_deps.account || !m_deps.account->isSignedIn()) {
        m_deps.links->setNotice(signedOutNotice);
        clearTargetIf(target);
        co_return;
    }

    co_await reloadList(target);
    if (!self)
        co_return;
    // At most two lookups. The first pass has waited false: look, pause for 2000 ms, reload. The
    // second has waited true: look, then leave the loop. With the reload above, that makes two
    // reloads before the item counts as not found.
    for (bool waited = false;; waited = true) {
        if (tryOpen(target))
            co_return;
        if (waited)
            break;
        // Sharing may take a moment to reach the lists: look once more a little later.
        co_await m_deps.sleep(secondReadDelay);
        // Clearing the inbox raises the generation too, so a task whose link was withdrawn during
        // the pause also ends here, without leaving a notice.
        if (!self || self->m_generation != generation)
            co_return; // cancelled: a link to another item replaced this one
        co_await reloadList(target);
        if (!self)
            co_return;
    }

    QString invited;
    // Asked only after both lookups failed. Without an answer the address stays empty and the
    // general notice is shown instead.
    if (m_deps.invitedEmail)
        invited = co_await m_deps.invitedEmail(target);
    if (!self)
        co_return;
    const QString signedInEmail = m_deps.account ? m_deps.account->userEmail() : QString();
    m_deps.links->setNotice(invited.isEmpty() ? goneNotice : inviteNotice(invited, signedInEmail));

    // Only a link opened from a notification carries this id. The notification is removed because
    // its item could not be found; links that open return earlier and leave theirs in place.
    if (!target.notificationId.isEmpty() && m_deps.removeNotification) {
        try {
            co_await m_deps.removeNotification(target.notificationId);
        } catch (...) {
            // The notice stands whether or not the server forgot the notification.
        }
    }
    if (!self)
        co_return;
    // Last, because the target in the inbox is what makes a repeated link to this item join the
    // running task.
    clearTargetIf(target);
}
