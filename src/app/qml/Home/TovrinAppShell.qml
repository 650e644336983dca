import QtQuick
import Tovrin.App
import Tovrin.Design
import Tovrin.Services

// The signed-in window's layout: the sidebar, a one-pixel separator the window's full height,
// and the detail, kept clear of the title bar. It holds no navigation state: the sidebar reports
// choices through the navigator, and the detail is what the home view puts in.
Item {
    id: shell
    // The detail content.
    default property alias content: detail.data
    readonly property alias sidebar: sidebar
    // The sidebar deleted an item.
    signal deleted(string id)

    TovrinMacSidebar {
        id: sidebar
        objectName: "sidebar"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        onSettingsRequested: MacSettings.openLast()
        Connections {
            target: sidebar.model
            function onDeleted(id: string) { shell.deleted(id) }
        }
    }

    Rectangle {
        id: separator
        objectName: "shellSeparator"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: sidebar.right
        width: 1
        color: TovrinColor.separator
    }

    MacTitleBarInset {
        objectName: "shellDetail"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: separator.right
        anchors.right: parent.right

        Item {
            id: detail
            anchors.fill: parent
        }
    }
}
