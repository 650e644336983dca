#pragma once

#include "backend/models/NativeChatMessageRecord.h"
#include "chat/ProjectChatAttachment.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// One message of a session's Ask chat as the model holds it.
struct SessionChatMessage
{
    enum class Role { user, assistant };

    QString id;
    Role role = Role::user;
    QString content;
    QList<ProjectChatAttachment> attachments;
    QList<NativeChatSource> sources;
    QDateTime createdAt;

    // Only the exact texts "user" and "assistant" name a role.
    static std::optional<Role> roleFromRawValue(const QString &text);
    static QString rawValue(Role role);

    // The stored form: dates in UTC "Z" without fractions, attachment ids upper-case, sources
    // always present.
    NativeChatMessageRecord record() const;

    bool operator==(const SessionChatMessage &) const = default;
};
