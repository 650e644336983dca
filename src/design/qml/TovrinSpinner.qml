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
    property color color: control.palette.dark
    readonly property bool turning: running && visible && shown && !reduceMotion
                                    && Window.window !== null
                                    && Window.visibility !== Window.Hidden
                                    && Window.visibility !== Window.Minimized

    TovrinStepClock {
        id: clock
        running: control.turning
    }

    // One of the eight dots round the edge of a ring, fainter to brighter.
    component Dot: Rectangle {
        property int index
        property Ring ring
        readonly property real reach: Math.min(ring.width, ring.height) / 2 - width / 2
        width: ring.dot
        height: ring.dot
        radius: ring.dot / 2
        color: ring.dotColor
        opacity: 0.25 + 0.75 * index / 7
        x: ring.width / 2 + reach * Math.cos(index * Math.PI / 4) - width / 2
        y: ring.height / 2 + reach * Math.sin(index * Math.PI / 4) - height / 2
    }
    component Ring: Item {
        id: ringItem
        property color dotColor
        readonly property real dot: Math.max(2, Math.min(width, height) / 6)
        Dot { index: 0; ring: ringItem }
        Dot { index: 1; ring: ringItem }
        Dot { index: 2; ring: ringItem }
        Dot { index: 3; ring: ringItem }
        Dot { index: 4; ring: ringItem }
        Dot { index: 5; ring: ringItem }
        Dot { index: 6; ring: ringItem }
        Dot { index: 7; ring: ringItem }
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
