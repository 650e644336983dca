import QtQuick
import Tovrin.Design

// Holds the place of a session view that is not built yet: its name, quietly.
Rectangle {
    id: root
    required property string name
    implicitWidth: 320
    implicitHeight: 120
    radius: 16
    color: TovrinColor.card
    border.color: TovrinColor.border
    Accessible.role: Accessible.StaticText
    Accessible.name: root.name

    Text {
        anchors.centerIn: parent
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.name
        textFormat: Text.PlainText
        font: MacType.body
        color: TovrinColor.secondaryText
    }
}
