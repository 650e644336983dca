/*
 * Reads untyped JSON values as trimmed texts and lists, and turns date texts into points in time
 * and labels for the user. The label functions build on `parseCloudDate`, which accepts two
 * written forms and nothing else. Unusable input ends as an empty value, as `std::nullopt` or, for
 * labels, as the text itself.
 */
#include "backend/projects/ProjectRowValues.h"
#include "platform/LocalizedDateFormat.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

QString projectString(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().trimmed();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (value.isDouble()) {
        const QVariant number = value.toVariant();
        // Qt keeps 64-bit integers exact; others print as the shortest decimal text.
        if (number.typeId() == QMetaType::LongLong)
            return QString::number(number.toLongLong());
        const double d = value.toDouble();
        if (d == double(qint64(d)) && qAbs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    return {};
}

QJsonArray projectArray(const QJsonValue &value)
{
    return value.isArray() ? value.toArray() : QJsonArray();
}

QStringList dataStringArray(const QJsonValue &value)
{
    if (!value.isArray())
        return {};
    QStringList out;
    for (const QJsonValue &element : value.toArray()) {
        QString text;
        if (element.isString()) {
            text = element.toString().trimmed();
        } else {
            // A number or a nested list gives an empty object here and so drops out, although
            // `projectString` alone would print a number. For an object the first key with text
            // wins: a "title" of "Ship" hides any "body".
            const QJsonObject object = element.toObject();
            text = firstText({projectString(object.value(QLatin1String("text"))), projectString(object.value(QLatin1String("title"))),
                              projectString(object.value(QLatin1String("body"))), projectString(object.value(QLatin1String("status")))});
        }
        if (!text.isEmpty())
            out.append(text);
    }
    return out;
}

QJsonObject projectData(const QJsonObject &row)
{
    return row.value(QLatin1String("data")).toObject();
}

QString firstText(std::initializer_list<QString> texts)
{
    for (const QString &text : texts) {
        if (!text.isEmpty())
            return text;
    }
    return {};
}

namespace {

bool isBareDay(const QString &text)
{
    // The end is marked by `\z` because `$` would also match before a closing line break.
    static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}\\z"), QRegularExpression::UseUnicodePropertiesOption);
    return day.match(text).hasMatch();
}

} // namespace

std::optional<QDateTime> parseCloudDate(const QString &text)
{
    return parseCloudDate(text, QTimeZone::systemTimeZone());
}

std::optional<QDateTime> parseCloudDate(const QString &text, const QTimeZone &zone)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (isBareDay(trimmed)) {
        const QDate day = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
        // The pattern checks the form only: "2024-02-30" passes it and is stopped here.
        if (!day.isValid())
            return std::nullopt;
        // This is the first moment the day has in the zone, which is not 00:00 where a clock
        // change skips midnight.
        return day.startOfDay(zone);
    }
    // Qt's ISO reader also takes a date alone or a time without a zone: check the form first.
    static const QRegularExpression rfc3339(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})\\z"),
                                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    if (!rfc3339.match(trimmed).hasMatch())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // The date-time carries the offset written in the text; `zone` has no effect on this form.
    return parsed;
}

QString friendlyDate(const QString &text)
{
    if (text.isEmpty())
        return {};
    // A bare day takes the day label, as the other format would show a time of day that the text
    // never gave.
    if (isBareDay(text))
        return friendlyDateOnly(text);
    const auto date = parseCloudDate(text);
    if (!date)
        return text;
    return LocalizedDateFormat::format(*date, QStringLiteral("MMMdjmm"));
}

QString friendlyDateOnly(const QString &text)
{
    // Also takes a full date-time, whose time of day is then left out of the label.
    const auto date = parseCloudDate(text);
    if (!date)
        return text;
    return LocalizedDateFormat::format(*date, QStringLiteral("yMMMd"));
}
