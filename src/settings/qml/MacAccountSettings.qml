
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Tovrin.Account
import Tovrin.Design
import Tovrin.Settings

// The account's settings: who is signed in, the name, e-mail, content language and blocked
// people; the account summary, a refresh and what the tutor remembers; signing out and
// deleting the account. Everything goes through the account store; sign-out through the
// application, and not while a recording is under way.
ColumnLayout {
    id: pane
    objectName: "settingsAccountPane"
    required property SettingsServices services
    property MacAccountSettingsModel model: services.accountPane(pane)
    readonly property AccountPageViewModel account: model.page
    // The sheet shown over the pane.
    enum Sheet { NoSheet, NameSheet, BlockedSheet }
    property int sheet: MacAccountSettings.NoSheet

    spacing: 0

    // Profile header.
    Rectangle {
        objectName: "profileHeader"
        radius: 12
        color: TovrinColor.profileHeaderFill
        implicitHeight: header.implicitHeight + 32
        Layout.fillWidth: true
        Layout.bottomMargin: 30

        RowLayout {
            id: header
            anchors.fill: parent
            anchors.margins: 16
            spacing: 14

            Rectangle {
                radius: 23
                Layout.preferredWidth: 46
                Layout.preferredHeight: 46
                color: TovrinColor.primaryAction
                Text {
                    anchors.centerIn: parent
                    text: pane.account.avatarInitial
                    textFormat: Text.PlainText
                    font: TovrinFont.font(20, Font.DemiBold)
                    color: TovrinColor.onPrimaryAction
                }
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Text {
                    objectName: "headerName"
                    text: pane.account.resolvedName
                    textFormat: Text.PlainText
                    font: TovrinFont.font(15, Font.DemiBold)
                    color: TovrinColor.text
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    text: pane.account.email
                    textFormat: Text.PlainText
                    font: TovrinFont.font(12.5)
                    color: TovrinColor.secondaryText
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }

    SettingsSection {
        title: "Account"

        SettingsRow {
            title: "Name"
            SettingsValue { value: pane.account.resolvedName }
            MacButtonStyle {
                objectName: "editName"
                kind: "secondary"
                text: "Edit"
                onClicked: pane.sheet = MacAccountSettings.NameSheet
            }
        }
        SettingsDivider {}
        SettingsRow {
            title: "Email"
            SettingsValue { value: pane.account.email }
        }
        SettingsDivider {}
        SettingsRow {
            title: "Content language"
            MacLanguageValueButton {
                current: pane.model.contentLanguage
                onPicked: code => pane.model.setContentLanguage(code)
            }
        }
        SettingsDivider {}
        SettingsRow {
            title: "Blocked people"
            MacButtonStyle {
                objectName: "manageBlocked"
                kind: "secondary"
                text: "Manage"
                onClicked: pane.sheet = MacAccountSettings.BlockedSheet
            }
        }
    }

    SettingsSection {
        title: "Data"

        SettingsRow {
            title: "Account summary"
            MacButtonStyle {
                id: exportButton
                objectName: "exportSummary"
                kind: "secondary"
                text: "Export"
                onClicked: exportMenu.popup(exportButton, 0, exportButton.height + 4)
            }
        }
        SettingsDivider {}
        SettingsRow {
            title: "Cloud data"
            AccountSpinner {
                objectName: "refreshSpinner"
                visible: pane.account.isLoading
                color: TovrinColor.secondaryText
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
            }
            MacButtonStyle {
                objectName: "refreshAccount"
                kind: "secondary"
                text: "Refresh"
                enabled: !pane.account.isLoading
                onClicked: pane.account.refresh()
            }
        }
        SettingsDivider {}
        MacTutorMemoryRows { model: pane.services.tutorMemory(pane) }
    }

    SettingsSection {
        SettingsRow {
            title: "Sign out"
            detail: "Recordings not saved yet stay on this computer."
            MacButtonStyle {
                objectName: "signOut"
                kind: "secondary"
                text: "Sign out"
                enabled: pane.services.recorderIdle
                onClicked: signOutConfirm.open()
            }
        }
        SettingsDivider {}
        SettingsRow {
            title: "Delete account"
            detail: "Deletes your account and synced data."
            MacButtonStyle {
                objectName: "deleteAccount"
                kind: "destructive"
                text: "Delete"
                enabled: !pane.account.isDeletingAccount
                onClicked: deleteConfirm.open()
            }
        }
        Text {
            objectName: "deleteStatus"
            visible: pane.model.statusLine !== ""
            text: pane.model.statusLine
            textFormat: Text.PlainText
            font: TovrinFont.font(12.5)
            color: TovrinColor.secondaryText
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
            Layout.topMargin: 6
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // The export menu and the two confirmations are made the first time they open, and kept.
    OnDemandLoader {
        id: exportMenu
        active: false
        sourceComponent: MacMenu {
            objectName: "exportMenu"
            MacMenuItem {
                text: "Copy"
                onTriggered: pane.account.copyExport() // qmllint disable unqualified
            }
            MacMenuItem {
                text: "Save as…"
                onTriggered: pane.account.chooseExportFile() // qmllint disable unqualified
            }
        }
        function popup(at: Item, x: real, y: real) {
            wanted = true
            const menu = item as Menu
            menu.popup(at, x, y)
        }
        // Closed, the menu gives the keyboard back to the button (the menu takes the focus as it
        // opens, so what counts as inside is the popups' layer).
        FocusReturn {
            shown: exportMenu.item !== null && (exportMenu.item as Menu).visible
            within: T.Overlay.overlay
        }
    }

    OnDemandLoader {
        id: signOutConfirm
        active: false
        sourceComponent: SettingsConfirmDialog {
            objectName: "signOutConfirm"
            title: "Sign out of Tovrin?"
            message: "Recordings on this computer that are not saved yet stay here and save after you sign in again."
            actionTitle: "Sign out"
            onConfirmed: pane.services.signOut() // qmllint disable unqualified
        }
        function open() {
            wanted = true
            const dialog = item as Popup
            dialog.open()
        }
    }

    OnDemandLoader {
        id: deleteConfirm
        active: false
        sourceComponent: SettingsConfirmDialog {
            objectName: "deleteConfirm"
            title: "Delete account?"
            message: "This permanently deletes your Tovrin account and synced data."
            actionTitle: "Delete"
            onConfirmed: pane.model.confirmDelete() // qmllint disable unqualified
        }
        function open() {
            wanted = true
            const dialog = item as Popup
            dialog.open()
        }
    }

    // Each sheet is made fresh when it is shown and goes when it closes.
    Loader {
        id: sheetLoader
        active: pane.sheet !== MacAccountSettings.NoSheet
        sourceComponent: pane.sheet === MacAccountSettings.NameSheet ? nameSheet
                         : pane.sheet === MacAccountSettings.BlockedSheet ? blockedSheet : null
        onLoaded: (item as Popup).open()
    }
    // The sheets are made in this pane's context (the file is not component-bound), so they
    // reach it by id.
    Component {
        id: nameSheet
        MacNameSheet {
            model: pane.account.nameEditModel() // qmllint disable unqualified
            onCloseRequested: pane.sheet = MacAccountSettings.NoSheet // qmllint disable unqualified
            onClosed: pane.sheet = MacAccountSettings.NoSheet // qmllint disable unqualified
        }
    }
    Component {
        id: blockedSheet
        MacBlockedPeopleSheet {
            model: pane.account.blockedPeopleModel() // qmllint disable unqualified
            onCloseRequested: pane.sheet = MacAccountSettings.NoSheet // qmllint disable unqualified
            onClosed: pane.sheet = MacAccountSettings.NoSheet // qmllint disable unqualified
        }
    }
}
