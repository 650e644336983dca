/*
 * Converts a chat message to its stored record and back. The words rawValue() writes must stay the
 * ones roleFromRawValue() accepts, or fromRecord() would refuse messages that record() stored.
 */
#include "chat/AskChatMessage.h"

#include "backend/models/NativeSessionRecord.h"

using namespace Qt::Literals::StringLiterals;

std::optional<AskChatMessage::Role> AskChatMessage::roleFromRawValue(const QString &text)
{
    if (text == "user"_L1)
        return Role::user;
    if (text == "assistant"_L1)
        return Role::assistant;
    return std::nullopt;
}

QString AskChatMessage::isoText(const QDateTime &date)
{
    if (!date.isValid())
        return QString();
    // 14:05:09.750 at UTC+2 becomes 12:05:09Z: moved to UTC, with the fraction cut off.
    return date.toUTC().toString(u"yyyy-MM-dd'T'HH:mm:ss'Z'"_s);
}

QString AskChatMessage::rawValue(Role role)
{
    return role == Role::assistant ? u"assistant"_s : u"user"_s;
}

NativeChatMessageRecord AskChatMessage::record(NoSources none) const
{
    NativeChatMessageRecord r;
    r.id = id;
    r.role = rawValue(role);
    r.content = content;
    r.createdAt = isoText(createdAt);
    // A message holds no time of change, so both dates of the record are its creation time.
    r.updatedAt = r.createdAt;
    for (const ChatAttachment &a : attachments)
        r.files.append(a.record());
    // `none` matters only for an empty list; sources that exist are written either way.
    if (!sources.isEmpty() || none == NoSources::emptyList)
        r.sources = sources;
    r.handoffId = handoffId;
    return r;
}

std::optional<AskChatMessage> AskChatMessage::fromRecord(const NativeChatMessageRecord &record, const QDateTime &now)
{
    const auto role = roleFromRawValue(record.role);
    if (!role)
        return std::nullopt;
    AskChatMessage m;
    m.id = record.id;
    m.role = *role;
    m.content = record.content;
    for (const NativeChatAttachmentRecord &file : record.files)
        m.attachments.append(ChatAttachment::fromRecord(file));
    // An absent list and an empty one both come back empty, so the difference is not kept.
    m.sources = record.sources.value_or(QList<NativeChatSource>());
    m.createdAt = NativeSessionRecord::date(record.createdAt).value_or(now);
    m.handoffId = record.handoffId;
    return m;
}
