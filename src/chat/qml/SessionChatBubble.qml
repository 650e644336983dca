pragma ComponentBehavior: Bound

import QtQuick
import Tovrin.Design
import Tovrin.Chat

// One message of an Ask chat: a question in a bubble at the trailing edge with its files, or an
// answer across the full width through the rich-text view, with its sources under it.
Item {
    id: root
    property string role: "assistant"
    property string content
    // [{label, text}]
    property var sources: []
    // The question's files, as the attachment views take them.
    property var attachments: []
    property string sourcesTitle: "Meeting sources"
    // For the thumbnails of stored images.
    property AccountSession account: null
    // {sessionId, durationSeconds}: transcript times in answers become links to that session.
    property var timeTarget: null

    readonly property bool isQuestion: root.role === "user"
    readonly property alias shownText: bubbleText.text
    property bool sourcesOpen: false

    implicitHeight: (root.isQuestion ? question.height : answer.implicitHeight) + 16

    SessionChatBubbleText {
        id: bubbleText
        content: root.content
        isAnswer: !root.isQuestion
    }

    // A question: at most the width left after a 40-point gap, as wide as its text needs.
    Rectangle {
        id: question
        objectName: "questionBubble"
        visible: root.isQuestion
        anchors.right: parent.right
        y: 8
        readonly property real maxWidth: Math.max(0, root.width - 40)
        width: Math.min(maxWidth, Math.max(questionText.implicitWidth, questionFiles.implicitWidth) + 28)
        height: questionColumn.implicitHeight + 28
        radius: 20
        color: TovrinColor.cardRaised

        Column {
            id: questionColumn
            x: 14
            y: 14
            width: question.width - 28
            spacing: 12
            TextEdit {
                id: questionText
                width: parent.width
                text: root.isQuestion ? bubbleText.text : ""
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font: TovrinFont.font(16)
                color: TovrinColor.text
                selectionColor: TovrinColor.lime
                selectedTextColor: TovrinColor.text
                onTextChanged: DesignRules.applyLineSpacing(textDocument, 4)
                Component.onCompleted: DesignRules.applyLineSpacing(textDocument, 4)
            }
            ChatMessageAttachments {
                id: questionFiles
                visible: root.attachments.length > 0
                width: parent.width
                attachments: root.attachments
                account: root.account
            }
        }
    }

    // An answer: no bubble, the full width.
    Column {
        id: answer
        objectName: "answerBody"
        visible: !root.isQuestion
        y: 8
        width: root.width
        spacing: 12

        ChatRichText {
            width: parent.width
            markdown: root.isQuestion ? "" : bubbleText.text
            fontSize: 16
            mode: "chat"
            timeTarget: root.timeTarget
        }

        Column {
            objectName: "answerSources"
            visible: root.sources.length > 0
            width: parent.width
            topPadding: 10
            spacing: 0

            Row {
                objectName: "answerSourcesToggle"
                spacing: 6
                height: 24
                Accessible.role: Accessible.Button
                Accessible.name: root.sourcesTitle
                Accessible.onPressAction: root.sourcesOpen = !root.sourcesOpen
                TovrinIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.sourcesOpen ? "chevron.down" : "chevron.right"
                    color: TovrinColor.secondaryText
                    implicitWidth: 11
                    implicitHeight: 11
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.sourcesTitle
                    textFormat: Text.PlainText
                    font: TovrinFont.font(15)
                    color: TovrinColor.text
                }
                TapHandler { onTapped: root.sourcesOpen = !root.sourcesOpen }
            }
            Repeater {
                model: root.sourcesOpen ? root.sources : []
                delegate: Column {
                    id: source
                    required property var modelData
                    width: answer.width
                    topPadding: 8
                    bottomPadding: 8
                    spacing: 6
                    Text {
                        width: parent.width
                        text: source.modelData.label
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: TovrinFont.font(12, Font.DemiBold)
                        color: TovrinColor.text
                    }
                    TextEdit {
                        width: parent.width
                        text: source.modelData.text
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        font: TovrinFont.font(15)
                        color: TovrinColor.secondaryText
                    }
                }
            }
        }
    }
}
