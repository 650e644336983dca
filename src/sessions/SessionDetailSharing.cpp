// The session screen's sharing: the people a session is shared with, inviting one by address
// (the owner's own checks first), and stopping a share.
#include "sessions/SessionDetailViewModel.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/sessions/TovrinNativeCaptureAPISessions.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectCloudStore.h"
#include "sessions/SessionLectureController.h"

#include <QRegularExpression>

namespace {

constexpr int defaultInviteLimit = 4;

} // namespace

// ---- Sharing -----------------------------------------------------------------------------------

void SessionDetailViewModel::setInviteEmail(const QString &email)
{
    if (m_inviteEmail == email)
        return;
    m_inviteEmail = email;
    emit inviteEmailChanged();
}

int SessionDetailViewModel::inviteLimit() const
{
    if (isLecture())
        return defaultInviteLimit;
    const auto record = currentRecord();
    if (record && !record->projectId.value_or(QString()).isEmpty())
        return -1;
    return defaultInviteLimit;
}

void SessionDetailViewModel::beginSessionInvite()
{
    setInviteEmail(QString());
    setMessage(QString());
    if (!m_showSessionInvite) {
        m_showSessionInvite = true;
        emit showSessionInviteChanged();
    }
    Tasks::launch(loadSharePeople(), this);
}

void SessionDetailViewModel::submitInvite()
{
    Tasks::launch(sendSessionInvite());
}

void SessionDetailViewModel::removeShare(const QString &email)
{
    Tasks::launch(stopSharing(email));
}

void SessionDetailViewModel::cancelInvite()
{
    if (m_isInviting || !m_showSessionInvite)
        return;
    m_showSessionInvite = false;
    emit showSessionInviteChanged();
}

QCoro::Task<> SessionDetailViewModel::loadSharePeople()
{
    const auto record = currentRecord();
    if (!record || !canManage(*record) || !signedIn())
        co_return;
    // Loads are not serialised; only the newest one's reply may set the list, so a load started
    // before an invitation cannot land after the invitation's own reload and drop the invitee.
    const quint64 serial = ++m_shareLoadSerial;
    Tasks::Guard guard(this);
    const auto loaded = co_await guard(Tasks::attempt(m_deps.services.shareRecipients(*record)));
    if (serial != m_shareLoadSerial)
        co_return;
    if (loaded) {
        m_sharePeople = *loaded.value;
        m_sharePeopleError.clear();
        m_sharePeopleLoaded = true;
    } else {
        m_sharePeopleError = QStringLiteral("Couldn't load who has access: ") + Tasks::messageFor(loaded.error);
        m_sharePeopleLoaded = false;
    }
    emit shareChanged();
}

QCoro::Task<> SessionDetailViewModel::sendSessionInvite()
{
    if (m_isInviting)
        co_return;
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

    const auto refuse = [this](const QString &text) {
        setMessage(text);
        setInviting(false);
    };
    if (!signedIn())
        co_return refuse(QStringLiteral("Sign in before inviting someone to this session."));
    const auto record = currentRecord();
    if (!record)
        co_return refuse(QStringLiteral("Sync this session before inviting someone."));
    if (!canManage(*record))
        co_return refuse(QStringLiteral("Only the owner can invite someone to this session."));
    if (address == m_deps.account->userEmail().toLower())
        co_return refuse(QStringLiteral("This session is already yours. Enter a different email."));
    for (const QString &person : std::as_const(m_sharePeople)) {
        if (person.toLower() == address)
            co_return refuse(address + QStringLiteral(" already has access."));
    }

    const auto shared = co_await guard(Tasks::attempt(m_deps.services.shareSession(*record, address)));
    if (!shared) {
        setMessage(TovrinNativeCaptureAPI::friendly(shared.error));
        setInviting(false);
        co_return;
    }
    setInviteEmail(QString());
    setMessage(*shared.value);
    co_await guard(loadSharePeople());
    bool listed = false;
    for (const QString &person : std::as_const(m_sharePeople))
        listed = listed || person.toLower() == address;
    if (!listed) {
        m_sharePeople.append(address);
        emit shareChanged();
    }
    if (m_deps.sessions)
        co_await guard(Tasks::attempt(m_deps.sessions->reloadForAccount(true)));
    setInviting(false);
}

QCoro::Task<> SessionDetailViewModel::stopSharing(QString email)
{
    if (!m_removingEmail.isEmpty())
        co_return;
    const auto record = currentRecord();
    if (!record || !canManage(*record))
        co_return;
    m_removingEmail = email;
    emit shareChanged();
    Tasks::Guard guard(this);
    const auto stopped = co_await guard(Tasks::attempt(m_deps.services.stopSharing(*record, email)));
    if (stopped) {
        m_sharePeople.removeAll(email);
        m_inviteMessage = QStringLiteral("Stopped sharing with ") + email + QStringLiteral(".");
    } else {
        m_inviteMessage = TovrinNativeCaptureAPI::friendly(stopped.error);
    }
    m_removingEmail.clear();
    emit shareChanged();
}

void SessionDetailViewModel::setMessage(const QString &message)
{
    if (m_inviteMessage == message)
        return;
    m_inviteMessage = message;
    emit shareChanged();
}

void SessionDetailViewModel::setInviting(bool inviting)
{
    if (m_isInviting == inviting)
        return;
    m_isInviting = inviting;
    emit shareChanged();
}
