pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tovrin.Account
import Tovrin.Design
import Tovrin.Services
import Tovrin.Settings

// Every switch that decides which alerts reach the user: this computer's notifications and
// their permission, the kinds of local alerts, the server's preferences per kind and channel,
// and the account's e-mail preference.
ColumnLayout {
    id: pane
    objectName: "settingsNotificationsPane"
    required property SettingsServices services
    property AccountStore account: services.accountStore
    property MacNotificationInbox inbox: services.notificationInbox
    readonly property MacNotificationSettingsModel model: services.notificationPane(pane)
    Binding {
        target: pane.model
        property: "account"
        value: pane.account
    }
    Binding {
        target: pane.model
        property: "inbox"
        value: pane.inbox
    }
    spacing: 20

    Component.onCompleted: pane.model.appear()

    RowLayout {
        spacing: 8
        TovrinIcon {
            name: "bell.badge"
            color: TovrinColor.text
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
        }
        Text {
            text: "Notifications"
            textFormat: Text.PlainText
            font: TovrinFont.font(22, Font.DemiBold)
            color: TovrinColor.text
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    Text {
        text: "Choose which alerts Tovrin sends on this computer."
        textFormat: Text.PlainText
        font: TovrinFont.font(13)
        color: TovrinColor.secondaryText
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }

    // This computer: the master switch and the desktop's permission.
    SettingsNotificationCard {
        objectName: "localCard"
        SettingsNotificationSwitchRow {
            switchName: "allowSwitch"
            title: "Allow notifications"
            isOn: pane.model.notifications.enabled
            onFlipped: (on) => pane.model.notifications.enabled = on
        }
        SettingsDivider {}
        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                spacing: 4
                Text {
                    text: "Desktop permission"
                    textFormat: Text.PlainText
                    font: TovrinFont.font(13)
                    color: TovrinColor.text
                }
                Text {
                    objectName: "permissionStatus"
                    text: pane.model.permissionStatus
                    textFormat: Text.PlainText
                    font: TovrinFont.font(12)
                    color: TovrinColor.secondaryText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Item { Layout.fillWidth: true }
            MacButtonStyle {
                objectName: "permissionButton"
                kind: "secondary"
                compact: true
                text: pane.model.permissionUndecided ? "Allow…" : "Notification Settings…"
                enabled: !pane.model.permissionUndecided || (!pane.model.notifications.busy && pane.model.notifications.enabled)
                onClicked: pane.model.permissionUndecided ? pane.model.requestPermission()
                                                          : pane.model.notifications.openSystemSettings()
            }
        }
    }

    // The kinds of local alerts; off with the master switch.
    SettingsNotificationCard {
        objectName: "alertsCard"
        enabled: pane.model.notifications.enabled
        SettingsNotificationSwitchRow {
            title: "Recording alerts"
            tip: "Alerts when recording audio is interrupted or needs attention."
            isOn: pane.model.notifications.recordingAlerts
            onFlipped: (on) => pane.model.notifications.recordingAlerts = on
        }
        SettingsDivider {}
        SettingsNotificationSwitchRow {
            title: "Save and upload updates"
            tip: "Alerts when a recording is saved or an upload needs attention."
            isOn: pane.model.notifications.saveAlerts
            onFlipped: (on) => pane.model.notifications.saveAlerts = on
        }
        SettingsDivider {}
        SettingsNotificationSwitchRow {
            title: "Play sound for notifications"
            isOn: pane.model.notifications.sound
            onFlipped: (on) => pane.model.notifications.sound = on
        }
    }

    Text {
        text: "Recording and upload alerts appear when Tovrin is in the background. Banner style, previews, and Do Not Disturb are managed in Notification settings."
        textFormat: Text.PlainText
        font: TovrinFont.font(12)
        color: TovrinColor.secondaryText
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }

    // The server's preferences; disabled until they were read once.
    SettingsNotificationCard {
        objectName: "serverCard"
        enabled: pane.model.prefsLoaded
        Column {
            Layout.fillWidth: true
            // Its rows are all it holds: a layout would leave an empty column unsized.
            width: parent.width
            spacing: 14
            Repeater {
                model: pane.model.inboxRows
                delegate: ColumnLayout {
                    id: inboxEntry
                    width: parent.width
                    required property var modelData
                    required property int index
                    spacing: 14
                    Layout.fillWidth: true
                    SettingsDivider { visible: inboxEntry.index > 0 }
                    SettingsNotificationSwitchRow {
                        switchName: "pref-" + inboxEntry.modelData.kind + "-" + inboxEntry.modelData.channel
                        title: inboxEntry.modelData.title
                        isOn: inboxEntry.modelData.on
                        onFlipped: (on) => pane.model.setInboxPref(inboxEntry.modelData.kind,
                                                                   inboxEntry.modelData.channel, on)
                    }
                }
            }
        }
        Text {
            objectName: "prefsMessage"
            visible: pane.model.prefsMessage !== ""
            text: pane.model.prefsMessage
            textFormat: Text.PlainText
            font: TovrinFont.font(12)
            color: TovrinColor.secondaryText
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // The account's e-mail preference.
    SettingsNotificationCard {
        objectName: "emailCard"
        SettingsNotificationSwitchRow {
            switchName: "emailSwitch"
            title: "Email for recording updates"
            enabled: !pane.model.savingEmail
            isOn: pane.model.emailOn
            onFlipped: (on) => pane.model.setEmail(on)
        }
        Text {
            objectName: "emailCaption"
            text: pane.model.emailCaption
            textFormat: Text.PlainText
            font: TovrinFont.font(12)
            color: TovrinColor.secondaryText
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // Extra height given to the pane stays below its content.
    Item { Layout.fillHeight: true }
}
