/*
 * Provides the number reading and calendar arithmetic under the deadline rules. Text groups become
 * integers, and these become local days or instants in a given zone; input that cannot be read or
 * lies out of bounds mostly comes back as nullopt, which lets a caller try its next rule.
 */
#include "sessions/deadlines/DeadlineSupport.h"

#include "sessions/deadlines/DeadlineDates.h"

namespace Deadlines::Support {

std::optional<qint64> readDecimal(QStringView text)
{
    // Fifteen digits stay far below the limit of qint64, so the loop cannot overflow.
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

std::optional<qint64> groupNumber(const QRegularExpressionMatch &match, int group)
{
    if (match.capturedStart(group) < 0)
        return std::nullopt;
    return readDecimal(match.capturedView(group));
}

QString trimSpacesTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

// Tests only the beginning, so "mayor" would give 5; callers pass words a month pattern has
// already matched.
int monthNumber(const QString &word)
{
    static const char *const months[] = {
        "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    const QString lower = word.toLower();
    for (int i = 0; i < 12; ++i) {
        if (lower.startsWith(QLatin1String(months[i])))
            return i + 1;
    }
    return 0;
}

std::optional<QDateTime> dayFromComponents(qint64 year, qint64 month, qint64 day, const QTimeZone &zone)
{
    // Far beyond any deadline; keeps the arithmetic below inside int.
    if (year < -100000 || year > 100000 || month < -10000 || month > 10000 || day < -1000000 || day > 1000000)
        return std::nullopt;
    const QDate first(int(year), 1, 1);
    // Starting from January 1 keeps addMonths from shortening the day to fit a month. Month 13,
    // day 1 of 2024 is January 1 plus 12 months: January 1, 2025.
    const QDate date = first.addMonths(int(month - 1)).addDays(day - 1);
    if (!date.isValid())
        return std::nullopt;
    const QDateTime start = startOfLocalDay(date, zone);
    if (!start.isValid())
        return std::nullopt;
    return start;
}

QDateTime localDateTime(const QDate &day, const QTime &time, const QTimeZone &zone)
{
    const QDateTime at(day, time, zone);
    if (at.isValid() || !day.isValid() || !time.isValid())
        return at;
    // Qt leaves a skipped time invalid: read it with the offset in force before the jump.
    const QDateTime wall(day, time, QTimeZone::utc());
    // A whole day back exceeds any zone's offset, so the lookup lands before the jump. With clocks
    // going from +1 to +2 hours, 2:30 becomes 1:30 UTC, which is 3:30 local.
    const int offsetBefore = zone.offsetFromUtc(wall.addDays(-1));
    return wall.addSecs(-offsetBefore).toTimeZone(zone);
}

std::optional<QDateTime> addingDays(const QDateTime &instant, qint64 days, const QTimeZone &zone)
{
    if (days < -10000000 || days > 10000000)
        return std::nullopt;
    const QDateTime local = instant.toTimeZone(zone);
    // Moves the date and keeps the wall-clock time, so 5 PM stays 5 PM across a clock change,
    // where adding 24-hour steps would shift it.
    const QDateTime moved = localDateTime(local.date().addDays(days), local.time(), zone);
    if (!moved.isValid())
        return std::nullopt;
    return moved;
}

} // namespace Deadlines::Support
