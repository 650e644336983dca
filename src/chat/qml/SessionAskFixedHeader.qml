import QtQuick
import Tovrin.Design
import Tovrin.Chat

// The row on top of the Ask screen: back (outside the chat panel), the title or, inside a
// lecture's side panel, the panel's tabs, and the clear button.
Item {
    id: root
    property string title
    property real widthScale: 1
    property bool canClear: false
    property bool isClearing: false
    property bool showsBack: false
    // The lecture side panel's tab header, shown in place of the title when set; it reads
    // `tutorTitle` from this header.
    property Component panelTabs: null
    readonly property string tutorTitle: SessionAskRules.headerTitle(root.title)
    signal back()
    signal clear()

    implicitHeight: 44 + 16

    Row {
        id: row
        y: 8
        height: 44
        spacing: 14

        Item {
            objectName: "askBackButton"
            visible: root.showsBack
            width: 38
            height: 44
            Accessible.role: Accessible.Button
            Accessible.name: "Back to session"
            Accessible.onPressAction: root.back()
            TovrinIcon {
                anchors.centerIn: parent
                name: "chevron.left"
                color: TovrinColor.text
                implicitWidth: 18
                implicitHeight: 18
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.back()
            }
        }
        Loader {
            objectName: "askPanelTabs"
            anchors.verticalCenter: parent.verticalCenter
            active: root.panelTabs !== null
            visible: active
            sourceComponent: root.panelTabs
        }
        Text {
            objectName: "askTitle"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.panelTabs === null
            width: Math.min(implicitWidth, root.width - clearButton.width - (root.showsBack ? 38 + 28 : 14))
            text: root.tutorTitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: TovrinFont.font(18, Font.DemiBold)
            color: TovrinColor.text
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    Item {
        id: clearButton
        objectName: "askClearButton"
        anchors.right: parent.right
        y: 8
        width: 44
        height: 44
        enabled: root.canClear && !root.isClearing
        opacity: enabled ? 1 : 0.35
        Accessible.role: Accessible.Button
        Accessible.name: "Clear chat"
        Accessible.onPressAction: if (enabled) root.clear()
        TovrinIcon {
            anchors.centerIn: parent
            name: "trash"
            color: TovrinColor.text
            implicitWidth: 18
            implicitHeight: 18
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.clear()
        }
    }
}
