import QtQuick
import Tovrin.Design
import Tovrin.Services
import Tovrin.Settings

// The layer over the whole window that holds the settings panel above a dimmed backdrop while
// the panel is open and the account signed in. A click around the panel, Escape (once no sheet
// of a pane is open above it) and signing out close it.
Item {
    id: overlay
    objectName: "settingsOverlay"
    property alias signedIn: rules.signedIn
    // What the panel's panes are made from.
    required property SettingsServices services
    readonly property bool shown: rules.shown
    readonly property MacSettingsPanel panel: panelItem

    // The fade: in over 160 ms, out over 120 ms. Opening, it starts at a fifth, where a fade from
    // nothing stands at its first frame, so the frame that first draws the panel already shows it
    // (from nothing, that frame would draw nothing and the panel would wait for the next one).
    property real fade: shown ? 1 : 0
    Behavior on fade {
        NumberAnimation { duration: overlay.shown ? 160 : 120; easing.type: Easing.OutQuad }
    }
    visible: opacity > 0
    opacity: shown ? 1 - 0.8 * (1 - fade) : fade

    MacSettingsOverlayModel { id: rules }
    FocusReturn {
        shown: overlay.shown
        within: panelItem
    }

    // The keyboard goes into the panel as it opens (once shown: a hidden item takes no focus):
    // the next Tab reaches its first page's row.
    onShownChanged: if (shown && visible) panelItem.forceActiveFocus()
    onVisibleChanged: if (shown && visible) panelItem.forceActiveFocus()

    Rectangle {
        objectName: "settingsBackdrop"
        anchors.fill: parent
        color: TovrinColor.scrim
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onClicked: rules.close()
            onWheel: wheel => wheel.accepted = true
        }
    }

    MacSettingsPanel {
        id: panelItem
        services: overlay.services
        readonly property size fitted: rules.panelSize(Qt.size(overlay.width, overlay.height))
        width: fitted.width
        height: fitted.height
        anchors.centerIn: parent
        appVersion: rules.appVersion
        scale: overlay.shown ? 1 : 0.98
        Behavior on scale {
            NumberAnimation { duration: overlay.shown ? 160 : 120; easing.type: Easing.OutQuad }
        }
        // Clicks on the panel stay the panel's own.
        MouseArea {
            anchors.fill: parent
            z: -1
            acceptedButtons: Qt.AllButtons
        }
    }

    // A sheet open above the panel takes Escape first.
    Shortcut {
        sequences: [StandardKey.Cancel] // qmllint disable unqualified
        enabled: overlay.shown
        onActivated: rules.close()
    }
}
