import QtQuick
import QtQuick.Templates as T
import Tovrin.Design

// Where a page's sheets show: lifted to the top of the window's content, so the dimming covers
// the whole window (the sidebar and the strip under the title bar too) and blocks clicks there;
// the sheets inside are laid out in the whole window, and popups (menus, dialogs) still open
// above them. It shows while `shown` and its page (`host`) is visible, so a sheet never stays
// over a page pushed on top. Shown, it takes the keyboard: Tab walks the sheets' controls and
// never the window under them; closed, the focus goes back to what opened it.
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
    FocusScope {
        id: holder
        anchors.fill: parent
        function inside(item: Item): bool {
            for (let at = item; at; at = at.parent) {
                if (at === holder)
                    return true
            }
            return false
        }
        // Tab and Backtab go round the sheets' own stops.
        Keys.onPressed: function (event) {
            const forward = event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier)
            const backward = event.key === Qt.Key_Backtab || (event.key === Qt.Key_Tab && (event.modifiers & Qt.ShiftModifier))
            if ((!forward && !backward) || (event.modifiers & (Qt.ControlModifier | Qt.AltModifier)))
                return
            if (holder.focusNextStop(layer.Window.activeFocusItem, forward))
                event.accepted = true
        }
        // From the item along the window's focus chain to the sheets' next (previous) stop, which
        // takes the focus; false when the chain holds none.
        function focusNextStop(from: Item, forward: bool): bool {
            let at = from
            for (let i = 0; at && i < 1000; ++i) {
                at = at.nextItemInFocusChain(forward)
                if (at && holder.inside(at) && at !== holder) {
                    at.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                    return true
                }
            }
            return false
        }
    }
    // A control takes Tab itself and walks the window's chain: from a stop outside the sheets
    // (the chain left them) the walk goes on, in the same direction, to the sheets' next stop.
    // Popups over the sheets (menus, alerts) keep their own focus.
    function inPopup(item: Item): bool {
        for (let at = item; at; at = at.parent) {
            if (at === T.Overlay.overlay)
                return true
        }
        return false
    }
    function keepTabInside() {
        const focus = layer.Window.activeFocusItem
        const step = DesktopKeys.lastTabStep()
        if (!layer.visible || !focus || step === 0 || holder.inside(focus) || layer.inPopup(focus))
            return
        holder.focusNextStop(focus, step > 0)
    }
    Connections {
        target: layer.visible ? layer.Window.window : null
        function onActiveFocusItemChanged() { layer.keepTabInside() }
    }
    // The next Tab reaches the sheet's first control.
    function takeKeyboard() {
        if (layer.visible)
            holder.forceActiveFocus()
    }
    onVisibleChanged: layer.takeKeyboard()
    Component.onCompleted: layer.takeKeyboard()
    FocusReturn {
        shown: layer.visible
        within: holder
    }
}
