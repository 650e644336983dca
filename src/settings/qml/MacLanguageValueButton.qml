import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design
import Tovrin.Settings

// A compact button with the content language in force; choosing another hands its code to the
// owner through pick(code).
MacButtonStyle {
    id: button
    objectName: "languageValueButton"
    property string current: ""
    signal pick(string code)

    kind: "secondary"
    text: button.current === "" ? "Same as the recording" : button.current
    onClicked: popover.open()

    Popup {
        id: popover
        x: button.width - width
        y: button.height + 6
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        background: Rectangle {
            radius: 12
            color: TovrinColor.card
            border.width: 1
            border.color: TovrinColor.border
        }
        contentItem: MacContentLanguageMenu {
            current: button.current
            onPicked: function (code) {
                popover.close()
                button.pick(code)
            }
        }
    }
}
