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

    contentItem: Item { // qmllint disable deferred-property-id
        id: ring
        implicitWidth: 48
        implicitHeight: 48
        opacity: control.running ? 1 : 0
        Behavior on opacity { OpacityAnimator { duration: 250 } }
        rotation: (clock.step % 8) * 45
        readonly property real dot: Math.max(2, Math.min(width, height) / 6)
        readonly property real reach: Math.min(width, height) / 2 - dot / 2

        Repeater {
            model: 8
            Rectangle {
                required property int index
                width: ring.dot
                height: ring.dot
                radius: ring.dot / 2
                color: control.color
                opacity: 0.25 + 0.75 * index / 7
                x: ring.width / 2 + ring.reach * Math.cos(index * Math.PI / 4) - ring.dot / 2
                y: ring.height / 2 + ring.reach * Math.sin(index * Math.PI / 4) - ring.dot / 2
            }
        }
    }
}
