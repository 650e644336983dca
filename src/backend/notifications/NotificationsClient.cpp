/*
 * Sends the account's notification requests, each as one coroutine that first obtains a token and
 * then makes a single API call with it. A failure in either step reaches the awaiting caller as an
 * exception, except that prefs turns a failed token into an empty result. Both forms of
 * removePushDevice end without a request when their token is empty.
 */
#include "backend/notifications/NotificationsClient.h"

namespace API = TovrinNativeCaptureAPI;

QCoro::Task<NotificationsClient::Inbox> NotificationsClient::inbox() const
{
    // QCoro runs the body at once up to its first suspension, so this copy is taken while the
    // client still exists. From then on the coroutine uses its own copy and not the client; the
    // other non-static members do the same.
    const AccountCalls calls = m_calls;
    const QString token = co_await calls.token(AccountCalls::Token::Current);
    co_return co_await API::notifications(token);
}

QCoro::Task<qint64> NotificationsClient::markRead(QStringList ids, bool all) const
{
    const AccountCalls calls = m_calls;
    const QString token = co_await calls.token(AccountCalls::Token::Current);
    co_return co_await API::markNotificationsRead(ids, all, token);
}

QCoro::Task<qint64> NotificationsClient::remove(QStringList ids) const
{
    const AccountCalls calls = m_calls;
    const QString token = co_await calls.token(AccountCalls::Token::Current);
    co_return co_await API::removeNotifications(ids, token);
}

QCoro::Task<std::optional<NotificationsClient::Prefs>> NotificationsClient::prefs(std::optional<Prefs> change) const
{
    const AccountCalls calls = m_calls;
    QString token;
    bool tokenFailed = false;
    try {
        token = co_await calls.token(AccountCalls::Token::Current);
    } catch (...) {
        tokenFailed = true;
    }
    if (tokenFailed)
        co_return std::nullopt;
    // The request lies outside the try block, so its failure is thrown and not mistaken for a
    // missing token.
    const Prefs stored = co_await API::notificationPrefs(change, token);
    co_return stored;
}

QCoro::Task<> NotificationsClient::registerPushDevice(QString deviceToken, QString environment) const
{
    const AccountCalls calls = m_calls;
    const QString token = co_await calls.token(AccountCalls::Token::Current);
    co_await API::registerPushDevice(deviceToken, environment, token);
}

QCoro::Task<> NotificationsClient::removePushDevice(QString deviceToken, AccountGrant grant)
{
    const QString token = AccountCalls::tokenOf(grant);
    if (token.isEmpty())
        co_return;
    co_await API::removePushDevice(deviceToken, token);
}

QCoro::Task<> NotificationsClient::removePushDevice(QString deviceToken) const
{
    const AccountCalls calls = m_calls;
    const QString token = co_await calls.token(AccountCalls::Token::Stored);
    if (token.isEmpty())
        co_return;
    co_await API::removePushDevice(deviceToken, token);
}
