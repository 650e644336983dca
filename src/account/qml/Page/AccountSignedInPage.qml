import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Account
import Tovrin.Design

// The signed-in account page: profile, the seven sections and the status footer. Its name and
// blocked-people pages are pushed on its own stack and close with their Back.
Item {
    id: root
    required property AccountPageViewModel model
    // The page's own Back; the host decides what it closes.
    signal back()

    implicitWidth: 640
    implicitHeight: 820
    Accessible.name: "Account"

    Component.onCompleted: root.model.appear()

    StackView {
        id: stack
        objectName: "accountStack"
        anchors.fill: parent
        initialItem: mainPage
    }

    // The page itself; the stack takes it as its first item.
    Rectangle {
        id: mainPage
        color: TovrinColor.background

        Flickable {
            id: scroller
            objectName: "accountScroll"
            anchors.fill: parent
            contentWidth: width
            contentHeight: column.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ColumnLayout {
                id: column
                width: Math.min(scroller.width - 40, 560)
                x: (scroller.width - width) / 2
                spacing: 26

                AccountTopBar {
                    title: "Account"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    onBack: root.back()
                }

                // Profile header.
                ColumnLayout {
                    spacing: 6
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    Rectangle {
                        width: 76
                        height: 76
                        radius: 38
                        color: TovrinColor.primaryAction
                        Layout.alignment: Qt.AlignHCenter
                        Layout.bottomMargin: 8
                        Text {
                            anchors.centerIn: parent
                            text: root.model.avatarInitial
                            textFormat: Text.PlainText
                            font: TovrinFont.font(30, Font.DemiBold)
                            color: TovrinColor.onPrimaryAction
                        }
                    }
                    Text {
                        objectName: "accountNameLine"
                        text: root.model.nameLine
                        textFormat: Text.PlainText
                        font: TovrinFont.font(22, Font.DemiBold)
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 18
                        color: TovrinColor.text
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        text: root.model.email
                        textFormat: Text.PlainText
                        font: TovrinFont.font(15)
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 12
                        color: TovrinColor.secondaryText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }

                AccountSettingsSection {
                    title: "Account"
                    Layout.fillWidth: true
                    AccountRowStyle {
                        objectName: "nameRow"
                        symbol: "person"
                        text: "Name"
                        value: root.model.resolvedName
                        accessory: AccountRowAccessory.Chevron
                        Layout.fillWidth: true
                        onClicked: stack.push(nameEditPage)
                    }
                    AccountSettingsDivider {}
                    AccountSettingsRow {
                        icon: "envelope"
                        title: "Email"
                        value: root.model.email
                        Layout.fillWidth: true
                    }
                    AccountSettingsDivider {}
                    AccountRowStyle {
                        objectName: "blockedPeopleRow"
                        symbol: "hand.raised"
                        text: "Blocked people"
                        accessory: AccountRowAccessory.Chevron
                        Layout.fillWidth: true
                        onClicked: stack.push(blockedPage)
                    }
                }

                AccountSettingsSection {
                    objectName: "preferencesSection"
                    title: "Preferences"
                    footer: root.model.preferencesFooter
                    Layout.fillWidth: true
                    AccountToggleRow {
                        icon: "bell"
                        title: "Email notifications"
                        isOn: root.model.notificationsOn
                        Layout.fillWidth: true
                        onToggled: on => root.model.setNotifications(on)
                    }
                }

                AccountSettingsSection {
                    title: "Calendars"
                    Layout.fillWidth: true
                    Column {
                        Layout.fillWidth: true
                        // Its rows are all it holds: a layout would leave an empty column unsized.
                        width: parent.width
                        Repeater {
                            model: root.model.calendarRows
                            delegate: ColumnLayout {
                                id: calendarEntry
                                width: parent.width
                                required property int index
                                required property string id
                                required property string title
                                required property string statusText
                                required property string otherAccountText
                                required property string buttonTitle
                                required property bool buttonIsPrimary
                                required property bool busy
                                required property bool disabled
                                required property bool showsDisconnectLink
                                required property bool statusIsGreen
                                spacing: 0
                                Layout.fillWidth: true
                                AccountSettingsDivider { visible: calendarEntry.index > 0 }
                                AccountCalendarRow {
                                    providerId: calendarEntry.id
                                    title: calendarEntry.title
                                    statusText: calendarEntry.statusText
                                    otherAccountText: calendarEntry.otherAccountText
                                    buttonTitle: calendarEntry.buttonTitle
                                    buttonIsPrimary: calendarEntry.buttonIsPrimary
                                    busy: calendarEntry.busy
                                    disabled: calendarEntry.disabled
                                    showsDisconnectLink: calendarEntry.showsDisconnectLink
                                    statusIsGreen: calendarEntry.statusIsGreen
                                    Layout.fillWidth: true
                                    onAction: root.model.calendarAction(calendarEntry.id) // qmllint disable unqualified
                                    onDisconnect: root.model.calendarDisconnect(calendarEntry.id) // qmllint disable unqualified
                                }
                            }
                        }
                    }
                }

                AccountSettingsSection {
                    title: "Data"
                    Layout.fillWidth: true
                    AccountRowStyle {
                        id: exportRow
                        objectName: "exportRow"
                        symbol: "square.and.arrow.up"
                        text: "Export account summary"
                        accessory: AccountRowAccessory.Chevron
                        Layout.fillWidth: true
                        onClicked: exportMenu.popup(exportRow, exportRow.width - exportMenu.width, exportRow.height)
                    }
                    AccountSettingsDivider {}
                    AccountRowStyle {
                        objectName: "refreshRow"
                        symbol: "arrow.clockwise"
                        text: "Refresh cloud data"
                        accessory: root.model.isLoading ? AccountRowAccessory.Progress : AccountRowAccessory.None
                        enabled: !root.model.isLoading
                        Layout.fillWidth: true
                        onClicked: root.model.refresh()
                    }
                }

                AccountSettingsSection {
                    title: "Help"
                    Layout.fillWidth: true
                    AccountRowStyle {
                        objectName: "helpRow"
                        symbol: "questionmark.circle"
                        text: "Help & support"
                        accessory: AccountRowAccessory.Chevron
                        enabled: root.model.links.helpURL.toString() !== "" // qmllint disable type
                        Layout.fillWidth: true
                        onClicked: Qt.openUrlExternally(root.model.links.helpURL)
                    }
                    AccountSettingsDivider {}
                    AccountRowStyle {
                        objectName: "contactRow"
                        symbol: "envelope"
                        text: "Contact support"
                        value: root.model.links.supportAddress
                        enabled: root.model.links.supportAddress !== ""
                        Layout.fillWidth: true
                        onClicked: Qt.openUrlExternally(root.model.links.supportMailURL)
                    }
                }

                AccountSettingsSection {
                    title: "About"
                    Layout.fillWidth: true
                    Column {
                        Layout.fillWidth: true
                        // Its rows are all it holds: a layout would leave an empty column unsized.
                        width: parent.width
                        Repeater {
                            model: root.model.links.pages
                            delegate: ColumnLayout {
                                id: legalEntry
                                width: parent.width
                                required property var modelData
                                required property int index
                                spacing: 0
                                Layout.fillWidth: true
                                AccountSettingsDivider { visible: legalEntry.index > 0 }
                                AccountRowStyle {
                                    objectName: "legalRow-" + legalEntry.modelData.id
                                    symbol: legalEntry.modelData.icon
                                    text: legalEntry.modelData.title
                                    accessory: AccountRowAccessory.Chevron
                                    enabled: legalEntry.modelData.publicURL.toString() !== ""
                                    Layout.fillWidth: true
                                    onClicked: Qt.openUrlExternally(legalEntry.modelData.publicURL)
                                }
                            }
                        }
                    }
                }

                AccountSettingsSection {
                    Layout.fillWidth: true
                    AccountRowStyle {
                        objectName: "signOutRow"
                        symbol: "rectangle.portrait.and.arrow.right"
                        text: "Sign out"
                        danger: true
                        Layout.fillWidth: true
                        onClicked: signOutConfirm.open()
                    }
                    AccountSettingsDivider {}
                    AccountRowStyle {
                        objectName: "deleteRow"
                        symbol: "trash"
                        text: "Delete account"
                        danger: true
                        accessory: root.model.isDeletingAccount ? AccountRowAccessory.Progress : AccountRowAccessory.None
                        enabled: !root.model.isDeletingAccount
                        Layout.fillWidth: true
                        onClicked: deleteConfirm.open()
                    }
                }

                // Footer: the store's status line and the version.
                ColumnLayout {
                    spacing: 6
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    Layout.rightMargin: 12
                    Text {
                        objectName: "accountMessage"
                        visible: root.model.message !== ""
                        text: root.model.message
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: TovrinFont.font(13)
                        color: root.model.messageIsError ? AccountColor.accountDangerColor : TovrinColor.secondaryText
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        objectName: "accountVersion"
                        text: root.model.versionLine
                        textFormat: Text.PlainText
                        font: TovrinFont.font(12.5)
                        color: TovrinColor.secondaryText
                        opacity: 0.8
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
    }

    Component {
        id: nameEditPage
        AccountNameEditView {
            model: root.model.nameEditModel() // qmllint disable unqualified
            onBack: stack.pop() // qmllint disable unqualified
        }
    }
    Component {
        id: blockedPage
        AccountBlockedPeopleView {
            model: root.model.blockedPeopleModel() // qmllint disable unqualified
            onBack: stack.pop() // qmllint disable unqualified
        }
    }

    MacMenu {
        id: exportMenu
        objectName: "exportMenu"
        MacMenuItem {
            text: "Copy"
            onTriggered: root.model.copyExport()
        }
        MacMenuItem {
            text: "Save as…"
            onTriggered: root.model.chooseExportFile()
        }
    }

    MacDialog {
        id: signOutConfirm
        objectName: "signOutConfirm"
        title: "Sign out of Tovrin?"
        width: 340
        footer: MacDialogButtons {
            MacButtonStyle {
                kind: "secondary"
                text: "Cancel"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable type
            }
            MacButtonStyle {
                objectName: "signOutConfirmButton"
                kind: "destructive"
                text: "Sign out"
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole // qmllint disable type
                onClicked: {
                    signOutConfirm.close()
                    root.model.signOut()
                }
            }
        }
    }

    MacDialog {
        id: deleteConfirm
        objectName: "deleteConfirm"
        title: "Delete account?"
        width: 340
        contentItem: Text {
            text: "This permanently deletes your Tovrin account and synced data."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: TovrinFont.font(13)
            color: TovrinColor.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        footer: MacDialogButtons {
            MacButtonStyle {
                kind: "secondary"
                text: "Cancel"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable type
            }
            MacButtonStyle {
                objectName: "deleteConfirmButton"
                kind: "destructive"
                text: "Delete"
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole // qmllint disable type
                onClicked: {
                    deleteConfirm.close()
                    root.model.deleteAccount()
                }
            }
        }
    }
}
