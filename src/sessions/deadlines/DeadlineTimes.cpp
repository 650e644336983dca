#include "sessions/deadlines/DeadlineTimes.h"

#include "sessions/deadlines/DeadlineSupport.h"

#include <QList>

namespace Deadlines {

using Support::pattern;

QString normalizedMeridiemText(const QString &text)
{
    // Only the digit next to the letter belongs to a match: "10:30AM" keeps "10:3".
    static const QRegularExpression suffix = pattern(QStringLiteral("(?i)(\\d)\\s*([ap])\\s*\\.?\\s*m\\b"));
    QList<QRegularExpressionMatch> matches;
    for (auto it = suffix.globalMatch(text); it.hasNext();)
        matches.append(it.next());
    QString result = text;
    // Last to first, so the earlier ranges stay where they were.
    for (auto it = matches.crbegin(); it != matches.crend(); ++it) {
        const QString replacement = it->captured(1) + u' ' + it->captured(2).toLower() + u'm';
        result.replace(it->capturedStart(0), it->capturedLength(0), replacement);
    }
    return result;
}

int hourFromUnmarkedClock(const QString &hourText, const QString &context)
{
    static const QRegularExpression zeroPadded = pattern(QStringLiteral("^0\\d\\z"));
    static const QRegularExpression morning = pattern(QStringLiteral("\\bmorning\\b"));
    static const QRegularExpression later =
        pattern(QStringLiteral("\\b(?:afternoon|evening|tonight|night|after lunch)\\b"));
    const int hour = int(Support::readDecimal(hourText).value_or(0));
    if (hour == 0 || hour > 12)
        return hour; // a 24-hour reading such as "14:00"
    if (zeroPadded.match(hourText).hasMatch())
        return hour; // "07", "09"
    // Morning is asked first: a text with both cues reads as morning.
    if (morning.match(context).hasMatch())
        return hour == 12 ? 0 : hour;
    if (later.match(context).hasMatch())
        return hour == 12 ? 12 : hour + 12;
    // Working hours: 7 to 12 in the morning and at noon, 1 to 6 in the afternoon.
    if (hour == 12 || hour >= 7)
        return hour;
    return hour + 12;
}

std::optional<DeadlineClockTime> explicitTime(const QString &text)
{
    static const QRegularExpression clockWithMeridiem =
        pattern(QStringLiteral("\\b(\\d{1,2})(?::([0-5]\\d))?\\s*([ap]m)\\b"));
    static const QRegularExpression noon = pattern(QStringLiteral("\\b(?:noon|midday)\\b"));
    static const QRegularExpression midnight = pattern(QStringLiteral("\\bmidnight\\b"));
    static const QRegularExpression plainClock = pattern(QStringLiteral("\\b([01]?\\d|2[0-3]):([0-5]\\d)\\b"));
    static const QRegularExpression spokenHour =
        pattern(QStringLiteral("\\b(?:at|by|before|around)\\s+(1[0-2]|[1-9])(?:\\s*o['’]clock)?"
                               "(?=\\s*(?:\\z|[,;.]|on\\b|in the\\b|this\\b|today\\b|tomorrow\\b|tonight\\b|next\\b|"
                               "(?:mon|tues|wednes|thurs|fri|satur|sun)day\\b))"));

    const QString t = normalizedMeridiemText(text).toLower();

    // Only the first am/pm clock counts; one out of range falls through to the other forms.
    const auto marked = clockWithMeridiem.match(t);
    if (marked.hasMatch()) {
        const auto hour = Support::groupNumber(marked, 1);
        if (hour && *hour >= 1 && *hour <= 12) {
            const bool pm = marked.captured(3) == QLatin1String("pm");
            const int h = int(*hour);
            const int hour24 = pm ? (h == 12 ? 12 : h + 12) : (h == 12 ? 0 : h);
            return DeadlineClockTime{hour24, int(Support::groupNumber(marked, 2).value_or(0))};
        }
    }
    if (noon.match(t).hasMatch())
        return DeadlineClockTime{12, 0};
    // The last minute of the day, so a deadline "by midnight" is not already past that morning.
    if (midnight.match(t).hasMatch())
        return DeadlineClockTime{23, 59};
    const auto clock = plainClock.match(t);
    if (clock.hasMatch()) {
        return DeadlineClockTime{
            hourFromUnmarkedClock(clock.captured(1), t), int(Support::groupNumber(clock, 2).value_or(0))};
    }
    const auto spoken = spokenHour.match(t);
    if (spoken.hasMatch())
        return DeadlineClockTime{hourFromUnmarkedClock(spoken.captured(1), t), 0};
    return std::nullopt;
}

} // namespace Deadlines
