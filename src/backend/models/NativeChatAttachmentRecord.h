#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

// A file attached to a chat message.
struct NativeChatAttachmentRecord
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QString textExcerpt MEMBER textExcerpt)
    Q_PROPERTY(qint64 byteCount MEMBER byteCount)
public:
    QString id;
    QString name;
    QString kind;
    QString textExcerpt;
    qint64 byteCount = 0;
    std::optional<QString> storagePath;

    // Lenient reading of one attachment object; never fails.
    static NativeChatAttachmentRecord fromDictionary(const QJsonObject &object);
    // The form sent to the backend: the size under both "size" and "byteCount".
    QJsonObject dictionary() const;
    QJsonObject toStored() const;
    static std::optional<NativeChatAttachmentRecord> fromStored(const QJsonObject &object, QString *error = nullptr);

    bool operator==(const NativeChatAttachmentRecord &) const = default;
};

// A passage an answer quotes.
struct NativeChatSource
{
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString text MEMBER text)
public:
    QString label;
    QString text;

    // Sources from a JSON value: only an array made wholly of objects gives any.
    static QList<NativeChatSource> decode(const QJsonValue &value);
    QJsonObject toStored() const;
    static std::optional<NativeChatSource> fromStored(const QJsonObject &object, QString *error = nullptr);

    bool operator==(const NativeChatSource &) const = default;
};

size_t qHash(const NativeChatAttachmentRecord &attachment, size_t seed = 0);
size_t qHash(const NativeChatSource &source, size_t seed = 0);

Q_DECLARE_METATYPE(NativeChatAttachmentRecord)
Q_DECLARE_METATYPE(NativeChatSource)
