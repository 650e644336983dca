#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

// A mention inside a discussion message: a meeting, or a person (title = the person's name).
struct NativeDiscussionMention
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
public:
    QString id;
    QString title;

    bool operator==(const NativeDiscussionMention &) const = default;
};

// One message of a discussion thread. Keys are read with exact JSON types, nothing converted.
struct NativeDiscussionMessage
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString authorUserId MEMBER authorUserId)
    Q_PROPERTY(QString authorName MEMBER authorName)
    Q_PROPERTY(QString initials MEMBER initials)
    Q_PROPERTY(QString body MEMBER body)
    Q_PROPERTY(QString createdAt MEMBER createdAt)
    Q_PROPERTY(bool mine MEMBER mine)
    Q_PROPERTY(bool canDelete MEMBER canDelete)
    Q_PROPERTY(bool pending MEMBER pending)
public:
    QString id;
    QString authorUserId;
    QString authorName;
    QString initials;
    QString body;
    QString createdAt;
    bool mine = false;
    bool canDelete = false;
    bool pending = false;
    QList<NativeDiscussionMention> mentions;
    QList<NativeDiscussionMention> people;

    // Nothing without a non-empty text "id" and a text "body".
    static std::optional<NativeDiscussionMessage> fromPayload(const QJsonObject &payload);

    bool operator==(const NativeDiscussionMessage &) const = default;
};

// Someone who can be mentioned in a thread.
struct NativeDiscussionPerson
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QStringList aliases MEMBER aliases)
public:
    QString id;
    QString name;
    QStringList aliases;

    static std::optional<NativeDiscussionPerson> fromPayload(const QJsonObject &payload);

    bool operator==(const NativeDiscussionPerson &) const = default;
};

// A meeting of a project that can be mentioned in the project thread.
struct NativeDiscussionMeeting
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString date MEMBER date)
public:
    QString id;
    QString title;
    QString date;

    static std::optional<NativeDiscussionMeeting> fromPayload(const QJsonObject &payload);

    bool operator==(const NativeDiscussionMeeting &) const = default;
};

inline size_t qHash(const NativeDiscussionMention &m, size_t seed = 0)
{
    return qHashMulti(seed, m.id, m.title);
}

Q_DECLARE_METATYPE(NativeDiscussionMention)
Q_DECLARE_METATYPE(NativeDiscussionMessage)
Q_DECLARE_METATYPE(NativeDiscussionPerson)
Q_DECLARE_METATYPE(NativeDiscussionMeeting)
