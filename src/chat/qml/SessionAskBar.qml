import QtQuick
import Tovrin.Design

// The bar under a session that opens its Ask chat; it shows nothing while the chat panel is open.
Rectangle {
    id: root
    property bool isLecture: false
    property bool chatPanelOpen: false
    signal activated()

    visible: !root.chatPanelOpen
    color: TovrinColor.background
    implicitHeight: root.chatPanelOpen ? 0 : button.implicitHeight + 20

    Rectangle {
        id: button
        objectName: "askBarButton"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 10
        width: Math.min(720, root.width - 40)
        implicitHeight: row.implicitHeight + 24
        radius: 26
        color: TovrinColor.card
        opacity: mouse.pressed ? 0.8 : 1

        Accessible.role: Accessible.Button
        Accessible.name: label.text
        Accessible.description: root.isLecture ? "Open the lecture tutor" : "Open the session conversation"
        Accessible.onPressAction: root.activated()

        Row {
            id: row
            x: 18
            y: 12
            width: parent.width - 18 - 10
            spacing: 12
            TovrinIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "sparkles"
                color: TovrinColor.text
                implicitWidth: 18
                implicitHeight: 18
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: row.width - 18 - 32 - 2 * row.spacing
                text: root.isLecture ? "Ask about this lecture" : "Ask about this session"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: TovrinFont.font(15)
                color: TovrinColor.text
            }
            Rectangle {
                width: 32
                height: 32
                radius: 16
                color: TovrinColor.primaryAction
                TovrinIcon {
                    anchors.centerIn: parent
                    name: "arrow.up"
                    color: TovrinColor.onPrimaryAction
                    implicitWidth: 16
                    implicitHeight: 16
                }
            }
        }
        MouseArea {
            id: mouse
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.activated()
        }
    }
}
