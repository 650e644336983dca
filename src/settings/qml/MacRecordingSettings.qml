pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Tovrin.Design
import Tovrin.Meetings
import Tovrin.Settings

// Choices about capturing on this computer: what happens when a call starts, which meeting
// applications are watched, opening at log-in and the computer's audio in lectures.
ColumnLayout {
    id: pane
    objectName: "settingsRecordingPane"
    required property SettingsServices services
    readonly property MacRecordingSettingsModel recording: services.recordingPane(pane)
    // The application's meeting monitor unless one is handed in.
    property MeetingMonitor monitor: recording.applicationMonitor
    spacing: 0

    Binding {
        target: pane.recording
        property: "monitor"
        value: pane.monitor
    }

    SettingsSection {
        Layout.fillHeight: false
        title: "Meetings"

        SettingsRow {
            title: "When a meeting starts"
            detail: "Noticed when a watched app starts using the microphone."

            AbstractButton {
                id: menuButton
                objectName: "autoRecordMenuButton"
                text: pane.recording.settingTitle
                enabled: pane.monitor !== null
                implicitHeight: 30
                implicitWidth: implicitContentWidth + 24
                Accessible.role: Accessible.ButtonMenu
                Accessible.name: "When a meeting starts, " + text
                onClicked: pane.openAutoRecordMenu()
                focusPolicy: Qt.TabFocus
                FocusRing { target: menuButton; radius: 8 }
                background: Rectangle {
                    radius: 8
                    color: TovrinColor.softChip
                    opacity: menuButton.down ? 0.8 : 1
                }
                contentItem: Item {
                    // As wide as the centred row.
                    implicitWidth: children[0].implicitWidth
                    implicitHeight: children[0].implicitHeight
                    RowLayout {
                        anchors.centerIn: parent
                        spacing: 6
                        Text {
                            text: menuButton.text
                            textFormat: Text.PlainText
                            font: MacType.body
                            color: TovrinColor.text
                        }
                        TovrinIcon {
                            name: "chevron.down"
                            color: TovrinColor.text
                            Layout.preferredWidth: 10
                            Layout.preferredHeight: 10
                        }
                    }
                }

                // Closed, the menu gives the keyboard back to the button (the menu takes the
                // focus as it opens, so what counts as inside is the popups' layer).
                FocusReturn {
                    shown: pane.autoRecordMenu !== null && pane.autoRecordMenu.visible
                    within: T.Overlay.overlay
                }
            }
        }
        SettingsDivider {}
        SettingsRow {
            title: "Open Tovrin when I log in"
            detail: pane.recording.loginDetail
            detailColor: pane.recording.loginError !== "" ? TovrinColor.systemRed : TovrinColor.secondaryText

            SettingsSwitch {
                objectName: "loginSwitch"
                isOn: pane.recording.opensAtLogin
                accessibleName: "Open Tovrin when I log in"
                onFlipped: (on) => pane.recording.setOpensAtLogin(on)
            }
        }
    }

    SettingsSection {
        Layout.fillHeight: false
        title: "Watch for meetings in"

        Grid {
            objectName: "watchedApps"
            columns: 2
            columnSpacing: 32
            rowSpacing: 0
            Layout.fillWidth: true

            Repeater {
                model: pane.recording.apps
                delegate: ColumnLayout {
                    id: cell
                    required property var modelData
                    spacing: 0
                    width: (parent.width - 32) / 2

                    RowLayout {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 42
                        Text {
                            text: cell.modelData.name
                            textFormat: Text.PlainText
                            font: MacType.body
                            color: TovrinColor.text
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                            Layout.rightMargin: 8
                        }
                        SettingsSwitch {
                            objectName: "watch-" + cell.modelData.id
                            enabled: pane.monitor !== null
                            isOn: cell.modelData.watched
                            accessibleName: cell.modelData.name
                            onFlipped: (on) => pane.recording.setWatched(cell.modelData.id, on)
                        }
                    }
                    SettingsDivider {}
                }
            }
        }
    }

    SettingsSection {
        Layout.fillHeight: false
        title: "Lectures"

        SettingsRow {
            title: "Record the computer's audio too"
            detail: "For online classes."

            SettingsSwitch {
                objectName: "lectureAudioSwitch"
                isOn: pane.recording.lectureIncludesComputerAudio
                accessibleName: "Record the computer's audio too"
                onFlipped: (on) => pane.recording.lectureIncludesComputerAudio = on
            }
        }
    }

    // Extra height given to the pane stays below its content.
    Item { Layout.fillHeight: true }

    // The menu is made the first time it opens, and kept.
    property Menu autoRecordMenu: null
    function openAutoRecordMenu() {
        if (pane.autoRecordMenu === null)
            pane.autoRecordMenu = autoRecordMenuMaker.createObject(menuButton) as Menu
        pane.autoRecordMenu.open()
    }
    Component {
        id: autoRecordMenuMaker
        MacMenu {
            parent: menuButton
            objectName: "autoRecordMenu"
            y: menuButton.height + 4
            Repeater {
                model: pane.recording.choices
                delegate: MacMenuItem {
                    id: choice
                    required property var modelData
                    objectName: "autoRecord-" + choice.modelData.id
                    text: choice.modelData.menuTitle
                    checkable: true
                    checked: choice.modelData.isCurrent
                    onTriggered: pane.recording.choose(choice.modelData.id)
                }
            }
        }
    }
}
