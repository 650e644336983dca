import QtQuick
import QtQuick.Layouts
import Tovrin.Account
import Tovrin.Design
import Tovrin.Settings

// Where to get help: the support page of the public web site, and an e-mail to support. A link
// whose address is not configured is disabled.
ColumnLayout {
    id: pane
    objectName: "settingsHelpPane"
    spacing: 0

    SettingsSection {
        Layout.fillHeight: false
        title: "Help"

        SettingsRow {
            title: "Help & support"
            MacButtonStyle {
                objectName: "helpOpenLink"
                kind: "secondary"
                text: "Open"
                enabled: String(AccountLegalLinks.helpURL) !== ""
                Accessible.role: Accessible.Link
                Accessible.name: "Open Help & support"
                onClicked: Qt.openUrlExternally(AccountLegalLinks.helpURL)
            }
        }
        SettingsDivider {}
        SettingsRow {
            title: "Contact support"
            detail: AccountLegalLinks.supportAddress
            MacButtonStyle {
                objectName: "supportEmailLink"
                kind: "secondary"
                text: "Email"
                enabled: String(AccountLegalLinks.supportMailURL) !== ""
                Accessible.role: Accessible.Link
                Accessible.name: "Email support"
                onClicked: Qt.openUrlExternally(AccountLegalLinks.supportMailURL)
            }
        }
    }

    // Extra height given to the pane stays below its content.
    Item { Layout.fillHeight: true }
}
