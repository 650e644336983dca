/*
 * Wraps child items into rows by a greedy left-to-right pass. Changes to children, width or
 * spacing only call polish(), so several in a row end in one updatePolish(). That pass collects
 * the visible children's implicit sizes, takes the implicit height from measure() and the
 * positions from place(), both fed the same sizes and spacings.
 */
#include "FlowLayout.h"

#include <algorithm>

FlowLayout::FlowLayout(QQuickItem *parent) : QQuickItem(parent) {}

QSizeF FlowLayout::measure(const QList<QSizeF> &sizes, std::optional<qreal> proposedWidth, qreal spacing,
                           qreal rowSpacing)
{
    const qreal limit = proposedWidth.value_or(0);
    qreal x = 0, y = 0, rowHeight = 0;
    for (const QSizeF &size : sizes) {
        // x already includes the spacing after the previous child, so the sum is this child's
        // right edge. With limit 100, spacing 10 and three children 40 wide, the second ends at 90
        // and stays, the third would end at 140 and wraps. Testing x > 0 keeps a child wider than
        // the limit from leaving an empty row above it.
        if (x > 0 && x + size.width() > limit) {
            y += rowHeight + rowSpacing;
            x = 0;
            rowHeight = 0;
        }
        x += size.width() + spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return {limit, y + rowHeight};
}

QList<QPointF> FlowLayout::place(const QList<QSizeF> &sizes, const QRectF &bounds, qreal spacing, qreal rowSpacing)
{
    QList<QPointF> positions;
    positions.reserve(sizes.size());
    qreal x = bounds.left(), y = bounds.top(), rowHeight = 0;
    for (const QSizeF &size : sizes) {
        // Must break rows exactly where measure() does, or the implicit height would not match the
        // rows drawn.
        if (x > bounds.left() && x + size.width() > bounds.right()) {
            x = bounds.left();
            y += rowHeight + rowSpacing;
            rowHeight = 0;
        }
        positions.append({x, y});
        x += size.width() + spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return positions;
}

void FlowLayout::setSpacing(qreal v)
{
    if (qFuzzyCompare(m_spacing, v))
        return;
    m_spacing = v;
    emit spacingChanged();
    polish();
}

void FlowLayout::setRowSpacing(qreal v)
{
    if (qFuzzyCompare(m_rowSpacing, v))
        return;
    m_rowSpacing = v;
    emit spacingChanged();
    polish();
}

QList<QQuickItem *> FlowLayout::laidOutChildren() const
{
    QList<QQuickItem *> items;
    for (QQuickItem *child : childItems()) {
        if (child->isVisible())
            items.append(child);
    }
    return items;
}

void FlowLayout::watch(QQuickItem *child)
{
    // Unique connections keep a child that is added again from being connected twice.
    connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
    connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
}

void FlowLayout::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemChildAddedChange) {
        watch(value.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        disconnect(value.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, value);
}

void FlowLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Row breaks depend on the width alone. The height often follows the implicit height set in
    // updatePolish(), so reacting to it would only schedule a needless pass.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void FlowLayout::componentComplete()
{
    QQuickItem::componentComplete();
    polish();
}

void FlowLayout::updatePolish()
{
    // items, sizes and positions share one index; hidden children are in none of them and keep
    // their old geometry.
    const QList<QQuickItem *> items = laidOutChildren();
    QList<QSizeF> sizes;
    sizes.reserve(items.size());
    for (QQuickItem *item : items)
        sizes.append({item->implicitWidth(), item->implicitHeight()});
    const std::optional<qreal> proposal = width() > 0 ? std::optional<qreal>(width()) : std::nullopt;
    const QSizeF needed = measure(sizes, proposal, m_spacing, m_rowSpacing);
    setImplicitHeight(needed.height());
    const QList<QPointF> positions = place(sizes, QRectF(0, 0, width(), height()), m_spacing, m_rowSpacing);
    for (qsizetype i = 0; i < items.size(); ++i) {
        items[i]->setPosition(positions[i]);
        items[i]->setSize(sizes[i]);
    }
}
