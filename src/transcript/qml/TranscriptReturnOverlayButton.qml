import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// The round button that brings the transcript back to the row being played. It holds no state:
// the card decides when it shows and which way it points.
AbstractButton {
    id: root
    // 0: the current row lies above, 1: below.
    property int direction: 1

    implicitWidth: 54
    implicitHeight: 54
    Accessible.role: Accessible.Button
    Accessible.name: "Return to current transcript position"
    Accessible.onPressAction: root.clicked()

    background: Item {
        // The shadow: black at 0.11, 14 wide, 8 down.
        Rectangle {
            x: -3
            y: 8 - 3
            width: parent.width + 6
            height: parent.height + 6
            radius: width / 2
            color: TovrinColor.softShadow
        }
        Rectangle {
            x: -1
            y: 8 - 1
            width: parent.width + 2
            height: parent.height + 2
            radius: width / 2
            color: TovrinColor.softShadow
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: TovrinColor.cardRaised
            border.width: 0.85
            border.color: TovrinColor.returnButtonEdge
        }
    }
    contentItem: Item {
        TovrinIcon {
            anchors.centerIn: parent
            name: root.direction === 0 ? "arrow.up" : "arrow.down"
            width: 20
            height: 20
            color: TovrinColor.returnButtonGlyph
        }
    }
}
