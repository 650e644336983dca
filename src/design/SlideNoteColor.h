#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The three greens a lecture's slide notes share: a chip's pale background (`mark`), the dark
// words of chips and card headers (`ink`) and the bar beside a quotation (`line`). Each has a
// dark value that keeps the words readable on the dark card; which one is drawn follows the
// palette's appearance.
class SlideNoteColor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QColor mark READ mark NOTIFY changed)
    Q_PROPERTY(QColor ink READ ink NOTIFY changed)
    Q_PROPERTY(QColor line READ line NOTIFY changed)

public:
    enum Member { Mark, Ink, Line };
    Q_ENUM(Member)

    static QColor resolve(Member member, bool dark);
    static SlideNoteColor *create(QQmlEngine *, QJSEngine *);

    QColor mark() const;
    QColor ink() const;
    QColor line() const;

signals:
    void changed();

private:
    explicit SlideNoteColor(QObject *parent = nullptr);
};
