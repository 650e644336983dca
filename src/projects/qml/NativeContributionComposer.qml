pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Projects

// The assign-work sheet: the next step, a searchable list of members with one chosen, and the
// save button. The tab closes it when the save succeeds; Cancel closes it at any time (a save
// under way still finishes).
MacSheet {
    id: sheet
    objectName: "contributionComposer"
    required property NativeContributionComposerModel model
    signal cancel()

    title: sheet.model.sheetTitle
    closeTitle: "Cancel"
    implicitWidth: 480
    implicitHeight: 540
    Accessible.name: sheet.title
    onClose: sheet.cancel()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        anchors.topMargin: 16
        spacing: 10
        enabled: !sheet.model.busy

        RowLayout {
            visible: sheet.model.sessionTitle !== ""
            spacing: 6
            Layout.fillWidth: true
            TovrinIcon {
                name: "doc.text"
                color: TovrinColor.secondaryText
                Layout.preferredWidth: 12
                Layout.preferredHeight: 12
            }
            Text {
                objectName: "composerSessionTitle"
                text: sheet.model.sessionTitle
                textFormat: Text.PlainText
                font: MacType.detail
                color: TovrinColor.secondaryText
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        Text {
            text: "Next step"
            textFormat: Text.PlainText
            font: MacType.section
            color: TovrinColor.text
        }
        MacTextField {
            id: stepField
            objectName: "composerNextStep"
            prompt: "What needs to happen next?"
            lines: [3, 6]
            text: sheet.model.title
            onTextChanged: sheet.model.title = stepField.text
            Accessible.name: "Next step"
            Layout.fillWidth: true
        }
        Text {
            text: "Assign to"
            textFormat: Text.PlainText
            font: MacType.section
            color: TovrinColor.text
            Layout.topMargin: 6
        }
        MacSearchField {
            objectName: "composerSearch"
            prompt: "Find a member"
            text: sheet.model.search
            onTextChanged: sheet.model.search = text
            Layout.fillWidth: true
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            ListView {
                id: memberList
                objectName: "composerMembers"
                anchors.fill: parent
                clip: true
                spacing: 1
                model: sheet.model.members
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                delegate: MacRow {
                    id: memberRow
                    required property string memberId
                    required property string name
                    required property string email
                    objectName: "composerMember_" + memberRow.memberId
                    width: ListView.view.width
                    title: memberRow.name
                    detail: memberRow.email
                    isSelected: sheet.model.selectedId === memberRow.memberId
                    Accessible.selected: memberRow.isSelected
                    onClicked: sheet.model.select(memberRow.memberId)
                    leading: MacInitial { name: memberRow.name; size: 26 }
                    trailing: TovrinIcon {
                        visible: memberRow.isSelected
                        name: "checkmark"
                        color: TovrinColor.text
                        width: 12
                        height: 12
                    }
                }
            }
            MacEmptyText {
                objectName: "composerEmpty"
                anchors.centerIn: parent
                width: parent.width
                visible: sheet.model.emptyText !== ""
                text: sheet.model.emptyText
            }
        }
    }

    footer: [
        TovrinSpinner {
            visible: sheet.model.busy
            running: sheet.model.busy
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
        },
        Text {
            objectName: "composerError"
            visible: sheet.model.error !== ""
            text: sheet.model.error
            textFormat: Text.PlainText
            font: MacType.detail
            color: TovrinColor.systemRed
            maximumLineCount: 2
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: "Save failed: " + sheet.model.error
            Layout.fillWidth: true
        },
        Item { Layout.fillWidth: true; visible: sheet.model.error === "" },
        MacButtonStyle {
            objectName: "composerSave"
            kind: "primary"
            text: sheet.model.saveTitle
            enabled: sheet.model.canSave
            Accessible.name: sheet.model.saveTitle
            onClicked: sheet.model.save()
        }
    ]

    // Return presses the save button (nothing happens while it is disabled); Shift+Return is a
    // new line of the step.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.visible
        onActivated: sheet.model.save()
    }
}
