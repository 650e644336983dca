#include "app/shell/MacSidebarTime.h"

#include "backend/models/NativeLenientReaders.h"
#include "platform/LocalizedDateFormat.h"

#include <QHash>

namespace MacSidebarTime {

std::optional<QDateTime> date(const QString &text)
{
    const QDateTime parsed = nativeParseInternetDate(text, NativeFraction::Optional);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

namespace {

// A weekday or a short date depends only on the calendar day, and a list of a thousand rows
// names far fewer days than that: each day's text is written once per locale and zone.
QString dayText(const QDateTime &date, const QDate &day, const QString &skeleton, const QTimeZone &zone,
                const QLocale &locale)
{
    thread_local QHash<QString, QString> written;
    const QString key = skeleton + QLatin1Char('|') + QString::number(day.toJulianDay()) + QLatin1Char('|')
        + locale.name() + QLatin1Char('|') + QString::fromUtf8(zone.id());
    if (const auto found = written.constFind(key); found != written.cend())
        return *found;
    if (written.size() > 4096)
        written.clear();
    const QString text = LocalizedDateFormat::format(date, skeleton, locale, zone);
    written.insert(key, text);
    return text;
}

} // namespace

namespace {

QString shortTextOn(const QDateTime &date, const QDateTime &now, const QDate &today, const QTimeZone &zone,
                    const QLocale &locale)
{
    const qint64 age = date.secsTo(now);
    if (age < 60)
        return QStringLiteral("Now");
    if (age < 3600)
        return QString::number(age / 60) + QLatin1Char('m');
    const QDate day = date.toTimeZone(zone).date();
    if (age < 86400 && day == today)
        return QString::number(age / 3600) + QLatin1Char('h');
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    if (age < 518400)
        return dayText(date, day, QStringLiteral("EEE"), zone, locale);
    if (day.year() == today.year())
        return dayText(date, day, QStringLiteral("MMMd"), zone, locale);
    return dayText(date, day, QStringLiteral("MMMdyyyy"), zone, locale);
}

} // namespace

QString shortText(const QDateTime &date, const QDateTime &now, const QTimeZone &zone, const QLocale &locale)
{
    return shortTextOn(date, now, now.toTimeZone(zone).date(), zone, locale);
}

QString shortText(const QDateTime &date, const QDateTime &now)
{
    // A list labels all its rows at one moment: the user's zone, locale and day are read once
    // for it, and again when the moment moves on.
    struct Moment
    {
        qint64 nowMs = 0;
        bool read = false;
        QTimeZone zone;
        QLocale locale;
        QDate today;
    };
    thread_local Moment moment;
    const qint64 nowMs = now.toMSecsSinceEpoch();
    if (!moment.read || moment.nowMs != nowMs) {
        moment.read = true;
        moment.nowMs = nowMs;
        moment.zone = QTimeZone::systemTimeZone();
        moment.locale = QLocale::system();
        moment.today = now.toTimeZone(moment.zone).date();
    }
    return shortTextOn(date, now, moment.today, moment.zone, moment.locale);
}

QString fullDate(const QDateTime &date, const QTimeZone &zone, const QLocale &locale)
{
    // Medium date and short time, in the locale's order.
    return LocalizedDateFormat::format(date, QStringLiteral("yMMMdjmm"), locale, zone);
}

qint64 msToNextMinute(const QDateTime &now)
{
    const qint64 ms = now.toMSecsSinceEpoch();
    return 60'000 - (((ms % 60'000) + 60'000) % 60'000);
}

} // namespace MacSidebarTime
