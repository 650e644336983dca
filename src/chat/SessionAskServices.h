#pragma once

#include "backend/api/AccountCalls.h"
#include "backend/models/NativeChatMessageRecord.h"
#include "chat/ChatAnswerStream.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>

// The calls the session Ask makes; unset ones go to the chat client. Each throws its typed error
// on failure, and each carries the grant a question's or a load's run took once.
struct SessionAskServices
{
    using StreamCall = ChatAnswerStream::StreamCall;
    using LoadCall =
        std::function<QCoro::Task<QList<NativeChatMessageRecord>>(QString id, AccountGrant grant, QString userId)>;
    using SaveCall = std::function<QCoro::Task<>(QList<NativeChatMessageRecord> messages, QString id,
                                                 AccountGrant grant, QString userId)>;
    using ClearCall = std::function<QCoro::Task<>(QString id, AccountGrant grant, QString userId)>;

    StreamCall stream;
    // Session's own chat (id: session id; load takes the owner's id as its third value).
    LoadCall loadSessionMessages;
    SaveCall saveSessionMessages;
    // Class chat (id: class project id; save and clear carry the project as the class row).
    LoadCall loadProjectMessages;
    SaveCall saveProjectMessages;
    ClearCall clearProjectMessages;
    // Private chat of someone else's session (id: the private scope).
    LoadCall loadPrivateMessages;
    SaveCall savePrivateMessages;
    ClearCall clearPrivateMessages;
    // Removes a chat's stored attachments (scope, scope id); never fails.
    std::function<QCoro::Task<>(QString scope, QString scopeId, AccountGrant grant)> clearAttachments;

    // Every call left unset goes to the chat client.
    static SessionAskServices withDefaults(SessionAskServices services);
};
