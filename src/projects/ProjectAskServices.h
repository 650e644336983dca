#pragma once

#include "backend/models/NativeChatMessageRecord.h"
#include "backend/projects/ProjectRecords.h"
#include "backend/projects/ProjectsClient.h"
#include "chat/ChatAnswerStream.h"
#include "projects/ProjectChatRules.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QStringList>
#include <functional>

class AccountSession;
class ProjectAsksStore;

// What the asks service answered for a new ask: the line the chat shows is made from it.
struct ProjectChatAskReply
{
    QString id;
    bool draft = true;
    QString toName;
    QString request;
};

// The calls the project Ask makes, each through the account's project client; unset ones go to
// the client's endpoints (the stream to the chat area's, with the client's token). Each throws
// its typed error on failure.
struct ProjectAskServices
{
    using StreamCall = ChatAnswerStream::StreamCall;
    using Client = const ProjectsClient &;
    using LoadCall =
        std::function<QCoro::Task<QList<NativeChatMessageRecord>>(Client client, QString projectId, QString userId)>;
    using SaveCall = std::function<QCoro::Task<>(Client client, QList<NativeChatMessageRecord> messages,
                                                 ProjectRowData project, QString userId)>;
    using ClearCall = std::function<QCoro::Task<>(Client client, QString projectId, QString userId)>;
    using DeleteCall = std::function<QCoro::Task<>(Client client, QStringList ids, QString projectId, QString userId)>;
    using AskCall = std::function<QCoro::Task<ProjectChatAskReply>(Client client, ProjectRowData project,
                                                                   QJsonObject body)>;

    StreamCall stream;
    LoadCall loadMessages;
    SaveCall saveMessages;
    ClearCall clearMessages;
    DeleteCall deleteMessages;
    // Removes the chat images stored under (scope, scope id); never fails.
    std::function<QCoro::Task<>(Client client, QString scope, QString scopeId)> clearAttachments;
    // Creates an ask for a teammate; unset: the asks store's.
    AskCall createAsk;
    // The project's teammates who can be asked, the user among them; unset: the asks' rule.
    std::function<QList<ProjectChatMember>(const ProjectRowData &project)> askableMembers;
    // Reads an "@name" at the start of a question; unset: the asks' mention reader.
    std::function<ProjectChatMention(const QString &question, const QList<ProjectChatMember> &members)> readMention;
    // One word's pause while a fixed reply is revealed.
    std::function<QCoro::Task<>(int milliseconds)> sleep;

    // Every call left unset goes to the client, the asks store (none: asking fails) and the
    // account's teammates.
    static ProjectAskServices withDefaults(ProjectAskServices services, ProjectAsksStore *asks,
                                           AccountSession *account);
};
