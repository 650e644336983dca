/*
 * Sorts meetings into calendar days and builds the grid dates and texts around them. Stored times
 * become moments, and moments become dates in the zone of the calendar passed in; grouping and
 * counting share that path, so a meeting lands on the same date in both. Nothing is kept between
 * calls. Written-out dates go through one formatter with the calendar's own locale and zone.
 */
#include "meetings/MeetingCalendarMath.h"

#include "backend/models/NativeSessionRecord.h"
#include "platform/LocalizedDateFormat.h"

#include <algorithm>

namespace MeetingCalendarMath {

namespace {

QString formatDay(const QDate &day, const QString &skeleton, const MeetingCalendar &calendar)
{
    // startOfDay gives the first moment the day has in the zone, which also works where a clock
    // change skips midnight. Formatting in the same zone keeps the date from slipping to a
    // neighbour.
    return LocalizedDateFormat::format(day.startOfDay(calendar.zone), skeleton, calendar.locale, calendar.zone);
}

std::optional<QDateTime> dateOf(const NativeMeetingRecord &meeting)
{
    if (auto start = NativeSessionRecord::date(meeting.startsAt))
        return start;
    return NativeSessionRecord::date(meeting.endsAt);
}

} // namespace

QDate dayOf(const QDateTime &when, const MeetingCalendar &calendar)
{
    // The moment stays the same and its date is read in the calendar's zone: 23:30 UTC on the 4th
    // is the 5th in a zone two hours ahead.
    return when.toTimeZone(calendar.zone).date();
}

std::optional<QDate> dayOf(const NativeMeetingRecord &meeting, const MeetingCalendar &calendar)
{
    const auto when = dateOf(meeting);
    if (!when)
        return std::nullopt;
    return dayOf(*when, calendar);
}

QDate monthStart(const QDate &date)
{
    return date.isValid() ? QDate(date.year(), date.month(), 1) : date;
}

QList<QDate> gridDays(const QDate &month, const MeetingCalendar &calendar)
{
    const QDate start = monthStart(month);
    if (!start.isValid())
        return {};
    // Qt numbers weekdays from Monday (1) to Sunday (7), the first weekday alike.
    const int leading = (start.dayOfWeek() - int(calendar.firstWeekday) + 7) % 7;
    const int length = start.daysInMonth();
    // Rounds the leading days plus the month up to whole weeks. With Sunday (7) first and a 31-day
    // month that starts on a Wednesday (3), leading is (3 - 7 + 7) % 7 = 3 and cells is 40 / 7 * 7
    // = 35.
    const int cells = (length + leading + 6) / 7 * 7;
    const QDate first = start.addDays(-leading);
    QList<QDate> out;
    out.reserve(cells);
    for (int i = 0; i < cells; ++i)
        out.append(first.addDays(i));
    return out;
}

QList<MeetingDayGroup> days(const QList<NativeMeetingRecord> &meetings, const std::optional<QDate> &selected,
                            const MeetingCalendar &calendar)
{
    // Each day's meetings with their moments, in input order.
    QMap<QDate, QList<std::pair<QDateTime, NativeMeetingRecord>>> byDay;
    for (const NativeMeetingRecord &m : meetings) {
        const auto when = dateOf(m);
        if (!when)
            continue;
        byDay[dayOf(*when, calendar)].append({*when, m});
    }
    // operator[] inserts an empty list, which is what gives a selected day without meetings its
    // group.
    if (selected)
        byDay[*selected];

    QList<MeetingDayGroup> out;
    for (auto it = byDay.begin(); it != byDay.end(); ++it) {
        if (selected && it.key() < *selected)
            continue;
        auto &list = it.value();
        // Stable, so meetings with the same moment keep their input order.
        std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        MeetingDayGroup group{it.key(), {}};
        for (const auto &entry : std::as_const(list))
            group.meetings.append(entry.second);
        out.append(group);
    }
    return out;
}

QMap<QDate, int> counts(const QList<NativeMeetingRecord> &meetings, const MeetingCalendar &calendar)
{
    QMap<QDate, int> out;
    for (const NativeMeetingRecord &m : meetings) {
        if (const auto day = dayOf(m, calendar))
            ++out[*day];
    }
    return out;
}

QStringList weekdaySymbols(const MeetingCalendar &calendar)
{
    QStringList out;
    for (int i = 0; i < 7; ++i) {
        // Wraps within Qt's 1 to 7: from Sunday, i = 0 gives 6 % 7 + 1 = 7 and i = 1 gives 7 % 7 +
        // 1 = 1, Monday.
        const int weekday = (int(calendar.firstWeekday) - 1 + i) % 7 + 1;
        out.append(calendar.locale.standaloneDayName(weekday, QLocale::NarrowFormat));
    }
    return out;
}

QString dayTitle(const QDate &day, const QDate &today, const MeetingCalendar &calendar)
{
    if (day == today)
        return QStringLiteral("Today");
    // Tested before the years are compared, so on 31 December the next day reads "Tomorrow" and
    // not a date with a year.
    if (day == today.addDays(1))
        return QStringLiteral("Tomorrow");
    return formatDay(day, day.year() == today.year() ? QStringLiteral("EEEEMMMd") : QStringLiteral("EEEEMMMdyyyy"),
                     calendar);
}

QString accessibilityDay(const QDate &day, int count, const MeetingCalendar &calendar)
{
    QString text = formatDay(day, QStringLiteral("EEEEMMMMd"), calendar);
    // A count of 1 adds ", 1 meeting", 3 adds ", 3 meetings" and 0 adds nothing.
    if (count >= 1)
        text += QStringLiteral(", %1 meeting%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
    return text;
}

QString monthTitle(const QDate &month, const MeetingCalendar &calendar)
{
    return formatDay(monthStart(month), QStringLiteral("MMMMyyyy"), calendar);
}

} // namespace MeetingCalendarMath
