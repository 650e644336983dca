import QtQuick
import Tovrin.Design

// The look of one suggested question; the screen wraps it in a button of its own.
Rectangle {
    id: root
    property string title

    implicitWidth: label.implicitWidth + 20
    implicitHeight: 26
    radius: 8
    color: TovrinColor.softChip

    Text {
        id: label
        anchors.centerIn: parent
        text: root.title
        textFormat: Text.PlainText
        font: TovrinFont.font(12.5, Font.Medium)
        color: TovrinColor.text
    }
}
