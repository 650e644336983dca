/*
 * Converts a chat message to its stored record and maps roles to and from text, so a role written
 * by rawValue() reads back as the same role.
 */
#include "chat/SessionChatMessage.h"

#include "chat/SessionAskContext.h"

std::optional<SessionChatMessage::Role> SessionChatMessage::roleFromRawValue(const QString &text)
{
    if (text == QLatin1String("user"))
        return Role::user;
    if (text == QLatin1String("assistant"))
        return Role::assistant;
    return std::nullopt;
}

QString SessionChatMessage::rawValue(Role role)
{
    return role == Role::assistant ? QStringLiteral("assistant") : QStringLiteral("user");
}

NativeChatMessageRecord SessionChatMessage::record() const
{
    NativeChatMessageRecord r;
    r.id = id;
    r.role = rawValue(role);
    r.content = content;
    r.createdAt = SessionAskContext::isoText(createdAt);
    // The message carries no separate edit time, so both dates are equal.
    r.updatedAt = r.createdAt;
    for (const ProjectChatAttachment &a : attachments)
        r.files.append(a.record());
    r.sources = sources;
    return r;
}
