import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Tovrin.Account
import Tovrin.Design
import Tovrin.Settings

// A compact button naming the content language in force; its menu hands a new choice to the
// owner through picked(code).
MacButtonStyle {
    id: button
    objectName: "languageValueButton"
    property alias current: buttonModel.current
    readonly property alias model: buttonModel
    signal picked(string code)

    kind: "secondary"
    compact: true
    text: buttonModel.label
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: "Content language, " + buttonModel.label
    onClicked: buttonModel.tap()

    MacLanguageValueButtonModel {
        id: buttonModel
        onPicked: function (code) { button.picked(code) }
    }

    contentItem: RowLayout {
        spacing: 6
        TovrinIcon {
            name: "globe"
            color: TovrinColor.text
            Layout.preferredWidth: 11
            Layout.preferredHeight: 11
        }
        Text {
            text: buttonModel.label
            textFormat: Text.PlainText
            font: button.font
            color: TovrinColor.text
            maximumLineCount: 1
        }
        TovrinIcon {
            name: "chevron.down"
            color: TovrinColor.text
            Layout.preferredWidth: 9
            Layout.preferredHeight: 9
        }
    }

    // The menu is made the first time it opens, and then kept.
    OnDemandLoader {
        id: popoverLoader
        active: false
        wanted: buttonModel.isOpen
        onLoaded: if (buttonModel.isOpen) (item as Popup).open()
        // The popup is made in this file's context (it is not component-bound) and reaches the
        // button by id.
        // qmllint disable unqualified
        sourceComponent: Popup {
            id: popover
            objectName: "languageValuePopover"
            parent: button
            x: button.width - width
            y: button.height + 8
            padding: 0
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
            // Escape reaches it, and Tab walks its languages.
            focus: true
            onClosed: buttonModel.isOpen = false
            background: Rectangle {
                radius: 12
                color: TovrinColor.card
                border.width: 1
                border.color: TovrinColor.border
                // Closed, the menu gives the keyboard back to the button.
                FocusReturn {
                    shown: popover.visible
                    within: T.Overlay.overlay
                }
            }
            contentItem: MacContentLanguageMenu {
                current: buttonModel.current
                onPicked: function (code) { buttonModel.pick(code) }
            }
        }
        // qmllint enable unqualified
    }
    Connections {
        target: buttonModel
        function onIsOpenChanged() {
            const popover = popoverLoader.item as Popup
            if (popover === null)
                return
            if (buttonModel.isOpen)
                popover.open()
            else
                popover.close()
        }
    }
}
