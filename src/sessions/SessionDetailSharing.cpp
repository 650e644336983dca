/*
 * Runs the invite sheet: it loads who has access, sends an invitation and ends a share, with the
 * server calls and access rules supplied as hooks. An invitation passes its local checks, is sent,
 * and is followed by a reload of the people and then of the session list. m_isInviting and
 * m_removingEmail are both shown state and locks, so each path that sets one has to clear it
 * again. The view model listens to changed(), because the people decide whether the discussion tab
 * is offered.
 */
#include "sessions/SessionDetailSharing.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/sessions/TovrinNativeCaptureAPISessions.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Tasks.h"
#include "backend/sessions/SessionsClient.h"

#include <QRegularExpression>

namespace {

constexpr int defaultInviteLimit = 4;

} // namespace

SessionDetailSharing::SessionDetailSharing(Dependencies deps, QObject *parent) : QObject(parent), m_deps(std::move(deps))
{
}

void SessionDetailSharing::setInviteEmail(const QString &email)
{
    if (m_inviteEmail == email)
        return;
    m_inviteEmail = email;
    emit inviteEmailChanged();
}

int SessionDetailSharing::inviteLimit() const
{
    // The lecture test comes first, so a lecture that belongs to a project still gets 4. A meeting
    // with a project id gives -1; a missing record gives 4.
    if (m_deps.isLecture && m_deps.isLecture())
        return defaultInviteLimit;
    const auto record = m_deps.record ? m_deps.record() : std::nullopt;
    if (record && !record->projectId.value_or(QString()).isEmpty())
        return -1;
    return defaultInviteLimit;
}

void SessionDetailSharing::beginInvite()
{
    setInviteEmail(QString());
    setMessage(QString());
    if (!m_showInvite) {
        m_showInvite = true;
        emit showInviteChanged();
    }
    Tasks::launch(loadPeople(), this);
}

void SessionDetailSharing::submitInvite()
{
    Tasks::launch(sendInvite());
}

void SessionDetailSharing::removeShare(const QString &email)
{
    Tasks::launch(stopSharing(email));
}

void SessionDetailSharing::cancelInvite()
{
    // The sheet stays open while an invitation is under way, so its outcome has a place to show.
    if (m_isInviting || !m_showInvite)
        return;
    m_showInvite = false;
    emit showInviteChanged();
}

QCoro::Task<> SessionDetailSharing::loadPeople()
{
    const auto record = m_deps.record ? m_deps.record() : std::nullopt;
    if (!record || !m_deps.canManage(*record) || !(m_deps.signedIn && m_deps.signedIn()))
        co_return;
    // Loads are not serialised; only the newest one's reply may set the list, so a load started
    // before an invitation cannot land after the invitation's own reload and drop the invitee.
    const quint64 serial = ++m_loadSerial;
    Tasks::Guard guard(this);
    const auto loaded = co_await guard(Tasks::attempt(m_deps.shareRecipients(*record)));
    if (serial != m_loadSerial)
        co_return;
    if (loaded) {
        m_people = *loaded.value;
        m_peopleError.clear();
        m_peopleLoaded = true;
    } else {
        m_peopleError = QStringLiteral("Couldn't load who has access: ") + Tasks::messageFor(loaded.error);
        m_peopleLoaded = false;
    }
    emit changed();
}

