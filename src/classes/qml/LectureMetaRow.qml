import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// A line of small secondary text with an optional accessory at its trailing end.
RowLayout {
    id: row
    required property string text
    default property alias accessory: trailing.data

    spacing: 10
    Text {
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        text: row.text
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font: TovrinFont.font(13)
        color: TovrinColor.secondaryText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Item {
        id: trailing
        Layout.leftMargin: 8
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }
}
