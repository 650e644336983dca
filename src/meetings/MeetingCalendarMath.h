#pragma once

#include "backend/models/NativeMeetingRecord.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// The calendar the month grid and the agenda are laid out in: where a day begins (the time
// zone), which weekday starts a week and the words of the texts. current() reads the system's
// afresh, so a change of the user's settings shows at the next redraw; tests pass their own.
struct MeetingCalendar
{
    QLocale locale = QLocale::system();
    QTimeZone zone = QTimeZone::systemTimeZone();
    Qt::DayOfWeek firstWeekday = QLocale::system().firstDayOfWeek();

    static MeetingCalendar current() { return {}; }
};

// One day of the agenda and its meetings, earliest first.
struct MeetingDayGroup
{
    QDate day;
    QList<NativeMeetingRecord> meetings;
    bool operator==(const MeetingDayGroup &) const = default;
};

// The pure arithmetic of the calendar page and its day cells. A day is a calendar date in the
// calendar's zone (same date, same day); a month is the date of its 1st. A meeting falls on the
// day of its start, else of its end; one with neither is undated and belongs to no day.
namespace MeetingCalendarMath {

// The day a moment falls on.
QDate dayOf(const QDateTime &when, const MeetingCalendar &calendar);
// The day a meeting falls on; none when it is undated.
std::optional<QDate> dayOf(const NativeMeetingRecord &meeting, const MeetingCalendar &calendar);

// The 1st of the date's month.
QDate monthStart(const QDate &date);
// Whole weeks from the calendar's first weekday that cover the month of `month`.
QList<QDate> gridDays(const QDate &month, const MeetingCalendar &calendar);
// The days that have meetings, earliest first; with a selected day, that day (even without
// meetings) and the later ones only.
QList<MeetingDayGroup> days(const QList<NativeMeetingRecord> &meetings, const std::optional<QDate> &selected,
                            const MeetingCalendar &calendar);
// The number of meetings per day; days without meetings have no entry.
QMap<QDate, int> counts(const QList<NativeMeetingRecord> &meetings, const MeetingCalendar &calendar);
// Seven very short stand-alone weekday names, the calendar's first weekday first.
QStringList weekdaySymbols(const MeetingCalendar &calendar);
// "Today", "Tomorrow", else the weekday, month and day (with the year outside this year).
QString dayTitle(const QDate &day, const QDate &today, const MeetingCalendar &calendar);
// The spoken day of a grid cell, with its number of meetings when it has any.
QString accessibilityDay(const QDate &day, int count, const MeetingCalendar &calendar);
// The shown month as its full name and year.
QString monthTitle(const QDate &month, const MeetingCalendar &calendar);

} // namespace MeetingCalendarMath
