#include "Format.h"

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
    if (seconds < 3600)
        return QString::asprintf("%02lld:%02lld", minutes, rest);
    return QString::asprintf("%lld:%02lld:%02lld", seconds / 3600, minutes, rest);
}

QString Format::length(qint64 milliseconds)
{
    const qint64 seconds = milliseconds < -999 ? 0 : milliseconds / 1000;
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
    // The locale's short date-time pattern, reduced to month, day, hour and minute.
    QString pattern = locale.dateTimeFormat(QLocale::ShortFormat);
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
    static const QRegularExpression weekday(QStringLiteral("d{3,4}[,\\s]*"));
    QString reduced = pattern;
    reduced.remove(weekday);
    reduced.remove(seconds);
    // Drop the year together with the separator that joins it to the rest of the date.
    reduced.remove(QRegularExpression(QStringLiteral("[\\s,./-]*y+")));
    reduced.remove(QRegularExpression(QStringLiteral("y+[\\s,./-]*")));
    // Abbreviated month name in place of a numeric month.
    reduced.replace(QRegularExpression(QStringLiteral("M+")), QStringLiteral("MMM"));
    reduced.replace(QRegularExpression(QStringLiteral("(?<!d)dd(?!d)")), QStringLiteral("d"));
    // Numeric month forms read better with a blank after the abbreviated name.
    reduced.replace(QRegularExpression(QStringLiteral("MMM[./-]")), QStringLiteral("MMM "));
    reduced.replace(QRegularExpression(QStringLiteral("[./-]MMM")), QStringLiteral(" MMM"));
    return locale.toString(when.toLocalTime(), reduced.trimmed());
}
