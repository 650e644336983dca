import QtQuick
import Tovrin.Design

// A round avatar with the first letter of a name.
Rectangle {
    id: root
    property string name
    property real size: 28

    implicitWidth: size
    implicitHeight: size
    radius: size / 2
    color: TovrinColor.softChip

    Text {
        anchors.centerIn: parent
        text: DesignRules.initialLetter(root.name)
        textFormat: Text.PlainText
        font: TovrinFont.font(0.46 * root.size, Font.DemiBold)
        color: TovrinColor.text
    }
}
