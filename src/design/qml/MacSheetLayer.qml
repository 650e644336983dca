import QtQuick
import QtQuick.Controls
import Tovrin.Design

// Where a page's sheets show: lifted into the window's overlay, so the dimming covers the
// whole window (the sidebar and the strip under the title bar too) and blocks clicks there;
// the sheets inside are laid out in the whole window. It shows while `shown` and its page
// (`host`) is visible, so a sheet never stays over a page pushed on top.
//
//   MacSheetLayer { host: root; shown: model.showInfo; InfoSheet { anchors.centerIn: parent; ... } }
Item {
    id: layer
    property bool shown: false
    property Item host: null
    default property alias content: holder.data

    parent: Overlay.overlay
    anchors.fill: parent
    visible: layer.shown && (layer.host === null || layer.host.visible)

    Rectangle {
        objectName: "sheetScrim"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.25)
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
        }
    }
    Item {
        id: holder
        anchors.fill: parent
    }
}
