import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.App
import Tovrin.Design

// The first-run screen that explains and checks what recording needs.
Item {
    id: root
    property PermissionsModel permissions: PermissionsModel

    Component.onCompleted: {
        permissions.startWatching()
        permissions.requestAll()
        // Return is the screen's default action (continue) before any Tab.
        root.forceActiveFocus()
    }
    Component.onDestruction: permissions.stopWatching()

    component PermissionRow: RowLayout {
        id: row
        property url symbol
        property bool symbolIsIcon: false
        property string iconName
        property string title
        property string detail
        property int status
        signal ask()
        signal openSettings()
        spacing: 14
        Layout.fillWidth: true
        Layout.topMargin: 12
        Layout.bottomMargin: 12

        Rectangle {
            implicitWidth: 42
            implicitHeight: 42
            radius: 21
            color: row.status === PermissionsModel.Allowed ? TovrinColor.permissionGrantedFill : TovrinColor.softChip
            Image {
                anchors.centerIn: parent
                source: row.symbol
                sourceSize.width: 18
                sourceSize.height: 18
                opacity: 0.75
            }
        }
        ColumnLayout {
            spacing: 3
            Layout.fillWidth: true
            Text {
                text: row.title
                font: TovrinFont.font(16, Font.DemiBold)
                color: TovrinColor.text
            }
            Text {
                text: row.detail
                font: TovrinFont.font(13, Font.Normal)
                color: TovrinColor.secondaryText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        CapsuleButton {
            visible: row.status === PermissionsModel.NotAsked
            title: "Allow"
            isPrimary: true
            onClicked: row.ask()
        }
        RowLayout {
            visible: row.status === PermissionsModel.Allowed
            spacing: 4
            TovrinIcon { name: "checkmark"; color: TovrinColor.limeDark; implicitWidth: 13; implicitHeight: 13 }
            Text {
                text: "Allowed"
                font: TovrinFont.font(13.2, Font.DemiBold)
                color: TovrinColor.limeDark
            }
        }
        CapsuleButton {
            visible: row.status === PermissionsModel.NotAllowed
            title: "Open Settings"
            isPrimary: true
            onClicked: row.openSettings()
        }
    }

    // The explanation and the two permissions scroll; the continue button and its note follow
    // them, and in a window too low for all of it they stay whole at its bottom.
    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScrollView {
            id: scroller
            objectName: "permissionsScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 0
            Layout.preferredHeight: explanation.implicitHeight
            Layout.maximumHeight: explanation.implicitHeight
            contentWidth: availableWidth
            contentHeight: explanation.implicitHeight
            ScrollBar.vertical.policy: scroller.contentHeight > scroller.height + 0.5 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff

            ColumnLayout {
                id: explanation
                width: Math.min(400, scroller.availableWidth - 48)
                x: (scroller.availableWidth - width) / 2
                spacing: 0

                Item { implicitHeight: 36 }
                Rectangle {
                    implicitWidth: 60
                    implicitHeight: 60
                    radius: 20
                    color: TovrinColor.card
                    Layout.alignment: Qt.AlignHCenter
                    Image {
                        anchors.centerIn: parent
                        source: "qrc:/Tovrin/App/resources/waveform.svg"
                        sourceSize.width: 28
                        sourceSize.height: 28
                    }
                }
                Text {
                    text: "Let Tovrin listen"
                    font: TovrinFont.font(26, Font.DemiBold)
                    color: TovrinColor.text
                    Layout.topMargin: 20
                    Layout.alignment: Qt.AlignHCenter
                }
                Text {
                    text: "Two permissions cover every meeting and lecture.\nTovrin records only while you are recording."
                    font: TovrinFont.font(15, Font.Normal)
                    color: TovrinColor.secondaryText
                    horizontalAlignment: Text.AlignHCenter
                    lineHeight: 1.2
                    Layout.topMargin: 8
                    Layout.alignment: Qt.AlignHCenter
                }
                Rectangle {
                    Layout.topMargin: 24
                    Layout.fillWidth: true
                    implicitHeight: box.implicitHeight + 12
                    radius: 20
                    color: TovrinColor.card
                    border.color: TovrinColor.border
                    ColumnLayout {
                        id: box
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        anchors.topMargin: 6
                        anchors.bottomMargin: 6
                        spacing: 0
                        PermissionRow {
                            objectName: "microphoneRow"
                            symbol: "qrc:/Tovrin/Design/icons/mic.svg"
                            title: "Microphone"
                            detail: "Your voice, lectures, and conversations in the room."
                            status: root.permissions.microphone
                            onAsk: root.permissions.requestMicrophone()
                            onOpenSettings: root.permissions.openSoundSettings()
                        }
                        Rectangle {
                            implicitHeight: 0.5
                            color: TovrinColor.separator
                            Layout.fillWidth: true
                            Layout.leftMargin: 56
                        }
                        PermissionRow {
                            objectName: "computerAudioRow"
                            symbol: "qrc:/Tovrin/App/resources/speaker.svg"
                            title: "Computer audio"
                            detail: "The other people in Zoom, Teams and Meet. PulseAudio and PipeWire call it the monitor of your output device; only the audio is kept."
                            status: root.permissions.computerAudio
                            onAsk: root.permissions.requestComputerAudio()
                            onOpenSettings: root.permissions.openSoundSettings()
                        }
                    }
                }
                Text {
                    visible: root.permissions.computerAudio === PermissionsModel.NotAllowed
                    text: "Choose an output device with a monitor in Sound settings, then come back here."
                    font: TovrinFont.font(13, Font.Normal)
                    color: TovrinColor.secondaryText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    Layout.topMargin: 14
                }
            }
        }

        ColumnLayout {
            objectName: "permissionsFoot"
            spacing: 0
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.min(400, root.width - 48)
            Layout.maximumWidth: Math.min(400, root.width - 48)
            PressableStyle {
                id: continueButton
                objectName: "continueButton"
                Layout.topMargin: 14
                Layout.fillWidth: true
                implicitHeight: 52
                onClicked: root.permissions.finish()
                Accessible.role: Accessible.Button
                Accessible.name: root.permissions.allAllowed ? "Continue" : "Continue without these"
                Accessible.onPressAction: root.permissions.finish()
                background: Rectangle {
                    radius: 18
                    color: root.permissions.allAllowed ? TovrinColor.primaryAction : TovrinColor.card
                }
                contentItem: Text {
                    text: root.permissions.allAllowed ? "Continue" : "Continue without these"
                    font: TovrinFont.font(17, Font.DemiBold)
                    color: root.permissions.allAllowed ? TovrinColor.onPrimaryAction : TovrinColor.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            Text {
                visible: !root.permissions.allAllowed
                text: "Without the microphone nothing can be recorded. Without computer audio, online meetings record only your side."
                font: TovrinFont.font(13, Font.Normal)
                color: TovrinColor.secondaryText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.topMargin: 12
            }
            Item { implicitHeight: 28 }
        }
        Item { Layout.fillHeight: true }
    }
    Keys.onReturnPressed: root.permissions.finish()
    Keys.onEnterPressed: root.permissions.finish()
}
