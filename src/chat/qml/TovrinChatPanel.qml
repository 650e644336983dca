import QtQuick
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Chat

// The resizable chat panel on the right of a screen, placed last in the screen's row: the
// resize edge, then the chat (the items given to it) filling the height at the panel's width.
// Every screen that shows it keeps the width in the one stored setting, so the width the user
// chose follows from one screen to the next.
RowLayout {
    id: root
    // The width offered to the whole screen area (content, edge and panel).
    required property real availableWidth
    // The item the chat fills.
    readonly property alias panel: panel
    readonly property alias panelWidth: widths.panelWidth
    property alias panelName: panel.objectName
    default property alias chat: panel.data

    spacing: 0
    Layout.fillHeight: true

    TovrinChatPanelModel {
        id: widths
        availableWidth: root.availableWidth
    }
    TovrinChatPanelEdge {
        panel: widths
        Layout.fillHeight: true
    }
    Rectangle {
        id: panel
        color: TovrinColor.backgroundWarm
        Layout.preferredWidth: widths.panelWidth
        Layout.fillHeight: true
    }
}
