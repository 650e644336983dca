import QtQuick
import Tovrin.Design

// Where a page's sheets show: lifted to the top of the window's content, so the dimming covers
// the whole window (the sidebar and the strip under the title bar too) and blocks clicks there;
// the sheets inside are laid out in the whole window, and popups (menus, dialogs) still open
// above them. It shows while `shown` and its page (`host`) is visible, so a sheet never stays
// over a page pushed on top.
//
//   MacSheetLayer { host: root; shown: model.showInfo; InfoSheet { anchors.centerIn: parent; ... } }
Item {
    id: layer
    property bool shown: false
    property Item host: null
    default property alias content: holder.data

    // The host's window, not this item's: this one has none until it is lifted.
    readonly property Item windowContent: layer.host ? layer.host.Window.contentItem : null
    parent: layer.windowContent ? layer.windowContent : layer.host
    z: 1000
    anchors.fill: parent
    visible: layer.shown && (layer.host === null || layer.host.visible)

    Rectangle {
        objectName: "sheetScrim"
        anchors.fill: parent
        color: TovrinColor.scrim
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
        }
    }
    Item {
        id: holder
        anchors.fill: parent
    }
    FocusReturn {
        shown: layer.visible
        within: holder
    }
}
