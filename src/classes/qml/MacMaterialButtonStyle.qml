import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// The small bordered button of the lecture materials views; `destructive` draws its label red.
// A button with an icon and no text shows the icon in the label's place.
AbstractButton {
    id: control
    property bool destructive: false
    property string iconName

    font: TovrinFont.font(12.5, Font.Medium)
    leftPadding: 10
    rightPadding: 10
    topPadding: 0
    bottomPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 28
    opacity: enabled ? 1 : 0.45
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: text

    readonly property color labelColor: destructive ? TovrinColor.systemRed : TovrinColor.text
    readonly property bool iconOnly: iconName.length > 0 && text.length === 0

    contentItem: Item {
        implicitWidth: control.iconOnly ? 12 : children[0].implicitWidth
        implicitHeight: children[0].implicitHeight
        Text {
            anchors.centerIn: parent
            visible: !control.iconOnly
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: control.labelColor
            maximumLineCount: 1
        }
        TovrinIcon {
            anchors.centerIn: parent
            visible: control.iconOnly
            width: 12
            height: 12
            name: control.iconName
            color: control.labelColor
        }
    }
    background: Rectangle {
        radius: 7
        color: control.down ? TovrinColor.softChip : TovrinColor.background
        border.width: 1
        border.color: TovrinColor.border
    }
}
