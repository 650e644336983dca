#include "account/AccountBirthDate.h"

#include <QLocale>

QString AccountBirthDate::digits(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (out.size() == 8)
            break;
        if (c.isNumber())
            out.append(c);
    }
    return out;
}

QString AccountBirthDate::format(const QString &digits)
{
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i == 2 || i == 4)
            out.append(QLatin1Char('/'));
        out.append(digits.at(i));
    }
    return out;
}

AccountBirthDate::Settled AccountBirthDate::settle(const QString &digits, const QDateTime &now, const QTimeZone &zone)
{
    if (digits.size() < 8)
        return {};
    // Numerals of other scripts pass the numeric test but are no decimal integer here.
    const QLocale c = QLocale::c();
    bool okMonth = false, okDay = false, okYear = false;
    const int month = c.toInt(digits.mid(0, 2), &okMonth);
    const int day = c.toInt(digits.mid(2, 2), &okDay);
    const int year = c.toInt(digits.mid(4, 4), &okYear);
    if (!okMonth || !okDay || !okYear)
        return {};
    // A date the calendar would roll over (month 13, April 31, February 29 of a common year)
    // is no date at all.
    const QDate date(year, month, day);
    if (!date.isValid() || date.month() != month || date.day() != day)
        return {};
    const QDateTime noon(date, QTime(12, 0), zone);
    if (!noon.isValid() || noon > now)
        return {};
    if (year < now.toTimeZone(zone).date().year() - 120)
        return {};
    return {true, date};
}
