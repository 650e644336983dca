/*
 * Turns one deadline sentence into a DeadlineInfo by trying wording rules in a fixed order.
 * parsedDeadlineInfo drives this: it drops the title, normalises the rest, resolves a day and
 * hands it to deadlineInfo, which searches the same words for a time of day. "Tomorrow", "today"
 * and weekdays count from the session date, while weeks and day offsets count from an explicit
 * date when the words carry one. The week reader also supplies keys and labels, so a change to its
 * rules changes those as well as the parsed result.
 */
#include "sessions/deadlines/DeadlineReader.h"

#include "backend/models/NativeLenientReaders.h"
#include "sessions/deadlines/DeadlineDates.h"
#include "sessions/deadlines/DeadlineSupport.h"
#include "sessions/deadlines/DeadlineTimes.h"
#include "sessions/deadlines/DeadlineTitles.h"

namespace Deadlines {

using Support::pattern;

namespace {

// Holds no capture group of its own, so the patterns that embed it can wrap it in one group and
// still count their later groups reliably.
const QString &monthAlternatives()
{
    static const QString months = QStringLiteral(
        "jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|jun(?:e)?|jul(?:y)?|aug(?:ust)?|sep(?:t(?:ember)?)?|"
        "oct(?:ober)?|nov(?:ember)?|dec(?:ember)?");
    return months;
}

// Only decides whether a title may be split off; it resolves nothing. A standalone four-digit
// number counts as a cue, whether or not it is a year.
const QRegularExpression &dateCue()
{
    static const QRegularExpression re = pattern(
        QStringLiteral("(?i)\\b(?:today|tomorrow|tonight|this week|next week|next month|\\d{4}|") + monthAlternatives()
        + QStringLiteral("|sunday|monday|tuesday|wednesday|thursday|friday|saturday|\\d{1,2}[/-]\\d{1,2})\\b"));
    return re;
}

// Has no case-insensitive flag, so it must be given lower-cased text. The leading word is optional
// and not captured: "by friday" and "next friday" give the same name.
const QRegularExpression &weekdayPattern()
{
    static const QRegularExpression re = pattern(
        QStringLiteral("\\b(?:by|next|on|before)?\\s*(sunday|monday|tuesday|wednesday|thursday|friday|saturday)\\b"));
    return re;
}

// The order matters: an index here plus one is the number sundayBasedWeekday gives for that day.
const QStringList &weekdayNames()
{
    static const QStringList names{QStringLiteral("sunday"), QStringLiteral("monday"), QStringLiteral("tuesday"),
        QStringLiteral("wednesday"), QStringLiteral("thursday"), QStringLiteral("friday"), QStringLiteral("saturday")};
    return names;
}

// Only the first day of the range is stored; its end is not part of the result.
DeadlineInfo rangeStarting(const QDateTime &start, const QTimeZone &zone)
{
    return DeadlineInfo{QString(), localDateKey(start, zone), QStringLiteral("range")};
}

// Rule 1: a month and a year without a day ("June 2025") is the month as a range.
std::optional<DeadlineInfo> monthRange(
    const QString &when, const QString &lower, const QDateTime &base, const QTimeZone &zone)
{
    static const QRegularExpression monthYear =
        pattern(QStringLiteral("\\b(") + monthAlternatives() + QStringLiteral(")\\s+(\\d{4})\\b"));
    const auto match = monthYear.match(lower);
    // A month with a day anywhere in the text takes precedence, so the sentence is left to the
    // later rules. "June 2025" itself does not count as month and day, because "20" is followed by
    // another digit.
    if (!match.hasMatch() || monthDate(when, base, zone))
        return std::nullopt;
    const qint64 year = Support::groupNumber(match, 2).value_or(base.toTimeZone(zone).date().year());
    const auto first = Support::dayFromComponents(year, Support::monthNumber(match.captured(1)), 1, zone);
    if (!first)
        return std::nullopt;
    return rangeStarting(*first, zone);
}

} // namespace

// A group that took part but matched nothing gives an empty string, not nullopt. An invalid
// pattern, or one without a group, gives nullopt.
std::optional<QString> regexMatch(const QString &text, const QRegularExpression &pattern)
{
    if (!pattern.isValid() || pattern.captureCount() < 1)
        return std::nullopt;
    const auto match = pattern.match(text);
    if (!match.hasMatch() || match.capturedStart(1) < 0)
        return std::nullopt;
    return match.captured(1);
}

QString deadlineWhenText(const QString &text)
{
    // A quoted remark with a date of its own ("Speaker 2 said "ship it" on May 2, 2024;") must not
    // be read as the deadline.
    static const QRegularExpression attribution = pattern(QStringLiteral(
        "(?i)\\b(?:speaker\\s*\\d+|[A-Z][a-z]+)\\s+said\\s+[\"“'][^\"”']*[\"”']\\s+on\\s+[A-Za-z]+\\s+\\d{1,2},?\\s+"
        "\\d{4}\\s*[;,.]?"));
    static const QRegularExpression whitespace = pattern(QStringLiteral("\\s+"));
    // "Tentative date: May 10; confirm later" gives "May 10". A full stop ends the clause only
    // before a capitalised word or at the end of the text, so one inside "5.30" does not cut it.
    static const QRegularExpression tentative =
        pattern(QStringLiteral("\\b[Tt]entative(?:ly)?\\s+(?:[Dd]ate|[Rr]ange|[Dd]eadline)?\\s*:?\\s*(.+?)"
                               "(?:;|\\.(?=\\s+[A-Z][a-z]|\\s*\\z)|\\z)"));

    // The order counts: cutting out a remark leaves extra blanks for the next step to collapse,
    // and collapsing turns line breaks into blanks, which the trim can remove and which "." in the
    // clause pattern can cross.
    QString when = normalizedMeridiemText(text);
    when.replace(attribution, QStringLiteral(" "));
    when.replace(whitespace, QStringLiteral(" "));
    when = Support::trimSpacesTabs(when);
    const auto clause = tentative.match(when);
    if (clause.hasMatch())
        return Support::trimSpacesTabs(clause.captured(1));
    return when;
}

std::optional<DeadlineEntryParts> deadlineEntryParts(const QString &text)
{
    // The title is split off at the first colon, em dash, en dash or spaced hyphen after its
    // first three characters.
    static const QRegularExpression entry =
        pattern(QStringLiteral("^\\s*([^:—–]{3,140}?)\\s*(?::|—|–|\\s-\\s)\\s*(.{3,})\\z"));
    const auto match = entry.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    DeadlineEntryParts parts{Support::trimSpacesTabs(match.captured(1)), deadlineWhenText(match.captured(2))};
    // The cue is looked for in the cleaned when-text, so a date that stood only in a dropped
    // remark does not justify a split. Without this check "Note: bring the slides" would lose its
    // first word as a title.
    if (!dateCue().match(parts.when).hasMatch())
        return std::nullopt;
    return parts;
}

std::optional<qint64> dayOffset(const QString &text)
{
    static const QRegularExpression offset = pattern(QStringLiteral(
        "(?i)\\b(?:in|within)?\\s*(one|two|three|four|five|six|seven|\\d+)\\s+days?\\s+(?:from|after)\\b"));
    static const QStringList words{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
        QStringLiteral("four"), QStringLiteral("five"), QStringLiteral("six"), QStringLiteral("seven")};
    const auto match = offset.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The list starts at "one", so the index is one less than the number: "three" is found at 2
    // and gives 3. Digits are not in the list and are read below.
    const qsizetype word = words.indexOf(match.captured(1).toLower());
    if (word >= 0)
        return word + 1;
    return Support::readDecimal(match.capturedView(1));
}

std::optional<QDateTime> monthDate(const QString &text, const QDateTime &base, const QTimeZone &zone)
{
    static const QRegularExpression monthDay = pattern(
        QStringLiteral("(?i)\\b(") + monthAlternatives() + QStringLiteral(")\\s+(\\d{1,2})(?:\\s*,?\\s*(\\d{4}))?\\b"));
    const auto match = monthDay.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto day = Support::groupNumber(match, 2);
    if (!day)
        return std::nullopt;
    // A day already past in the base's year stays in that year.
    const qint64 year = Support::groupNumber(match, 3).value_or(base.toTimeZone(zone).date().year());
    // Days past the month's end roll over: "Feb 30, 2025" becomes March 2, 2025.
    return Support::dayFromComponents(year, Support::monthNumber(match.captured(1)), *day, zone);
}

std::optional<QDateTime> numericDate(const QString &text, const QDateTime &base, const QTimeZone &zone)
{
    static const QRegularExpression numeric =
        pattern(QStringLiteral("\\b(\\d{4})-(\\d{2})-(\\d{2})\\b|\\b(\\d{1,2})[/-](\\d{1,2})(?:[/-](\\d{2,4}))?\\b"));
    const auto match = numeric.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Group 1 takes part only in the year-first form, so its start tells which alternative
    // matched. Groups 4 to 6 belong to the other form.
    if (match.capturedStart(1) >= 0) {
        const auto year = Support::groupNumber(match, 1);
        const auto month = Support::groupNumber(match, 2);
        const auto day = Support::groupNumber(match, 3);
        if (!year || !month || !day)
            return std::nullopt;
        return Support::dayFromComponents(*year, *month, *day, zone);
    }
    // Month first: "10/5" is 5 October.
    const auto month = Support::groupNumber(match, 4);
    const auto day = Support::groupNumber(match, 5);
    if (!month || !day)
        return std::nullopt;
    // The base is moved into the user's zone before its year is taken, as the year can differ
    // between zones around New Year. A two-digit year is placed in the 2000s: "5/3/24" gives 2024.
    qint64 year = Support::groupNumber(match, 6).value_or(base.toTimeZone(zone).date().year());
    if (year < 100)
        year += 2000;
    return Support::dayFromComponents(year, *month, *day, zone);
}

std::optional<QDateTime> explicitReferenceDate(const DeadlineContext &context, const QString &text)
{
    const QDateTime base = parsedBaseDate(context);
    // A month name is preferred even when a numeric date stands earlier in the text.
    if (auto date = monthDate(text, base, context.timeZone))
        return date;
    return numericDate(text, base, context.timeZone);
}

std::optional<QDateTime> nextWeekdayDate(const QString &name, const QDateTime &from, const QTimeZone &zone)
{
    const qsizetype index = weekdayNames().indexOf(name.toLower());
    if (index < 0)
        return std::nullopt;
    const QDateTime local = from.toTimeZone(zone);
    // Never the same day: the same weekday is a week later.
    qint64 days = index - sundayBasedWeekday(local.date()) + 1;
    // From a Wednesday (4), "friday" has index 5 and gives 5 - 4 + 1 = 2 days. "wednesday" has
    // index 3, gives 0 and becomes 7.
    if (days <= 0)
        days += 7;
    return Support::addingDays(local, days, zone);
}

std::optional<DeadlineWeek> weekDeadlineDisplayInfo(
    const DeadlineContext &context, const QString &text, const QString &referenceDate)
{
    const QString words = deadlineWordForm(text);
    // When both phrases occur, "next week" decides.
    const bool next = words.contains(QLatin1String("next week"));
    if (!next && !words.contains(QLatin1String("this week")))
        return std::nullopt;
    const QTimeZone &zone = context.timeZone;
    const QDateTime reference = parseDeadlineDate(referenceDate, zone).value_or(parsedBaseDate(context));
    // A date written in the text overrides the reference passed in, so "next week after May 1,
    // 2024" does not depend on when the session took place.
    const QDateTime anchor = explicitReferenceDate(context, text).value_or(reference);
    // The shift is made on the calendar date, not on an instant, so a clock change during the week
    // cannot move it. From Wednesday, May 1, 2024 the Monday is April 29; "next" makes it May 6,
    // and the week ends on May 12.
    const QDate monday = startOfWeekMonday(anchor, zone).toTimeZone(zone).date().addDays(next ? 7 : 0);
    DeadlineWeek week;
    week.start = startOfLocalDay(monday, zone);
    week.end = startOfLocalDay(monday.addDays(6), zone);
    if (!week.start.isValid() || !week.end.isValid())
        return std::nullopt;
    // Built from the two days alone, so different wordings of one week share a key: "next week"
    // said on May 1, 2024 and "this week" said on May 8 both give "week:2024-05-06:2024-05-12".
    week.key = QStringLiteral("week:") + localDateKey(week.start, zone) + u':' + localDateKey(week.end, zone);
    week.label = compactDeadlineRangeLabel(week.start, week.end, zone) + QStringLiteral(" · ")
        + (next ? QStringLiteral("next week after ") : QStringLiteral("this week containing "))
        + friendlyDeadlineDateOnly(localDateKey(anchor, zone), zone);
    return week;
}

std::optional<QString> relativeDeadlineDisplayInfo(const DeadlineContext &context, const QString &text)
{
    const auto days = dayOffset(text);
    if (!days)
        return std::nullopt;
    const QTimeZone &zone = context.timeZone;
    // Without a date in the text, as in "3 days after kickoff", the count starts at the session
    // date, and the label names that day as its reference.
    const QDateTime reference = explicitReferenceDate(context, text).value_or(parsedBaseDate(context));
    const auto due = Support::addingDays(reference, *days, zone);
    if (!due)
        return std::nullopt;
    return friendlyDeadlineDateOnly(localDateKey(*due, zone), zone) + QStringLiteral(" · ") + QString::number(*days)
        + (*days == 1 ? QStringLiteral(" day") : QStringLiteral(" days")) + QStringLiteral(" after ")
        + friendlyDeadlineDateOnly(localDateKey(reference, zone), zone);
}

// Only the local day of `date` is normally used; its own time of day is replaced by the one in the
// text or dropped. `date` itself is used only when the new instant is invalid.
DeadlineInfo deadlineInfo(const QDateTime &date, const QString &text, const QTimeZone &zone)
{
    const QDate day = date.toTimeZone(zone).date();
    const auto time = explicitTime(text);
    if (!time) {
        QDateTime start = startOfLocalDay(day, zone);
        if (!start.isValid())
            start = date;
        return DeadlineInfo{QString(), localDateKey(start, zone), QStringLiteral("date")};
    }
    QDateTime at = Support::localDateTime(day, QTime(time->hour, time->minute), zone);
    if (!at.isValid())
        at = date;
    return DeadlineInfo{nativeTimestamp(at), localDateKey(at, zone), QStringLiteral("datetime")};
}

// Unlike deadlineInfo, the time of day comes from the instant itself and no text is searched.
DeadlineInfo dueInfo(const QDateTime &date, bool includesTime, const QTimeZone &zone)
{
    if (includesTime)
        return DeadlineInfo{nativeTimestamp(date), localDateKey(date, zone), QStringLiteral("datetime")};
    QDateTime start = startOfLocalDay(date.toTimeZone(zone).date(), zone);
    if (!start.isValid())
        start = date;
    return DeadlineInfo{QString(), localDateKey(start, zone), QStringLiteral("date")};
}

DeadlineInfo parsedDeadlineInfo(const DeadlineContext &context, const QString &text)
{
    // With the title removed, a month or weekday in it cannot be taken for the deadline: "May 3
    // recap: by Friday" is read from "by Friday" alone.
    const auto parts = deadlineEntryParts(text);
    const QString when = parts ? parts->when : deadlineWhenText(text);
    const QString lower = when.toLower();
    const QDateTime base = parsedBaseDate(context);
    const QTimeZone &zone = context.timeZone;
    static const QRegularExpression tomorrow = pattern(QStringLiteral("\\btomorrow\\b"));
    static const QRegularExpression today = pattern(QStringLiteral("\\btoday\\b"));

    // First rule that yields a date wins; one whose calendar step fails passes on.
    if (auto range = monthRange(when, lower, base, zone))
        return *range;
    // Must come before the plain month rule, or "3 days after May 1" would give May 1 instead of
    // May 4.
    if (const auto days = dayOffset(when)) {
        const QDateTime reference = explicitReferenceDate(context, when).value_or(base);
        if (auto due = Support::addingDays(reference, *days, zone))
            return deadlineInfo(*due, when, zone);
    }
    // Asked before "today", so a text with both words is due on the later day.
    if (tomorrow.match(lower).hasMatch()) {
        if (auto due = Support::addingDays(base, 1, zone))
            return deadlineInfo(*due, when, zone);
    }
    if (today.match(lower).hasMatch())
        return deadlineInfo(base, when, zone);
    if (const auto name = regexMatch(lower, weekdayPattern())) {
        if (auto due = nextWeekdayDate(*name, base, zone))
            return deadlineInfo(*due, when, zone);
    }
    // Comes before the explicit dates because a date beside "next week" is the point to count
    // from, not the due day.
    if (const auto week = weekDeadlineDisplayInfo(context, when, context.sessionDate))
        return rangeStarting(week->start, zone);
    if (auto due = monthDate(when, base, zone))
        return deadlineInfo(*due, when, zone);
    if (auto due = numericDate(when, base, zone))
        return deadlineInfo(*due, when, zone);
    // Reached when no day could be resolved, for example by "next month" or a bare "5pm". Even a
    // readable clock time is dropped then, since it has no day to belong to.
    return DeadlineInfo{QString(), QString(), QStringLiteral("text")};
}

} // namespace Deadlines
