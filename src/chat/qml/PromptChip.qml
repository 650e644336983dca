import QtQuick
import Tovrin.Design

// One suggested question, a Tab stop: a click, Space or Return asks it (`activated`).
Rectangle {
    id: root
    property string title
    signal activated()

    implicitWidth: label.implicitWidth + 20
    implicitHeight: 26
    radius: 8
    color: TovrinColor.softChip
    activeFocusOnTab: true
    Keys.onSpacePressed: root.activated()
    Keys.onReturnPressed: root.activated()
    Keys.onEnterPressed: root.activated()
    FocusRing { target: root; radius: 8 }

    Text {
        id: label
        anchors.centerIn: parent
        text: root.title
        textFormat: Text.PlainText
        font: TovrinFont.font(12.5, Font.Medium)
        color: TovrinColor.text
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: root.activated()
    }
}
