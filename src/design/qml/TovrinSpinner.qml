import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// The busy indicator: eight dots in a ring, brighter round the circle, turned on by one dot at
// each step of the shared step clock (a step, not a continuous spin, so one that runs for
// minutes costs under ten frames a second). It turns only while running, visible, in a shown window and while
// `shown` (a page that is shown; true by default); with reduced motion it holds still.
BusyIndicator {
    id: control
    property bool reduceMotion: false
    property bool shown: true
    // The dots' ink, the palette's dark unless a screen sets either: by default the secondary
    // text of the appearance, so the dots show on the dark page too.
    property color color: control.palette.dark
    palette.dark: TovrinColor.secondaryText
    readonly property bool turning: running && visible && shown && !reduceMotion
                                    && Window.window !== null
                                    && Window.visibility !== Window.Hidden
                                    && Window.visibility !== Window.Minimized

    TovrinStepClock {
        id: clock
        running: control.turning
    }

    // Eight dots round the edge of a ring, fainter to brighter (0.25 + 0.75 * index / 7). One
    // function places them once the ring is made and when its size changes: cheaper to make
    // than four bindings a dot.
    component Ring: Item {
        id: ringItem
        property color dotColor
        property bool made: false
        // A whole, even number of pixels: a dot drawn as one circle. The software renderer
        // draws a rounded rectangle's corners from a picture that, at a fractional scale (150 %),
        // is a pixel short of what it reads, and a dot of three pixels ended the process there.
        readonly property real dot: Math.max(2, 2 * Math.round(Math.min(width, height) / 12))
        function placeDot(item: Rectangle, index: int, side: real, reach: real) {
            item.width = side
            item.height = side
            item.radius = side / 2
            item.x = ringItem.width / 2 + reach * Math.cos(index * Math.PI / 4) - side / 2
            item.y = ringItem.height / 2 + reach * Math.sin(index * Math.PI / 4) - side / 2
        }
        function place() {
            if (!ringItem.made)
                return
            const side = ringItem.dot
            const reach = Math.min(ringItem.width, ringItem.height) / 2 - side / 2
            ringItem.placeDot(dot0, 0, side, reach)
            ringItem.placeDot(dot1, 1, side, reach)
            ringItem.placeDot(dot2, 2, side, reach)
            ringItem.placeDot(dot3, 3, side, reach)
            ringItem.placeDot(dot4, 4, side, reach)
            ringItem.placeDot(dot5, 5, side, reach)
            ringItem.placeDot(dot6, 6, side, reach)
            ringItem.placeDot(dot7, 7, side, reach)
        }
        onWidthChanged: place()
        onHeightChanged: place()
        Component.onCompleted: {
            ringItem.made = true
            ringItem.place()
        }
        Rectangle { id: dot0; color: ringItem.dotColor; opacity: 0.25 }
        Rectangle { id: dot1; color: ringItem.dotColor; opacity: 0.35714285714285715 }
        Rectangle { id: dot2; color: ringItem.dotColor; opacity: 0.4642857142857143 }
        Rectangle { id: dot3; color: ringItem.dotColor; opacity: 0.5714285714285714 }
        Rectangle { id: dot4; color: ringItem.dotColor; opacity: 0.6785714285714286 }
        Rectangle { id: dot5; color: ringItem.dotColor; opacity: 0.7857142857142857 }
        Rectangle { id: dot6; color: ringItem.dotColor; opacity: 0.8928571428571429 }
        Rectangle { id: dot7; color: ringItem.dotColor; opacity: 1 }
    }

    contentItem: Ring { // qmllint disable deferred-property-id
        implicitWidth: 48
        implicitHeight: 48
        dotColor: control.color
        opacity: control.running ? 1 : 0
        Behavior on opacity { OpacityAnimator { duration: 250 } }
        rotation: (clock.step % 8) * 45
    }
}
