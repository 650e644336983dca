pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Chat
import Tovrin.Projects

// "Add meetings": the user's sessions not yet in the project, searched by title and ticked;
// the ticks, the loading and the add belong to the tab's model.
MacSheet {
    id: sheet

    required property ProjectFilesContentModel model

    title: "Add meetings"
    closeTitle: "Cancel"
    implicitWidth: 520
    implicitHeight: 540
    Accessible.role: Accessible.Dialog
    Accessible.name: title
    onClose: sheet.model.showMeetingPicker = false

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            MacSearchField {
                objectName: "pickerSearch"
                Layout.fillWidth: true
                prompt: "Find a meeting"
                text: sheet.model.picker.query
                onTextChanged: sheet.model.picker.query = text
            }
            AbstractButton {
                id: refresh
                objectName: "pickerRefresh"
                implicitWidth: 30
                implicitHeight: 30
                enabled: !sheet.model.isLoadingMeetings && !sheet.model.isSavingTimeline
                opacity: enabled ? 1 : 0.45
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.text: "Refresh"
                Accessible.role: Accessible.Button
                Accessible.name: "Refresh"
                Accessible.onPressAction: sheet.model.refreshMeetings()
                background: Rectangle { radius: 8; color: TovrinColor.softChip }
                contentItem: Item {
                    TovrinIcon {
                        anchors.centerIn: parent
                        width: 12
                        height: 12
                        name: "arrow.clockwise"
                        color: TovrinColor.text
                        opacity: 0.7
                    }
                }
                onClicked: sheet.model.refreshMeetings()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: TovrinColor.separator
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            ListView {
                id: list
                objectName: "pickerList"
                anchors.fill: parent
                clip: true
                spacing: 1
                topMargin: 8
                bottomMargin: 8
                leftMargin: 14
                rightMargin: 14
                model: sheet.model.picker.rows
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                delegate: MacRow {
                    id: pickerRow
                    required property string sessionId
                    required property string dateText
                    required property bool ticked
                    required title
                    objectName: "pickerRow"
                    width: ListView.view.width - 28
                    isSelected: ticked
                    enabled: !sheet.model.isSavingTimeline
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: title
                    Accessible.checkable: true
                    Accessible.checked: ticked
                    Accessible.onPressAction: sheet.model.toggleMeeting(sessionId)
                    onClicked: sheet.model.toggleMeeting(sessionId)
                    leading: Item {
                        implicitWidth: 18
                        implicitHeight: 18
                        TovrinIcon {
                            anchors.centerIn: parent
                            width: 14
                            height: 14
                            name: pickerRow.ticked ? "checkmark.square.fill" : "square"
                            color: pickerRow.ticked ? TovrinColor.text : TovrinColor.secondaryText
                        }
                    }
                    trailing: Text {
                        text: pickerRow.dateText
                        textFormat: Text.PlainText
                        font: MacType.detail
                        color: TovrinColor.secondaryText
                    }
                }
            }
            TovrinSpinner {
                anchors.centerIn: parent
                width: 24
                height: 24
                visible: running
                running: list.count === 0 && sheet.model.isLoadingMeetings
            }
            MacEmptyText {
                objectName: "pickerEmpty"
                anchors.centerIn: parent
                visible: list.count === 0 && !sheet.model.isLoadingMeetings
                text: sheet.model.pickerEmptyText
            }
        }
    }

    footer: [
        TovrinSpinner {
            visible: sheet.model.isSavingTimeline
            running: visible
            implicitWidth: 18
            implicitHeight: 18
            padding: 0
        },
        Text {
            objectName: "pickerFooterText"
            text: sheet.model.isSavingTimeline ? "Adding\u2026" : sheet.model.timelineMessage
            textFormat: Text.PlainText
            font: MacType.detail
            color: TovrinColor.secondaryText
            maximumLineCount: 1
            elide: Text.ElideRight
            Layout.fillWidth: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        },
        MacButtonStyle {
            objectName: "pickerAdd"
            kind: "primary"
            text: sheet.model.selectionCount > 0 ? "Add " + sheet.model.selectionCount : "Add"
            enabled: !sheet.model.isSavingTimeline && sheet.model.selectionCount > 0
            onClicked: sheet.model.addMeetings()
        }
    ]

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: !sheet.model.isSavingTimeline && sheet.model.selectionCount > 0
        onActivated: sheet.model.addMeetings()
    }
}
