import QtQuick
import Tovrin.Design

// Gives the keyboard back to what opened a surface (a sheet, a popover, the settings panel) once
// the surface closes: Escape, a choice or a click outside leaves the user where they were, not
// nowhere. The opener is the control a click that opened it pressed, else what had the focus; a
// ring shows on it again when a key opened the surface.
//
//   FocusReturn { shown: sheet.visible; within: sheet }
Item {
    id: keeper
    property bool shown: false
    // The surface that takes the focus while it is shown.
    property Item within: null
    property Item opener: null
    property bool openedByKey: false
    property Item lastOutside: null
    readonly property Item focusItem: keeper.Window.activeFocusItem

    function inside(item: Item): bool {
        for (let at = item; at; at = at.parent) {
            if (at === keeper.within)
                return true
        }
        return false
    }
    // A key acts on the focus (a menu's choice hands it back to what the menu served first); a
    // click on the control under the pointer, which a click does not focus.
    function takeOpener() {
        const byKey = DesktopKeys.lastActWasKey()
        const clicked = byKey ? null : DesktopKeys.lastActedOn()
        const focus = keeper.focusItem
        const outside = focus && !keeper.inside(focus) && focus !== keeper.Window.contentItem ? focus : keeper.lastOutside
        keeper.opener = clicked && !keeper.inside(clicked) ? clicked : outside
        keeper.openedByKey = byKey
    }
    // The focus stayed in the closed surface or fell back to what holds it: it went nowhere the
    // user chose (a choice that opened another surface keeps the focus there).
    function lost(): bool {
        const focus = keeper.focusItem
        if (!focus || keeper.inside(focus) || focus === keeper.Window.contentItem)
            return true
        for (let at = keeper.within; at; at = at.parent) {
            if (at === focus)
                return true
        }
        return false
    }
    function giveBack() {
        const back = keeper.opener
        keeper.opener = null
        if (back && back.visible && back.enabled && keeper.lost())
            back.forceActiveFocus(keeper.openedByKey ? Qt.TabFocusReason : Qt.OtherFocusReason)
    }
    onFocusItemChanged: if (!keeper.shown && keeper.focusItem && !keeper.inside(keeper.focusItem)) keeper.lastOutside = keeper.focusItem
    onShownChanged: {
        if (keeper.shown)
            keeper.takeOpener()
        else
            keeper.giveBack()
    }
    // A surface made as it opens is shown from the start.
    Component.onCompleted: if (keeper.shown) keeper.takeOpener()
}
