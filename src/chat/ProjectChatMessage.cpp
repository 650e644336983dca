/*
 * Converts Ask chat messages between the model's form and the stored record, and answer phases to
 * and from their display text. A stored role outside the two known ones yields no message, so a
 * caller converting a list can end up with fewer messages than records.
 */
#include "chat/ProjectChatMessage.h"

#include "backend/models/NativeSessionRecord.h"
#include "chat/SessionAskContext.h"

using namespace Qt::Literals::StringLiterals;

std::optional<ProjectChatMessage::Role> ProjectChatMessage::roleFromRawValue(const QString &text)
{
    if (text == "user"_L1)
        return Role::user;
    if (text == "assistant"_L1)
        return Role::assistant;
    return std::nullopt;
}

QString ProjectChatMessage::rawValue(Role role)
{
    return role == Role::assistant ? u"assistant"_s : u"user"_s;
}

NativeChatMessageRecord ProjectChatMessage::record() const
{
    NativeChatMessageRecord r;
    r.id = id;
    r.role = rawValue(role);
    r.content = content;
    r.createdAt = SessionAskContext::isoText(createdAt);
    // Both dates get the creation time, and fromRecord() reads back only `createdAt`, so a
    // different update time in a stored record is lost on a round trip.
    r.updatedAt = r.createdAt;
    for (const ProjectChatAttachment &a : attachments)
        r.files.append(a.record());
    if (!sources.isEmpty())
        r.sources = sources;
    r.handoffId = handoffId;
    return r;
}

std::optional<ProjectChatMessage> ProjectChatMessage::fromRecord(const NativeChatMessageRecord &record,
                                                                 const QDateTime &now)
{
    const auto role = roleFromRawValue(record.role);
    if (!role)
        return std::nullopt;
    ProjectChatMessage m;
    m.id = record.id;
    m.role = *role;
    m.content = record.content;
    for (const NativeChatAttachmentRecord &file : record.files)
        m.attachments.append(ProjectChatAttachment::fromRecord(file));
    m.sources = record.sources.value_or(QList<NativeChatSource>());
    m.createdAt = NativeSessionRecord::date(record.createdAt).value_or(now);
    m.handoffId = record.handoffId;
    return m;
}

namespace ProjectChatPhases {

QString rawValue(ProjectChatPhase phase)
{
    switch (phase) {
    case ProjectChatPhase::finding:
        return u"Finding project memory"_s;
    case ProjectChatPhase::searching:
        return u"Searching files and timeline"_s;
    case ProjectChatPhase::generating:
        return u"Generating answer"_s;
    }
    // Reached only by a value outside the enum. With no default case, the compiler can warn when a
    // new phase has no text.
    return QString();
}

std::optional<ProjectChatPhase> fromRawValue(const QString &text)
{
    // Matches against rawValue() itself, so the texts cannot drift apart, but a new phase must be
    // added to this list too.
    for (ProjectChatPhase phase : {ProjectChatPhase::finding, ProjectChatPhase::searching, ProjectChatPhase::generating})
        if (rawValue(phase) == text)
            return phase;
    return std::nullopt;
}

} // namespace ProjectChatPhases
