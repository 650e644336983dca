#include "services/MacSidebarTime.h"

#include "backend/models/NativeLenientReaders.h"
#include "platform/LocalizedDateFormat.h"
#include "services/ZoneDays.h"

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
// names far fewer days than that: each day's text is written once per locale and zone (their
// names, `place`, are read once per list).
struct DayKey
{
    QString place;
    QString skeleton;
    qint64 day = 0;
    bool operator==(const DayKey &) const = default;
};

size_t qHash(const DayKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.place, key.skeleton, key.day);
}

QString placeOf(const QTimeZone &zone, const QLocale &locale)
{
    return locale.name() + QLatin1Char('|') + QString::fromUtf8(zone.id());
}

QString dayText(const QDateTime &date, const QDate &day, const QString &skeleton, const QTimeZone &zone,
                const QLocale &locale, const QString &place)
{
    thread_local QHash<DayKey, QString> written;
    // Rows come newest first: most ask for the day the row before them asked for.
    thread_local DayKey lastKey;
    thread_local QString lastText;
    const qint64 julian = day.toJulianDay();
    if (!lastText.isEmpty() && lastKey.day == julian && lastKey.skeleton == skeleton && lastKey.place == place)
        return lastText;
    DayKey key{place, skeleton, julian};
    QString text;
    if (const auto found = written.constFind(key); found != written.cend()) {
        text = *found;
    } else {
        if (written.size() > 4096)
            written.clear();
        text = LocalizedDateFormat::format(date, skeleton, locale, zone);
        written.insert(key, text);
    }
    lastKey = std::move(key);
    lastText = text;
    return text;
}

} // namespace

namespace {

const QString weekdaySkeleton = QStringLiteral("EEE");
const QString daySkeleton = QStringLiteral("MMMd");
const QString yearDaySkeleton = QStringLiteral("MMMdyyyy");
const QString hoverSkeleton = QStringLiteral("yMMMdjmm");

QString shortTextOn(const QDateTime &date, const QDateTime &now, const QDate &today, ZoneDays &days,
                    const QLocale &locale, const QString &place)
{
    const QTimeZone &zone = days.zone();
    const qint64 age = date.secsTo(now);
    if (age < 60)
        return QStringLiteral("Now");
    if (age < 3600)
        return QString::number(age / 60) + QLatin1Char('m');
    const QDate day = days.dayOf(date);
    if (age < 86400 && day == today)
        return QString::number(age / 3600) + QLatin1Char('h');
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    if (age < 518400)
        return dayText(date, day, weekdaySkeleton, zone, locale, place);
    if (day.year() == today.year())
        return dayText(date, day, daySkeleton, zone, locale, place);
    return dayText(date, day, yearDaySkeleton, zone, locale, place);
}

} // namespace

QString shortText(const QDateTime &date, const QDateTime &now, const QTimeZone &zone, const QLocale &locale)
{
    ZoneDays days(zone);
    return shortTextOn(date, now, now.toTimeZone(zone).date(), days, locale, placeOf(zone, locale));
}

QString shortText(const QDateTime &date, const QDateTime &now)
{
    // A list labels all its rows at one moment: the user's zone, locale and day are read once
    // for it, and again when the moment moves on.
    struct Moment
    {
        qint64 nowMs = 0;
        bool read = false;
        ZoneDays days{QTimeZone()};
        QLocale locale;
        QDate today;
        QString place;
    };
    thread_local Moment moment;
    const qint64 nowMs = now.toMSecsSinceEpoch();
    if (!moment.read || moment.nowMs != nowMs) {
        moment.read = true;
        moment.nowMs = nowMs;
        const QTimeZone zone = QTimeZone::systemTimeZone();
        // The day the rows' dates were last found on is kept from one moment to the next.
        if (moment.days.zone() != zone)
            moment.days = ZoneDays(zone);
        moment.locale = QLocale::system();
        moment.today = now.toTimeZone(zone).date();
        moment.place = placeOf(zone, moment.locale);
    }
    return shortTextOn(date, now, moment.today, moment.days, moment.locale, moment.place);
}

QString fullDate(const QDateTime &date, const QTimeZone &zone, const QLocale &locale)
{
    // Medium date and short time, in the locale's order.
    return LocalizedDateFormat::format(date, hoverSkeleton, locale, zone);
}

void prepare()
{
    const QLocale locale = QLocale::system();
    for (const QString *skeleton : {&weekdaySkeleton, &daySkeleton, &yearDaySkeleton, &hoverSkeleton})
        LocalizedDateFormat::pattern(*skeleton, locale);
}

qint64 msToNextMinute(const QDateTime &now)
{
    const qint64 ms = now.toMSecsSinceEpoch();
    return 60'000 - (((ms % 60'000) + 60'000) % 60'000);
}

} // namespace MacSidebarTime
