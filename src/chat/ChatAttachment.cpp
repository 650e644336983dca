/*
 * Converts one attachment between its in-memory form and three others: the JSON for requests, the
 * record saved with a message, and the map QML works with. A trip through the map keeps the id and
 * the optional fields. A trip through the record loses the inline image data and the summary and
 * ends with a new id, so afterwards only the storage path or the kind can mark an image.
 */
#include "chat/ChatAttachment.h"

bool ChatAttachment::isImage() const
{
    // An optional that is set counts even when its string is empty. toVariantMap() publishes this
    // result, while fromVariantMap() ignores the "isImage" key and lets it be worked out again.
    return imageDataURL.has_value() || storagePath.has_value() || kind.startsWith(QLatin1String("image/"));
}

QJsonObject ChatAttachment::historyPayload() const
{
    // The excerpt goes out under both "text" and "textExcerpt". The size becomes a double, which
    // holds byte counts exactly up to 2^53.
    QJsonObject o{{QStringLiteral("name"), name},
                  {QStringLiteral("kind"), kind},
                  {QStringLiteral("text"), textExcerpt},
                  {QStringLiteral("textExcerpt"), textExcerpt},
                  {QStringLiteral("size"), double(byteCount)}};
    if (storagePath)
        o.insert(QStringLiteral("storagePath"), *storagePath);
    return o;
}

NativeChatAttachmentRecord ChatAttachment::record() const
{
    NativeChatAttachmentRecord r;
    r.id = id.toString(QUuid::WithoutBraces).toUpper();
    r.name = name;
    r.kind = kind;
    r.textExcerpt = textExcerpt;
    r.byteCount = byteCount;
    r.storagePath = storagePath;
    return r;
}

ChatAttachment ChatAttachment::fromRecord(const NativeChatAttachmentRecord &record)
{
    ChatAttachment a;
    // record.id is not carried over, so two attachments made from one record compare unequal.
    a.id = QUuid::createUuid();
    a.name = record.name;
    a.kind = record.kind;
    a.textExcerpt = record.textExcerpt;
    a.byteCount = record.byteCount;
    a.storagePath = record.storagePath;
    return a;
}

QVariantMap ChatAttachment::toVariantMap() const
{
    QVariantMap m{{QStringLiteral("id"), idText()},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("kind"), kind},
                  {QStringLiteral("textExcerpt"), textExcerpt},
                  {QStringLiteral("byteCount"), byteCount},
                  {QStringLiteral("isImage"), isImage()}};
    if (imageDataURL)
        m.insert(QStringLiteral("imageDataURL"), *imageDataURL);
    if (storagePath)
        m.insert(QStringLiteral("storagePath"), *storagePath);
    if (summary)
        m.insert(QStringLiteral("summary"), *summary);
    return m;
}

ChatAttachment ChatAttachment::fromVariantMap(const QVariantMap &map)
{
    ChatAttachment a;
    // Text that is no UUID gives the null id, which all such entries then share.
    a.id = QUuid::fromString(map.value(QStringLiteral("id")).toString());
    a.name = map.value(QStringLiteral("name")).toString();
    a.kind = map.value(QStringLiteral("kind")).toString();
    a.textExcerpt = map.value(QStringLiteral("textExcerpt")).toString();
    a.byteCount = map.value(QStringLiteral("byteCount")).toLongLong();
    const auto optional = [&map](const QString &key) -> std::optional<QString> {
        const auto it = map.constFind(key);
        // A missing key stays unset, but a present key with empty text gives a set, empty
        // optional: "storagePath" with "" still makes isImage() true.
        if (it == map.constEnd())
            return std::nullopt;
        return it->toString();
    };
    a.imageDataURL = optional(QStringLiteral("imageDataURL"));
    a.storagePath = optional(QStringLiteral("storagePath"));
    a.summary = optional(QStringLiteral("summary"));
    return a;
}

QVariantList ChatAttachment::toVariantList(const QList<ChatAttachment> &attachments)
{
    QVariantList list;
    list.reserve(attachments.size());
    for (const ChatAttachment &a : attachments)
        list.append(a.toVariantMap());
    return list;
}
