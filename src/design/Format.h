#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Clock, length and day texts shared by the recorder's screens and the sidebar.
class Format : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Format *create(QQmlEngine *, QJSEngine *);

    // "mm:ss" under an hour, "h:mm:ss" from an hour.
    Q_INVOKABLE static QString clock(qint64 seconds);
    // "12 sec", "4 min", "1 hr 5 min"; negative lengths read as 0 seconds.
    Q_INVOKABLE static QString length(qint64 milliseconds);
    // Abbreviated month, day, hour and minute in the user's locale and time zone.
    Q_INVOKABLE static QString day(const QDateTime &when);
    static QString day(const QDateTime &when, const QLocale &locale);

private:
    using QObject::QObject;
};
