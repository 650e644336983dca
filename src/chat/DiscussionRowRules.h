#pragma once

#include "DiscussionMentions.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The row rules as the discussion screens read them.
class DiscussionRowRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static DiscussionRowRules *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE static double hue(const QString &seed);
    Q_INVOKABLE static QString timeText(const QString &createdAt);
    // The day divider of a message, seen at `now` (its thread's clock).
    static QString dayLabel(const QString &createdAt, const QDateTime &now);
    Q_INVOKABLE static QString shortDate(const QString &date);
    // The message's body runs as one styled text for a rich text view: every run is escaped,
    // white space kept, mentions bold, meeting links in the given colour.
    Q_INVOKABLE static QString bodyText(const NativeDiscussionMessage &message, const QColor &linkColor);
    static QString styledRuns(const QList<DiscussionBodyRun> &runs, const QColor &linkColor);

private:
    using QObject::QObject;
};
