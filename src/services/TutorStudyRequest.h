#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>
#include <utility>

// What the tutor page studies: one lecture, or a whole class to cram, optionally starting at an
// exam hint or a stressed topic. Every request has a fresh id, so two asks with the same content
// are still two requests (the tutor page rebuilds on a new id).
struct TutorStudyRequest
{
    Q_GADGET
    Q_PROPERTY(QString id READ idText)
    Q_PROPERTY(Kind kind MEMBER kind)
    Q_PROPERTY(QString targetID MEMBER targetID)
    Q_PROPERTY(QString ownerID MEMBER ownerID)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(Mode mode MEMBER mode)
    Q_PROPERTY(QString start MEMBER start)

public:
    enum class Kind { lecture, classSeries };
    Q_ENUM(Kind)
    enum class Mode { learn, cram };
    Q_ENUM(Mode)

    QUuid id = QUuid::createUuid();
    Kind kind = Kind::lecture;
    // The lecture's session id, or the class's project id.
    QString targetID;
    // The owner's user id; empty when the caller has none.
    QString ownerID;
    QString title;
    Mode mode = Mode::learn;
    // Where the tutor begins ("hint:...", "stressed:..."); empty for its own default.
    QString start;

    bool operator==(const TutorStudyRequest &) const = default;

    QString idText() const { return id.toString(QUuid::WithoutBraces); }
    static QString kindValue(Kind kind) { return kind == Kind::classSeries ? QStringLiteral("class") : QStringLiteral("lecture"); }
    static QString modeValue(Mode mode) { return mode == Mode::cram ? QStringLiteral("cram") : QStringLiteral("learn"); }

    // The tutor page address's query, in its fixed order; empty values are left out, so
    // "study" and "mode" are always there. Values are unencoded: the URL builder encodes them.
    QList<std::pair<QString, QString>> queryItems() const;

    // The start value that practises one exam hint of a lecture: the number after the hint id's
    // last dash, written without leading zeros; empty when there is no such number.
    static QString hintItem(const QString &lectureID, const QString &hintID);
};

Q_DECLARE_METATYPE(TutorStudyRequest)
