import QtQuick
import Tovrin.Design
import Tovrin.Chat

// The author's initials on a circle whose colour follows from the author's id, the same on
// every device.
Item {
    id: root
    property string initials
    property string seed
    readonly property real hue: DiscussionRowRules.hue(seed)

    implicitWidth: 32
    implicitHeight: 32
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Qt.hsva(root.hue, 0.18, 0.96, 1)
    }
    Text {
        anchors.centerIn: parent
        text: root.initials === "" ? "?" : root.initials
        textFormat: Text.PlainText
        font: TovrinFont.font(12, Font.DemiBold)
        color: Qt.hsva(root.hue, 0.45, 0.36, 1)
    }
}
