import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// The keyboard focus ring of every pressable control: a frame along the inside of its target
// while the target holds focus that came from the keyboard (Tab, Backtab, a shortcut), never
// after a click. Put one inside the control: FocusRing { target: button; radius: 8 }. An item
// that is not a Control takes focus only from the keyboard, so its ring follows its focus.
Rectangle {
    required property Item target
    readonly property Control control: target as Control
    readonly property bool shows: control ? control.visualFocus : target.activeFocus

    objectName: "focusRing"
    x: 0
    y: 0
    width: target.width
    height: target.height
    z: 100
    radius: 8
    visible: shows
    color: "transparent"
    border.width: 2
    border.color: TovrinColor.accent
    Accessible.ignored: true
}
