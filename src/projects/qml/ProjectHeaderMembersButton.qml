import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// The project header's member button: the first member's initials, "+n" for the others, and
// the invite or people symbol. A click runs the owner's action once.
AbstractButton {
    id: root
    objectName: "project-header-members"
    property int count: 0
    property string firstInitials: ""
    property bool canInvite: false

    readonly property string label: "Project members, " + root.count + " " + (root.count === 1 ? "person" : "people")
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.description: root.canInvite ? "View members and invite someone to this project" : "View project members"
    Accessible.onPressAction: root.clicked()

    implicitWidth: Math.max(30, row.implicitWidth + 10)
    implicitHeight: Math.max(30, row.implicitHeight)
    background: Item {}
    contentItem: Item { // qmllint disable
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            Rectangle {
                visible: root.count > 0
                width: 24
                height: 24
                radius: 12
                color: TovrinColor.softChip
                border.color: TovrinColor.border
                border.width: 0.75
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    anchors.centerIn: parent
                    text: root.firstInitials
                    textFormat: Text.PlainText
                    font: TovrinFont.font(10, Font.Medium)
                    color: TovrinColor.secondaryText
                }
            }
            Text {
                visible: root.count >= 2
                text: "+" + (root.count - 1)
                textFormat: Text.PlainText
                font: TovrinFont.font(11, Font.Medium)
                color: TovrinColor.secondaryText
                anchors.verticalCenter: parent.verticalCenter
            }
            TovrinIcon {
                name: root.canInvite ? "person.badge.plus" : "person.2"
                width: 16
                height: 16
                color: TovrinColor.secondaryText
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
