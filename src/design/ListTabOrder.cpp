#include "design/ListTabOrder.h"

#include "design/DesktopKeys.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace {

QQuickItem *contentOf(QQuickItem *view)
{
    return view ? view->property("contentItem").value<QQuickItem *>() : nullptr;
}

bool takesTab(QQuickItem *item)
{
    return item->activeFocusOnTab() && item->isVisible() && item->isEnabled();
}

// The first (or last) stop inside a row, the row itself included.
QQuickItem *stopIn(QQuickItem *row, bool first)
{
    if (!row->isVisible())
        return nullptr;
    if (first && takesTab(row))
        return row;
    QList<QQuickItem *> children = row->childItems();
    if (!first)
        std::reverse(children.begin(), children.end());
    for (QQuickItem *child : children) {
        if (QQuickItem *found = stopIn(child, first))
            return found;
    }
    if (!first && takesTab(row))
        return row;
    return nullptr;
}

} // namespace

ListTabOrder::ListTabOrder(QObject *parent)
    : QObject(parent)
{
    DesktopKeys::shared();
}

QQuickItem *ListTabOrder::view() const
{
    return m_view;
}

void ListTabOrder::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    if (m_view)
        m_view->disconnect(this);
    if (QQuickItem *content = contentOf(m_view))
        content->disconnect(this);
    m_view = view;
    if (m_view) {
        connect(m_view, &QQuickItem::windowChanged, this, &ListTabOrder::watchWindow);
        if (QQuickItem *content = contentOf(m_view))
            connect(content, &QQuickItem::childrenChanged, this, &ListTabOrder::scheduleSort);
    }
    watchWindow();
    scheduleSort();
    emit viewChanged();
}

void ListTabOrder::watchWindow()
{
    if (m_window)
        m_window->disconnect(this);
    m_window = m_view ? m_view->window() : nullptr;
    if (m_window)
        connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &ListTabOrder::focusMoved);
    m_lastFocus = m_window ? m_window->activeFocusItem() : nullptr;
}

void ListTabOrder::scheduleSort()
{
    if (m_sortPending)
        return;
    m_sortPending = true;
    QMetaObject::invokeMethod(this, &ListTabOrder::sortRows, Qt::QueuedConnection);
}

void ListTabOrder::sortRows()
{
    m_sortPending = false;
    QQuickItem *content = contentOf(m_view);
    if (!content)
        return;
    QList<QQuickItem *> rows = content->childItems();
    QList<QQuickItem *> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->y() < b->y() || (a->y() == b->y() && a->x() < b->x());
    });
    if (sorted == rows)
        return;
    // The rows never overlap, so their drawing order does not matter; the focus chain's does.
    for (qsizetype i = 1; i < sorted.size(); ++i)
        sorted[i]->stackAfter(sorted[i - 1]);
}

QQuickItem *ListTabOrder::rowOf(QQuickItem *item) const
{
    QQuickItem *content = contentOf(m_view);
    for (; item && content; item = item->parentItem()) {
        if (item->parentItem() == content)
            return item;
    }
    return nullptr;
}

int ListTabOrder::indexOf(QQuickItem *row) const
{
    int index = -1;
    if (row && m_view) {
        QMetaObject::invokeMethod(m_view, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, row->x() + row->width() / 2),
                                  Q_ARG(qreal, row->y() + row->height() / 2));
    }
    return index;
}

int ListTabOrder::count() const
{
    return m_view ? m_view->property("count").toInt() : 0;
}

QQuickItem *ListTabOrder::showRow(int index)
{
    // Contain: the list scrolls only as far as the row needs.
    QMetaObject::invokeMethod(m_view, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 3));
    QQuickItem *row = nullptr;
    QMetaObject::invokeMethod(m_view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
    return row;
}

void ListTabOrder::focusMoved()
{
    QQuickItem *previous = m_lastFocus;
    QQuickItem *now = m_window ? m_window->activeFocusItem() : nullptr;
    m_lastFocus = now;
    const int step = DesktopKeys::shared().lastTabStep();
    if (m_moving || step == 0 || !m_view || !now || !m_view->isVisible())
        return;
    QQuickItem *from = rowOf(previous);
    QQuickItem *to = rowOf(now);
    if (from && from == to)
        return;
    const int rows = count();
    int wanted = -1;
    if (from) {
        const int at = indexOf(from);
        if (at < 0)
            return;
        wanted = at + step;
        // Out of the list from its last (first) row: where the chain goes.
        if (wanted < 0 || wanted >= rows)
            return;
    } else if (to) {
        // Into the list: its first row forward, its last backward.
        wanted = step > 0 ? 0 : rows - 1;
    } else {
        return;
    }
    if (to && indexOf(to) == wanted)
        return;
    m_moving = true;
    QQuickItem *row = showRow(wanted);
    QQuickItem *stop = row ? stopIn(row, step > 0) : nullptr;
    if (stop)
        stop->forceActiveFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    m_lastFocus = m_window ? m_window->activeFocusItem() : nullptr;
    m_moving = false;
}
