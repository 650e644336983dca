/*
 * Builds display texts with whole-number division, so partial units are dropped, never rounded up;
 * dates go to the platform formatter.
 */
#include "Format.h"
#include "platform/LocalizedDateFormat.h"

#include <QLocale>
#include <QQmlEngine>
#include <QRegularExpression>

Format *Format::create(QQmlEngine *engine, QJSEngine *)
{
    return new Format(engine);
}

QString Format::clock(qint64 seconds)
{
    const qint64 minutes = (seconds % 3600) / 60;
    const qint64 rest = seconds % 60;
    // 65 gives "01:05" and 3725 gives "1:02:05"; the hours are not padded.
    if (seconds < 3600)
        return QString::asprintf("%02lld:%02lld", minutes, rest);
    return QString::asprintf("%lld:%02lld:%02lld", seconds / 3600, minutes, rest);
}

QString Format::length(qint64 milliseconds)
{
    const qint64 seconds = milliseconds < -999 ? 0 : milliseconds / 1000;
    // Compared in milliseconds, so 59999 still reads "59 sec" and 60000 is the first "1 min".
    // 3900000 is 3900 seconds, read as "1 hr 5 min".
    if (milliseconds <= 59999)
        return QStringLiteral("%1 sec").arg(qMax<qint64>(seconds, 0));
    if (seconds <= 3599)
        return QStringLiteral("%1 min").arg(seconds / 60);
    return QStringLiteral("%1 hr %2 min").arg(seconds / 3600).arg((seconds / 60) % 60);
}

QString Format::day(const QDateTime &when)
{
    return day(when, QLocale::system());
}

QString Format::day(const QDateTime &when, const QLocale &locale)
{
    // Abbreviated month, day, hour and minute, in the locale's order and words.
    return LocalizedDateFormat::format(when, QStringLiteral("MMMdjmm"), locale);
}
