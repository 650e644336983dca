import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Services

// The inbox shown by the bell: a header with its actions, then the rows or one line of state.
Rectangle {
    id: list
    readonly property NotificationListModel rowsModel: NotificationListModel {
        id: notifications
        inbox: list.inbox
    }
    objectName: "notificationList"
    property MacNotificationInbox inbox
    // Hides the popover.
    property var close: function () {}

    implicitWidth: 360
    implicitHeight: column.implicitHeight
    // The popover's face (the page colour, rounded, with its edge) shows through.
    color: "transparent"

    function activate(item) {
        // The read mark does not wait for the server, and the popover is gone before the
        // target opens.
        if (item.unread)
            list.inbox.startMarkRead(item.id)
        list.close()
        list.inbox.openItem(item.link, item.body, item.id)
    }

    function openSettings() {
        list.close() // qmllint disable type
        MacSettings.openPageNamed("notifications")
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.topMargin: 12
            Layout.bottomMargin: 8
            spacing: 0

            Text {
                text: "Notifications"
                font: TovrinFont.font(15, Font.DemiBold)
                color: TovrinColor.text
            }
            Item { Layout.fillWidth: true }
            AbstractButton {
                objectName: "markAllReadButton"
                visible: list.inbox.unread >= 1
                background: null
                contentItem: Text {
                    text: "Mark all read"
                    font: TovrinFont.font(12, Font.Normal)
                    color: TovrinColor.secondaryText
                }
                onClicked: list.inbox.startMarkAllRead()
                Accessible.role: Accessible.Button
                Accessible.name: "Mark all read"
                Accessible.onPressAction: list.inbox.startMarkAllRead()
            }
            AbstractButton {
                objectName: "settingsButton"
                Layout.leftMargin: 8
                implicitWidth: 16
                implicitHeight: 16
                hoverEnabled: true
                background: null
                contentItem: TovrinIcon {
                    name: "gearshape"
                    color: TovrinColor.secondaryText
                    implicitWidth: 12
                    implicitHeight: 12
                }
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: "Notification settings"
                Accessible.name: "Notification settings"
                onClicked: list.openSettings()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: TovrinColor.separator
        }


        ListView {
            id: rows
            objectName: "notificationRows"
            visible: notifications.count > 0
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? Math.min(contentHeight + topMargin + bottomMargin, 460) : 0
            clip: true
            spacing: 2
            topMargin: 6
            bottomMargin: 6
            leftMargin: 6
            rightMargin: 6
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            model: notifications
            delegate: MacNotificationRow {
                required property var notification
                width: rows.width - rows.leftMargin - rows.rightMargin // qmllint disable unqualified
                item: notification
                timeText: notification.createdAt ? list.inbox.relativeTime(notification.createdAt) : ""
                onClicked: list.activate(notification) // qmllint disable unqualified
            }
        }

        Text {
            objectName: "emptyText"
            visible: notifications.count === 0
            Layout.fillWidth: true
            topPadding: 36
            bottomPadding: 36
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font: TovrinFont.font(13, Font.Normal)
            color: TovrinColor.secondaryText
            text: list.inbox.loaded ? "No notifications"
                : list.inbox.message !== "" ? list.inbox.message
                : "Loading…"
        }
    }

    Component.onCompleted: list.inbox.startLoad()
}
