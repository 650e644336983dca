#include "backend/chat/ChatClient.h"

QCoro::Task<> ChatClient::streamAnswer(QJsonObject payload, TovrinSessionChatAPI::SourcesHandler onSources,
                                       TovrinSessionChatAPI::EventHandler onEvent,
                                       QPointer<NativeCancellation> cancellation) const
{
    const AccountCalls calls = m_calls;
    const QString token = co_await calls.token(Token::Stored);
    co_await TovrinSessionChatAPI::streamSession(std::move(payload), token, std::move(onSources), std::move(onEvent),
                                                 cancellation);
}
