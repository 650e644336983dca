#include "app/shell/MacSidebarTime.h"

#include "backend/models/NativeLenientReaders.h"
#include "platform/LocalizedDateFormat.h"

namespace MacSidebarTime {

std::optional<QDateTime> date(const QString &text)
{
    const QDateTime parsed = nativeParseInternetDate(text, NativeFraction::Optional);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

QString shortText(const QDateTime &date, const QDateTime &now, const QTimeZone &zone, const QLocale &locale)
{
    const qint64 age = date.secsTo(now);
    if (age < 60)
        return QStringLiteral("Now");
    if (age < 3600)
        return QString::number(age / 60) + QLatin1Char('m');
    const QDate day = date.toTimeZone(zone).date();
    const QDate today = now.toTimeZone(zone).date();
    if (age < 86400 && day == today)
        return QString::number(age / 3600) + QLatin1Char('h');
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    if (age < 518400)
        return LocalizedDateFormat::format(date, QStringLiteral("EEE"), locale, zone);
    if (day.year() == today.year())
        return LocalizedDateFormat::format(date, QStringLiteral("MMMd"), locale, zone);
    return LocalizedDateFormat::format(date, QStringLiteral("MMMdyyyy"), locale, zone);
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
