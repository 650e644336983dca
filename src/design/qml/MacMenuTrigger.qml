import QtQuick
import Tovrin.Design
import QtQuick.Controls.Basic

// An invisible overlay that opens a menu; lay it over an icon so the icon's whole area opens
// it. `items` is a function returning the entries, asked afresh on every opening:
// {title, systemImage, action, enabled (true when left out)} for an entry, {title, systemImage, children: [...]} for a
// submenu, and null for a separator line.
Item {
    id: root
    property string label
    property var items: function () { return [] }
    // The open menu, while one is open.
    property Menu menu: null

    Accessible.role: Accessible.ButtonMenu
    Accessible.name: label
    Accessible.onPressAction: open()

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onPressed: root.open()
    }

    function open() {
        if (menu)
            menu.close()
        const source = root.items
        const list = typeof source === "function" ? source() : source
        const m = buildMenu(list || [], root)
        menu = m
        // Bound to this trigger, so nothing runs once the trigger is gone.
        m.closed.connect(root, function () {
            if (root.menu === m)
                root.menu = null
            // After the chosen entry's action has run.
            Qt.callLater(function () { m.destroy() })
        })
        m.popup(root, 0, root.height + 4)
    }

    function buildMenu(list, owner) {
        const m = menuComponent.createObject(owner)
        for (let i = 0; i < list.length; ++i) {
            const entry = list[i]
            if (entry === null || entry === undefined) {
                m.addItem(separatorComponent.createObject(m.contentItem))
            } else if (Array.isArray(entry.children)) {
                const sub = buildMenu(entry.children, m)
                sub.title = entry.title || ""
                m.addMenu(sub)
            } else {
                m.addItem(itemComponent.createObject(m.contentItem, {
                    text: entry.title || "",
                    iconName: entry.systemImage || "",
                    enabled: entry.enabled !== false,
                    run: entry.action || null
                }))
            }
        }
        return m
    }

    Component {
        id: menuComponent
        Menu {
            palette.window: TovrinColor.cardRaised
            palette.windowText: TovrinColor.text
            font: MacType.body
        }
    }
    Component {
        id: itemComponent
        MenuItem {
            property string iconName
            property var run: null
            icon.source: DesignRules.iconUrl(iconName)
            icon.color: TovrinColor.text
            icon.width: 14
            icon.height: 14
            onTriggered: {
                const action = run
                if (typeof action === "function")
                    action()
            }
        }
    }
    Component {
        id: separatorComponent
        MenuSeparator {}
    }
}
