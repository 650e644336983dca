#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

// Plain values shared by the deadline reader and the checklist that uses it.
namespace Deadlines {

// What the reader made of one deadline sentence; the checklist copies the three texts into the
// task fields of the same names.
struct DeadlineInfo
{
    // UTC instant with whole seconds and "Z"; empty when no time of day is known.
    QString dueAt;
    // The local day "yyyy-MM-dd" (the first day of a range); empty for "text".
    QString dueDate;
    // "datetime", "date", "range" or "text".
    QString duePrecision;

    bool operator==(const DeadlineInfo &) const = default;
};

// The session a checklist belongs to and the user's clock and calendar. Every reader function
// takes what it needs of it, so results never depend on the machine's own zone or time.
struct DeadlineContext
{
    QString sessionId;
    QString sessionTitle;
    // The session's date and time as ISO 8601 text: the base of "tomorrow", "Friday", ...
    QString sessionDate;
    // Stands in for a session date that cannot be read.
    QDateTime now;
    // The user's time zone: due days are local days of this zone.
    QTimeZone timeZone;
};

} // namespace Deadlines
