import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Tovrin.Design
import Tovrin.Services

// The bell in the header: a red dot while something is unread; a click shows the inbox.
Item {
    id: bell
    // The server's inbox, handed in by the window.
    property MacNotificationInbox inbox
    property bool isOpen: false
    readonly property int unread: bell.inbox ? bell.inbox.unread : 0
    readonly property string accessibleLabel: bell.unread < 1 ? "Notifications" : "Notifications, " + bell.unread + " unread"

    implicitWidth: 28
    implicitHeight: 28

    AbstractButton {
        id: button
        objectName: "bellButton"
        anchors.fill: parent
        hoverEnabled: true
        background: null
        focusPolicy: Qt.TabFocus
        FocusRing { target: button; radius: 6 }
        onClicked: bell.isOpen = !bell.isOpen

        Accessible.role: Accessible.Button
        Accessible.name: bell.accessibleLabel
        MacHoverTip {
            anchors.fill: parent
            shown: button.hovered && !bell.isOpen
            side: "below"
            text: "Notifications"
        }

        // The design system's bell at the 14-pixel symbol size, centred in the button. An icon
        // drawn for the screen's pixels: the bell drawn as a shape through a layer came out empty at 2x.
        contentItem: Item {
            TovrinIcon {
                objectName: "bellGlyph"
                name: "bell"
                width: 14
                height: 14
                anchors.centerIn: parent
            }
        }
    }

    // Only the dot: the count itself is never drawn.
    Rectangle {
        objectName: "unreadDot"
        visible: bell.unread >= 1
        width: 7
        height: 7
        radius: 3.5
        color: TovrinColor.systemRed
        x: bell.width - width + 2
        y: -1
    }

    // The inbox's popover is made the first time it opens, and then kept.
    property Popup popover: null
    onIsOpenChanged: {
        if (bell.isOpen && bell.popover === null)
            bell.popover = popoverMaker.createObject(bell) as Popup
        if (bell.popover !== null) {
            if (bell.isOpen)
                bell.popover.open()
            else
                bell.popover.close()
        }
    }

    // Beside the bell rather than under it, so it leaves the sidebar's rows uncovered; modal
    // (without dimming), so a click outside only closes it and never lands on what lies below.
    // qmllint disable unqualified
    Component {
        id: popoverMaker
        Popup {
            id: popover
            parent: bell
            objectName: "notificationPopover"
            x: bell.width + 12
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
            onAboutToShow: openedFromKeyboard = button.visualFocus
            onClosed: {
                bell.isOpen = false
                if (button.visible && button.enabled)
                    button.forceActiveFocus(popover.openedFromKeyboard ? Qt.TabFocusReason : Qt.PopupFocusReason)
            }
            background: MacPopoverBackground { radius: 10 }
            // The list lives only while shown, so each opening loads the inbox again. It is loaded
            // by address when first shown: its types do not load with the bell.
            contentItem: Loader {
                active: popover.visible
                Component.onCompleted: setSource("MacNotificationList.qml",
                                                 { inbox: bell.inbox, close: function () { bell.isOpen = false } })
            }
        }
    }
    // qmllint enable unqualified
}
