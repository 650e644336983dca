import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// The parts of a trigger's menu (MacMenuTrigger): the menu, an entry and a separator line.
QtObject {
    readonly property Component menu: Component {
        MacMenu {}
    }
    readonly property Component item: Component {
        MacMenuItem {
            property string iconName
            property var run: null
            icon.source: DesignRules.iconUrl(iconName)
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
        MacMenuSeparator {}
    }
}
