#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Which way a scroll gesture goes: decided on its first moving event and kept for the rest of
// the gesture, momentum included; a classic wheel decides event by event.
class ScrollGestureRouting
{
public:
    enum class Phase { None, Begin, Update, End, Momentum };

    // True when the event belongs to the web view (sideways), false when it goes to the page.
    bool route(Phase phase, qreal dx, qreal dy);

    bool gestureIsSideways = false;
    bool gestureDecided = false;
};

// Lies over a web view shown inside a scrolling page: vertical wheel scrolling goes to the
// page around it, sideways scrolling stays with the web view. Clicks pass through.
class InlineWheelRouter : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit InlineWheelRouter(QQuickItem *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    QQuickItem *scrollingAncestor() const;
    ScrollGestureRouting m_routing;
};
