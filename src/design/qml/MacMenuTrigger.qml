import QtQuick
import QtQuick.Templates as T
import Tovrin.Design

// An invisible overlay that opens a menu; lay it over an icon so the icon's whole area opens
// it. `items` is a function returning the entries, asked afresh on every opening:
// {title, systemImage, action, enabled (true when left out)} for an entry, {title, systemImage, children: [...]} for a
// submenu, and null for a separator line. A Tab stop: Space, Return or Down opens the menu on its
// first entry, whose entries the arrows then walk. However the menu closes (Escape, a choice, a
// click outside) the keyboard goes back to `focusBack`, with its ring when a key opened it.
Item {
    id: root
    property string label
    property var items: function () { return [] }
    // The open menu, while one is open.
    property T.Menu menu: null
    // The corners of the focus ring, as the icon's face under the trigger.
    property real focusRadius: 6
    // What takes the keyboard back once the menu closes: the trigger, or the item it serves.
    property Item focusBack: root

    Accessible.role: Accessible.ButtonMenu
    Accessible.name: label
    Accessible.onPressAction: open(true)
    activeFocusOnTab: true
    Keys.onSpacePressed: open(true)
    Keys.onReturnPressed: open(true)
    Keys.onEnterPressed: open(true)
    Keys.onDownPressed: open(true)

    FocusRing { target: root; radius: root.focusRadius }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onPressed: root.open(false)
    }

    // Whether a key opened the open menu, and whether one of its entries was chosen.
    property bool openedByKey: false
    property bool chose: false
    function giveFocusBack() {
        const back = root.focusBack
        if (back && back.visible && back.enabled)
            back.forceActiveFocus(root.openedByKey ? Qt.TabFocusReason : Qt.OtherFocusReason)
    }

    function open(byKey: bool) {
        root.popupAt(root, 0, root.height + 4, byKey)
    }
    // Opens the menu at a place in `at` (a row's right click opens it under the pointer).
    function popupAt(at: Item, x: real, y: real, byKey: bool) {
        if (menu)
            menu.close()
        const source = root.items
        const list = typeof source === "function" ? source() : source
        const m = buildMenu(list || [], root)
        menu = m
        openedByKey = byKey
        chose = false
        // Bound to this trigger, so nothing runs once the trigger is gone.
        m.closed.connect(root, function () {
            if (!root)
                return
            if (root.menu === m)
                root.menu = null
            // Escape or a click outside: the focus left with the menu.
            if (!root.chose)
                root.giveFocusBack()
            // After the chosen entry's action has run.
            Qt.callLater(function () { m.destroy() })
        })
        m.popup(at, x, y)
        // From the keyboard the first entry takes the focus, so a screen reader says it.
        if (byKey)
            m.currentIndex = 0
    }

    // The menu's parts come from a file of their own, loaded with the first menu a trigger opens:
    // a screen full of triggers does not load the menu's types with itself.
    property var parts: null
    function menuParts() {
        if (!parts)
            parts = Qt.createComponent("MacMenuParts.qml").createObject(root)
        return parts
    }

    // An entry's action, run once the keyboard is back where the menu opened: the action may open
    // a sheet, which then gives the focus back there too.
    function chosen(action) {
        return function () {
            root.chose = true
            root.giveFocusBack()
            if (typeof action === "function")
                action()
        }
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
                    run: root.chosen(entry.action)
                }))
            }
        }
        return m
    }
}
