/*
 * Turns a meeting record into the short strings and the tint that views show, and picks the home
 * card's lines from the first meeting and the loading state. Start and end are parsed from the
 * record anew on each call, and a missing start has its own answer in the time texts. The
 * MeetingTexts methods at the end each return one field of what cardTexts builds, so the choice of
 * words stays in one place.
 */
#include "meetings/MeetingTexts.h"
#include "platform/LocalizedDateFormat.h"

#include "backend/models/NativeSessionRecord.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace MeetingDisplay {

namespace {

std::optional<QDateTime> start(const NativeMeetingRecord &m)
{
    return NativeSessionRecord::date(m.startsAt);
}

std::optional<QDateTime> end(const NativeMeetingRecord &m)
{
    return NativeSessionRecord::date(m.endsAt);
}

// An empty list and a first element that cannot become a record both count as no meeting, so the
// card falls back to its state texts.
std::optional<NativeMeetingRecord> firstOf(const QVariantList &meetings)
{
    if (meetings.isEmpty() || !meetings.first().canConvert<NativeMeetingRecord>())
        return std::nullopt;
    return meetings.first().value<NativeMeetingRecord>();
}

// The locale's short time with hour and minute only: the C locale's (and a few others') short
// pattern carries the seconds too.
QString shortTime(const QTime &time, const QLocale &locale)
{
    // Takes the separator along with the seconds, so "HH:mm:ss" becomes "HH:mm" with no colon left
    // at the end.
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
    QString pattern = locale.timeFormat(QLocale::ShortFormat);
    pattern.remove(seconds);
    return locale.toString(time, pattern.trimmed());
}

} // namespace

QString calendarBadge(const NativeMeetingRecord &meeting, const QDateTime &now)
{
    const auto s = start(meeting);
    if (!s)
        return {};
    const auto e = end(meeting);
    // An end that is missing or not after the start is replaced by the start plus 1800 seconds, so
    // such a meeting reads "Now" for half an hour.
    const QDateTime effectiveEnd = e && *e > *s ? *e : s->addSecs(1800);
    // The start counts as inside and the end does not: a meeting from 10:00 to 10:30 reads "Now"
    // at 10:00:00 but not at 10:30:00.
    if (!(*s > now) && now < effectiveEnd)
        return QStringLiteral("Now");
    const double seconds = double(now.msecsTo(*s)) / 1000.0;
    const long long minutes = std::llround(seconds / 60.0); // halves away from zero
    // 30 seconds ahead rounds to 1 and shows, 29 seconds rounds to 0 and does not. 60 min 29 s
    // still gives 60, while 60 min 30 s gives 61 and no badge. Once the meeting is over the value
    // is negative, which is empty too.
    if (minutes >= 1 && minutes <= 60)
        return QStringLiteral("In %1 min").arg(minutes);
    return {};
}

QString startTimeText(const NativeMeetingRecord &meeting, const QTimeZone &zone, const QLocale &locale)
{
    const auto s = start(meeting);
    if (!s)
        return QStringLiteral("No time");
    return shortTime(s->toTimeZone(zone).time(), locale);
}

QString endTimeText(const NativeMeetingRecord &meeting, const QTimeZone &zone, const QLocale &locale)
{
    const auto s = start(meeting);
    const auto e = end(meeting);
    // Equal times give an empty text too, as does an end without a start to compare it with.
    if (!s || !e || !(*e > *s))
        return {};
    return shortTime(e->toTimeZone(zone).time(), locale);
}

QString timeText(const NativeMeetingRecord &meeting, const QTimeZone &zone, const QLocale &locale)
{
    const auto s = start(meeting);
    if (!s)
        return QStringLiteral("No time");
    return LocalizedDateFormat::format(*s, QStringLiteral("jmm"), locale, zone);
}

QString calendarName(const NativeMeetingRecord &meeting)
{
    if (meeting.source == QLatin1String("google-calendar"))
        return QStringLiteral("Google Calendar");
    if (meeting.source == QLatin1String("outlook-calendar"))
        return QStringLiteral("Outlook Calendar");
    // The project name counts for other sources only; the two above return before it is looked at.
    return meeting.projectName.isEmpty() ? QStringLiteral("Calendar") : meeting.projectName;
}

QString calendarDetail(const NativeMeetingRecord &meeting)
{
    const QString name = calendarName(meeting);
    return meeting.location.isEmpty() ? name : name + QStringLiteral(" · ") + meeting.location;
}

TovrinColor::Member calendarTint(const NativeMeetingRecord &meeting)
{
    if (meeting.source == QLatin1String("google-calendar"))
        return TovrinColor::GoogleCalendarTint;
    if (meeting.source == QLatin1String("outlook-calendar"))
        return TovrinColor::OutlookCalendarTint;
    return TovrinColor::LimeDark;
}

// The title takes the first case that fits: a meeting wins even during loading, loading wins over
// a message, and a message counts only when signed in. The wording for an empty calendar is
// excluded from the messages that need attention.
CardTexts cardTexts(const std::optional<NativeMeetingRecord> &first, int totalCount, bool isLoading,
                    const QString &message, bool isSignedIn, const QTimeZone &zone)
{
    CardTexts texts;
    if (first)
        texts.title = first->title;
    else if (isLoading)
        texts.title = QStringLiteral("Checking your calendar");
    else if (isSignedIn && !message.isEmpty() && message != QLatin1String("No meetings scheduled yet."))
        texts.title = QStringLiteral("Calendar needs attention");
    else if (isSignedIn)
        texts.title = QStringLiteral("No upcoming meetings");
    else
        texts.title = QStringLiteral("Upcoming meetings");

    if (first)
        texts.detail = timeText(*first, zone) + QStringLiteral(" · ") + calendarName(*first);
    else if (!isSignedIn)
        texts.detail = QStringLiteral("Sign in to see your calendar");

    // The card names one meeting, so a total of 3 gives "+2" and a total of 1 gives no count.
    if (!isLoading && totalCount >= 2)
        texts.count = QStringLiteral("+%1").arg(totalCount - 1);
    return texts;
}

} // namespace MeetingDisplay

QString MeetingTexts::cardTitle(const QVariantList &meetings, bool isLoading, const QString &message, bool isSignedIn)
{
    return MeetingDisplay::cardTexts(MeetingDisplay::firstOf(meetings), int(meetings.size()), isLoading, message, isSignedIn).title;
}

QString MeetingTexts::cardDetail(const QVariantList &meetings, bool isSignedIn)
{
    // The detail depends on the first meeting and the sign-in state alone; the other arguments are
    // fillers.
    return MeetingDisplay::cardTexts(MeetingDisplay::firstOf(meetings), 0, false, {}, isSignedIn).detail;
}

QString MeetingTexts::cardCount(int totalCount, bool isLoading)
{
    // Here the missing meeting and the signed-in state are the fillers, as the count reads just
    // the total and the loading flag.
    return MeetingDisplay::cardTexts(std::nullopt, totalCount, isLoading, {}, true).count;
}
