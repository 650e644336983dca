import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Tovrin.Design
import Tovrin.Services

// The bell's inbox popover, in a file of its own: the bell makes it by address the first time it
// opens, so the popup's types load then, not with the sidebar.
// Beside the bell rather than under it, so it leaves the sidebar's rows uncovered; modal
// (without dimming), so a click outside only closes it and never lands on what lies below.
Popup {
    id: popover
    required property MacNotificationBell bell
    required property T.AbstractButton button

    parent: popover.bell
    objectName: "notificationPopover"
    x: popover.bell.width + 12
    y: 0
    margins: 8
    padding: 1
    modal: true
    dim: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // The keyboard comes back to the bell, however the inbox closed: Escape leaves the user
    // where they opened it. A ring shows only when the keyboard opened it.
    property bool openedFromKeyboard: false
    onAboutToShow: openedFromKeyboard = popover.button.visualFocus
    onClosed: {
        popover.bell.isOpen = false
        if (popover.button.visible && popover.button.enabled)
            popover.button.forceActiveFocus(popover.openedFromKeyboard ? Qt.TabFocusReason : Qt.PopupFocusReason)
    }
    background: MacPopoverBackground { radius: 10 }
    // The list lives only while shown, so each opening loads the inbox again. It is loaded
    // by address when first shown: its types do not load with the popover.
    contentItem: Loader {
        active: popover.visible
        Component.onCompleted: setSource("MacNotificationList.qml",
                                         { inbox: popover.bell.inbox, close: function () { popover.bell.isOpen = false } })
    }
}
