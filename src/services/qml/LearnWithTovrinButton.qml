import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Tovrin.Design

// The capsule that offers the tutor: a graduation cap and a title on the soft chip; the whole
// capsule is the click target.
AbstractButton {
    id: control
    property string title
    // The hover tip.
    property string help
    signal activated()

    leftPadding: 11
    rightPadding: 11
    implicitHeight: 28
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    hoverEnabled: true
    onClicked: control.activated()

    Accessible.role: Accessible.Button
    Accessible.name: control.title
    Accessible.description: control.help
    Accessible.onPressAction: control.activated()
    ToolTip.visible: control.hovered && control.help !== ""
    ToolTip.delay: 600
    ToolTip.text: control.help

    contentItem: Row {
        spacing: 6
        TovrinIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "graduationcap"
            width: 14
            height: 14
            color: TovrinColor.text
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.title
            textFormat: Text.PlainText
            font: TovrinFont.font(12.5, Font.DemiBold)
            color: TovrinColor.text
        }
    }
    background: Rectangle {
        radius: height / 2
        color: TovrinColor.softChip
    }
}
