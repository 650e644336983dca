import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// The parts of a trigger's menu (MacMenuTrigger): the menu, an entry and a separator line.
QtObject {
    readonly property Component menu: Component {
        Menu {
            palette.window: TovrinColor.cardRaised
            palette.windowText: TovrinColor.text
            // The menu's edge, which shows on the black page.
            palette.dark: TovrinColor.edge
            font: MacType.body
        }
    }
    readonly property Component item: Component {
        MenuItem {
            property string iconName
            property var run: null
            icon.source: DesignRules.iconUrl(iconName)
            icon.color: TovrinColor.text
            // Made before the menu holds it: it takes the menu's words colour itself.
            palette.windowText: TovrinColor.text
            icon.width: 14
            icon.height: 14
            onTriggered: {
                const action = run
                if (typeof action === "function")
                    action()
            }
        }
    }
    readonly property Component separator: Component {
        MenuSeparator {}
    }
}
