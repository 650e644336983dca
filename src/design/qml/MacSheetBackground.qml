import QtQuick
import Tovrin.Design

// The face of every sheet and dialog that draws its own content (MacSheet draws the same face):
// the page colour, rounded, with an edge that shows on the black page and a soft shadow.
//
//   Popup { background: MacSheetBackground {} }
Rectangle {
    id: face
    radius: 14
    color: TovrinColor.background
    border.width: 1
    border.color: TovrinColor.edge

    MacSheetShadow {
        z: -1
        anchors.fill: parent
        radius: face.radius
    }
}
