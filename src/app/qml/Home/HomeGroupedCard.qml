import QtQuick
import Tovrin.Design

// A white card (the palette's card when dark) of stacked rows with one rounded outline; rows
// bring their own dividers.
Item {
    id: card
    default property alias rows: column.data

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: TovrinColor.surface
    }
    Column {
        id: column
        width: card.width
    }
    // The outline lies over the rows, so a hovered row keeps the card's edge.
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: "transparent"
        border.width: 1
        border.color: TovrinColor.separator
    }
}
