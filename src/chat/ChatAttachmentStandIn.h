/*
 * Holds one chat attachment, tells images apart and builds the JSON object that describes the
 * attachment in the history.
 */
#pragma once

// Temporary: the attachment record until the attachment area's own header is merged in.
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

struct ProjectChatAttachment
{
    QUuid id;
    QString name;
    QString kind;
    QString textExcerpt;
    qint64 byteCount = 0;
    std::optional<QString> imageDataURL;
    std::optional<QString> storagePath;
    std::optional<QString> summary;

    // A set optional counts even when its string is empty, so a storage path alone makes this an
    // image, whatever the kind says.
    bool isImage() const
    {
        return imageDataURL || storagePath || kind.startsWith(QLatin1String("image/"));
    }
    QJsonObject historyPayload() const
    {
        // The excerpt goes out under two keys. Id, image data and summary stay out of the payload.
        QJsonObject o{{QStringLiteral("name"), name},
                      {QStringLiteral("kind"), kind},
                      {QStringLiteral("text"), textExcerpt},
                      {QStringLiteral("textExcerpt"), textExcerpt},
                      {QStringLiteral("size"), double(byteCount)}};
        if (storagePath)
            o.insert(QStringLiteral("storagePath"), *storagePath);
        return o;
    }
    bool operator==(const ProjectChatAttachment &) const = default;
};
