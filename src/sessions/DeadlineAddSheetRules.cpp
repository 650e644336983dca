/*
 * Stateless rules: each picker's change is applied by reading the due date in local time,
 * replacing one half and building a new local QDateTime from both.
 */
#include "sessions/DeadlineAddSheetRules.h"
#include "platform/LocalizedDateFormat.h"

#include <QLocale>

bool DeadlineAddSheetRules::canAdd(const QString &text)
{
    return !text.trimmed().isEmpty();
}

QDateTime DeadlineAddSheetRules::withDay(const QDateTime &due, int year, int month, int dayOfMonth)
{
    const QDate day(year, month, dayOfMonth);
    // QDate rejects impossible days such as 31 April, and the due date then comes back untouched.
    if (!day.isValid())
        return due;
    const QDateTime local = due.toLocalTime();
    return QDateTime(day, local.isValid() ? local.time() : QTime(0, 0));
}

QDateTime DeadlineAddSheetRules::withTime(const QDateTime &due, int hour, int minute)
{
    const QTime time(hour, minute);
    if (!time.isValid())
        return due;
    const QDateTime local = due.toLocalTime();
    // Without a valid due date today fills in, as midnight does in withDay().
    return QDateTime(local.isValid() ? local.date() : QDate::currentDate(), time);
}

QString DeadlineAddSheetRules::dayText(const QDateTime &due, const QLocale &locale)
{
    return LocalizedDateFormat::format(due, QStringLiteral("yMMMd"), locale);
}

QString DeadlineAddSheetRules::timeText(const QDateTime &due, const QLocale &locale)
{
    return LocalizedDateFormat::format(due, QStringLiteral("jmm"), locale);
}
