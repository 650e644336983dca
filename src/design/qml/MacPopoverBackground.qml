import QtQuick
import Tovrin.Design

// The face of a popover: the page colour with a hairline edge over a soft shadow. The shadow is
// rings of faint black, not a shader effect, so it draws on every renderer (the software one
// included).
Item {
    id: frame
    property real radius: 10
    property color color: TovrinColor.background

    MacSheetShadow {
        anchors.fill: parent
        radius: frame.radius
    }
    Rectangle {
        objectName: "popoverFace"
        anchors.fill: parent
        radius: frame.radius
        color: frame.color
        border.width: 1
        border.color: TovrinColor.edge
    }
}
