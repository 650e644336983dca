#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

// The typed date-of-birth entry: month/day/year digits with "/" written in as the user types,
// and the rule that turns eight digits into a date (Gregorian, never in the future, at most
// 120 years back). The order is month, day, year whatever the locale.
class AccountBirthDate : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit AccountBirthDate(QObject *parent = nullptr) : QObject(parent) {}

    struct Settled
    {
        bool chosen = false;
        QDate date; // valid only when chosen
        bool operator==(const Settled &) const = default;
    };

    // The numeric characters of the text, in order, at most 8.
    static QString digits(const QString &text);
    // The digits with "/" before the third and the fifth; a slash only when a digit follows.
    static QString format(const QString &digits);
    // What the field shows after the user changed its text to `text`.
    Q_INVOKABLE static QString rewrite(const QString &text) { return format(digits(text)); }
    // The date the digits name, 12:00 on that day in `zone`, when it is a real date at or
    // before `now` and no more than 120 years back.
    static Settled settle(const QString &digits, const QDateTime &now, const QTimeZone &zone);
};
