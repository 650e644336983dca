import QtQuick
import Tovrin.Design

// A quoted lecture passage beside a thin bar, under its label when there is one.
Item {
    id: block
    required property string passage
    property string label

    implicitHeight: column.implicitHeight

    Rectangle {
        width: 3
        height: block.height
        radius: 1.5
        color: TovrinColor.separator
    }
    Column {
        id: column
        x: 12
        width: block.width - 12
        spacing: 6
        Text {
            visible: block.label.length > 0
            width: column.width
            text: block.label
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: TovrinFont.font(12, Font.DemiBold)
            color: TovrinColor.secondaryText
        }
        Text {
            width: column.width
            text: block.passage
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            lineHeight: 1.15
            font: Qt.font({ family: TovrinFont.font(15).family, pixelSize: 15, italic: true })
            color: TovrinColor.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
