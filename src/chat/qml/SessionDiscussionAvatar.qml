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
        color: TovrinColor.avatarFill(root.hue)
    }
    Text {
        anchors.centerIn: parent
        text: root.initials === "" ? "?" : root.initials
        textFormat: Text.PlainText
        font: TovrinFont.font(12, Font.DemiBold)
        color: TovrinColor.avatarInk(root.hue)
    }
}
