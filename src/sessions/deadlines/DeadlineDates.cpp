/*
 * Turns deadline texts into instants in a given time zone and instants back into fixed English
 * labels. Parsing tries a plain day key and internet date-times with and without fractional
 * seconds; a day key becomes the start of that day in the zone. The friendly formatters parse
 * first and hand back the input unchanged when nothing matches. Calendar days are read only after
 * conversion to the zone, because one instant can fall on different days in different zones.
 */
#include "sessions/deadlines/DeadlineDates.h"

#include "backend/models/NativeLenientReaders.h"
#include "platform/LocalizedDateFormat.h"
#include "sessions/deadlines/DeadlineSupport.h"

#include <QLocale>

namespace Deadlines {

namespace {

// The texts here are stored (the due text of a deadline added by hand) and compared, so they are
// written in fixed English whatever the user's language: month names and AM/PM of US English.
const QLocale &english()
{
    return LocalizedDateFormat::fixedEnglish();
}

const QString dateTimePattern = QStringLiteral("MMM d, yyyy, h:mm AP");
const QString datePattern = QStringLiteral("MMM d, yyyy");

// Only a text that is exactly "yyyy-MM-dd" and a real day.
std::optional<QDateTime> dayKeyDate(const QString &text, const QTimeZone &zone)
{
    // \z matches only at the very end, whereas $ would also accept a trailing line break.
    static const QRegularExpression dayKey = Support::pattern(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}\\z"));
    if (!dayKey.match(text).hasMatch())
        return std::nullopt;
    // The pattern fixes the positions of the digits but not their range, so 2025-02-30 gets this
    // far and is rejected by isValid.
    const QDate date(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    if (!date.isValid())
        return std::nullopt;
    const QDateTime start = startOfLocalDay(date, zone);
    if (!start.isValid())
        return std::nullopt;
    return start;
}

// The conversion changes only the zone the result is expressed in; the instant stays the same.
std::optional<QDateTime> internetDate(const QString &text, NativeFraction fraction, const QTimeZone &zone)
{
    const QDateTime parsed = nativeParseInternetDate(text, fraction);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toTimeZone(zone);
}

} // namespace

QDateTime startOfLocalDay(const QDate &day, const QTimeZone &zone)
{
    return day.startOfDay(zone);
}

// Sunday gives 7 % 7 + 1 = 1, Monday 2 and Saturday 7.
int sundayBasedWeekday(const QDate &day)
{
    // Qt counts 1 = Monday ... 7 = Sunday.
    return day.dayOfWeek() % 7 + 1;
}

// 2025-03-01T02:00Z gives "2025-02-28" in a zone five hours behind UTC.
QString localDateKey(const QDateTime &instant, const QTimeZone &zone)
{
    return instant.toTimeZone(zone).date().toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<QDateTime> parseDeadlineDate(const QString &text, const QTimeZone &zone)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (auto day = dayKeyDate(trimmed, zone))
        return day;
    if (auto whole = internetDate(trimmed, NativeFraction::Forbidden, zone))
        return whole;
    return internetDate(trimmed, NativeFraction::Required, zone);
}

// Unlike parseDeadlineDate this has no empty result: a text that none of the three attempts can
// read falls back to the context's current time.
QDateTime parsedBaseDate(const DeadlineContext &context)
{
    // Date-times before day keys here, the other way round from parseDeadlineDate.
    const QString trimmed = context.sessionDate.trimmed();
    if (auto whole = internetDate(trimmed, NativeFraction::Forbidden, context.timeZone))
        return *whole;
    if (auto fraction = internetDate(trimmed, NativeFraction::Required, context.timeZone))
        return *fraction;
    if (auto day = dayKeyDate(trimmed, context.timeZone))
        return *day;
    return context.now.toTimeZone(context.timeZone);
}

QDateTime startOfWeekMonday(const QDateTime &instant, const QTimeZone &zone)
{
    const QDate day = instant.toTimeZone(zone).date();
    const int weekday = sundayBasedWeekday(day);
    // Days to the Monday on or before this day: Wednesday (4) gives -2, Monday (2) gives 0. Sunday
    // (1) ends its week, so it goes back 6 instead of forward 1.
    const int offset = weekday == 1 ? -6 : 2 - weekday;
    const QDateTime monday = startOfLocalDay(day.addDays(offset), zone);
    return monday.isValid() ? monday : startOfLocalDay(day, zone);
}

// A day key carries no time, so it shows the start of its day: "2025-03-05" normally becomes "Mar
// 5, 2025, 12:00 AM".
QString friendlyDeadlineDateTime(const QString &text, const QTimeZone &zone)
{
    const auto date = parseDeadlineDate(text, zone);
    if (!date)
        return text;
    return english().toString(date->toTimeZone(zone), dateTimePattern);
}

QString friendlyDeadlineDateOnly(const QString &text, const QTimeZone &zone)
{
    const auto date = parseDeadlineDate(text, zone);
    if (!date)
        return text;
    return english().toString(date->toTimeZone(zone), datePattern);
}

// Repeats only what differs: "Mar 3-9, 2025", "Mar 31-Apr 6, 2025", "Dec 29, 2025-Jan 4, 2026".
// Both ends are printed as given, without checking their order, and a single day reads "Mar 5-5,
// 2025".
QString compactDeadlineRangeLabel(const QDateTime &start, const QDateTime &end, const QTimeZone &zone)
{
    const QDate s = start.toTimeZone(zone).date();
    const QDate e = end.toTimeZone(zone).date();
    const QString sMonth = english().toString(s, QStringLiteral("MMM"));
    const QString eMonth = english().toString(e, QStringLiteral("MMM"));
    if (s.year() == e.year() && s.month() == e.month())
        return QStringLiteral("%1 %2-%3, %4").arg(sMonth).arg(s.day()).arg(e.day()).arg(s.year());
    if (s.year() == e.year())
        return QStringLiteral("%1 %2-%3 %4, %5").arg(sMonth).arg(s.day()).arg(eMonth).arg(e.day()).arg(s.year());
    return QStringLiteral("%1 %2, %3-%4 %5, %6")
        .arg(sMonth)
        .arg(s.day())
        .arg(s.year())
        .arg(eMonth)
        .arg(e.day())
        .arg(e.year());
}

QString dueText(const QString &title, const QDateTime &dueDate, bool includesTime, const QTimeZone &zone)
{
    // The title is joined with + rather than filled in through arg, so a "%1" inside it stays as
    // typed.
    return title + QStringLiteral(" due ")
        + english().toString(dueDate.toTimeZone(zone), includesTime ? dateTimePattern : datePattern);
}

} // namespace Deadlines
