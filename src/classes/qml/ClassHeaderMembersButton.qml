import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// The class header's member button: the people symbol with a count badge over its corner.
AbstractButton {
    id: root
    objectName: "class-header-members"
    property int count: 0

    Accessible.role: Accessible.Button
    Accessible.name: "Class members, " + root.count + " " + (root.count === 1 ? "person" : "people")
    Accessible.onPressAction: root.clicked()
    hoverEnabled: true
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: "Class members"

    implicitWidth: 30
    implicitHeight: 30
    background: Item {}
    contentItem: Item { // qmllint disable
        TovrinIcon {
            anchors.centerIn: parent
            name: "person.2"
            width: 18
            height: 18
            color: TovrinColor.text
        }
        Rectangle {
            objectName: "classMembersBadge"
            visible: root.count >= 1
            x: parent.width + 8 - width
            y: -5
            height: 16
            width: Math.max(16, badgeText.implicitWidth + (root.count >= 10 ? 8 : 0))
            radius: 8
            color: TovrinColor.primaryAction
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: String(root.count)
                textFormat: Text.PlainText
                font: TovrinFont.font(10, Font.DemiBold)
                color: TovrinColor.onPrimaryAction
            }
        }
    }
}
