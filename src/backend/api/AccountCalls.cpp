/*
 * Fetches an account's tokens and sends requests signed with them, renewing the token once after a
 * 401 if asked. Coroutines that wait work on copies of the weak account pointer, so the account or
 * the owning client may go meanwhile.
 */
#include "backend/api/AccountCalls.h"

QCoro::Task<QString> AccountCalls::token(Token kind) const
{
    if (kind == Token::Stored) {
        const QPointer<AccountSession> account = m_account;
        co_return account ? account->storedAccessToken() : QString();
    }
    co_return co_await AccountSession::currentTokenOf(m_account);
}

QCoro::Task<QString> AccountCalls::renewedToken() const
{
    co_return co_await AccountSession::refreshedTokenOf(m_account);
}

QCoro::Task<AccountGrant> AccountCalls::grant(Token kind) const
{
    // The copy lives in the coroutine frame, so the awaited call does not depend on this object.
    const AccountCalls calls(m_account);
    co_return AccountGrant(co_await calls.token(kind));
}

QCoro::Task<AccountGrant> AccountCalls::renewedGrant() const
{
    const QPointer<AccountSession> account = m_account;
    co_return AccountGrant(co_await AccountSession::refreshedTokenOf(account));
}

AccountGrant AccountCalls::storedGrant() const
{
    return AccountGrant(m_account ? m_account->storedAccessToken() : QString());
}

std::optional<QString> AccountCalls::cacheKey(const QString &prefix, const AccountGrant &grant)
{
    return AccountSession::cacheKey(prefix, grant.m_token);
}

void AccountCalls::authorize(HTTPRequest &request, const AccountGrant &grant)
{
    request.setHeader("Authorization", "Bearer " + grant.m_token.toUtf8());
}

namespace {

// Works on its own copy, leaving the caller's request unsigned for a second attempt. An empty
// token adds no header.
HTTPRequest withBearer(HTTPRequest request, const QString &token)
{
    if (!token.isEmpty())
        request.setHeader("Authorization", "Bearer " + token.toUtf8());
    return request;
}

} // namespace

QCoro::Task<HTTPReply> AccountCalls::send(HTTPRequest request, Renewal renewal, Token kind,
                                          HTTPSend::Options options) const
{
    // Copied into the frame first: this object may belong to a client that goes mid-call.
    const QPointer<AccountSession> account = m_account;
    const AccountCalls calls(account);
    const QString first = co_await calls.token(kind);
    const HTTPRequest signedRequest = withBearer(request, first);
    HTTPReply reply = co_await HTTPSend::send(HTTPSend::threadSession(), signedRequest, options);
    // With Renewal::Once, a 401 leads to one renewal and one resend, whose reply is final even if
    // it is another 401. A 500 returns at once.
    if (reply.status != 401 || renewal != Renewal::Once)
        co_return reply;
    const QString renewed = co_await AccountSession::refreshedTokenOf(account);
    // Without a new token a resend would be pointless, so the caller gets the first 401.
    if (renewed.isEmpty())
        co_return reply;
    const HTTPRequest again = withBearer(request, renewed);
    co_return co_await HTTPSend::send(HTTPSend::threadSession(), again, options);
}
