import QtQuick
import Tovrin.Design
import Tovrin.Projects
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Delegates and inline components read the view's ids; Qt 6.4's linter cannot follow them.
// qmllint disable unqualified

// The author reworks an ask. A draft: recipient, request, what to share; Discard, Save, Send.
// A sent ask: request and what to share; Withdraw, Save. `close` asks the host to take the
// sheet away (Cancel, or a finished save, send, discard or withdraw); `done` carries the notice
// of a send. `withMembers` off (the contributions tab) offers only the current recipient.
MacSheet {
    id: sheet
    objectName: "askEditSheet"
    property alias context: vm.context
    property alias projectId: vm.projectId
    property alias askId: vm.askId
    property alias withMembers: vm.withMembers
    readonly property ProjectAskEditSheetModel model: vm
    signal done(string notice)

    title: "Edit request"
    closeTitle: "Cancel"
    implicitWidth: 500
    Accessible.role: Accessible.Dialog
    Accessible.name: title

    ProjectAskEditSheetModel {
        id: vm
        onDismiss: sheet.close()
        onDone: function (notice) { sheet.done(notice) }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 18
        anchors.bottomMargin: 18
        spacing: 16
        enabled: vm.busy === ProjectAskEditSheetModel.None

        ColumnLayout {
            visible: vm.isDraft
            spacing: 8
            Layout.fillWidth: true
            SectionTitle { text: "To" }
            AbstractButton {
                id: recipientMenu
                objectName: "askRecipientMenu"
                Layout.fillWidth: true
                implicitHeight: 30
                Accessible.role: Accessible.ButtonMenu
                Accessible.name: "To " + vm.recipientName
                Accessible.onPressAction: menu.popup(recipientMenu, 0, recipientMenu.height)
                onClicked: menu.popup(recipientMenu, 0, recipientMenu.height)
                background: Rectangle {
                    radius: 8
                    color: TovrinColor.softChip
                }
                contentItem: RowLayout {
                    spacing: 6
                    Text {
                        text: vm.recipientName
                        textFormat: Text.PlainText
                        font: MacType.body
                        color: TovrinColor.text
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                        Layout.leftMargin: 10
                    }
                    TovrinIcon {
                        name: "chevron.up.chevron.down"
                        color: TovrinColor.secondaryText
                        Layout.preferredWidth: 10
                        Layout.preferredHeight: 10
                        Layout.rightMargin: 10
                    }
                }
                MacMenu {
                    id: menu
                    Repeater {
                        model: vm.choices
                        delegate: MacMenuItem {
                            objectName: "askRecipientChoice"
                            required property string memberId
                            required property string name
                            text: name
                            checkable: true
                            checked: memberId === vm.recipientId
                            onTriggered: vm.recipientId = memberId
                        }
                    }
                }
            }
        }

        ColumnLayout {
            spacing: 8
            Layout.fillWidth: true
            SectionTitle { text: vm.requestTitle }
            ColumnLayout {
                spacing: 8
                Layout.fillWidth: true
                MacTextField {
                    id: requestField
                    objectName: "askRequestField"
                    prompt: "What you need from them"
                    lines: [4, 8]
                    text: vm.request
                    onTextChanged: if (vm.request !== text) vm.request = text
                    Layout.fillWidth: true
                    Accessible.role: Accessible.EditableText
                    Accessible.name: "Request"
                }
                MacButtonStyle {
                    objectName: "askRewrite"
                    kind: "secondary"
                    compact: true
                    text: vm.busy === ProjectAskEditSheetModel.Rewrite ? "Rewriting\u2026" : "Rewrite"
                    enabled: vm.busy === ProjectAskEditSheetModel.None && vm.request.trim().length > 0
                    Layout.alignment: Qt.AlignRight
                    onClicked: vm.rewrite()
                }
            }
        }

        ColumnLayout {
            spacing: 8
            Layout.fillWidth: true
            SectionTitle { text: "What they should share" }
            MacTextField {
                objectName: "askDeliverableField"
                prompt: "Notes, a link, a file\u2026"
                text: vm.deliverable
                onTextChanged: if (vm.deliverable !== text) vm.deliverable = text
                Layout.fillWidth: true
                Accessible.role: Accessible.EditableText
                Accessible.name: "What they should share"
            }
        }

        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            Text {
                visible: vm.sourcesLine.length > 0
                text: vm.sourcesLine
                textFormat: Text.PlainText
                font: MacType.detail
                color: TovrinColor.secondaryText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                objectName: "askNoteLine"
                text: vm.noteLine
                textFormat: Text.PlainText
                font: MacType.detail
                color: TovrinColor.secondaryText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }

    footer: [
        MacButtonStyle {
            objectName: "askEditWithdraw"
            kind: "destructive"
            text: vm.isDraft ? (vm.busy === ProjectAskEditSheetModel.Withdraw ? "Discarding\u2026" : "Discard")
                             : (vm.busy === ProjectAskEditSheetModel.Withdraw ? "Withdrawing\u2026" : "Withdraw")
            enabled: vm.busy === ProjectAskEditSheetModel.None
            onClicked: vm.withdraw()
        },
        Text {
            objectName: "askEditError"
            visible: vm.error.length > 0
            text: vm.error
            textFormat: Text.PlainText
            font: MacType.detail
            color: TovrinColor.systemRed
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            Layout.maximumWidth: 200
            Accessible.role: Accessible.StaticText
            Accessible.name: "Failed: " + text
        },
        Item {
            Layout.fillWidth: true
        },
        TovrinSpinner {
            visible: vm.busy === ProjectAskEditSheetModel.Edit || vm.busy === ProjectAskEditSheetModel.Send
            running: visible
            implicitWidth: 16
            implicitHeight: 16
        },
        MacButtonStyle {
            objectName: "askEditSave"
            kind: vm.isDraft ? "secondary" : "primary"
            text: vm.busy === ProjectAskEditSheetModel.Edit ? "Saving\u2026" : "Save"
            enabled: vm.canSave
            onClicked: vm.save()
        },
        MacButtonStyle {
            objectName: "askEditSend"
            visible: vm.isDraft
            kind: "primary"
            text: vm.busy === ProjectAskEditSheetModel.Send ? "Sending\u2026" : "Send"
            enabled: vm.canSend
            onClicked: vm.sendDraft()
        }
    ]

    // Return: Send for a draft, Save for a sent ask.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: !requestField.editor.activeFocus
        onActivated: vm.isDraft ? vm.sendDraft() : vm.save()
    }

    component SectionTitle: Text {
        textFormat: Text.PlainText
        font: MacType.section
        color: TovrinColor.text
    }
}
