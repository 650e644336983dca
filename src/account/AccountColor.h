#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The colours the sign-in and account screens add to the palette. These screens are drawn in
// the light scheme only.
class AccountColor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor accountFieldFill READ accountFieldFill CONSTANT)
    Q_PROPERTY(QColor accountFieldBorder READ accountFieldBorder CONSTANT)
    Q_PROPERTY(QColor accountDangerColor READ accountDangerColor CONSTANT)
public:
    explicit AccountColor(QObject *parent = nullptr) : QObject(parent) {}

    static QColor accountFieldFill();
    static QColor accountFieldBorder();
    static QColor accountDangerColor();
};

// The provider marks of the sign-in buttons, drawn from plain shapes in the size they are given.
#include <QQuickPaintedItem>

class AccountGoogleMark : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit AccountGoogleMark(QQuickItem *parent = nullptr);
    // The ring's line width for a mark of side s.
    static qreal ringWidth(qreal side) { return 0.22 * side; }
    void paint(QPainter *painter) override;
};

class AccountMicrosoftMark : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit AccountMicrosoftMark(QQuickItem *parent = nullptr);
    static constexpr qreal gap = 1.5;
    // The side of each of the four squares in a frame of that size.
    static qreal squareSide(qreal frameWidth) { return (frameWidth - gap) / 2; }
    void paint(QPainter *painter) override;
};
