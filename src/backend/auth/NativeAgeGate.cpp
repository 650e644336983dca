/*
 * Works out a person's age from two moments seen as days in one time zone, and holds a refusal as
 * an end time in seconds since 1970 in Defaults.
 */
#include "backend/auth/NativeAgeGate.h"

#include "platform/Defaults.h"

namespace NativeAgeGate {

QString refusalMessage()
{
    return QStringLiteral(
        "We can't continue with this registration. If you believe this is a mistake, contact support for help.");
}

int age(const QDateTime &bornOn, const QDateTime &now, const QTimeZone &calendar)
{
    const QDate born = bornOn.toTimeZone(calendar).date();
    const QDate today = now.toTimeZone(calendar).date();
    // An unreadable day counts as age 0, which is below the minimum and so refuses.
    if (!born.isValid() || !today.isValid())
        return 0;
    int years = today.year() - born.year();
    // Whole years: the anniversary must have been reached (Feb 29 is reached on Mar 1).
    if (today > born) {
        // Born 2010-06-15: on 2023-06-14 the difference of 13 drops to 12, and a day later it
        // stays 13.
        if (today.month() < born.month() || (today.month() == born.month() && today.day() < born.day()))
            --years;
    } else if (today < born) {
        // The mirror case for a birth day still to come, also rounded toward zero.
        if (today.month() > born.month() || (today.month() == born.month() && today.day() > born.day()))
            ++years;
    }
    return years;
}

bool isOldEnough(const QDateTime &bornOn, const QDateTime &now, const QTimeZone &calendar)
{
    return bornOn <= now && age(bornOn, now, calendar) >= minimumAge;
}

QString birthDateText(const QDate &date)
{
    const int year = date.isValid() ? date.year() : 0;
    const int month = date.isValid() ? date.month() : 0;
    const int day = date.isValid() ? date.day() : 0;
    return QString::asprintf("%04d-%02d-%02d", year, month, day);
}

QString birthDateText(const QDateTime &date, const QTimeZone &calendar)
{
    return birthDateText(date.toTimeZone(calendar).date());
}

namespace {
double secondsSince1970(const QDateTime &moment)
{
    return double(moment.toMSecsSinceEpoch()) / 1000.0;
}
} // namespace

bool isBlocked(const Defaults &defaults, const QDateTime &now)
{
    // With no stored refusal the value reads as 0, which is not later than now.
    return defaults.value(blockedUntilKey, 0.0).toDouble() > secondsSince1970(now);
}

void rememberRefusal(Defaults &defaults, const QDateTime &now)
{
    // A running block keeps its first end: refusals at 10:00 and 15:00 both end at 10:00 the next
    // day.
    if (isBlocked(defaults, now))
        return;
    defaults.setValue(blockedUntilKey, secondsSince1970(now) + blockHours * 3600.0);
}

QJsonObject confirmationMetadata(const QDateTime &now)
{
    const QString stamp = now.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    return QJsonObject{{QStringLiteral("age_confirmed_at"), stamp}, {QStringLiteral("age_minimum"), minimumAge}};
}

} // namespace NativeAgeGate
