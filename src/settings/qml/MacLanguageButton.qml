import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Tovrin.Account
import Tovrin.Design
import Tovrin.Settings

// The round globe button that sets the account's content language from a menu below it.
Item {
    id: button
    objectName: "languageButton"
    // The account store whose language is shown and set.
    property alias account: buttonModel.account
    readonly property alias model: buttonModel

    implicitWidth: 32
    implicitHeight: 32
    activeFocusOnTab: true
    Keys.onSpacePressed: buttonModel.tap()
    Keys.onReturnPressed: buttonModel.tap()

    Accessible.role: Accessible.Button
    Accessible.name: "Content language"
    Accessible.onPressAction: buttonModel.tap()

    MacLanguageButtonModel { id: buttonModel }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: TovrinColor.softChip
        opacity: buttonModel.isOpen ? 1 : 0.75
    }
    TovrinIcon {
        anchors.centerIn: parent
        width: 14
        height: 14
        name: "globe"
        color: TovrinColor.text
    }
    FocusRing { target: button; radius: width / 2 }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: buttonModel.tap()
    }
    ToolTip.visible: area.containsMouse && !buttonModel.isOpen
    ToolTip.delay: 600
    ToolTip.text: "Content language"

    // The menu is made the first time it opens, and then kept.
    property Popup popover: null
    // qmllint disable unqualified
    Component {
        id: popoverMaker
        Popup {
            id: popover
            parent: button
            objectName: "languagePopover"
            x: button.width - width
            y: button.height + 8
            padding: 0
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
            // Opened from the keyboard, Tab walks its languages.
            focus: true
            onClosed: buttonModel.isOpen = false
            background: Rectangle {
                radius: 12
                color: TovrinColor.card
                border.width: 1
                border.color: TovrinColor.border
            }
            contentItem: MacContentLanguageMenu {
                current: buttonModel.current
                onPicked: function (code) { buttonModel.pick(code) }
            }
        }
    }
    // qmllint enable unqualified
    Connections {
        target: buttonModel
        function onIsOpenChanged() {
            if (buttonModel.isOpen && button.popover === null)
                button.popover = popoverMaker.createObject(button) as Popup
            if (button.popover === null)
                return
            if (buttonModel.isOpen)
                button.popover.open()
            else
                button.popover.close()
        }
    }
}
