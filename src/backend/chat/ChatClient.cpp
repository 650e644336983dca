/*
 * Gets the signed-in account's token or grant and passes the work on to TovrinSessionChatAPI and
 * NativeChatPersistenceAPI. A run of loads or saves first awaits grant(), then gives the result to
 * the static calls, which take the bearer token out of it and so need no client. Streaming skips
 * that step and asks for the stored token itself. Errors from both APIs pass through to the
 * caller; only a failed renewal in grant() is absorbed.
 */
#include "backend/chat/ChatClient.h"

#include "platform/Tasks.h"

QCoro::Task<> ChatClient::streamAnswer(QJsonObject payload, TovrinSessionChatAPI::SourcesHandler onSources,
                                       TovrinSessionChatAPI::EventHandler onEvent,
                                       QPointer<NativeCancellation> cancellation) const
{
    // Kept in the coroutine's own frame. Using a member of the client after the first co_await
    // would break callers that let their copy go.
    const AccountCalls calls = accountCalls();
    const QString token = co_await calls.token(Token::Stored);
    co_await TovrinSessionChatAPI::streamSession(std::move(payload), token, std::move(onSources), std::move(onEvent),
                                                 cancellation);
}

QCoro::Task<AccountGrant> ChatClient::grant(Grant kind) const
{
    const AccountCalls calls = accountCalls();
    if (kind == Grant::Stored)
        co_return calls.storedGrant();
    // A failed renewal comes back as an empty result instead of a throw, so the fallback below can
    // run. The stored grant is read after the attempt, so it is the one held by then.
    auto current = co_await Tasks::attempt(calls.grant(Token::Current));
    if (current)
        co_return *current.value;
    co_return calls.storedGrant();
}

// A blank session id or token gives an empty list, not an error, so an empty result does not prove
// that the session has no chat.
QCoro::Task<QList<NativeChatMessageRecord>> ChatClient::loadSessionChat(QString sessionId, AccountGrant grant,
                                                                        QString ownerUserId)
{
    return NativeChatPersistenceAPI::loadSessionMessages(std::move(sessionId), AccountCalls::tokenOf(grant),
                                                         std::move(ownerUserId));
}

// An empty list wipes the stored chat, so a caller must not pass one merely because it has nothing
// new to save.
QCoro::Task<> ChatClient::saveSessionChat(QList<NativeChatMessageRecord> messages, QString sessionId,
                                          AccountGrant grant, QString userId)
{
    return NativeChatPersistenceAPI::saveSessionMessages(std::move(messages), std::move(sessionId),
                                                         AccountCalls::tokenOf(grant), std::move(userId));
}

QCoro::Task<QList<NativeChatMessageRecord>> ChatClient::loadClassChat(QString projectId, AccountGrant grant,
                                                                      QString userId)
{
    return NativeChatPersistenceAPI::loadProjectMessages(std::move(projectId), AccountCalls::tokenOf(grant),
                                                         std::move(userId));
}

// Unlike saveSessionChat, an empty list sends nothing and leaves the stored messages alone;
// clearing goes through clearClassChat.
QCoro::Task<> ChatClient::saveClassChat(QList<NativeChatMessageRecord> messages, NativeChatProject project,
                                        AccountGrant grant, QString userId)
{
    return NativeChatPersistenceAPI::saveProjectMessages(std::move(messages), std::move(project),
                                                         AccountCalls::tokenOf(grant), std::move(userId));
}

QCoro::Task<> ChatClient::clearClassChat(QString projectId, AccountGrant grant, QString userId)
{
    return NativeChatPersistenceAPI::clearProjectMessages(std::move(projectId), AccountCalls::tokenOf(grant),
                                                          std::move(userId));
}

QCoro::Task<QList<NativeChatMessageRecord>> ChatClient::loadPrivateChat(QString scopeId, AccountGrant grant,
                                                                        QString userId)
{
    return NativeChatPersistenceAPI::loadPrivateMessages(std::move(scopeId), AccountCalls::tokenOf(grant),
                                                         std::move(userId));
}

QCoro::Task<> ChatClient::savePrivateChat(QList<NativeChatMessageRecord> messages, QString scopeId,
                                          AccountGrant grant, QString userId)
{
    return NativeChatPersistenceAPI::savePrivateMessages(std::move(messages), std::move(scopeId),
                                                         AccountCalls::tokenOf(grant), std::move(userId));
}

QCoro::Task<> ChatClient::clearPrivateChat(QString scopeId, AccountGrant grant, QString userId)
{
    return NativeChatPersistenceAPI::clearPrivateMessages(std::move(scopeId), AccountCalls::tokenOf(grant),
                                                          std::move(userId));
}
