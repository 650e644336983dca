#pragma once

#include "backend/models/NativeChatMessageRecord.h"
#include "chat/ChatAttachment.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// One message of an Ask chat (a session's, a class's or a project's) as its model holds it. An
// assistant message with a `handoffId` stands for a teammate ask (project chats only).
struct AskChatMessage
{
    enum class Role { user, assistant };

    QString id;
    Role role = Role::user;
    QString content;
    QList<ChatAttachment> attachments;
    QList<NativeChatSource> sources;
    QDateTime createdAt;
    std::optional<QString> handoffId;

    bool operator==(const AskChatMessage &) const = default;

    // Every date an Ask chat writes: RFC 3339 in UTC with "Z", without fractions of a second.
    static QString isoText(const QDateTime &date);

    // Only the exact texts "user" and "assistant" name a role.
    static std::optional<Role> roleFromRawValue(const QString &text);
    static QString rawValue(Role role);

    // How the stored form writes a message without sources: an empty list (session and class
    // chats) or no value (project chats).
    enum class NoSources { emptyList, absent };
    // The stored form: dates in UTC "Z" without fractions, attachment ids upper-case.
    NativeChatMessageRecord record(NoSources none = NoSources::emptyList) const;
    // A stored message taken back: none for another role; attachments get new ids; an unreadable
    // date becomes `now`.
    static std::optional<AskChatMessage> fromRecord(const NativeChatMessageRecord &record, const QDateTime &now);
};
