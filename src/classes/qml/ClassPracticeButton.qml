import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// "Practice with Tovrin": starts the tutor on one item of the exam sheet.
AbstractButton {
    id: control
    implicitWidth: label.implicitWidth + 28
    implicitHeight: 28
    Accessible.role: Accessible.Button
    Accessible.name: "Practice with Tovrin"
    background: Rectangle { radius: 14; color: TovrinColor.background }
    contentItem: Row {
        id: label
        spacing: 6
        leftPadding: 14
        TovrinIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 13
            height: 13
            name: "sparkles"
            color: TovrinColor.text
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Practice with Tovrin"
            font: TovrinFont.font(13, Font.DemiBold)
            color: TovrinColor.text
        }
    }
}
