/*
 * Decides whether a task's deadline is a real moment or just a day. A due time of 17:00 local with
 * no clock time in the wording is treated as a filler: storedTaskDueAt then drops the moment and
 * storedTaskDueDate supplies the day instead. Both rest on isLikelySyntheticDeadlineTime, so they
 * must be given the same zone to agree.
 */
#include "backend/projects/ProjectDueValues.h"

#include "backend/projects/ProjectRowValues.h"

#include <QLocale>
#include <QRegularExpression>

namespace ProjectCloudMapper {

namespace {

QString text(const QJsonObject &object, const char *key)
{
    return projectString(object.value(QLatin1String(key)));
}

QString dueValue(const QJsonObject &row, const QJsonObject &data)
{
    return firstText({text(row, "due_at"), text(data, "dueAt"), text(data, "deadlineAt")});
}

} // namespace

// An exact moment wins over a date, and a date over the free wording.
QString friendlyDueLabel(const QString &dueAt, const QString &dueDate, const QString &dueText)
{
    if (!dueAt.trimmed().isEmpty())
        return friendlyDate(dueAt);
    if (!dueDate.trimmed().isEmpty())
        return friendlyDateOnly(dueDate);
    return dueText;
}

// Matches "5pm", "5 p.m." or "17:00"; a bare number such as "room 12" doesn't count.
bool hasExplicitClock(const QString &text)
{
    static const QRegularExpression meridiem(QStringLiteral("\\b\\d{1,2}(?::\\d{2})?\\s*(a\\.?m\\.?|p\\.?m\\.?)\\b"),
                                             QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression clock(QStringLiteral("\\b(?:[01]?\\d|2[0-3]):[0-5]\\d\\b"), QRegularExpression::UseUnicodePropertiesOption);
    return meridiem.match(text).hasMatch() || clock.match(text).hasMatch();
}

QString syntheticDeadlineText(const QJsonObject &row, const QJsonObject &data)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    // Only the first text found is examined, so a title is ignored when dueText is present.
    QString wording = firstText({text(data, "dueText"), text(data, "title"), text(row, "title")});
    return wording.replace(spaces, QStringLiteral(" ")).trimmed();
}

bool isLikelySyntheticDeadlineTime(const QString &value, const QString &text, const QTimeZone &zone)
{
    if (value.trimmed().isEmpty() || hasExplicitClock(text))
        return false;
    const auto date = parseCloudDate(value, zone);
    if (!date)
        return false;
    // The hour is compared in the given zone: 01:00 UTC is 17:00 the day before in a zone eight
    // hours behind. Seconds are ignored.
    const QTime local = date->toTimeZone(zone).time();
    return local.hour() == 17 && local.minute() == 0;
}

QString storedTaskDueAt(const QJsonObject &row, const QJsonObject &data, const QTimeZone &zone)
{
    const QString value = dueValue(row, data);
    if (isLikelySyntheticDeadlineTime(value, syntheticDeadlineText(row, data), zone))
        return {};
    return value;
}

QString storedTaskDueDate(const QJsonObject &row, const QJsonObject &data, const QTimeZone &zone)
{
    const QString stored = text(data, "dueDate");
    if (!stored.isEmpty())
        return stored;
    const QString value = dueValue(row, data);
    const QString wording = syntheticDeadlineText(row, data);
    if (!isLikelySyntheticDeadlineTime(value, wording, zone))
        return {};
    static const QRegularExpression week(QStringLiteral("\\b(?:this week|next week)\\b"),
                                         QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // Week wording names no particular day, so no date is derived from the filler time.
    if (week.match(wording).hasMatch())
        return {};
    // Needs no check before use, because the test above already parsed this value with the same
    // zone.
    const auto date = parseCloudDate(value, zone);
    // The C locale keeps the stored form independent of the user's language settings.
    return QLocale::c().toString(date->toTimeZone(zone), QStringLiteral("yyyy-MM-dd"));
}

} // namespace ProjectCloudMapper
