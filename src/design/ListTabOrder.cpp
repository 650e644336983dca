#include "design/ListTabOrder.h"

#include "design/DesktopKeys.h"

#include <QKeyEvent>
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
    if (m_window) {
        m_window->disconnect(this);
        m_window->removeEventFilter(this);
    }
    m_window = m_view ? m_view->window() : nullptr;
    if (m_window) {
        connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &ListTabOrder::focusMoved);
        m_window->installEventFilter(this);
    }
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
    // ListView.Contain (Visible is 3): the list scrolls only as far as the whole row needs.
    constexpr int contain = 4;
    QMetaObject::invokeMethod(m_view, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, contain));
    QQuickItem *row = nullptr;
    QMetaObject::invokeMethod(m_view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
    return row;
}

// Where Tab (step 1) or Backtab (-1) should land instead of the chain's next stop, or null when
// the chain already leads there.
QQuickItem *ListTabOrder::stopInstead(QQuickItem *previous, QQuickItem *next, int step)
{
    if (step == 0 || !m_view || !next || !m_view->isVisible())
        return nullptr;
    QQuickItem *from = rowOf(previous);
    QQuickItem *to = rowOf(next);
    if (from && from == to)
        return nullptr;
    const int rows = count();
    int wanted = -1;
    if (from) {
        const int at = indexOf(from);
        if (at < 0)
            return nullptr;
        wanted = at + step;
        // Out of the list from its last (first) row: where the chain goes.
        if (wanted < 0 || wanted >= rows)
            return nullptr;
    } else if (to) {
        // Into the list: its first row forward, its last backward.
        wanted = step > 0 ? 0 : rows - 1;
    } else {
        return nullptr;
    }
    if (to && indexOf(to) == wanted)
        return nullptr;
    QQuickItem *row = showRow(wanted);
    return row ? stopIn(row, step > 0) : nullptr;
}

void ListTabOrder::moveFocusTo(QQuickItem *stop, int step)
{
    m_moving = true;
    stop->forceActiveFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    m_lastFocus = m_window ? m_window->activeFocusItem() : nullptr;
    m_moving = false;
}

// Tab and Backtab are answered before the window moves the focus along its chain: moving it
// again from inside that move would not hold, since the window then still gives the focus
// scopes around the chain's stop their focus back.
bool ListTabOrder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || watched != m_window)
        return false;
    const int step = DesktopKeys::tabStepOf(static_cast<QKeyEvent *>(event));
    QQuickItem *focus = m_window->activeFocusItem();
    if (step == 0 || !focus)
        return false;
    QQuickItem *stop = stopInstead(focus, focus->nextItemInFocusChain(step > 0), step);
    if (!stop)
        return false;
    moveFocusTo(stop, step);
    return true;
}

// After Tab: a control that takes Tab itself and walks the chain moves the focus first, and the
// row that should have come next takes it from there; a row reached is scrolled wholly into view.
void ListTabOrder::focusMoved()
{
    QQuickItem *previous = m_lastFocus;
    QQuickItem *now = m_window ? m_window->activeFocusItem() : nullptr;
    m_lastFocus = now;
    if (m_moving)
        return;
    const int step = DesktopKeys::shared().lastTabStep();
    if (QQuickItem *stop = stopInstead(previous, now, step)) {
        moveFocusTo(stop, step);
    } else if (step != 0 && m_view && m_view->isVisible()) {
        // A row the chain reached on its own may still lie outside the list's view.
        if (const int at = indexOf(rowOf(now)); at >= 0)
            showRow(at);
    }
}
