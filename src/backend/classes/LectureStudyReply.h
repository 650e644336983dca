#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// Reading the flashcards and practice replies of the backend. A collection is taken whole or
// not at all: one element of the wrong type makes the whole member read as empty.
namespace LectureStudyReply {

// The elements of an array member when every one is an object; empty otherwise.
QList<QJsonObject> objects(const QJsonObject &reply, const QString &member);
// The values of an object member when every one is an object; empty otherwise.
QList<QPair<QString, QJsonObject>> objectMap(const QJsonObject &reply, const QString &member);
// The elements of an array member when every one is text; empty otherwise.
QStringList texts(const QJsonObject &reply, const QString &member);
// The texts of a list value that are text (others skipped); empty for anything but a list.
QStringList textList(const QJsonValue &value);
// A text value; the fallback for anything else.
QString text(const QJsonValue &value, const QString &fallback = {});
// A number without a fractional part (and within the 64-bit range); none otherwise.
std::optional<qint64> wholeNumber(const QJsonValue &value);
// A number cut toward zero, held within the 64-bit range; none for anything but a number.
std::optional<qint64> truncated(const QJsonValue &value);

// The "sessionId|notesVersion" key of an automatic load.
inline QString loadKey(const QString &sessionId, const QString &notesVersion)
{
    return sessionId + QLatin1Char('|') + notesVersion;
}

} // namespace LectureStudyReply
