/*
 * Turns the payloads of a discussion thread into messages, mentionable people and mentionable
 * meetings. Small typed readers do the work and convert nothing: a value of the wrong JSON type is
 * treated like a missing one. Each record needs a non-empty id, and a message also needs a text
 * body; other gaps get a default.
 */
#include "backend/models/NativeDiscussionMessage.h"

#include <QJsonArray>

namespace {
// The fallback stands in for a missing or non-text value only; an empty string in the payload is
// returned as it is.
QString text(const QJsonObject &o, const char *key, const QString &fallback = {})
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
}

// Only a JSON true counts: 1 and "true" both give false.
bool flag(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isBool() && v.toBool();
}

// Meetings and people share this reader and differ in the key of the shown name, "title" or
// "name", and in its fallback.
QList<NativeDiscussionMention> mentionList(const QJsonObject &o, const char *key, const char *titleKey,
                                        const QString &fallbackTitle)
{
    QList<NativeDiscussionMention> out;
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isArray())
        return out;
    const QJsonArray array = v.toArray();
    for (const QJsonValue &e : array)
        if (!e.isObject())
            return {}; // only an array of objects counts
    for (const QJsonValue &e : array) {
        const QJsonObject entry = e.toObject();
        const QString id = text(entry, "id");
        // A mention without an id is left out alone, while an element that is no object has
        // already voided the list above.
        if (id.isEmpty())
            continue;
        out.append(NativeDiscussionMention{id, text(entry, titleKey, fallbackTitle)});
    }
    return out;
}
} // namespace

std::optional<NativeDiscussionMessage> NativeDiscussionMessage::fromPayload(const QJsonObject &payload)
{
    const QString id = text(payload, "id");
    // The body is tested for its type, not its length, so an empty message is accepted. The test
    // is needed because text() would turn a wrong type into an empty string.
    if (id.isEmpty() || !payload.value(QLatin1String("body")).isString())
        return std::nullopt;
    // pending is not read from the payload and keeps its default, false.
    NativeDiscussionMessage m;
    m.id = id;
    m.body = text(payload, "body");
    m.authorUserId = text(payload, "authorUserId");
    m.authorName = text(payload, "authorName", QStringLiteral("Member"));
    m.initials = text(payload, "initials", QStringLiteral("?"));
    m.createdAt = text(payload, "createdAt");
    m.mine = flag(payload, "mine");
    m.canDelete = flag(payload, "canDelete");
    m.mentions = mentionList(payload, "mentions", "title", QStringLiteral("Meeting"));
    m.people = mentionList(payload, "people", "name", QStringLiteral("Member"));
    return m;
}

std::optional<NativeDiscussionPerson> NativeDiscussionPerson::fromPayload(const QJsonObject &payload)
{
    const QString id = text(payload, "id");
    if (id.isEmpty())
        return std::nullopt;
    NativeDiscussionPerson p;
    p.id = id;
    p.name = text(payload, "name", QStringLiteral("Member"));
    const QJsonValue aliases = payload.value(QLatin1String("aliases"));
    if (aliases.isArray()) {
        for (const QJsonValue &a : aliases.toArray()) {
            // One alias that is no text discards those already gathered: ["Al", 3, "Bo"] gives no
            // aliases, yet the person is still returned.
            if (!a.isString()) {
                p.aliases.clear();
                break;
            }
            p.aliases.append(a.toString());
        }
    }
    return p;
}

std::optional<NativeDiscussionMeeting> NativeDiscussionMeeting::fromPayload(const QJsonObject &payload)
{
    const QString id = text(payload, "id");
    if (id.isEmpty())
        return std::nullopt;
    return NativeDiscussionMeeting{id, text(payload, "title", QStringLiteral("Untitled meeting")), text(payload, "date")};
}
