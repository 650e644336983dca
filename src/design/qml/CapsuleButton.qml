import QtQuick
import Tovrin.Design

// A capsule-shaped button: filled with the primary action colour, or the soft chip.
PressableStyle {
    id: control
    property string title
    property bool isPrimary: false

    leftPadding: 13
    rightPadding: 13
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 32
    focusRadius: height / 2
    Accessible.name: title

    contentItem: Text {
        text: control.title
        textFormat: Text.PlainText
        font: TovrinFont.font(13.2, Font.DemiBold)
        color: control.isPrimary ? TovrinColor.onPrimaryAction : TovrinColor.text
        maximumLineCount: 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: height / 2
        color: control.isPrimary ? TovrinColor.primaryAction : TovrinColor.softChip
    }
}
