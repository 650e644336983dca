import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// The bar above the project chat: its title, the pinned asks (when any) and the clear button.
// The chat always sits in the side panel, so there is no back control.
Item {
    id: root
    property bool canClear: false
    property bool isClearing: false
    // The pins button, shown before the clear button; empty when nothing is pinned.
    default property alias pins: pinsSlot.data
    signal clear()

    implicitHeight: 44

    Row {
        anchors.verticalCenter: parent.verticalCenter
        Text {
            objectName: "askTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: "Ask Tovrin"
            textFormat: Text.PlainText
            font: MacType.section
            color: TovrinColor.text
        }
    }

    Row {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Item {
            id: pinsSlot
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: 28
        }
        Item {
            id: clearButton
            objectName: "askClearButton"
            width: 28
            height: 28
            enabled: root.canClear && !root.isClearing
            opacity: enabled ? 1 : 0.35
            Accessible.role: Accessible.Button
            Accessible.name: "Clear chat"
            Accessible.onPressAction: if (clearButton.enabled) root.clear()
            ToolTip.visible: clearMouse.containsMouse
            ToolTip.text: "Clear chat"
            ToolTip.delay: 600
            TovrinIcon {
                anchors.centerIn: parent
                name: "trash"
                color: TovrinColor.text
                implicitWidth: 13
                implicitHeight: 13
            }
            MouseArea {
                id: clearMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.clear()
            }
        }
    }
}
