import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// A card's heading with its count at the trailing edge; an empty count shows nothing there.
RowLayout {
    id: header
    required property string title
    property string count

    Layout.fillWidth: true
    spacing: 8

    Text {
        text: header.title
        textFormat: Text.PlainText
        font: TovrinFont.font(17, Font.DemiBold)
        color: TovrinColor.text
        Layout.alignment: Qt.AlignBaseline
        Accessible.role: Accessible.Heading
        Accessible.name: header.title
    }
    Item { Layout.fillWidth: true }
    Text {
        objectName: "cardCount"
        visible: header.count.length > 0
        text: header.count
        textFormat: Text.PlainText
        font: TovrinFont.font(12, Font.Normal)
        color: TovrinColor.secondaryText
        Layout.alignment: Qt.AlignBaseline
        Accessible.role: Accessible.StaticText
        Accessible.name: header.count
    }
}
