import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design
import Tovrin.Chat
import Tovrin.Navigation
import Tovrin.Projects

// The list's header, footer and delegates are components made by the list, which reach the
// view's ids.
// qmllint disable unqualified

// The project Ask chat inside the side panel: the top bar with the pinned asks, the conversation
// with its prompts, ask cards, sync line and thinking rows, and the composer with the @mention
// list and the asks intro card; the picker and the sheet of an opened ask. Its content is at most
// 728 wide and centred. The host makes the model; its context and project id are all the cards
// and sheets are given. A transcript time clicked in an answer is the project screen's to open,
// from the notice itself. Every rule lives in the model, in ProjectChatRules and ProjectChatLayout;
// this view lays them out, keeps the newest message in view for 3 s after each change, and stops
// a running send when it goes.
Item {
    id: root
    required property ProjectAskViewModel model

    readonly property real contentWidth: ProjectChatLayout.contentWidth(root.width)
    readonly property real contentX: ProjectChatLayout.contentX(root.width)
    // Until then, late height changes of rendered answers keep the newest message in view.
    property real followLayoutUntil: Date.now() + 3000
    property string flashedMessage: ""
    readonly property var pickerState: root.model.mentions.picker
    // The ask whose sheet is shown, and which sheet.
    property string openedAsk: ""
    property int openedSheet: ProjectAskViewModel.NoSheet

    Accessible.role: Accessible.Pane
    Accessible.name: "Ask Tovrin"

    // Each showing loads what the chat needs; covered or gone, a streamed answer stops.
    PageLifecycle.onShown: root.model.loadSavedHistory()
    PageLifecycle.onDisappeared: root.model.stop()
    Component.onDestruction: root.model.stop()

    // Jumps to the latest line of an ask and highlights it for 1.6 s; false when the chat has none.
    function showAskLine(askId) {
        const id = root.model.asks.messageIdFor(askId)
        const row = root.model.rowOfMessage(id)
        if (row < 0)
            return false
        list.jumpTo(row)
        root.flashedMessage = id
        flashEnd.restart()
        return true
    }
    // A pinned ask: its line in the chat, else (after the popover has gone) its own sheet.
    function openPinned(askId) {
        pinsPopup.close()
        if (root.showAskLine(askId))
            return
        openLater.askId = askId
        openLater.restart()
    }
    // Shows the sheet the ask opens; nothing when the asks store does not hold it.
    function openAsk(askId) {
        const sheet = root.model.sheetForAsk(askId)
        if (sheet === ProjectAskViewModel.NoSheet)
            return
        root.openedAsk = askId
        root.openedSheet = sheet
    }
    function closeAsk() {
        root.openedSheet = ProjectAskViewModel.NoSheet
        root.openedAsk = ""
    }
    Timer {
        id: flashEnd
        interval: 1600
        onTriggered: root.flashedMessage = ""
    }
    Timer {
        id: openLater
        property string askId
        interval: 250
        onTriggered: root.openAsk(askId)
    }

    Connections {
        target: NotificationCenter
        function onTovrinAskDraftSent(id: string, line: string) { root.model.noteAskSent(id, line) }
        function onTovrinAskDraftDiscarded(id: string) { root.model.noteAskDiscarded(id) }
        function onTovrinAsksChanged() { root.model.reloadAsks() }
        function onChatRichTextDidResize() {
            if (Date.now() < root.followLayoutUntil && list.count > 0)
                list.positionViewAtEnd()
        }
    }

    TovrinPageBackground { anchors.fill: parent }

    Rectangle {
        id: header
        z: 2
        width: parent.width
        height: topBar.implicitHeight + 4
        color: Qt.alpha(TovrinColor.background, 0.96)
        ProjectAskFixedTopBar {
            id: topBar
            objectName: "askTopBar"
            x: root.contentX + 16
            width: root.contentWidth - 32
            canClear: root.model.canClear
            isClearing: root.model.isClearing
            onClear: clearDialog.visible = true

            Item {
                id: pinsButton
                objectName: "askPinsButton"
                visible: root.model.asks.hasPinned
                width: visible ? 28 : 0
                height: 28
                Accessible.role: Accessible.Button
                Accessible.name: "Pinned"
                Accessible.onPressAction: pinsButton.toggle()
                ToolTip.visible: pinsMouse.containsMouse
                ToolTip.text: "Pinned"
                ToolTip.delay: 600
                function toggle() {
                    if (pinsPopup.opened)
                        pinsPopup.close()
                    else
                        pinsPopup.open()
                }
                TovrinIcon {
                    anchors.centerIn: parent
                    anchors.verticalCenterOffset: 1.5
                    name: pinsPopup.opened ? "pin.fill" : "pin"
                    color: TovrinColor.text
                    implicitWidth: 13
                    implicitHeight: 13
                }
                MouseArea {
                    id: pinsMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: pinsButton.toggle()
                }
                Popup {
                    id: pinsPopup
                    objectName: "askPinsPopover"
                    x: pinsButton.width - width
                    y: pinsButton.height + 6
                    // The list sits inside a border and a soft shadow, over the conversation.
                    padding: 1
                    background: Item {
                        Rectangle {
                            x: 0
                            y: 3
                            width: parent.width
                            height: parent.height
                            radius: 10
                            color: TovrinColor.softShadow
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 10
                            color: TovrinColor.background
                            border.color: TovrinColor.border
                        }
                    }
                    ProjectAskPinnedList {
                        clip: true
                        context: root.model.context
                        projectId: root.model.projectId
                        onOpenAsk: askId => root.openPinned(askId)
                    }
                }
                // The popover goes with its last pinned ask.
                onVisibleChanged: if (!visible) pinsPopup.close()
            }
        }
    }

    ListView {
        id: list
        objectName: "askConversation"
        anchors.top: header.bottom
        anchors.bottom: composerArea.top
        x: root.contentX
        width: root.contentWidth
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.model.messages
        spacing: 10
        cacheBuffer: 600

        // Brings a row to the centre, as a pinned ask's line is shown.
        function jumpTo(row) {
            const from = contentY
            positionViewAtIndex(row, ListView.Center)
            const target = contentY
            if (Math.abs(target - from) > 1) {
                contentY = from
                follow.to = target
                follow.duration = 250
                follow.restart()
            }
        }

        function followLatest(animated) {
            root.followLayoutUntil = Date.now() + 3000
            if (count === 0)
                return
            if (!animated) {
                positionViewAtEnd()
                return
            }
            const from = contentY
            positionViewAtEnd()
            const target = contentY
            if (Math.abs(target - from) > 1) {
                contentY = from
                follow.to = target
                follow.duration = 200
                follow.restart()
            }
        }
        NumberAnimation {
            id: follow
            target: list
            property: "contentY"
            duration: 200
            easing.type: Easing.OutQuad
        }
        Connections {
            target: root.model
            function onMessagesChanged() { Qt.callLater(list.followLatest, true) } // qmllint disable type
            function onAnswerTextChanged() { list.followLatest(false) }
            function onPhaseChanged() {
                if (root.model.phase.length > 0)
                    Qt.callLater(list.followLatest, true) // qmllint disable type
            }
        }
        TapHandler { onTapped: list.forceActiveFocus() }

        header: Item {
            width: list.width
            height: prompts.visible ? prompts.implicitHeight + 16 : 0
            Flow {
                id: prompts
                objectName: "askPrompts"
                visible: !root.model.canClear
                x: 16
                y: 2
                width: parent.width - 32
                spacing: 6
                Repeater {
                    model: root.model.prompts
                    delegate: PromptChip {
                        id: chip
                        required property string modelData
                        title: modelData
                        enabled: !root.model.isBusy && !root.model.isClearing
                        opacity: enabled ? 1 : 0.5
                        Accessible.role: Accessible.Button
                        Accessible.name: chip.modelData
                        Accessible.onPressAction: if (chip.enabled) chip.ask()
                        function ask() {
                            list.forceActiveFocus()
                            root.model.startSend(chip.modelData)
                        }
                        onActivated: chip.ask()
                    }
                }
            }
        }

        delegate: ProjectChatBubble {
            required property var model
            readonly property string messageId: model.id
            x: 16
            width: list.width - 32
            role: model.role
            content: model.text
            sources: model.sources
            attachments: model.attachments
            handoffId: model.handoffId
            timeTarget: model.timeTarget
            context: root.model.context
            projectId: root.model.projectId
            flashed: root.flashedMessage === messageId
            onFollowUp: text => {
                root.model.draft = text
                composer.field.forceActiveFocus()
            }
        }

        footer: Column {
            x: 16
            width: list.width - 32
            topPadding: 10
            bottomPadding: 24
            spacing: 10
            Text {
                objectName: "askSync"
                visible: root.model.syncMessage.length > 0
                width: parent.width
                text: root.model.syncMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: MacType.detail
                color: TovrinColor.secondaryText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            SessionTypingBubble {
                objectName: "askAsking"
                visible: root.model.askingName.length > 0
                width: parent.width
                status: "Asking " + root.model.askingName + "…"
            }
            ProjectThinkingIndicator {
                objectName: "thinking"
                visible: root.model.showsThinking
                width: parent.width
                phase: root.model.phase
            }
        }
    }

    // The composer area, pinned to the bottom edge.
    Rectangle {
        id: composerArea
        anchors.bottom: parent.bottom
        width: parent.width
        height: composerColumn.implicitHeight + 20
        color: TovrinColor.background
        Column {
            id: composerColumn
            x: root.contentX
            y: 8
            width: root.contentWidth
            spacing: 6
            ChatPendingAttachments {
                objectName: "askPendingAttachments"
                visible: root.model.attachments.length > 0
                width: parent.width
                height: visible ? implicitHeight : 0
                attachments: root.model.attachments
                account: root.model.context.account
                onRemove: (attachment) => root.model.removeAttachment(attachment.id)
            }
            ProjectAskMentionList {
                id: mentionList
                visible: root.model.mentionOptions.length > 0
                x: 16
                width: parent.width - 32
                height: visible ? implicitHeight : 0
                options: root.model.mentions.mentionRows
                selected: Math.min(root.model.mentionOptions.length - 1, root.model.mentions.index)
                onPick: memberId => root.model.chooseMentionById(memberId)
            }
            ProjectAgentIntroCard {
                id: introCard
                readonly property bool shown: root.model.showsIntro
                x: 16
                width: parent.width - 32
                height: visible ? implicitHeight : 0
                opacity: shown ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
                onTryIt: root.model.tryIntro()
                onClose: root.model.closeIntro()
            }
            AskComposer {
                id: composer
                objectName: "askComposer"
                x: 16
                width: parent.width - 32
                text: root.model.draft
                isSending: root.model.isBusy || root.model.isClearing
                maximumLength: root.model.draftLimit
                hasAttachments: root.model.attachments.length > 0
                isAddingFiles: root.model.uploadingAttachments > 0
                placeholder: "Ask a question, or @name to ask a teammate…"
                keyFilter: function (key) {
                    if (key === Qt.Key_Down)
                        return root.model.mentionDown()
                    if (key === Qt.Key_Up)
                        return root.model.mentionUp()
                    if (key === Qt.Key_Tab)
                        return root.model.chooseHighlightedMention()
                    return false
                }
                onEdited: (text) => root.model.draft = text
                onAttach: attachDialog.visible = true
                onStop: root.model.stop()
                onSend: {
                    if (root.model.chooseHighlightedMention())
                        return
                    list.forceActiveFocus()
                    root.model.startSend()
                }
                Connections {
                    target: root.model
                    function onMentionChosen() {
                        composer.field.forceActiveFocus()
                        composer.field.cursorPosition = composer.field.length
                    }
                    function onComposerFocusRequested() {
                        composer.field.forceActiveFocus()
                        composer.field.cursorPosition = composer.field.length
                    }
                }
            }
        }
    }

    // The dialogs, each a small card over a dimmed chat.
    Rectangle {
        objectName: "askDialogScrim"
        anchors.fill: parent
        z: 5
        visible: attachDialog.visible || clearDialog.visible || picker.visible
                 || root.openedSheet !== ProjectAskViewModel.NoSheet
        color: TovrinColor.scrim
        MouseArea {
            anchors.fill: parent
            onClicked: {
                attachDialog.visible = false
                clearDialog.visible = false
                root.model.closePicker()
                root.closeAsk()
            }
        }
    }

    Rectangle {
        id: attachDialog
        objectName: "askAttachDialog"
        visible: false
        z: 6
        anchors.centerIn: parent
        width: Math.min(root.width - 40, 300)
        height: attachColumn.implicitHeight + 36
        radius: 14
        color: TovrinColor.card
        border.color: TovrinColor.border
        Accessible.role: Accessible.Dialog
        Accessible.name: "Attach to your question"
        Column {
            id: attachColumn
            x: 18
            y: 18
            width: parent.width - 36
            spacing: 10
            Text {
                text: "Attach to your question"
                textFormat: Text.PlainText
                font: TovrinFont.font(15, Font.DemiBold)
                color: TovrinColor.text
            }
            MacButtonStyle {
                objectName: "askPhotoLibrary"
                width: parent.width
                kind: "secondary"
                text: "Photo library"
                onClicked: {
                    attachDialog.visible = false
                    attachFlow.choosePhotos()
                }
            }
            MacButtonStyle {
                objectName: "askFiles"
                width: parent.width
                kind: "secondary"
                text: "Files"
                onClicked: {
                    attachDialog.visible = false
                    attachFlow.chooseFiles()
                }
            }
            MacButtonStyle {
                width: parent.width
                kind: "secondary"
                text: "Cancel"
                onClicked: attachDialog.visible = false
            }
        }
    }

    AskAttachFlow {
        id: attachFlow
        model: root.model
    }

    Rectangle {
        id: clearDialog
        objectName: "askClearDialog"
        visible: false
        z: 6
        anchors.centerIn: parent
        width: Math.min(root.width - 40, 340)
        height: clearColumn.implicitHeight + 36
        radius: 14
        color: TovrinColor.card
        border.color: TovrinColor.border
        Accessible.role: Accessible.Dialog
        Accessible.name: "Clear this chat?"
        Column {
            id: clearColumn
            x: 18
            y: 18
            width: parent.width - 36
            spacing: 12
            Text {
                text: "Clear this chat?"
                textFormat: Text.PlainText
                font: TovrinFont.font(15, Font.DemiBold)
                color: TovrinColor.text
            }
            Text {
                width: parent.width
                text: "This starts a new chat. Project memory, meetings, files, tasks, and timeline stay."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: TovrinFont.font(13)
                color: TovrinColor.secondaryText
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                MacButtonStyle {
                    kind: "secondary"
                    text: "Cancel"
                    onClicked: clearDialog.visible = false
                }
                MacButtonStyle {
                    objectName: "askConfirmClear"
                    kind: "destructive"
                    text: "Clear chat"
                    onClicked: {
                        clearDialog.visible = false
                        root.model.clearChat()
                    }
                }
            }
        }
    }

    // "Who should reply?": the teammates an unclear @mention may mean.
    ProjectAskPickerSheet {
        id: picker
        visible: root.pickerState.title !== undefined
        z: 6
        anchors.centerIn: parent
        width: Math.min(root.width - 40, 400)
        height: Math.min(root.height - 40, implicitHeight)
        label: root.pickerState.label ?? ""
        candidates: root.model.mentions.pickerRows
        onPick: memberId => root.model.pickTeammateById(memberId)
        onAskTovrin: root.model.askTovrinInstead()
        onClose: root.model.closePicker()
    }

    // The sheet of an opened ask. Its actions run in the asks store and outlive it.
    Loader {
        id: askSheet
        objectName: "askOpenedSheet"
        z: 6
        anchors.centerIn: parent
        width: Math.min(root.width - 40, 520)
        height: Math.min(root.height - 40, 640)
        active: root.openedSheet !== ProjectAskViewModel.NoSheet
        sourceComponent: root.openedSheet === ProjectAskViewModel.ReplySheet ? replySheet
                       : root.openedSheet === ProjectAskViewModel.DetailSheet ? detailSheet : editSheet
    }
    Component {
        id: editSheet
        ProjectAskEditSheet {
            context: root.model.context
            projectId: root.model.projectId
            askId: root.openedAsk
            // A sent ask of mine keeps its recipient.
            withMembers: root.openedSheet === ProjectAskViewModel.EditSheet
            onClose: root.closeAsk()
        }
    }
    Component {
        id: replySheet
        ProjectAskReplySheet {
            context: root.model.context
            projectId: root.model.projectId
            askId: root.openedAsk
            onClose: root.closeAsk()
        }
    }
    Component {
        id: detailSheet
        ProjectAskDetailSheet {
            context: root.model.context
            projectId: root.model.projectId
            askId: root.openedAsk
            onClose: root.closeAsk()
        }
    }
}
