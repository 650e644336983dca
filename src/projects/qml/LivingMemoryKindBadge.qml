import QtQuick
import Tovrin.Design

// The capsule naming a living-memory entry's kind, in the kind's colour.
Rectangle {
    id: root
    // Already in capitals.
    required property string label
    required property color tint

    readonly property font baseFont: TovrinFont.font(10.5, Font.Bold)

    radius: height / 2
    color: TovrinColor.kindBadgeFill(root.tint)
    implicitWidth: text.implicitWidth + 16
    implicitHeight: text.implicitHeight + 8
    Text {
        id: text
        anchors.centerIn: parent
        text: root.label
        textFormat: Text.PlainText
        font.family: root.baseFont.family
        font.pointSize: root.baseFont.pointSize
        font.weight: Font.Bold
        font.letterSpacing: 0.4
        // The kinds' colours are deep: on the black page their words take a lighter shade.
        color: TovrinColor.kindBadgeInk(root.tint, TovrinColor.dark)
    }
}
