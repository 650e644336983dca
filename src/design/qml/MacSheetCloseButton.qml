import QtQuick
import Tovrin.Design
import QtQuick.Controls.Basic

// The round close button in a sheet's top-trailing corner; Escape does the same.
AbstractButton {
    id: root
    anchors.top: parent ? parent.top : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.margins: 14
    width: 28
    height: 28
    padding: 0
    focusPolicy: Qt.TabFocus
    FocusRing { target: root; radius: width / 2 }

    Accessible.name: "Close"
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: "Close"

    background: Rectangle {
        radius: width / 2
        color: TovrinColor.softChip
    }
    contentItem: Item {
        TovrinIcon {
            anchors.centerIn: parent
            width: 12
            height: 12
            name: "xmark"
            color: TovrinColor.secondaryText
        }
    }

    Shortcut {
        sequences: [StandardKey.Cancel] // qmllint disable unqualified
        enabled: root.visible
        onActivated: root.clicked()
    }
}
