import QtQuick
import QtQuick.Templates as T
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
    MacHoverTip {
        anchors.fill: parent
        shown: area.containsMouse && !buttonModel.isOpen
        side: "below"
        text: "Content language"
    }

    // The menu is made the first time it opens, and then kept; by address, so its types load
    // then, not with the screen.
    property T.Popup popover: null
    Connections {
        target: buttonModel
        function onIsOpenChanged() {
            if (buttonModel.isOpen && button.popover === null)
                button.popover = Qt.createComponent("MacLanguagePopover.qml").createObject(
                            button, { button: button, buttonModel: buttonModel }) as T.Popup
            if (button.popover === null)
                return
            if (buttonModel.isOpen)
                button.popover.open()
            else
                button.popover.close()
        }
    }
}
