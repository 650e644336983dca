#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <optional>

// The session whose transcript the times in an answer refer to.
struct TranscriptTimeTarget
{
    Q_GADGET
    Q_PROPERTY(QString sessionId MEMBER sessionId)
    Q_PROPERTY(double durationSeconds MEMBER durationSeconds)
public:
    QString sessionId;
    double durationSeconds = 0;
    bool operator==(const TranscriptTimeTarget &) const = default;

    // From QML: an object {sessionId, durationSeconds}; null, undefined or no id give none.
    static std::optional<TranscriptTimeTarget> fromVariant(const QVariant &value);
};

// A request to open a session's transcript at a time. Every value has a new id, so two jumps
// to the same second are different values.
struct TranscriptJump
{
    Q_GADGET
    Q_PROPERTY(QString sessionId MEMBER sessionId)
    Q_PROPERTY(double seconds MEMBER seconds)
    Q_PROPERTY(QUuid id MEMBER id)
public:
    QString sessionId;
    double seconds = 0;
    QUuid id;
    bool operator==(const TranscriptJump &) const = default;

    static TranscriptJump make(const QString &sessionId, double seconds)
    {
        return {sessionId, seconds, QUuid::createUuid()};
    }
};

Q_DECLARE_METATYPE(TranscriptTimeTarget)
Q_DECLARE_METATYPE(TranscriptJump)
