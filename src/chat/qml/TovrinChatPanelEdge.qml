import QtQuick
import Tovrin.Design
import Tovrin.Chat

// The chat panel's left edge: a hairline with a 7-point grip; dragging it left widens the
// panel. The width is stored when the drag ends.
Item {
    id: root
    required property TovrinChatPanelModel panel

    implicitWidth: 7
    Accessible.role: Accessible.Separator
    Accessible.name: "Resize chat"

    Rectangle {
        x: 3
        width: 1
        height: parent.height
        color: TovrinColor.separator
    }
    MouseArea {
        id: grip
        objectName: "chatPanelResizeEdge"
        property real startX: 0
        anchors.fill: parent
        cursorShape: Qt.SplitHCursor
        // A press counts as a drag that has not moved yet, so a click stores the width shown.
        onPressed: function (mouse) {
            startX = grip.mapToGlobal(mouse.x, 0).x
            root.panel.dragChanged(0)
        }
        onPositionChanged: function (mouse) {
            if (pressed)
                root.panel.dragChanged(grip.mapToGlobal(mouse.x, 0).x - startX)
        }
        onReleased: root.panel.dragEnded()
        onCanceled: root.panel.dragEnded()
    }
}
