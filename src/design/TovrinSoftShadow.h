#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The soft shadow of a rounded rectangle for the software renderer, which draws no shader
// effects: the shape `reach` in from the item's edges, moved down by `offsetY`, blurred as a
// canvas blurs its shadows (a Gaussian of half `blur`'s deviation) and filled with `color`.
// The blur is made at a quarter of the size and drawn stretched, once per size: a shadow holds
// nothing finer.
class TovrinSoftShadow : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal reach READ reach WRITE setReach NOTIFY shapeChanged)
    Q_PROPERTY(qreal shapeRadius READ shapeRadius WRITE setShapeRadius NOTIFY shapeChanged)
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY shapeChanged)
    Q_PROPERTY(qreal offsetY READ offsetY WRITE setOffsetY NOTIFY shapeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shapeChanged)

public:
    explicit TovrinSoftShadow(QQuickItem *parent = nullptr);

    struct Shape
    {
        QSizeF size;
        qreal reach = 0;
        qreal radius = 0;
        qreal blur = 0;
        qreal offsetY = 0;
        QColor color;
    };
    // The shadow at 1/`step` of the shape's size, premultiplied.
    static QImage render(const Shape &shape, int step = 4);

    qreal reach() const { return m_shape.reach; }
    void setReach(qreal reach);
    qreal shapeRadius() const { return m_shape.radius; }
    void setShapeRadius(qreal radius);
    qreal blur() const { return m_shape.blur; }
    void setBlur(qreal blur);
    qreal offsetY() const { return m_shape.offsetY; }
    void setOffsetY(qreal offsetY);
    QColor color() const { return m_shape.color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void shapeChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void changed();

    Shape m_shape;
    QImage m_image;
};
