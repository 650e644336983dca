import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Services
import Tovrin.Settings

// Which kinds of notification the server sends, per channel; read and changed on the server.
Item {
    id: page
    objectName: "settingsNotificationsPage"
    property MacNotificationInbox inbox: MacNotificationInbox
    readonly property var kinds: [
        { kind: "collaboration", title: "Collaboration" },
        { kind: "recordings", title: "Recordings" },
        { kind: "calendar", title: "Calendar" }
    ]
    readonly property var channels: [
        { channel: "push", title: "Push" },
        { channel: "email", title: "Email" }
    ]

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 14

        Text {
            text: "Notifications"
            font: TovrinFont.font(20, Font.DemiBold)
            color: TovrinColor.text
        }

        RowLayout {
            spacing: 0
            Item { Layout.fillWidth: true; implicitHeight: 1 }
            Repeater {
                model: page.channels
                Text {
                    required property var modelData
                    Layout.preferredWidth: 72
                    horizontalAlignment: Text.AlignHCenter
                    text: modelData.title
                    font: TovrinFont.font(12, Font.Medium)
                    color: TovrinColor.secondaryText
                }
            }
        }

        Repeater {
            model: page.kinds
            RowLayout {
                id: kindRow
                required property var modelData
                Layout.fillWidth: true
                spacing: 0
                Text {
                    Layout.fillWidth: true
                    text: kindRow.modelData.title
                    font: TovrinFont.font(14, Font.Normal)
                    color: TovrinColor.text
                }
                Repeater {
                    model: page.channels // qmllint disable unqualified
                    Item {
                        id: cell
                        required property var modelData
                        readonly property string kind: kindRow.modelData.kind // qmllint disable unqualified
                        readonly property string channel: cell.modelData.channel
                        Layout.preferredWidth: 72
                        implicitHeight: toggle.implicitHeight
                        Switch {
                            id: toggle
                            anchors.horizontalCenter: parent.horizontalCenter
                            objectName: "pref-" + cell.kind + "-" + cell.channel
                            readonly property bool stored: { page.inbox.prefs; return page.inbox.prefValue(cell.kind, cell.channel) } // qmllint disable unqualified
                            checked: stored
                            onToggled: {
                                page.inbox.startSetPref(cell.kind, cell.channel, checked) // qmllint disable unqualified
                                // Follow the inbox again (the server may put its value back).
                                checked = Qt.binding(function () { return toggle.stored })
                            }
                            Accessible.name: kindRow.modelData.title + " " + cell.modelData.title // qmllint disable unqualified
                        }
                    }
                }
            }
        }

        Text {
            objectName: "prefsMessage"
            visible: page.inbox.prefsMessage !== ""
            Layout.fillWidth: true
            text: page.inbox.prefsMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: TovrinFont.font(12, Font.Normal)
            color: TovrinColor.systemRed
        }

        Item { Layout.fillHeight: true }
    }

    Component.onCompleted: page.inbox.startLoadPrefs()
}