QCoro::Task<> SessionDetailSharing::sendInvite()
{
    if (m_isInviting)
        co_return;
    // Lower case here matches the comparisons below, which lower the other side as well; an
    // address typed in capitals still meets its listed twin.
    const QString address = m_inviteEmail.trimmed().toLower();
    if (address.isEmpty()) {
        setMessage(QStringLiteral("Enter an email address."));
        co_return;
    }
    static const QRegularExpression valid(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    if (!valid.match(address).hasMatch()) {
        setMessage(QStringLiteral("Use a valid email address."));
        co_return;
    }
    // Set before the first co_await, so a second submit returns at the top while this one is still
    // preparing the account.
    setInviting(true);
    setMessage(QStringLiteral("Sharing..."));
    Tasks::Guard guard(this);
    // The account made ready first: its start-up refresh, a due renewal, and the profile read
    // once when its id or e-mail is still unknown, so the own-address check sees the e-mail.
    if (AccountSession *account = m_deps.account) {
        co_await guard(Tasks::attempt(account->bootstrapIfNeeded()));
        co_await guard(Tasks::attempt(m_deps.client->renewIfDue()));
        if (account->userId().isEmpty() || account->userEmail().isEmpty())
            co_await guard(Tasks::attempt(account->refreshAccount()));
    }

    // Clears the inviting state along with setting the text; a refusal that left it set would
    // block later invitations and cancelInvite.
    const auto refuse = [this](const QString &text) {
        setMessage(text);
        setInviting(false);
    };
    if (!(m_deps.signedIn && m_deps.signedIn()))
        co_return refuse(QStringLiteral("Sign in before inviting someone to this session."));
    const auto record = m_deps.record ? m_deps.record() : std::nullopt;
    if (!record)
        co_return refuse(QStringLiteral("Sync this session before inviting someone."));
    if (!m_deps.canManage(*record))
        co_return refuse(QStringLiteral("Only the owner can invite someone to this session."));
    // Reads the account without a null test, relying on the signedIn check above: the view model's
    // hook is true only while there is an account.
    if (address == m_deps.account->userEmail().toLower())
        co_return refuse(QStringLiteral("This session is already yours. Enter a different email."));
    for (const QString &person : std::as_const(m_people)) {
        if (person.toLower() == address)
            co_return refuse(address + QStringLiteral(" already has access."));
    }

    const auto shared = co_await guard(Tasks::attempt(m_deps.shareSession(*record, address)));
    if (!shared) {
        setMessage(TovrinNativeCaptureAPI::sentenceFor(shared.error));
        setInviting(false);
        co_return;
    }
    setInviteEmail(QString());
    setMessage(*shared.value);
    co_await guard(loadPeople());
    // The reload may have failed, been overtaken by a newer load, or not list the invitee yet. The
    // invitation itself succeeded, so the address is then added here.
    bool listed = false;
    for (const QString &person : std::as_const(m_people))
        listed = listed || person.toLower() == address;
    if (!listed) {
        m_people.append(address);
        emit changed();
    }
    if (m_deps.sessions)
        co_await guard(Tasks::attempt(m_deps.sessions->reloadForAccount(true)));
    setInviting(false);
}

QCoro::Task<> SessionDetailSharing::stopSharing(QString email)
{
    if (!m_removingEmail.isEmpty())
        co_return;
    const auto record = m_deps.record ? m_deps.record() : std::nullopt;
    if (!record || !m_deps.canManage(*record))
        co_return;
    // Names the row being removed and locks out a second removal until the reply is in.
    m_removingEmail = email;
    emit changed();
    Tasks::Guard guard(this);
    const auto stopped = co_await guard(Tasks::attempt(m_deps.stopSharing(*record, email)));
    if (stopped) {
        m_people.removeAll(email);
        // Written directly, not through setMessage, so the single changed() below announces the
        // message, the people and the cleared address together.
        m_message = QStringLiteral("Stopped sharing with ") + email + QStringLiteral(".");
    } else {
        m_message = TovrinNativeCaptureAPI::sentenceFor(stopped.error);
    }
    m_removingEmail.clear();
    emit changed();
}

void SessionDetailSharing::setMessage(const QString &message)
{
    // An unchanged value emits nothing, which also spares the view model a full pass through
    // onStoreChanged.
    if (m_message == message)
        return;
    m_message = message;
    emit changed();
}

void SessionDetailSharing::setInviting(bool inviting)
{
    if (m_isInviting == inviting)
        return;
    m_isInviting = inviting;
    emit changed();
}
