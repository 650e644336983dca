#pragma once

#include "backend/models/NativeChatAttachmentRecord.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

// One file that goes with a chat question or is added to a project: a document whose text the
// assistant reads, or an image. Made once, then only copied; `id` tells apart two reads of the
// same file and is never sent.
struct ChatAttachment
{
    QUuid id;
    QString name;
    QString kind; // "image/jpeg" for images, else the lower-cased extension ("pdf", "docx", "pptx")
    QString textExcerpt;
    qint64 byteCount = 0;
    std::optional<QString> imageDataURL;
    std::optional<QString> storagePath;
    std::optional<QString> summary;

    bool operator==(const ChatAttachment &) const = default;

    // Has inline image data, a stored image or an image kind.
    bool isImage() const;

    // The form inside chat requests and history: "name", "kind", "text", "textExcerpt", "size" and,
    // only when a storage path is set (even empty), "storagePath".
    QJsonObject historyPayload() const;

    // The stored form inside a saved message: the id upper-case, no image data and no summary.
    NativeChatAttachmentRecord record() const;
    // A saved attachment taken back, under a new id.
    static ChatAttachment fromRecord(const NativeChatAttachmentRecord &record);

    // The form QML reads: every field under its own name ("id" as text without braces; absent
    // optionals are missing keys) and "isImage".
    QVariantMap toVariantMap() const;
    // Lenient: what a QML list hands back; unknown or missing keys give empty fields.
    static ChatAttachment fromVariantMap(const QVariantMap &map);
    static QVariantList toVariantList(const QList<ChatAttachment> &attachments);

    // The id as QML and lists see it.
    QString idText() const { return id.toString(QUuid::WithoutBraces); }
};

Q_DECLARE_METATYPE(ChatAttachment)
