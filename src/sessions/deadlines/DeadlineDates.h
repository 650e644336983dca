#pragma once

#include "sessions/deadlines/DeadlineInfo.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

// Day keys, stored dates and the texts of deadlines. Weeks run Monday to Sunday whatever the
// user's own first weekday is; the texts are fixed English in every locale (the due text of a
// deadline added by hand is stored, and labels are compared).
namespace Deadlines {

// "yyyy-MM-dd" of the instant's local day in `zone`.
QString localDateKey(const QDateTime &instant, const QTimeZone &zone);
// A day key (the start of that local day), else an internet date-time, else one with a fraction.
std::optional<QDateTime> parseDeadlineDate(const QString &text, const QTimeZone &zone);
// The session date read as a date-time first and as a day key last; the context's `now` when
// neither reads.
QDateTime parsedBaseDate(const DeadlineContext &context);
// The start of the Monday of the instant's local week.
QDateTime startOfWeekMonday(const QDateTime &instant, const QTimeZone &zone);
// "May 3, 2024, 5:00 PM" and "May 3, 2024" of a stored date text; an unreadable text unchanged.
QString friendlyDeadlineDateTime(const QString &text, const QTimeZone &zone);
QString friendlyDeadlineDateOnly(const QString &text, const QTimeZone &zone);
// The week's label: "May 6-12, 2024", "Apr 29-May 5, 2024" or "Dec 30, 2024-Jan 5, 2025".
QString compactDeadlineRangeLabel(const QDateTime &start, const QDateTime &end, const QTimeZone &zone);
// The due text of a deadline added by hand: "Send slides due May 3, 2024[, 5:00 PM]".
QString dueText(const QString &title, const QDateTime &dueDate, bool includesTime, const QTimeZone &zone);

// The first instant of a local day (never inside a daylight-saving gap).
QDateTime startOfLocalDay(const QDate &day, const QTimeZone &zone);
// Weekday numbered from Sunday: 1 = Sunday ... 7 = Saturday.
int sundayBasedWeekday(const QDate &day);

} // namespace Deadlines
