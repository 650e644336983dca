#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

// The compact time texts of sidebar rows ("Now", "5m", "3h", "Yesterday", a weekday or a short
// date) and their hover text. Calendar days are judged in the given time zone, which is the
// user's own outside tests.
namespace MacSidebarTime {

// A backend time: an RFC 3339 date-time with or without a fraction; none for anything else (a
// date alone included).
std::optional<QDateTime> date(const QString &text);

// The label of a row dated `date`, seen at `now`. ("short" is a C++ keyword.)
QString shortText(const QDateTime &date, const QDateTime &now, const QTimeZone &zone, const QLocale &locale);
// The same in the user's own zone and locale.
QString shortText(const QDateTime &date, const QDateTime &now);

// The hover text: the locale's medium date with its short time.
QString fullDate(const QDateTime &date, const QTimeZone &zone = QTimeZone::systemTimeZone(),
                 const QLocale &locale = QLocale::system());

// Asks ahead, on any thread, for the user's locale's patterns of these texts, so the first list
// labelled does not build the locale's pattern generator.
void prepare();

// Milliseconds from `now` to the next whole minute, when the labels next change.
qint64 msToNextMinute(const QDateTime &now);

} // namespace MacSidebarTime
