pragma ComponentBehavior: Bound

import QtQuick
import Tovrin.Design

// The face of a popover: the page colour with a hairline edge over a soft shadow. The shadow is
// rings of faint black, not a shader effect, so it draws on every renderer (the software one
// included).
Item {
    id: frame
    property real radius: 10
    property color color: TovrinColor.background

    Repeater {
        model: 6
        Rectangle {
            required property int index
            readonly property real spread: index + 1
            x: -spread
            y: -spread + 3
            width: frame.width + 2 * spread
            height: frame.height + 2 * spread
            radius: frame.radius + spread
            color: Qt.rgba(0, 0, 0, 0.025)
        }
    }
    Rectangle {
        objectName: "popoverFace"
        anchors.fill: parent
        radius: frame.radius
        color: frame.color
        border.width: 1
        border.color: TovrinColor.border
    }
}
