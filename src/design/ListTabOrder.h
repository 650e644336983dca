#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

// Tab and Backtab walk a list's rows in the rows' order however the list has scrolled. A view
// makes its rows as they scroll in and adds each after the others, so the window's focus chain
// (the order of the items) drifts from the rows' order, and a row not made yet is no stop at all.
// This keeps the made rows in their order and, where the chain still leaves the order (into the
// list, out of it, past a row not made yet), moves the focus to the row that comes next,
// scrolling it into the list.
//
//   ListView { id: list; ListTabOrder { view: list } }
class ListTabOrder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)

public:
    explicit ListTabOrder(QObject *parent = nullptr);

    QQuickItem *view() const;
    void setView(QQuickItem *view);

signals:
    void viewChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    void sortRows();
    void scheduleSort();
    void focusMoved();
    QQuickItem *stopInstead(QQuickItem *previous, QQuickItem *next, int step);
    void moveFocusTo(QQuickItem *stop, int step);
    // The row (a child of the view's content) that holds the item, or null.
    QQuickItem *rowOf(QQuickItem *item) const;
    int indexOf(QQuickItem *row) const;
    int count() const;
    // The row at the index, made and scrolled into the list.
    QQuickItem *showRow(int index);

    QPointer<QQuickItem> m_view;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_lastFocus;
    bool m_sortPending = false;
    bool m_moving = false;
};
