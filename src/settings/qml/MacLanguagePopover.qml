import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Account
import Tovrin.Design
import Tovrin.Settings

// The language button's menu, in a file of its own: the button makes it by address the first
// time it opens, so the popup's and the menu's types load then, not with every screen that
// shows the button.
Popup {
    id: popover
    required property Item button
    required property MacLanguageButtonModel buttonModel

    parent: popover.button
    objectName: "languagePopover"
    x: popover.button.width - width
    y: popover.button.height + 8
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
    // Opened from the keyboard, Tab walks its languages.
    focus: true
    onClosed: popover.buttonModel.isOpen = false
    background: Rectangle {
        radius: 12
        color: TovrinColor.card
        border.width: 1
        border.color: TovrinColor.border
    }
    contentItem: MacContentLanguageMenu {
        current: popover.buttonModel.current
        onPicked: function (code) { popover.buttonModel.pick(code) }
    }
}
