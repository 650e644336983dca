import QtQuick
import QtQuick.Templates as T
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

    T.AbstractButton {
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

    // The inbox's popover is made the first time it opens, and then kept; by address, so its
    // types load then, not with the sidebar.
    property T.Popup popover: null
    onIsOpenChanged: {
        if (bell.isOpen && bell.popover === null)
            bell.popover = Qt.createComponent("MacNotificationPopover.qml").createObject(
                        bell, { bell: bell, button: button }) as T.Popup
        if (bell.popover !== null) {
            if (bell.isOpen)
                bell.popover.open()
            else
                bell.popover.close()
        }
    }
}
