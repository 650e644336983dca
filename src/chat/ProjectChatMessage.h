#pragma once

#include "backend/models/NativeChatMessageRecord.h"
#include "chat/ProjectChatAttachment.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// One message of a project's Ask chat as its model holds it. An assistant message with a
// `handoffId` stands for a teammate ask.
struct ProjectChatMessage
{
    enum class Role { user, assistant };

    QString id;
    Role role = Role::user;
    QString content;
    QList<ProjectChatAttachment> attachments;
    QList<NativeChatSource> sources;
    QDateTime createdAt;
    std::optional<QString> handoffId;

    bool operator==(const ProjectChatMessage &) const = default;

    // Only the exact texts "user" and "assistant" name a role.
    static std::optional<Role> roleFromRawValue(const QString &text);
    static QString rawValue(Role role);

    // The stored form: dates in UTC "Z" without fractions, no sources value when there are none.
    NativeChatMessageRecord record() const;
    // A stored message taken back: none for another role; attachments get new ids; an unreadable
    // date becomes `now`.
    static std::optional<ProjectChatMessage> fromRecord(const NativeChatMessageRecord &record, const QDateTime &now);
};

// The stage of the answer being produced; its text is what the chat shows.
enum class ProjectChatPhase { finding, searching, generating };

namespace ProjectChatPhases {
QString rawValue(ProjectChatPhase phase);
// Exactly one of the three texts; anything else is none.
std::optional<ProjectChatPhase> fromRawValue(const QString &text);
} // namespace ProjectChatPhases
