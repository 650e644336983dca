pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Account
import Tovrin.Design
import Tovrin.Settings

// The account's two calendar providers: one row each with its mark, name and state, and the
// button that connects, reconnects or disconnects it. The account store does the work; once the
// user has pressed a button the note shows the store's status line.
ColumnLayout {
    id: pane
    objectName: "settingsCalendarsPane"
    required property SettingsServices services
    property AccountStore account: services.accountStore
    spacing: 0

    MacCalendarSettingsModel {
        id: calendars
        account: pane.account
    }

    SettingsSection {
        Layout.fillHeight: false
        title: "Calendars"

        Column {
            Layout.fillWidth: true

            // Its rows are all it holds: a layout would leave an empty column unsized.

            width: parent.width
            Repeater {
                model: calendars.rows
                delegate: ColumnLayout {
                    id: entry
                    width: parent.width
                    required property var modelData
                    required property int index
                    spacing: 0
                    Layout.fillWidth: true

                    SettingsDivider { visible: entry.index > 0 }

                    RowLayout {
                        objectName: "calendarRow-" + entry.modelData.id
                        spacing: 12
                        Layout.fillWidth: true

                        Item {
                            Layout.preferredWidth: 20
                            Layout.preferredHeight: 20
                            Layout.alignment: Qt.AlignVCenter
                            AccountGoogleMark {
                                visible: entry.modelData.id === "google"
                                anchors.centerIn: parent
                                width: 16
                                height: 16
                            }
                            AccountMicrosoftMark {
                                visible: entry.modelData.id !== "google"
                                anchors.centerIn: parent
                                width: 14
                                height: 14
                            }
                        }

                        SettingsRow {
                            title: entry.modelData.title
                            detail: entry.modelData.statusText
                            detailColor: entry.modelData.statusIsGreen ? TovrinColor.success : TovrinColor.secondaryText

                            MacButtonStyle {
                                objectName: "calendarDisconnect"
                                visible: entry.modelData.showsDisconnect
                                kind: "secondary"
                                text: "Disconnect"
                                enabled: entry.modelData.disconnectEnabled
                                Accessible.name: "Disconnect " + entry.modelData.title
                                onClicked: calendars.disconnectProvider(entry.modelData.id)
                            }
                            MacButtonStyle {
                                id: mainButton
                                objectName: "calendarButton"
                                kind: entry.modelData.buttonIsPrimary ? "primary" : "secondary"
                                text: entry.modelData.buttonTitle
                                enabled: entry.modelData.buttonEnabled
                                Accessible.name: text + ", " + entry.modelData.title
                                onClicked: calendars.press(entry.modelData.id)
                                contentItem: RowLayout {
                                    spacing: 6
                                    AccountSpinner {
                                        visible: entry.modelData.busy
                                        color: entry.modelData.buttonIsPrimary ? TovrinColor.onPrimaryAction
                                                                               : TovrinColor.text
                                        Layout.preferredWidth: 12
                                        Layout.preferredHeight: 12
                                    }
                                    Text {
                                        text: mainButton.text
                                        textFormat: Text.PlainText
                                        font: mainButton.font
                                        color: entry.modelData.buttonIsPrimary ? TovrinColor.onPrimaryAction
                                                                              : TovrinColor.text
                                        horizontalAlignment: Text.AlignHCenter
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        Text {
            objectName: "calendarsNote"
            text: calendars.note
            textFormat: Text.PlainText
            font: TovrinFont.font(12.5)
            color: TovrinColor.secondaryText
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
            Layout.topMargin: 10
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // Extra height given to the pane stays below its content.
    Item { Layout.fillHeight: true }
}
