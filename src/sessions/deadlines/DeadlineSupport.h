#pragma once

#include <QDateTime>
#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <QTimeZone>
#include <optional>

// Small helpers the deadline reader's files share; not for use outside them.
namespace Deadlines::Support {

// The reader's patterns are compiled once, with Unicode properties so "\b", "\s" and "\d" mean
// what they mean in ICU.
inline QRegularExpression pattern(const QString &text)
{
    return QRegularExpression(text, QRegularExpression::UseUnicodePropertiesOption);
}

// A decimal integer of ASCII digits only ("\d" also matches other scripts' digits, which do not
// read); nothing when empty, not all digits or too large.
std::optional<qint64> readDecimal(QStringView text);
// Group `group` of a match as such an integer; nothing when the group did not take part.
std::optional<qint64> groupNumber(const QRegularExpressionMatch &match, int group);
// Spaces and tabs trimmed at both ends (other white space stays).
QString trimSpacesTabs(const QString &text);
// 1-12 for the first month abbreviation the lower-cased word begins with ("sept" -> 9), else 0.
int monthNumber(const QString &word);
// The local start of the day the calendar makes of year, month and day, rolling over values out
// of range (month 13 is January of the next year, day 0 the last day of the month before).
std::optional<QDateTime> dayFromComponents(qint64 year, qint64 month, qint64 day, const QTimeZone &zone);
// The instant of a wall-clock time in `zone`. A time the clocks skip (spring forward) moves on by
// the length of the jump, as calendar arithmetic does: 2:30 on such a night reads as 3:30.
QDateTime localDateTime(const QDate &day, const QTime &time, const QTimeZone &zone);
// `instant` plus `days` calendar days in `zone`, keeping the time of day.
std::optional<QDateTime> addingDays(const QDateTime &instant, qint64 days, const QTimeZone &zone);

} // namespace Deadlines::Support
