#pragma once

#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Places its children left to right at their implicit sizes and wraps them onto further rows,
// rows left-aligned and children aligned at their tops. Its implicit height is what the rows
// need at its current width; with no width every child sits on a row of its own.
class FlowLayout : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(qreal rowSpacing READ rowSpacing WRITE setRowSpacing NOTIFY spacingChanged)

public:
    explicit FlowLayout(QQuickItem *parent = nullptr);

    // The size the children need for a proposed width (none: no width proposed).
    static QSizeF measure(const QList<QSizeF> &sizes, std::optional<qreal> proposedWidth, qreal spacing,
                          qreal rowSpacing);
    // Each child's top-left corner inside the bounds.
    static QList<QPointF> place(const QList<QSizeF> &sizes, const QRectF &bounds, qreal spacing, qreal rowSpacing);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal v);
    qreal rowSpacing() const { return m_rowSpacing; }
    void setRowSpacing(qreal v);

signals:
    void spacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;
    void componentComplete() override;

private:
    QList<QQuickItem *> laidOutChildren() const;
    void watch(QQuickItem *child);

    qreal m_spacing = 0;
    qreal m_rowSpacing = 0;
};
