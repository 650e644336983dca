import QtQuick
import Tovrin.Design

// The card of the study page: its content in a column, 14 apart, 18 inside every edge.
Rectangle {
    id: panel
    default property alias content: column.data
    property alias spacing: column.spacing

    implicitHeight: column.implicitHeight + 36
    radius: 20
    color: TovrinColor.card

    Column {
        id: column
        x: 18
        y: 18
        width: panel.width - 36
        spacing: 14
    }
}
