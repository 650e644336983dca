import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// The header's share button: the share symbol with a badge of how many people have access.
AbstractButton {
    id: control
    property int count: 0
    property bool isLecture: false

    objectName: "session-header-share"
    implicitWidth: 30
    implicitHeight: 30
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: "Share " + (isLecture ? "lecture" : "session") + (count < 1 ? "" : ", shared with " + count)
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: count < 1 ? "Share" : "Shared with " + count + " " + (count === 1 ? "person" : "people")

    contentItem: Item {
        TovrinIcon {
            anchors.centerIn: parent
            name: "square.and.arrow.up"
            width: 16
            height: 16
            color: TovrinColor.text
        }
    }
    background: null

    Rectangle {
        objectName: "shareBadge"
        visible: control.count >= 1
        x: control.width - width + 8
        y: -5
        height: 16
        width: Math.max(16, badgeText.implicitWidth + (control.count >= 10 ? 8 : 0))
        radius: height / 2
        color: TovrinColor.primaryAction
        Text {
            id: badgeText
            anchors.centerIn: parent
            text: control.count
            textFormat: Text.PlainText
            font: TovrinFont.font(10, Font.DemiBold)
            color: TovrinColor.onPrimaryAction
        }
    }
}
