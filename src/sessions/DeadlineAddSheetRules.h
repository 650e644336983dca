#pragma once

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The add-deadline sheet's rules: a blank task cannot be added, and the date and the time
// pickers each change only their own half of the one due date.
class DeadlineAddSheetRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The text with surrounding white space and line breaks removed is not empty.
    Q_INVOKABLE static bool canAdd(const QString &text);
    // The due date moved to another day (month 1 to 12); its local time of day stays.
    Q_INVOKABLE static QDateTime withDay(const QDateTime &due, int year, int month, int day);
    // The due date at another local hour and minute of its own day (seconds dropped).
    Q_INVOKABLE static QDateTime withTime(const QDateTime &due, int hour, int minute);
    // The local day (month, day and year) and the short time, in the locale's order and words.
    Q_INVOKABLE static QString dayText(const QDateTime &due, const QLocale &locale = QLocale::system());
    Q_INVOKABLE static QString timeText(const QDateTime &due, const QLocale &locale = QLocale::system());
};
