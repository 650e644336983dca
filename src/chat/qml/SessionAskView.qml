
import QtQuick
import Tovrin.Design
import Tovrin.Chat
import Tovrin.Navigation

// The list's header, footer and delegates are components made by the list, which reach the
// screen's ids.
// qmllint disable unqualified

// The Ask chat of one session (or, with a class context, the class tutor chat of a lecture):
// the header, the conversation with its prompts, errors and status line, and the composer bar.
// Every rule lives in the model and in SessionAskRules; this view lays them out, keeps the
// conversation at its newest text while the user stays near the bottom, and stops a running
// answer when it goes.
Item {
    id: root
    required property SessionAskViewModel model
    // Drawn inside the chat panel: no back control.
    property bool inPanel: true
    // The lecture side panel's tabs, shown in the header in place of the title.
    property Component headerTabs: null
    signal dismissed()

    readonly property real widthScale: SessionAskRules.widthScale(root.width)
    readonly property bool followsLatest: list.followsLatest
    // The session whose transcript the times in answers belong to.
    readonly property var timeTarget: ({ sessionId: root.model.timeTargetSessionId,
                                         durationSeconds: root.model.timeTargetDuration })
    // The error block's text: the failed request's, else files that could not be attached.
    readonly property string errorText: root.model.requestError.length > 0 ? root.model.requestError
                                                                           : root.model.attachProblems

    Accessible.role: Accessible.Pane
    Accessible.name: "Ask Tovrin"

    // Each showing runs the start-up (the model loads the stored conversation once); a running
    // answer stops when the screen is covered or goes.
    PageLifecycle.onShown: root.model.start()
    PageLifecycle.onDisappeared: root.model.stopAnswer()
    Component.onDestruction: root.model.stopAnswer()

    AskAttachFlow {
        id: attachFlow
        model: root.model
    }

    TovrinPageBackground { anchors.fill: parent }

    Rectangle {
        id: header
        z: 2
        width: parent.width
        height: headerRow.implicitHeight + 12 * root.widthScale
        color: Qt.alpha(TovrinColor.background, 0.96)
        SessionAskFixedHeader {
            id: headerRow
            objectName: "askHeader"
            x: 24 * root.widthScale
            width: parent.width - 48 * root.widthScale
            widthScale: root.widthScale
            canClear: root.model.canClear
            isClearing: root.model.isClearing
            showsBack: !root.inPanel
            panelTabs: root.headerTabs
            onBack: root.dismissed()
            onClear: clearDialog.open()
        }
    }

    ListView {
        id: list
        objectName: "askConversation"
        anchors.top: header.bottom
        anchors.bottom: composerBar.top
        width: parent.width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.model.messages
        spacing: 16
        cacheBuffer: 600
        property bool followsLatest: true
        property bool autoScrolling: false

        function scrollToEnd(animated) {
            // Placing the view re-measures delegates, which changes the content height again.
            if (count === 0 || autoScrolling)
                return
            const from = contentY
            follow.stop()
            autoScrolling = true
            positionViewAtEnd()
            const target = contentY
            if (animated && Math.abs(target - from) > 1) {
                contentY = from
                follow.to = target
                follow.restart()
            }
            autoScrolling = follow.running
        }
        NumberAnimation {
            id: follow
            target: list
            property: "contentY"
            duration: 220
            easing.type: Easing.OutQuad
            onStarted: list.autoScrolling = true
            onStopped: list.autoScrolling = false
            // Rows measured while it ran moved the end: reach the end as it is now.
            onFinished: if (list.followsLatest) Qt.callLater(list.scrollToEnd, false) // qmllint disable type
        }
        // Following changes only when the user moves the conversation, so an answer that grows
        // by more than the margin at once does not drop out of view. Before the panel is laid
        // out its height is not real yet (even negative) and says nothing about the reader.
        onContentYChanged: {
            if (!autoScrolling && height > 0)
                followsLatest = SessionAskRules.followsLatest(contentHeight + originY, contentY, height)
        }
        // Delegates measured after placing change the content height: stay at the end.
        onContentHeightChanged: if (followsLatest && !follow.running) Qt.callLater(list.scrollToEnd, false) // qmllint disable type
        onMovementStarted: follow.stop()
        onHeightChanged: if (followsLatest) scrollToEnd(false)

        // The view takes in a model change after its signal (its count is stale until then).
        // (qmllint in Qt 6.4 takes Qt.callLater for a property, not a method.)
        Connections {
            target: list.model
            function onRowsInserted() { if (list.followsLatest) Qt.callLater(list.scrollToEnd, true) } // qmllint disable type
            function onRowsRemoved() { if (list.followsLatest) Qt.callLater(list.scrollToEnd, true) } // qmllint disable type
            function onModelReset() { if (list.followsLatest) Qt.callLater(list.scrollToEnd, true) } // qmllint disable type
        }
        Connections {
            target: root.model
            function onAnswerTextChanged() { if (list.followsLatest && !follow.running) list.scrollToEnd(false) }
        }
        Connections {
            target: root.model
            function onIsSendingChanged() {
                if (root.model.isSending && list.followsLatest)
                    list.scrollToEnd(true)
            }
        }
        Connections {
            target: NotificationCenter
            function onChatRichTextDidResize() {
                if (list.followsLatest && list.count > 0)
                    list.scrollToEnd(false)
            }
        }
        TapHandler { onTapped: list.forceActiveFocus() }

        header: askHeaderContent
        delegate: SessionChatBubble {
            required property string text
            required property var model
            x: 24 * root.widthScale
            width: list.width - 48 * root.widthScale
            role: model.role
            content: text
            sources: model.sources
            attachments: model.attachments
            sourcesTitle: root.model.sourcesTitle
            timeTarget: root.timeTarget
            account: root.model.account
        }

        footer: askFooterContent
    }

    Component {
        id: askHeaderContent
        Column {
            width: list.width
            bottomPadding: 0
            Text {
                objectName: "askClassTitle"
                visible: root.model.hasClassContext
                x: 24
                width: parent.width - 48
                bottomPadding: 12
                text: root.model.rowTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: TovrinFont.font(15)
                color: TovrinColor.secondaryText
            }
            // The prompts wrap onto a second line in a narrow panel: a sideways scroll row has
            // no wheel to reach a chip cut off at the edge.
            Item {
                objectName: "askPrompts"
                visible: !root.model.canClear
                width: parent.width
                height: visible ? promptRow.height + 2 + 24 * root.widthScale : 0
                Flow {
                    id: promptRow
                    x: 24 * root.widthScale
                    y: 2
                    width: parent.width - 48 * root.widthScale
                    spacing: 8
                    Repeater {
                        model: root.model.prompts
                        delegate: PromptChip {
                            id: chip
                            required property string modelData
                            objectName: "askPrompt"
                            title: modelData
                            enabled: !root.model.isSending && !root.model.isClearing
                            opacity: enabled ? 1 : 0.5
                            Accessible.role: Accessible.Button
                            Accessible.name: chip.modelData
                            Accessible.onPressAction: if (chip.enabled) chip.ask()
                            function ask() {
                                list.forceActiveFocus()
                                root.model.send(chip.modelData)
                            }
                            onActivated: chip.ask()
                        }
                    }
                }
            }
        }
    }

    Component {
        id: askFooterContent
        Column {
            x: 24 * root.widthScale
            width: list.width - 48 * root.widthScale
            topPadding: 16
            bottomPadding: 24
            spacing: 16

            Column {
                objectName: "askError"
                visible: root.errorText.length > 0
                width: parent.width
                spacing: 10
                Text {
                    width: parent.width
                    text: root.errorText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: TovrinFont.font(15)
                    color: TovrinColor.secondaryText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                MacButtonStyle {
                    objectName: "askRetryAnswer"
                    visible: root.model.canRetry
                    kind: "secondary"
                    text: "Retry answer"
                    enabled: !root.model.isSending
                    onClicked: root.model.retryAnswer()
                }
            }
            Column {
                objectName: "askSync"
                visible: root.model.syncMessage.length > 0
                width: parent.width
                spacing: 8
                Text {
                    width: parent.width
                    text: root.model.syncMessage
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: TovrinFont.font(12)
                    color: TovrinColor.secondaryText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                MacButtonStyle {
                    objectName: "askRetrySync"
                    kind: "secondary"
                    compact: true
                    font: TovrinFont.font(12)
                    text: "Retry chat sync"
                    enabled: !root.model.isSending && !root.model.isClearing
                    onClicked: root.model.retrySync()
                }
            }
            SessionTypingBubble {
                objectName: "session-thinking"
                visible: root.model.isSending && root.model.statusText.length > 0
                width: parent.width
                status: root.model.statusText
            }
        }
    }

    // The composer bar, pinned to the bottom edge.
    Rectangle {
        id: composerBar
        anchors.bottom: parent.bottom
        width: parent.width
        height: barColumn.implicitHeight + 16
        color: TovrinColor.background
        Column {
            id: barColumn
            y: 8
            width: parent.width
            spacing: 6
            ChatPendingAttachments {
                objectName: "askPendingAttachments"
                visible: root.model.attachments.length > 0
                width: parent.width
                height: visible ? implicitHeight : 0
                attachments: root.model.attachments
                account: root.model.account
                onRemove: (attachment) => root.model.removeAttachment(attachment.id)
            }
            AskComposer {
                id: composer
                objectName: "askComposer"
                x: 22
                width: parent.width - 44
                text: root.model.draft
                isSending: root.model.isSending
                maximumLength: root.model.draftLimit
                hasAttachments: root.model.attachments.length > 0
                isAddingFiles: root.model.uploadingAttachments > 0
                placeholder: root.model.placeholder
                onEdited: (text) => root.model.draft = text
                onAttach: attachDialog.open()
                onStop: root.model.stopAnswer()
                onSend: {
                    list.forceActiveFocus()
                    root.model.send("")
                }
            }
        }
    }

    // The two dialogs, each a small card over a dimmed screen.
    Rectangle {
        objectName: "askDialogScrim"
        anchors.fill: parent
        z: 5
        visible: attachDialog.visible || clearDialog.visible
        color: TovrinColor.scrim
        MouseArea {
            anchors.fill: parent
            onClicked: {
                attachDialog.visible = false
                clearDialog.visible = false
            }
        }
    }

    Rectangle {
        id: attachDialog
        objectName: "askAttachDialog"
        function open() { visible = true }
        function close() { visible = false }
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
                    attachDialog.close()
                    attachFlow.choosePhotos()
                }
            }
            MacButtonStyle {
                objectName: "askFiles"
                width: parent.width
                kind: "secondary"
                text: "Files"
                onClicked: {
                    attachDialog.close()
                    attachFlow.chooseFiles()
                }
            }
            MacButtonStyle {
                width: parent.width
                kind: "secondary"
                text: "Cancel"
                onClicked: attachDialog.close()
            }
        }
    }

    Rectangle {
        id: clearDialog
        objectName: "askClearDialog"
        function open() { visible = true }
        function close() { visible = false }
        visible: false
        z: 6
        anchors.centerIn: parent
        width: Math.min(root.width - 40, 340)
        height: clearColumn.implicitHeight + 36
        radius: 14
        color: TovrinColor.card
        border.color: TovrinColor.border
        Accessible.role: Accessible.Dialog
        Accessible.name: "Clear chat?"
        Column {
            id: clearColumn
            x: 18
            y: 18
            width: parent.width - 36
            spacing: 12
            Text {
                text: "Clear chat?"
                textFormat: Text.PlainText
                font: TovrinFont.font(15, Font.DemiBold)
                color: TovrinColor.text
            }
            Text {
                width: parent.width
                text: "This starts a new Ask Tovrin chat. Session notes, transcript, summary, and insights stay."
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
                    onClicked: clearDialog.close()
                }
                MacButtonStyle {
                    objectName: "askConfirmClear"
                    kind: "destructive"
                    text: "Clear chat"
                    onClicked: {
                        clearDialog.close()
                        root.model.clearChat()
                    }
                }
            }
        }
    }
}
