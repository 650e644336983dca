/*
 * Works out the texts, avatar hue, day dividers and grouping of message rows from ISO date strings
 * and the neighbouring message. Every date goes through discussionDate, and days are compared only
 * after both moments are in the same zone. Grouping builds on the divider rule.
 */
#include "DiscussionRows.h"

#include "backend/models/NativeSessionRecord.h"
#include "platform/LocalizedDateFormat.h"

#include <QRegularExpression>

std::optional<QDateTime> discussionDate(const QString &createdAt)
{
    return NativeSessionRecord::date(createdAt);
}

QString discussionMonthDay(const QDate &date, bool withYear, const QLocale &locale)
{
    // The locale's own pattern for the skeleton gives the order of day and month and its words.
    const QTimeZone utc = QTimeZone::utc();
    // Noon in UTC, formatted in UTC, keeps the calendar day as given; the machine's own zone
    // cannot move it.
    return LocalizedDateFormat::format(QDateTime(date, QTime(12, 0), utc), withYear ? QStringLiteral("yMMMd") : QStringLiteral("MMMd"),
                                       locale, utc);
}

QString discussionTimeText(const QString &createdAt, const QLocale &locale, const QTimeZone &zone)
{
    const std::optional<QDateTime> date = discussionDate(createdAt);
    if (!date)
        return {};
    // Hour and minute only: some locales' short pattern carries seconds too.
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
    // "HH:mm:ss" becomes "HH:mm". The separator goes with the seconds, and trimming removes a
    // blank left at an end.
    QString pattern = locale.timeFormat(QLocale::ShortFormat);
    pattern.remove(seconds);
    return locale.toString(date->toTimeZone(zone).time(), pattern.trimmed());
}

QString discussionDayLabel(const std::optional<QDateTime> &date, const QDateTime &now, const QLocale &locale,
                           const QTimeZone &zone)
{
    if (!date)
        return {};
    const QDate day = date->toTimeZone(zone).date();
    const QDate today = now.toTimeZone(zone).date();
    if (day == today)
        return QStringLiteral("Today");
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    return discussionMonthDay(day, day.year() != today.year(), locale);
}

double discussionAvatarHue(const QString &seed)
{
    quint32 h = 0;
    // The remainder at each step keeps the sum far below the 32-bit limit. "Ab": 65, then (65 * 31
    // + 98) % 360 = 313, so the hue is about 0.87.
    for (const char32_t scalar : seed.toUcs4())
        h = (h * 31u + scalar) % 360u;
    return h / 360.0;
}

bool discussionStartsDay(const QList<NativeDiscussionMessage> &messages, qsizetype i, const QTimeZone &zone)
{
    // This comes before the size check, so index 0 gives true even for an empty list.
    if (i < 1)
        return true;
    if (i >= messages.size())
        return false;
    const auto previous = discussionDate(messages.at(i - 1).createdAt);
    const auto current = discussionDate(messages.at(i).createdAt);
    if (!previous || !current)
        return false;
    return previous->toTimeZone(zone).date() != current->toTimeZone(zone).date();
}

bool discussionIsGrouped(const QList<NativeDiscussionMessage> &messages, qsizetype i, const QTimeZone &zone)
{
    if (i <= 0 || i >= messages.size())
        return false;
    if (discussionStartsDay(messages, i, zone))
        return false;
    if (messages.at(i - 1).authorUserId != messages.at(i).authorUserId)
        return false;
    // The divider rule also answers false for unreadable dates, so they must be tested again here.
    const auto previous = discussionDate(messages.at(i - 1).createdAt);
    const auto current = discussionDate(messages.at(i).createdAt);
    if (!previous || !current)
        return false;
    // A gap of 299,999 ms still groups; 300,000 ms does not.
    return previous->msecsTo(*current) < 300'000;
}
