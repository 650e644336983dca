import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Tovrin.Design
import Tovrin.Services

// The bell in the header: a red dot while something is unread; a click shows the inbox.
Item {
    id: bell
    property MacNotificationInbox inbox: MacNotificationInbox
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

        // A bell drawn at the 14-pixel symbol size, centred in the button.
        contentItem: Item {
            Shape {
                width: 24
                height: 24
                scale: 14 / 24
                anchors.centerIn: parent
                layer.enabled: true
                layer.samples: 4
                ShapePath {
                    strokeColor: TovrinColor.text
                    strokeWidth: 1.8
                    fillColor: "transparent"
                    joinStyle: ShapePath.RoundJoin
                    capStyle: ShapePath.RoundCap
                    PathSvg { path: "M 6 16.5 L 6 10.5 C 6 6.9 8.7 4.2 12 4.2 C 15.3 4.2 18 6.9 18 10.5 L 18 16.5 L 20 18.5 L 4 18.5 Z M 12 2.4 L 12 4.2 M 9.8 20.8 C 10.4 21.8 13.6 21.8 14.2 20.8" }
                }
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

    onIsOpenChanged: isOpen ? popover.open() : popover.close()

    // Beside the bell rather than under it, so it leaves the sidebar's rows uncovered; modal
    // (without dimming), so a click outside only closes it and never lands on what lies below.
    Popup {
        id: popover
        objectName: "notificationPopover"
        x: bell.width + 12
        y: 0
        margins: 8
        padding: 1
        modal: true
        dim: false
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: bell.isOpen = false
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
