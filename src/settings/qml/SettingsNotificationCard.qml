import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// A block of switch rows framed as a card: 16 of inner margin, rounded 10, a hairline edge.
Rectangle {
    id: card
    default property alias content: rows.data

    Layout.fillWidth: true
    implicitHeight: rows.implicitHeight + 32
    radius: 10
    color: TovrinColor.card
    border.width: 1
    border.color: TovrinColor.notificationCardBorder
    opacity: enabled ? 1 : 0.55

    ColumnLayout {
        id: rows
        x: 16
        y: 16
        width: card.width - 32
        spacing: 14
    }
}
