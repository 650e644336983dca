/*
 * Splits wheel events between the view beneath and the nearest flickable ancestor. wheelEvent()
 * translates Qt's phase, asks the routing state for a direction, then either ignores the event or
 * sends a copy to the ancestor. The state lives across events, so the phases of a gesture must
 * arrive in order.
 */
#include "InlineWheelRouter.h"

#include <QCoreApplication>
#include <QWheelEvent>
#include <cmath>

bool ScrollGestureRouting::route(Phase phase, qreal dx, qreal dy)
{
    dx = std::abs(dx);
    dy = std::abs(dy);
    if (phase == Phase::None) {
        gestureIsSideways = dy < dx;
        return gestureIsSideways;
    }
    if (phase == Phase::Begin) {
        gestureDecided = false;
        gestureIsSideways = false;
    }
    // A Begin without movement leaves the choice open. If the next Update is (3, -8), 8 exceeds 3
    // and the page gets the gesture, even when a later Update is (20, 1). A tie also goes to the
    // page. Momentum never decides; it follows the last choice.
    if (!gestureDecided && phase != Phase::Momentum && dx + dy > 0) {
        gestureIsSideways = dy < dx;
        gestureDecided = true;
    }
    return gestureIsSideways;
}

InlineWheelRouter::InlineWheelRouter(QQuickItem *parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setFlag(ItemHasContents, false);
}

QQuickItem *InlineWheelRouter::scrollingAncestor() const
{
    for (QQuickItem *item = parentItem(); item; item = item->parentItem()) {
        // Matched by class name, which also covers types derived from it, such as ListView.
        if (item->inherits("QQuickFlickable"))
            return item;
    }
    return nullptr;
}

void InlineWheelRouter::wheelEvent(QWheelEvent *event)
{
    ScrollGestureRouting::Phase phase = ScrollGestureRouting::Phase::None;
    switch (event->phase()) {
    case Qt::NoScrollPhase: phase = ScrollGestureRouting::Phase::None; break;
    case Qt::ScrollBegin: phase = ScrollGestureRouting::Phase::Begin; break;
    case Qt::ScrollUpdate: phase = ScrollGestureRouting::Phase::Update; break;
    case Qt::ScrollEnd: phase = ScrollGestureRouting::Phase::End; break;
    case Qt::ScrollMomentum: phase = ScrollGestureRouting::Phase::Momentum; break;
    }
    const QPointF delta = !event->pixelDelta().isNull() ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta());
    const bool sideways = m_routing.route(phase, delta.x(), delta.y());
    QQuickItem *page = sideways ? nullptr : scrollingAncestor();
    if (!page) {
        // The web view under this item takes it.
        event->ignore();
        return;
    }
    const QPointF local = page->mapFromItem(this, event->position());
    // The position has to be in the receiver's coordinates, so the event is rebuilt rather than
    // passed on.
    QWheelEvent copy(local, event->globalPosition(), event->pixelDelta(), event->angleDelta(), event->buttons(),
                     event->modifiers(), event->phase(), event->inverted(), event->source(), event->pointingDevice());
    QCoreApplication::sendEvent(page, &copy);
    event->accept();
}
