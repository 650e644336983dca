#pragma once

#include "backend/models/NativeChatAttachmentRecord.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

// One message of an Ask chat as it is stored and exchanged.
struct NativeChatMessageRecord
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString role MEMBER role)
    Q_PROPERTY(QString content MEMBER content)
    Q_PROPERTY(QString createdAt MEMBER createdAt)
    Q_PROPERTY(QString updatedAt MEMBER updatedAt)
public:
    QString id;
    QString role;
    QString content;
    QString createdAt;
    QString updatedAt;
    QList<NativeChatAttachmentRecord> files;
    std::optional<QList<NativeChatSource>> sources;
    std::optional<QString> handoffId;

    // The dictionary form: "sources" always present, "handoffId" only when not empty.
    QJsonObject dictionary() const;
    // One element of a session's chat list; nothing without a role or a content.
    static std::optional<NativeChatMessageRecord> fromSessionDictionary(const QJsonObject &object);
    // One row of a chat table (columns plus the message's dictionary form in "data").
    static std::optional<NativeChatMessageRecord> fromProjectRow(const QJsonObject &row);

    QJsonObject toStored() const;
    static std::optional<NativeChatMessageRecord> fromStored(const QJsonObject &object, QString *error = nullptr);

    bool operator==(const NativeChatMessageRecord &) const = default;
};

size_t qHash(const NativeChatMessageRecord &message, size_t seed = 0);

// The messages of a chat list; anything but a list gives none.
QList<NativeChatMessageRecord> nativeChatMessages(const QJsonValue &value);

Q_DECLARE_METATYPE(NativeChatMessageRecord)
