#pragma once

#include "backend/api/AccountBoundClient.h"
#include "backend/chat/NativeChatPersistenceAPI.h"
#include "backend/chat/TovrinSessionChatAPI.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>

// The Ask chats' door to the server for the signed-in account: the streamed answer, and the
// grant a run of chat calls carries (a question's saves around its answer, a pick's reads and
// uploads) with the calls that take it. The stream takes the token held now, and a refusal is
// never renewed and retried: an answer of 401 surfaces as the stream's or the call's error.
// Cheap to copy (it holds the account weakly); a call reads what it needs before its first
// wait, so a copy may go while the call runs.
class ChatClient : public AccountBoundClient
{
public:
    using Token = AccountCalls::Token;

    explicit ChatClient(AccountSession *account = nullptr) : AccountBoundClient(account) {}


    // The streamed answer to `payload`: its sources, then its content lines as they come.
    QCoro::Task<> streamAnswer(QJsonObject payload, TovrinSessionChatAPI::SourcesHandler onSources,
                               TovrinSessionChatAPI::EventHandler onEvent,
                               QPointer<NativeCancellation> cancellation = {}) const;

    // Which token a run of chat calls carries.
    enum class Grant {
        Stored,         // the one held now
        CurrentOrStored // renewed first when due; the one held now when the renewal fails
    };
    // Empty when signed out.
    QCoro::Task<AccountGrant> grant(Grant kind) const;
    // Runs `call(grant)` with the grant of `kind`; the client may go while the call runs.
    template <typename Call>
    auto withGrant(Call call, Grant kind) const -> decltype(call(AccountGrant()))
    {
        const ChatClient self = *this;
        const AccountGrant held = co_await self.grant(kind);
        co_return co_await call(held);
    }

    // The stored conversations (a session's own, a class's, the private chat of someone else's
    // session) with the grant given; each throws its typed error.
    static QCoro::Task<QList<NativeChatMessageRecord>> loadSessionChat(QString sessionId, AccountGrant grant,
                                                                       QString ownerUserId);
    static QCoro::Task<> saveSessionChat(QList<NativeChatMessageRecord> messages, QString sessionId,
                                         AccountGrant grant, QString userId);
    static QCoro::Task<QList<NativeChatMessageRecord>> loadClassChat(QString projectId, AccountGrant grant,
                                                                     QString userId);
    static QCoro::Task<> saveClassChat(QList<NativeChatMessageRecord> messages, NativeChatProject project,
                                       AccountGrant grant, QString userId);
    static QCoro::Task<> clearClassChat(QString projectId, AccountGrant grant, QString userId);
    static QCoro::Task<QList<NativeChatMessageRecord>> loadPrivateChat(QString scopeId, AccountGrant grant,
                                                                       QString userId);
    static QCoro::Task<> savePrivateChat(QList<NativeChatMessageRecord> messages, QString scopeId,
                                         AccountGrant grant, QString userId);
    static QCoro::Task<> clearPrivateChat(QString scopeId, AccountGrant grant, QString userId);

private:
};
