import QtQuick

// Gives the keyboard back to what had it before a surface (a sheet, a popover, the settings
// panel) opened, once the surface closes: Escape leaves the user where they were, not nowhere.
//
//   FocusReturn { shown: sheet.visible; within: sheet }
Item {
    id: keeper
    property bool shown: false
    // The surface that takes the focus while it is shown.
    property Item within: null
    property Item opener: null
    property Item lastOutside: null
    readonly property Item focusItem: keeper.Window.activeFocusItem

    function inside(item: Item): bool {
        for (let at = item; at; at = at.parent) {
            if (at === keeper.within)
                return true
        }
        return false
    }
    onFocusItemChanged: if (!keeper.shown && keeper.focusItem && !keeper.inside(keeper.focusItem)) keeper.lastOutside = keeper.focusItem
    onShownChanged: {
        if (keeper.shown) {
            keeper.opener = keeper.lastOutside
            return
        }
        const back = keeper.opener
        keeper.opener = null
        if (back && back.visible && back.enabled)
            back.forceActiveFocus(Qt.OtherFocusReason)
    }
}
