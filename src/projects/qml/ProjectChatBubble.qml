import QtQuick
import Tovrin.Design
import Tovrin.Chat
import Tovrin.Projects

// The ask card's component and the sources' delegates reach the bubble's ids. (A bound
// component cannot be made by the Loader of a list's delegate.)
// qmllint disable unqualified

// One message of the project Ask chat: a small role label, then the question with its files on a
// soft chip, or the answer as rich text with its "Project sources" under it. An ask line shows
// its ask card, its state read from the asks store, with the line's text while the store does
// not hold the ask.
Item {
    id: root
    property string role: "assistant"
    property string content
    // [{label, text}]: at most five, their labels already cut for display.
    property var sources: []
    property var attachments: []
    property string handoffId
    property bool hasProject: true
    // {sessionId, durationSeconds} or null: transcript times in the answer link to that session.
    property var timeTarget: null
    // The project screen's stores and account: where an ask line finds its ask, and whose
    // attachments these are.
    property ProjectScreenContext context: null
    property string projectId
    // Drawn behind the bubble while the chat points at this message.
    property bool flashed: false

    readonly property bool isQuestion: root.role === "user"
    readonly property bool isAskLine: !root.isQuestion && root.handoffId.length > 0 && root.hasProject
    property bool sourcesOpen: false
    // An ask card's follow-up: the text for the composer.
    signal followUp(string text)

    implicitHeight: column.implicitHeight + 8
    Accessible.role: Accessible.StaticText
    Accessible.name: (root.isQuestion ? "You: " : "Tovrin: ") + root.content

    Rectangle {
        objectName: "flash"
        anchors.fill: parent
        anchors.margins: -6
        radius: 10
        color: TovrinColor.warmFill
        opacity: root.flashed ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: root.flashed ? 150 : 600 } }
    }

    Column {
        id: column
        y: 4
        width: parent.width
        spacing: 4

        Text {
            objectName: "roleLabel"
            text: root.isQuestion ? "You" : "Tovrin"
            textFormat: Text.PlainText
            font: TovrinFont.font(11.5, Font.DemiBold)
            color: TovrinColor.secondaryText
        }

        Rectangle {
            objectName: "messageBox"
            width: parent.width
            height: box.implicitHeight + (root.isQuestion ? 20 : 0)
            radius: 10
            color: root.isQuestion ? TovrinColor.softChip : "transparent"

            Column {
                id: box
                x: root.isQuestion ? 10 : 0
                y: root.isQuestion ? 10 : 0
                width: parent.width - (root.isQuestion ? 20 : 0)
                spacing: 8

                TextEdit {
                    objectName: "questionText"
                    visible: root.isQuestion
                    width: parent.width
                    text: root.isQuestion ? root.content : ""
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font: MacType.body
                    color: TovrinColor.text
                    selectionColor: TovrinColor.lime
                    selectedTextColor: TovrinColor.text
                    onTextChanged: DesignRules.applyLineSpacing(textDocument, 2)
                    Component.onCompleted: DesignRules.applyLineSpacing(textDocument, 2)
                }
                ChatMessageAttachments {
                    visible: root.isQuestion && root.attachments.length > 0
                    width: parent.width
                    attachments: root.isQuestion ? root.attachments : []
                    account: root.context ? root.context.account : null
                }

                Loader {
                    objectName: "askLine"
                    active: root.isAskLine
                    visible: active
                    width: parent.width
                    sourceComponent: ProjectAskBubble {
                        width: box.width
                        context: root.context
                        projectId: root.projectId
                        askId: root.handoffId
                        fallback: root.content
                        offersFollowUp: true
                        onFollowUp: text => root.followUp(text)
                    }
                }

                ChatRichText {
                    objectName: "answerText"
                    visible: !root.isQuestion && !root.isAskLine
                    width: parent.width
                    markdown: root.isQuestion || root.isAskLine ? "" : root.content
                    fontSize: 13.5
                    mode: "chat"
                    timeTarget: root.isAskLine ? null : root.timeTarget
                }

                Column {
                    objectName: "projectSources"
                    visible: !root.isQuestion && !root.isAskLine && root.sources.length > 0
                    width: parent.width
                    topPadding: 6
                    Row {
                        objectName: "projectSourcesToggle"
                        spacing: 6
                        height: 20
                        Accessible.role: Accessible.Button
                        Accessible.name: "Project sources"
                        Accessible.onPressAction: root.sourcesOpen = !root.sourcesOpen
                        TovrinIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: root.sourcesOpen ? "chevron.down" : "chevron.right"
                            color: TovrinColor.secondaryText
                            implicitWidth: 10
                            implicitHeight: 10
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Project sources"
                            textFormat: Text.PlainText
                            font: MacType.detail
                            color: TovrinColor.text
                        }
                        TapHandler { onTapped: root.sourcesOpen = !root.sourcesOpen }
                    }
                    Repeater {
                        model: root.sourcesOpen ? root.sources : []
                        delegate: Column {
                            id: source
                            required property var modelData
                            width: box.width
                            topPadding: 6
                            bottomPadding: 6
                            spacing: 4
                            Text {
                                width: parent.width
                                text: source.modelData.label
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: TovrinFont.font(12, Font.DemiBold)
                                color: TovrinColor.text
                            }
                            Text {
                                width: parent.width
                                text: source.modelData.text
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: MacType.detail
                                color: TovrinColor.secondaryText
                            }
                        }
                    }
                }
            }
        }
    }
}
