#pragma once

#include "backend/api/AccountCalls.h"
#include "backend/chat/TovrinSessionChatAPI.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>

// The Ask chats' door to the streamed answer for the signed-in account. The stream takes the
// token held now, and a refusal is never renewed and retried: an answer of 401 surfaces as the
// stream's error. Cheap to copy (it holds the account weakly); a call reads what it needs before
// its first wait, so a copy may go while the call runs.
class ChatClient
{
public:
    using Token = AccountCalls::Token;

    explicit ChatClient(AccountSession *account = nullptr) : m_calls(account) {}

    AccountSession *account() const { return m_calls.account(); }
    void setAccount(AccountSession *account) { m_calls.setAccount(account); }
    bool isSignedIn() const { return m_calls.isSignedIn(); }

    // The streamed answer to `payload`: its sources, then its content lines as they come.
    QCoro::Task<> streamAnswer(QJsonObject payload, TovrinSessionChatAPI::SourcesHandler onSources,
                               TovrinSessionChatAPI::EventHandler onEvent,
                               QPointer<NativeCancellation> cancellation = {}) const;

private:
    AccountCalls m_calls;
};
