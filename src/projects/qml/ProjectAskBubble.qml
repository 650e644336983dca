import QtQuick
import Tovrin.Design
import Tovrin.Projects
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Delegates and inline components read the view's ids; Qt 6.4's linter cannot follow them.
// qmllint disable unqualified

// An ask in place of a chat message. Its state is read from the asks store on every change,
// so it moves between draft, waiting and answered as the store does; with no such ask it shows
// the message's own text. The host gives the stores, the project and the ask id; `followUp`
// carries the text for the composer when `offersFollowUp` is on.
Item {
    id: bubble
    objectName: "askBubble"
    property alias context: vm.context
    property alias projectId: vm.projectId
    property alias askId: vm.askId
    property string fallback
    property bool offersFollowUp: false
    readonly property ProjectAskBubbleModel model: vm
    signal followUp(string text)

    implicitWidth: 420
    implicitHeight: vm.found ? column.implicitHeight : fallbackText.implicitHeight

    ProjectAskBubbleModel {
        id: vm
    }

    ChatRichText {
        id: fallbackText
        visible: !vm.found
        width: parent.width
        markdown: vm.found ? "" : bubble.fallback
        fontSize: 13.5
    }

    ColumnLayout {
        id: column
        visible: vm.found
        width: parent.width
        spacing: 8

        ProjectAskPill {
            objectName: "askBubblePill"
            label: vm.pillLabel
            tone: vm.pillTone
        }

        Text {
            objectName: "askBubbleRequest"
            visible: vm.section !== ProjectAskBubbleModel.Answered
            text: vm.requestLine
            textFormat: Text.PlainText
            font: MacType.body
            color: TovrinColor.text
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            visible: vm.section === ProjectAskBubbleModel.Draft && vm.deliverableLine.length > 0
            text: vm.deliverableLine
            textFormat: Text.PlainText
            font: MacType.body
            color: TovrinColor.text
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Text {
            visible: vm.section === ProjectAskBubbleModel.Waiting && vm.passedLine.length > 0
            text: vm.passedLine
            textFormat: Text.PlainText
            font: MacType.detail
            color: TovrinColor.secondaryText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        ProjectAskResultView {
            visible: vm.section === ProjectAskBubbleModel.Answered
            context: vm.context
            projectId: vm.projectId
            askId: vm.askId
            Layout.fillWidth: true
        }
        MacButtonStyle {
            objectName: "askFollowUp"
            visible: bubble.offersFollowUp && vm.followUpTitle.length > 0
            kind: "secondary"
            text: vm.followUpTitle
            onClicked: bubble.followUp(vm.followUpText)
        }

        // Draft actions.
        RowLayout {
            objectName: "askDraftActions"
            visible: vm.section === ProjectAskBubbleModel.Draft
            enabled: !vm.busy && !vm.sending
            spacing: 14
            MacButtonStyle {
                objectName: "askSend"
                kind: "primary"
                compact: true
                text: vm.sending ? "Sending\u2026" : "Send"
                onClicked: vm.send()
            }
            PlainAction {
                objectName: "askEdit"
                text: "Edit"
                onClicked: editLoader.active = true
            }
            PlainAction {
                objectName: "askDiscard"
                text: "Discard"
                onClicked: vm.withdraw()
            }
            TovrinSpinner {
                visible: vm.busy
                running: visible
                implicitWidth: 16
                implicitHeight: 16
            }
        }

        // Waiting and answered actions, for the two people of the ask.
        RowLayout {
            objectName: "askWaitingActions"
            visible: vm.section !== ProjectAskBubbleModel.Draft && vm.viewerTakesPart
            enabled: vm.section === ProjectAskBubbleModel.Answered || !vm.busy
            spacing: 14
            PlainAction {
                objectName: "askEdit"
                visible: vm.section === ProjectAskBubbleModel.Waiting && vm.viewerAsked
                text: "Edit"
                onClicked: editLoader.active = true
            }
            PlainAction {
                objectName: "askWithdraw"
                visible: vm.section === ProjectAskBubbleModel.Waiting && vm.viewerAsked
                text: "Withdraw"
                onClicked: confirm.open()
            }
            PlainAction {
                objectName: "askPin"
                text: vm.pinned ? "Unpin" : "Pin"
                accessibleName: vm.pinned ? "Unpin this ask" : "Pin this ask"
                enabled: !vm.pinning
                onClicked: vm.togglePin()
            }
            TovrinSpinner {
                visible: vm.section === ProjectAskBubbleModel.Waiting && vm.busy
                running: visible
                implicitWidth: 16
                implicitHeight: 16
            }
        }

        Text {
            objectName: "askNotice"
            visible: vm.notice.length > 0 && !vm.isDraft
            text: vm.notice
            textFormat: Text.PlainText
            font: MacType.detail
            color: TovrinColor.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "askError"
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
    }

    MacDialog {
        id: confirm
        objectName: "askWithdrawConfirm"
        width: 360
        title: "Withdraw your ask to " + vm.recipientName + "?"
        footer: MacDialogButtons {
            MacButtonStyle {
                kind: "secondary"
                text: "Cancel"
                onClicked: confirm.close()
            }
            MacButtonStyle {
                objectName: "askWithdrawConfirmButton"
                kind: "destructive"
                text: "Withdraw"
                onClicked: {
                    confirm.close()
                    vm.withdraw()
                }
            }
        }
    }

    Popup {
        id: editPopup
        x: (bubble.width - width) / 2
        modal: true
        padding: 0
        visible: editLoader.active
        closePolicy: Popup.NoAutoClose
        onClosed: editLoader.active = false
        Loader {
            id: editLoader
            active: false
            sourceComponent: ProjectAskEditSheet {
                context: vm.context
                projectId: vm.projectId
                askId: vm.askId
                onClose: editLoader.active = false
                onDone: function (notice) { vm.notice = notice }
            }
        }
    }

    component PlainAction: AbstractButton {
        id: action
        property string accessibleName: text
        Accessible.role: Accessible.Button
        Accessible.name: accessibleName
        Accessible.onPressAction: action.clicked()
        opacity: enabled ? 1 : 0.45
        contentItem: Text {
            text: action.text
            textFormat: Text.PlainText
            font: MacType.detail
            color: TovrinColor.secondaryText
        }
        background: null
    }
}
