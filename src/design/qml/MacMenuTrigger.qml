import QtQuick
import QtQuick.Templates as T
import Tovrin.Design

// An invisible overlay that opens a menu; lay it over an icon so the icon's whole area opens
// it. `items` is a function returning the entries, asked afresh on every opening:
// {title, systemImage, action, enabled (true when left out)} for an entry, {title, systemImage, children: [...]} for a
// submenu, and null for a separator line. A Tab stop: Space, Return or Down opens the menu, whose
// entries the arrows then walk.
Item {
    id: root
    property string label
    property var items: function () { return [] }
    // The open menu, while one is open.
    property T.Menu menu: null
    // The corners of the focus ring, as the icon's face under the trigger.
    property real focusRadius: 6

    Accessible.role: Accessible.ButtonMenu
    Accessible.name: label
    Accessible.onPressAction: open()
    activeFocusOnTab: true
    Keys.onSpacePressed: open()
    Keys.onReturnPressed: open()
    Keys.onEnterPressed: open()
    Keys.onDownPressed: open()

    FocusRing { target: root; radius: root.focusRadius }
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

    // The menu's parts come from a file of their own, loaded with the first menu a trigger opens:
    // a screen full of triggers does not load the menu's types with itself.
    property var parts: null
    function menuParts() {
        if (!parts)
            parts = Qt.createComponent("MacMenuParts.qml").createObject(root)
        return parts
    }

    function buildMenu(list, owner) {
        const m = root.menuParts().menu.createObject(owner)
        for (let i = 0; i < list.length; ++i) {
            const entry = list[i]
            if (entry === null || entry === undefined) {
                m.addItem(root.menuParts().separator.createObject(m.contentItem))
            } else if (Array.isArray(entry.children)) {
                const sub = buildMenu(entry.children, m)
                sub.title = entry.title || ""
                m.addMenu(sub)
            } else {
                m.addItem(root.menuParts().item.createObject(m.contentItem, {
                    text: entry.title || "",
                    iconName: entry.systemImage || "",
                    enabled: entry.enabled !== false,
                    run: entry.action || null
                }))
            }
        }
        return m
    }
}
