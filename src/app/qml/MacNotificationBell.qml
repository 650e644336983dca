import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Tovrin.App
import Tovrin.Design

// The bell in the header: a red dot while something is unread; a click shows the inbox.
Item {
    id: bell
    property MacNotificationInbox inbox: MacNotificationInbox
    property bool isOpen: false
    readonly property int unread: bell.inbox ? bell.inbox.unread : 0

    implicitWidth: 28
    implicitHeight: 28

    AbstractButton {
        id: button
        objectName: "bellButton"
        anchors.fill: parent
        hoverEnabled: true
        background: null
        onClicked: bell.isOpen = !bell.isOpen

        Accessible.role: Accessible.Button
        Accessible.name: bell.unread < 1 ? "Notifications" : "Notifications, " + bell.unread + " unread"
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: "Notifications"

        contentItem: Canvas {
            id: face
            // A bell drawn at the 14-pixel symbol size, centred in the button.
            property color ink: TovrinColor.text
            onInkChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const s = 14 / 24
                ctx.translate((width - 24 * s) / 2, (height - 24 * s) / 2)
                ctx.scale(s, s)
                ctx.strokeStyle = face.ink
                ctx.lineWidth = 1.8
                ctx.lineJoin = "round"
                ctx.lineCap = "round"
                ctx.beginPath()
                ctx.moveTo(6, 16.5)
                ctx.lineTo(6, 10.5)
                ctx.bezierCurveTo(6, 6.9, 8.7, 4.2, 12, 4.2)
                ctx.bezierCurveTo(15.3, 4.2, 18, 6.9, 18, 10.5)
                ctx.lineTo(18, 16.5)
                ctx.lineTo(20, 18.5)
                ctx.lineTo(4, 18.5)
                ctx.closePath()
                ctx.stroke()
                ctx.beginPath()
                ctx.moveTo(12, 2.4)
                ctx.lineTo(12, 4.2)
                ctx.stroke()
                ctx.beginPath()
                ctx.moveTo(9.8, 20.8)
                ctx.bezierCurveTo(10.4, 21.8, 13.6, 21.8, 14.2, 20.8)
                ctx.stroke()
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

    Popup {
        id: popover
        objectName: "notificationPopover"
        y: bell.height + 6
        x: Math.min(0, bell.width - width)
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        onClosed: bell.isOpen = false
        background: Rectangle {
            color: TovrinColor.background
            radius: 10
            border.color: TovrinColor.border
        }
        // The list lives only while shown, so each opening loads the inbox again.
        contentItem: Loader {
            active: popover.visible
            sourceComponent: MacNotificationList {
                inbox: bell.inbox
                close: function () { bell.isOpen = false }
            }
        }
    }
}
