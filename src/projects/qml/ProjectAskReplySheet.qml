import QtQuick
import Tovrin.Design
import Tovrin.Projects
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Delegates and inline components read the view's ids; Qt 6.4's linter cannot follow them.
// qmllint disable unqualified

// The recipient answers an ask: notes, links and up to three files, sent as one reply; or
// "Not me" passes it to another teammate. `close` asks the host to take the sheet away (Cancel,
// or a finished reply or pass); `done` carries the notice of a finished reply or pass.
MacSheet {
    id: sheet
    objectName: "askReplySheet"
    property alias context: vm.context
    property alias projectId: vm.projectId
    property alias askId: vm.askId
    readonly property ProjectAskReplySheetModel model: vm
    signal done(string notice)

    title: "Reply"
    closeTitle: "Cancel"
    implicitWidth: 560
    implicitHeight: 640
    Accessible.role: Accessible.Dialog
    Accessible.name: title

    ProjectAskReplySheetModel {
        id: vm
        onDismiss: sheet.close()
        onDone: function (notice) { sheet.done(notice) }
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        ColumnLayout {
            x: 24
            width: scroll.availableWidth - 48
            spacing: 10
            enabled: vm.busy === ProjectAskReplySheetModel.None

            Item { implicitHeight: 8 }
            Text {
                objectName: "askReplyRequester"
                text: vm.requesterLine
                textFormat: Text.PlainText
                font: MacType.detail
                color: TovrinColor.secondaryText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: requestText.implicitHeight + 24
                radius: 10
                color: TovrinColor.softChip
                Text {
                    id: requestText
                    anchors.fill: parent
                    anchors.margins: 12
                    text: vm.request
                    textFormat: Text.PlainText
                    font: MacType.body
                    color: TovrinColor.text
                    wrapMode: Text.Wrap
                }
            }
            Text {
                visible: vm.deliverable.length > 0
                text: "<b>Please share </b>" + sheet.escaped(vm.deliverable)
                textFormat: Text.StyledText
                font: MacType.body
                color: TovrinColor.text
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Text {
                visible: vm.sourcesLine.length > 0
                text: vm.sourcesLine
                textFormat: Text.PlainText
                font: MacType.detail
                color: TovrinColor.secondaryText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            SectionTitle { text: "Notes" }
            MacTextField {
                objectName: "askReplyNotes"
                prompt: "What you know, decided or found."
                lines: [4, 9]
                text: vm.notes
                onTextChanged: if (vm.notes !== text) vm.notes = text
                Layout.fillWidth: true
                Accessible.role: Accessible.EditableText
                Accessible.name: "Notes"
            }
            SectionTitle { text: "Links" }
            MacTextField {
                objectName: "askReplyLinks"
                prompt: "One per line"
                lines: [1, 4]
                text: vm.links
                onTextChanged: if (vm.links !== text) vm.links = text
                Layout.fillWidth: true
                Accessible.role: Accessible.EditableText
                Accessible.name: "Links"
            }
            SectionTitle { text: "Files" }
            Column {
                visible: fileRows.count > 0
                spacing: 10
                Layout.fillWidth: true
                Repeater {
                    id: fileRows
                    model: vm.files
                    delegate: RowLayout {
                        id: fileRow
                        objectName: "askReplyFile"
                        required property string path
                        required property string name
                        required property string sizeLabel
                        spacing: 6
                        width: parent.width
                        TovrinIcon {
                            name: "doc.text"
                            color: TovrinColor.text
                            Layout.preferredWidth: 13
                            Layout.preferredHeight: 13
                        }
                        Text {
                            text: fileRow.name
                            textFormat: Text.PlainText
                            font: MacType.body
                            color: TovrinColor.text
                            maximumLineCount: 1
                            elide: Text.ElideMiddle
                            Layout.fillWidth: true
                        }
                        Text {
                            visible: fileRow.sizeLabel.length > 0
                            text: fileRow.sizeLabel
                            textFormat: Text.PlainText
                            font: MacType.detail
                            color: TovrinColor.secondaryText
                        }
                        AbstractButton {
                            id: removeButton
                            objectName: "askReplyRemove"
                            text: "Remove"
                            Accessible.role: Accessible.Button
                            Accessible.name: "Remove " + fileRow.name
                            Accessible.onPressAction: vm.removeFile(fileRow.path)
                            onClicked: vm.removeFile(fileRow.path)
                            background: null
                            contentItem: Text {
                                text: removeButton.text
                                textFormat: Text.PlainText
                                font: MacType.detail
                                color: TovrinColor.secondaryText
                            }
                        }
                    }
                }
            }
            RowLayout {
                spacing: 10
                Layout.fillWidth: true
                MacButtonStyle {
                    objectName: "askReplyAddFile"
                    kind: "secondary"
                    text: vm.addTitle
                    enabled: vm.canAdd
                    onClicked: vm.chooseFiles()
                }
                Text {
                    text: vm.hint
                    textFormat: Text.PlainText
                    font: MacType.detail
                    color: TovrinColor.secondaryText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
            Text {
                objectName: "askReplyError"
                visible: vm.error.length > 0
                text: vm.error
                textFormat: Text.PlainText
                font: MacType.detail
                color: TovrinColor.systemRed
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item { implicitHeight: 12 }
        }
    }

    footer: [
        AbstractButton {
            id: notMe
            objectName: "askReplyNotMe"
            visible: vm.hasOthers
            enabled: vm.busy === ProjectAskReplySheetModel.None
            text: "Not me"
            opacity: enabled ? 1 : 0.45
            implicitHeight: 30
            leftPadding: 12
            rightPadding: 12
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: text
            Accessible.onPressAction: othersMenu.popup(notMe, 0, -othersMenu.implicitHeight)
            onClicked: othersMenu.popup(notMe, 0, -othersMenu.implicitHeight)
            background: Rectangle {
                radius: 8
                color: TovrinColor.softChip
            }
            contentItem: Text {
                text: notMe.text
                textFormat: Text.PlainText
                font: MacType.body
                color: TovrinColor.text
                verticalAlignment: Text.AlignVCenter
            }
            MacMenu {
                id: othersMenu
                Repeater {
                    model: vm.others
                    delegate: MacMenuItem {
                        objectName: "askReplyPassTo"
                        required property string memberId
                        required property string name
                        text: name
                        onTriggered: vm.pass(memberId)
                    }
                }
            }
        },
        TovrinSpinner {
            visible: vm.busy === ProjectAskReplySheetModel.Pass
            running: visible
            implicitWidth: 16
            implicitHeight: 16
        },
        Item {
            Layout.fillWidth: true
        },
        MacButtonStyle {
            objectName: "askReplySend"
            kind: "primary"
            text: vm.busy === ProjectAskReplySheetModel.Reply ? "Sending\u2026" : "Send reply"
            enabled: vm.canSend
            onClicked: vm.send()
        }
    ]

    component SectionTitle: Text {
        textFormat: Text.PlainText
        font: MacType.section
        color: TovrinColor.text
    }

    function escaped(s) {
        return String(s).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }
}
