pragma ComponentBehavior: Bound

import QtQuick
import Tovrin.Design

// The press look and behaviour of the sign-in buttons, made of Qt Quick's own items so the
// sign-in page draws without Qt Quick Controls: a little smaller and lighter while held; Tab
// reaches it and Space, Return or keypad Enter press it, as a button of the controls; a click
// never takes focus.
Item {
    id: control
    property string text
    property real padding: 0
    property real leftPadding: padding
    property real rightPadding: padding
    property real topPadding: padding
    property real bottomPadding: padding
    readonly property real availableWidth: Math.max(0, width - leftPadding - rightPadding)
    // Held by the pointer or by Space.
    readonly property bool pressed: pointer.containsPress || keyHeld
    readonly property bool down: pressed
    property bool keyHeld: false
    // Off where the button shows its press in its own way.
    property bool pressLook: true
    signal clicked()

    activeFocusOnTab: enabled
    scale: control.pressLook && control.down ? 0.97 : 1.0
    opacity: control.pressLook && control.down ? 0.85 : 1.0
    Behavior on scale { enabled: control.pressLook; NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
    Behavior on opacity { enabled: control.pressLook; NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.focusable: true
    Accessible.onPressAction: if (control.enabled) control.clicked()

    function pressKey(key: int): bool {
        return key === Qt.Key_Space || key === Qt.Key_Return || key === Qt.Key_Enter
    }
    Keys.onPressed: (event) => {
        if (control.pressKey(event.key) && !event.isAutoRepeat) {
            control.keyHeld = true
            event.accepted = true
        }
    }
    Keys.onReleased: (event) => {
        if (control.pressKey(event.key) && !event.isAutoRepeat && control.keyHeld) {
            control.keyHeld = false
            event.accepted = true
            control.clicked()
        }
    }
    // Its keyboard focus ring, drawn as the controls' own: a click never gives it focus, so the
    // ring follows its focus. Made the first time focus comes, then kept.
    property real focusRadius: 8
    property Item focusFrame: null
    onActiveFocusChanged: {
        if (!activeFocus)
            keyHeld = false
        else if (focusFrame === null)
            focusFrame = focusFrameMaker.createObject(control) as Item
    }
    Component {
        id: focusFrameMaker
        Rectangle {
            objectName: "focusRing"
            width: control.width
            height: control.height
            z: 100
            radius: control.focusRadius
            visible: control.activeFocus
            color: "transparent"
            border.width: 2
            border.color: TovrinColor.accent
            Accessible.ignored: true
        }
    }
    onEnabledChanged: if (!enabled) keyHeld = false

    MouseArea {
        id: pointer
        anchors.fill: parent
        onClicked: control.clicked()
    }
}
