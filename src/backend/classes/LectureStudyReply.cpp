/*
 * Reads members of a backend reply into Qt lists, texts and whole numbers, and answers a wrong
 * type with an empty list, a fallback or no value. The functions share no state and do not call
 * one another. The strict list readers test the type before converting, since Qt's own conversions
 * would quietly turn a stray element into an empty one.
 */
#include "backend/classes/LectureStudyReply.h"

#include <cmath>
#include <limits>

namespace LectureStudyReply {

QList<QJsonObject> objects(const QJsonObject &reply, const QString &member)
{
    const QJsonValue value = reply.value(member);
    if (!value.isArray())
        return {};
    QList<QJsonObject> out;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isObject())
            return {};
        out.append(element.toObject());
    }
    return out;
}

QList<QPair<QString, QJsonObject>> objectMap(const QJsonObject &reply, const QString &member)
{
    const QJsonValue value = reply.value(member);
    if (!value.isObject())
        return {};
    const QJsonObject object = value.toObject();
    QList<QPair<QString, QJsonObject>> out;
    // QJsonObject iterates in key order, so the pairs come out sorted by key, not in the order the
    // server wrote them.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isObject())
            return {};
        out.append({it.key(), it.value().toObject()});
    }
    return out;
}

QStringList texts(const QJsonObject &reply, const QString &member)
{
    const QJsonValue value = reply.value(member);
    if (!value.isArray())
        return {};
    QStringList out;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return {};
        out.append(element.toString());
    }
    return out;
}

QStringList textList(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &element : value.toArray())
        if (element.isString())
            out.append(element.toString());
    return out;
}

QString text(const QJsonValue &value, const QString &fallback)
{
    return value.isString() ? value.toString() : fallback;
}

// The largest double below 2^63: anything at or beyond it would overflow a qint64.
static constexpr double int64Limit = 9223372036854775808.0;

std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Infinity equals its own truncation, so it needs the finite test. 3.0 passes as 3; 3.5 gives
    // none.
    if (!std::isfinite(number) || std::trunc(number) != number)
        return std::nullopt;
    if (number >= int64Limit || number < -int64Limit)
        return std::nullopt;
    return qint64(number);
}

std::optional<qint64> truncated(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = std::trunc(value.toDouble());
    if (std::isnan(number))
        return std::nullopt;
    if (number >= int64Limit)
        return std::numeric_limits<qint64>::max();
    // Strictly below, because -2^63 itself fits a qint64. Infinities end in these two clamps, and
    // -2.7 has already become -2.
    if (number < -int64Limit)
        return std::numeric_limits<qint64>::min();
    return qint64(number);
}

} // namespace LectureStudyReply
