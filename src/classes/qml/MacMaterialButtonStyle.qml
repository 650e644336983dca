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

    contentItem: Item {
        implicitWidth: control.iconName.length > 0 && control.text.length === 0 ? 12 : label.implicitWidth
        implicitHeight: label.implicitHeight
        Text {
            id: label
            anchors.centerIn: parent
            visible: !(control.iconName.length > 0 && control.text.length === 0)
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: control.labelColor
            maximumLineCount: 1
        }
        TovrinIcon {
            anchors.centerIn: parent
            visible: !label.visible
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
