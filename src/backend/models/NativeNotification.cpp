/*
 * Reads one inbox item from the server's JSON, taking fields by exact type and giving nothing when
 * the id is missing.
 */
#include "backend/models/NativeNotification.h"

#include "backend/models/NativeLenientReaders.h"

namespace {
QString textOf(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    // Stricter than nativeString: a number is not turned into text, so an id of 42 reads as empty
    // and fromJson drops the item.
    return value.isString() ? value.toString() : QString();
}

std::optional<QDateTime> timeOf(const QJsonObject &json, const char *key)
{
    const QString text = textOf(json, key);
    if (text.isEmpty())
        return std::nullopt;
    const QDateTime parsed = nativeParseInternetDate(text);
    // Text that is no full internet date-time counts as absent, so "2025-03-04" alone gives
    // nothing.
    return parsed.isValid() ? std::optional<QDateTime>(parsed) : std::nullopt;
}
} // namespace

std::optional<NativeNotification> NativeNotification::fromJson(const QJsonObject &json)
{
    NativeNotification item;
    item.id = textOf(json, "id");
    if (item.id.isEmpty())
        return std::nullopt;
    item.kind = textOf(json, "kind");
    item.title = textOf(json, "title");
    item.body = textOf(json, "body");
    item.link = textOf(json, "link");
    item.createdAt = timeOf(json, "createdAt");
    item.readAt = timeOf(json, "readAt");
    return item;
}
