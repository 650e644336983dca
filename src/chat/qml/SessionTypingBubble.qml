import QtQuick
import Tovrin.Design

// The status line while an answer is on its way: the server's words, no animation of its own.
Item {
    id: root
    property string status

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight + 20
    Accessible.role: Accessible.StaticText
    Accessible.name: root.status

    Text {
        id: label
        y: 10
        width: parent.width
        text: root.status
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: TovrinFont.font(14)
        color: TovrinColor.secondaryText
    }
}
