#pragma once

#include "sessions/deadlines/DeadlineInfo.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QString>
#include <QTimeZone>
#include <optional>

// Reads free English deadline sentences ("Send revised slides: by Friday 5pm") into a due
// instant, a local day and a precision. Rule-based, deterministic, stateless; the first rule
// that yields a date wins.
namespace Deadlines {

struct DeadlineEntryParts
{
    QString title;
    QString when;

    bool operator==(const DeadlineEntryParts &) const = default;
};

// A week named by "this week" or "next week".
struct DeadlineWeek
{
    QString key; // "week:<monday key>:<sunday key>"
    QString label; // "May 6-12, 2024 · next week after May 1, 2024"
    QDateTime start; // the Monday, start of day
    QDateTime end; // the Sunday, start of day

    bool operator==(const DeadlineWeek &) const = default;
};

// The reader: never fails; "text" precision when nothing could be read.
DeadlineInfo parsedDeadlineInfo(const DeadlineContext &context, const QString &text);
// A resolved day plus the time of day the when-text names: "date" or "datetime".
DeadlineInfo deadlineInfo(const QDateTime &date, const QString &text, const QTimeZone &zone);
// The value of an instant picked by hand, with or without its time of day.
DeadlineInfo dueInfo(const QDateTime &date, bool includesTime, const QTimeZone &zone);

// Splits "<title>: <when>" (also em dash, en dash, " - ") when the when part holds a date cue.
std::optional<DeadlineEntryParts> deadlineEntryParts(const QString &text);
// The when-text: clock suffixes normalised, quoted remarks with their own date dropped, white
// space collapsed, and only the tentative clause when there is one.
QString deadlineWhenText(const QString &text);
// N of "N days from/after ..."; nothing for "in 3 days" alone.
std::optional<qint64> dayOffset(const QString &text);
// The local start of the day a month-and-day ("May 10", "Sept 9, 2025") names; the year of
// `base` when none is written, never moved to the next year.
std::optional<QDateTime> monthDate(const QString &text, const QDateTime &base, const QTimeZone &zone);
// The local start of the day of "2024-06-15", "10/5" (month first) or "5/3/24"; out-of-range
// values roll over as calendar arithmetic does ("13/1" is January of the next year).
std::optional<QDateTime> numericDate(const QString &text, const QDateTime &base, const QTimeZone &zone);
// The first explicit date of the text (month-and-day, else numeric) against the session date.
std::optional<QDateTime> explicitReferenceDate(const DeadlineContext &context, const QString &text);
// The instant 1 to 7 days after `from` on the named weekday (time of day kept).
std::optional<QDateTime> nextWeekdayDate(const QString &name, const QDateTime &from, const QTimeZone &zone);
// "this week"/"next week" of the text, against `referenceDate` (else the session date).
std::optional<DeadlineWeek> weekDeadlineDisplayInfo(
    const DeadlineContext &context, const QString &text, const QString &referenceDate);
// "May 4, 2024 · 3 days after May 1, 2024" of a day-offset phrase, or nothing.
std::optional<QString> relativeDeadlineDisplayInfo(const DeadlineContext &context, const QString &text);
// Capture group 1 of the first match, when it took part.
std::optional<QString> regexMatch(const QString &text, const QRegularExpression &pattern);

} // namespace Deadlines
