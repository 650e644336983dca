import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// "Practice with Tovrin": starts the tutor on one item of the exam sheet.
AbstractButton {
    id: control
    implicitWidth: implicitContentWidth + leftPadding + 14
    implicitHeight: 28
    leftPadding: 14
    Accessible.role: Accessible.Button
    Accessible.name: "Practice with Tovrin"
    background: MacSheetBackground {}
    contentItem: Row {
        spacing: 6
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
