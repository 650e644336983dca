pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// The keyboard focus ring of every pressable control: a frame along the inside of its target
// while the target holds focus that came from the keyboard (Tab, Backtab, a shortcut), never
// after a click. Put one inside the control: FocusRing { target: button; radius: 8 }. An item
// that is not a Control takes focus only from the keyboard, so its ring follows its focus.
// The frame is made in the target the first time it shows, and then kept: a screen of controls
// carries none until the keyboard reaches one.
QtObject {
    id: ring
    required property Item target
    property real radius: 8
    readonly property Control control: target as Control
    readonly property bool shows: target !== null && (control ? control.visualFocus : target.activeFocus)
    // The ring's size, the target's (a radius may be given as a share of it).
    readonly property real width: target ? target.width : 0
    readonly property real height: target ? target.height : 0
    property Item frame: null
    // Where there is a ring there is a control: the desktop's keys (Return presses it) answer.
    readonly property QtObject keys: DesktopKeys

    function make() {
        if (ring.shows && ring.frame === null)
            ring.frame = frameMaker.createObject(ring.target) as Item
    }
    onShowsChanged: ring.make()
    Component.onCompleted: ring.make()

    property Component frameMaker: Component {
        Rectangle {
            objectName: "focusRing"
            x: 0
            y: 0
            width: ring.width
            height: ring.height
            z: 100
            radius: ring.radius
            visible: ring.shows
            color: "transparent"
            border.width: 2
            border.color: TovrinColor.accent
            Accessible.ignored: true
        }
    }
}
