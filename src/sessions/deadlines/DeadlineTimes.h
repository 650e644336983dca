#pragma once

#include <QString>
#include <optional>

// The time of day named in a deadline's when-text ("5pm", "at noon", "by 4:30").
namespace Deadlines {

struct DeadlineClockTime
{
    int hour = 0; // 0-23
    int minute = 0; // 0-59

    bool operator==(const DeadlineClockTime &) const = default;
};

// Every clock suffix written as "<digit> am"/"<digit> pm": "10:30AM" -> "10:30 am", "7 a.m." -> "7 am.".
QString normalizedMeridiemText(const QString &text);
// The first time of day of the text, or nothing. Midnight reads as 23:59.
std::optional<DeadlineClockTime> explicitTime(const QString &text);
// The 24-hour hour of a clock written without am or pm, by its form and the cue words of the
// lower-cased when-text.
int hourFromUnmarkedClock(const QString &hourText, const QString &context);

} // namespace Deadlines
