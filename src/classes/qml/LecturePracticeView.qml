pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Classes

// The Practice tab of a lecture's study page: every exam-style question as a card with its own
// answer field and "Check my answer", the graded result with its verdict, score, feedback and
// points, another try, the model answer, the source passage, and a hand-over to the tutor chat.
// Everything it shows lives in the session's practice model; the host gives the session, that
// model and the notes version, places the tab, and answers `ask` by putting the text into its
// tutor chat's composer. A change of the session or the notes version asks the model to load
// again.
Item {
    id: tab
    property string sessionId
    property LecturePracticeModel model: null
    property string notesVersion
    property bool confirmRegenerate: false
    // "Ask tutor": the request for the tutor chat, once per press.
    signal ask(string text)

    readonly property string loadKey: sessionId + "|" + notesVersion

    implicitWidth: 560
    implicitHeight: column.implicitHeight

    function load() {
        if (tab.model && tab.sessionId !== "")
            tab.model.startLoadIfNeeded(tab.sessionId, tab.notesVersion)
    }
    onLoadKeyChanged: load()
    onModelChanged: load()
    Component.onCompleted: load()

    component SecondaryAction: AbstractButton {
        id: action
        property string systemImage
        implicitWidth: actionRow.implicitWidth + 20
        implicitHeight: Math.max(36, actionRow.implicitHeight)
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: action.clicked()
        opacity: down ? 0.7 : 1
        contentItem: Item {}
        Row {
            id: actionRow
            anchors.centerIn: parent
            spacing: 5
            TovrinIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 13
                height: 13
                name: action.systemImage
                color: TovrinColor.text
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: action.text
                textFormat: Text.PlainText
                font: TovrinFont.font(13, Font.Medium)
                color: TovrinColor.text
                maximumLineCount: 1
            }
        }
    }

    component PointList: Column {
        id: list
        property string title
        property var points: []
        visible: points.length > 0
        spacing: 3
        Text {
            text: list.title
            textFormat: Text.PlainText
            font: TovrinFont.font(12, Font.DemiBold)
            color: TovrinColor.text
        }
        Repeater {
            model: list.points
            delegate: Text {
                required property string modelData
                width: parent ? parent.width : 0
                text: "\u2022 " + modelData
                textFormat: Text.PlainText
                font: TovrinFont.font(12)
                color: TovrinColor.text
                wrapMode: Text.Wrap
            }
        }
    }

    Column {
        id: column
        width: tab.width
        spacing: 16

        RowLayout {
            width: parent.width
            spacing: 10
            Text {
                objectName: "practiceStats"
                visible: text !== ""
                text: tab.model ? tab.model.statsLine : ""
                textFormat: Text.PlainText
                font: TovrinFont.font(13)
                color: TovrinColor.secondaryText
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 8; Layout.preferredHeight: 36 }
            TovrinSpinner {
                objectName: "practiceSpinner"
                visible: tab.model !== null && tab.model.loading
                running: visible
                palette.dark: TovrinColor.secondaryText
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
            }
            LectureStudyOptionsButton {
                objectName: "practiceOptions"
                visible: tab.model !== null && tab.model.canRegenerate
                label: "Practice options"
                items: function () {
                    return [{
                        title: "Write new questions",
                        systemImage: "arrow.clockwise",
                        enabled: !(tab.model !== null && tab.model.loading),
                        action: function () { tab.confirmRegenerate = true }
                    }]
                }
            }
        }

        Text {
            objectName: "practiceUpgrade"
            width: parent.width
            visible: tab.model !== null && tab.model.upgradeNeeded && !tab.model.canRegenerate
            text: "These are this lecture\u2019s earlier questions. The lecture owner can refresh them into graded exam-style practice."
            textFormat: Text.PlainText
            font: TovrinFont.font(12)
            color: TovrinColor.secondaryText
            wrapMode: Text.Wrap
        }

        Text {
            objectName: "practiceMessage"
            width: parent.width
            visible: text !== ""
            text: tab.model ? tab.model.message : ""
            textFormat: Text.PlainText
            font: TovrinFont.font(15)
            color: TovrinColor.secondaryText
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            objectName: "practiceState"
            width: parent.width
            visible: text !== ""
            text: tab.model ? tab.model.stateLine : ""
            textFormat: Text.PlainText
            font: TovrinFont.font(15)
            color: TovrinColor.secondaryText
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        MacButtonStyle {
            objectName: "practiceRetry"
            kind: "secondary"
            visible: tab.model !== null && tab.model.offerRetry
            text: "Try again"
            font: TovrinFont.font(13)
            onClicked: if (tab.model) tab.model.startLoad(tab.sessionId, false)
        }

        Repeater {
            model: tab.model ? tab.model.rows : null
            delegate: Rectangle {
                id: card
                required property int index
                required property string questionId
                required property string question
                required property string kindLine
                required property string answer
                required property string explanation
                required property string evidence
                required property bool answering
                required property bool grading
                required property bool revealed
                required property bool sourceOpen
                required property bool hasAttempt
                required property var attemptAnswer
                required property var score
                required property var verdict
                required property var verdictLabel
                required property var feedback
                required property var nextStep
                required property var correctPoints
                required property var missingPoints
                required property var misconceptions
                required property var triesLine
                property bool answerOpen: false
                property string draftText: tab.model ? tab.model.draft(questionId) : ""
                readonly property bool blank: draftText.trim() === ""

                objectName: "practiceCard-" + questionId
                width: column.width
                height: cardColumn.implicitHeight + 32
                radius: 16
                color: TovrinColor.card

                Column {
                    id: cardColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 12

                    Row {
                        spacing: 8
                        Rectangle {
                            width: 24
                            height: 24
                            radius: 12
                            color: TovrinColor.softChip
                            Text {
                                anchors.centerIn: parent
                                text: card.index + 1
                                font: TovrinFont.font(12, Font.DemiBold)
                                color: TovrinColor.secondaryText
                            }
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: text !== ""
                            text: card.kindLine
                            textFormat: Text.PlainText
                            font: TovrinFont.font(12, Font.Medium)
                            color: TovrinColor.secondaryText
                        }
                    }

                    LectureStudyText {
                        width: parent.width
                        text: card.question
                        size: 17
                        weight: Font.DemiBold
                    }

                    // Answering: the field and the check button.
                    Rectangle {
                        visible: card.answering
                        width: parent.width
                        height: Math.min(Math.max(field.implicitHeight, field.lineHeight * 4 + 24),
                                         field.lineHeight * 12 + 24)
                        radius: 12
                        color: TovrinColor.background
                        border.width: 1
                        border.color: TovrinColor.separator
                        Flickable {
                            id: fieldFlick
                            anchors.fill: parent
                            contentHeight: field.implicitHeight
                            clip: true
                            boundsBehavior: Flickable.StopAtBounds
                            TextArea.flickable: TextArea {
                                id: field
                                objectName: "practiceAnswer-" + card.questionId
                                readonly property real lineHeight: Math.ceil(fontMetrics.lineSpacing)
                                padding: 12
                                placeholderText: "Your answer"
                                placeholderTextColor: TovrinColor.secondaryText
                                text: answerGuard.fitted(card.draftText)
                                textFormat: TextEdit.PlainText
                                wrapMode: TextEdit.Wrap
                                font: TovrinFont.font(15)
                                color: TovrinColor.text
                                enabled: !card.grading
                                background: null
                                Accessible.name: "Your answer"
                                onTextChanged: {
                                    if (!answerGuard.isEdit(text, card.draftText))
                                        return
                                    card.draftText = text
                                    if (tab.model)
                                        tab.model.setDraft(card.questionId, text)
                                }
                                FontMetrics {
                                    id: fontMetrics
                                    font: field.font
                                }
                                TextLengthGuard { id: answerGuard; target: field; limit: textLimit }
                            }
                        }
                    }

                    AbstractButton {
                        id: check
                        objectName: "practice-check-" + card.questionId
                        visible: card.answering
                        enabled: !card.blank && !card.grading
                        width: parent.width
                        implicitHeight: 44
                        text: card.grading ? "Checking\u2026" : "Check my answer"
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        Accessible.onPressAction: check.clicked()
                        onClicked: if (tab.model) tab.model.startGrade(tab.sessionId, card.questionId)
                        background: Rectangle {
                            radius: 12
                            color: TovrinColor.primaryAction
                            opacity: check.enabled ? 1 : 0.35
                        }
                        contentItem: Item {}
                        Row {
                            anchors.centerIn: parent
                            spacing: 8
                            TovrinSpinner {
                                visible: card.grading
                                running: visible
                                width: 16
                                height: 16
                                palette.dark: TovrinColor.onPrimaryAction
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            TovrinIcon {
                                visible: !card.grading
                                name: "checkmark"
                                width: 15
                                height: 15
                                color: TovrinColor.onPrimaryAction
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text {
                                text: check.text
                                textFormat: Text.PlainText
                                font: TovrinFont.font(15, Font.DemiBold)
                                color: TovrinColor.onPrimaryAction
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }

                    // Graded: the answer that was graded, then the result.
                    Column {
                        visible: !card.answering
                        width: parent.width
                        spacing: 6
                        AbstractButton {
                            id: yourAnswer
                            objectName: "practiceYourAnswer-" + card.questionId
                            implicitWidth: yourAnswerRow.implicitWidth
                            implicitHeight: yourAnswerRow.implicitHeight
                            text: "Your answer"
                            Accessible.role: Accessible.Button
                            Accessible.name: text
                            Accessible.onPressAction: yourAnswer.clicked()
                            onClicked: card.answerOpen = !card.answerOpen
                            contentItem: Item {}
                            Row {
                                id: yourAnswerRow
                                spacing: 6
                                TovrinIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "chevron.right"
                                    width: 9
                                    height: 9
                                    rotation: card.answerOpen ? 90 : 0
                                    color: TovrinColor.secondaryText
                                }
                                Text {
                                    text: yourAnswer.text
                                    textFormat: Text.PlainText
                                    font: TovrinFont.font(12)
                                    color: TovrinColor.text
                                }
                            }
                        }
                        TextEdit {
                            visible: card.answerOpen
                            width: parent.width
                            readOnly: true
                            selectByMouse: true
                            text: card.attemptAnswer || ""
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.Wrap
                            font: TovrinFont.font(15)
                            color: TovrinColor.secondaryText
                        }
                    }

                    Rectangle {
                        objectName: "practiceResult-" + card.questionId
                        visible: !card.answering && card.hasAttempt
                        width: parent.width
                        height: resultColumn.implicitHeight + 24
                        radius: 12
                        color: card.verdict === "correct" ? TovrinColor.paleLime
                             : card.verdict === "partially_correct" ? TovrinColor.paleYellow
                             : TovrinColor.paleRose
                        Column {
                            id: resultColumn
                            x: 12
                            y: 12
                            width: parent.width - 24
                            spacing: 8
                            RowLayout {
                                width: parent.width
                                spacing: 10
                                Text {
                                    text: card.verdictLabel || ""
                                    textFormat: Text.PlainText
                                    font: TovrinFont.font(15, Font.DemiBold)
                                    color: TovrinColor.text
                                    Layout.alignment: Qt.AlignBaseline
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: text
                                }
                                Text {
                                    text: (card.score !== undefined ? card.score : 0) + "%"
                                    textFormat: Text.PlainText
                                    font: TovrinFont.font(15, Font.DemiBold)
                                    color: TovrinColor.secondaryText
                                    Layout.alignment: Qt.AlignBaseline
                                }
                                Item { Layout.fillWidth: true }
                                Text {
                                    visible: text !== ""
                                    text: card.triesLine || ""
                                    textFormat: Text.PlainText
                                    font: TovrinFont.font(11)
                                    color: TovrinColor.secondaryText
                                    Layout.alignment: Qt.AlignBaseline
                                }
                            }
                            Text {
                                width: parent.width
                                visible: text !== ""
                                text: card.feedback || ""
                                textFormat: Text.PlainText
                                font: TovrinFont.font(15)
                                color: TovrinColor.text
                                wrapMode: Text.Wrap
                            }
                            PointList { width: parent.width; title: "You got"; points: card.correctPoints || [] }
                            PointList { width: parent.width; title: "Missing"; points: card.missingPoints || [] }
                            PointList { width: parent.width; title: "Check this"; points: card.misconceptions || [] }
                            Row {
                                width: parent.width
                                visible: (card.nextStep || "") !== ""
                                Text {
                                    id: nextLabel
                                    text: "Next: "
                                    font: TovrinFont.font(15, Font.Bold)
                                    color: TovrinColor.text
                                }
                                Text {
                                    width: parent.width - nextLabel.width
                                    text: card.nextStep || ""
                                    textFormat: Text.PlainText
                                    font: TovrinFont.font(15)
                                    color: TovrinColor.text
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }

                    Row {
                        spacing: 6
                        SecondaryAction {
                            objectName: "practiceTryAgain-" + card.questionId
                            visible: !card.answering
                            text: "Try again"
                            systemImage: "arrow.counterclockwise"
                            onClicked: {
                                if (!tab.model)
                                    return
                                tab.model.retry(card.questionId)
                                card.draftText = tab.model.draft(card.questionId)
                            }
                        }
                        SecondaryAction {
                            objectName: "practiceReveal-" + card.questionId
                            text: card.revealed ? "Hide answer" : "Model answer"
                            systemImage: card.revealed ? "eye.slash" : "eye"
                            onClicked: if (tab.model) tab.model.toggleRevealed(card.questionId)
                        }
                        SecondaryAction {
                            objectName: "practiceAsk-" + card.questionId
                            text: "Ask tutor"
                            systemImage: "sparkles"
                            onClicked: if (tab.model) tab.ask(tab.model.askText(card.questionId))
                        }
                    }

                    Rectangle {
                        objectName: "practiceModelAnswer-" + card.questionId
                        visible: card.revealed
                        width: parent.width
                        height: answerColumn.implicitHeight + 24
                        radius: 12
                        color: TovrinColor.background
                        Column {
                            id: answerColumn
                            x: 12
                            y: 12
                            width: parent.width - 24
                            spacing: 8
                            LectureStudyText {
                                width: parent.width
                                text: card.answer !== "" ? card.answer : "No model answer was saved."
                                size: 17
                            }
                            LectureStudyText {
                                width: parent.width
                                visible: card.explanation !== ""
                                text: card.explanation
                                size: 15
                                color: TovrinColor.secondaryText
                            }
                        }
                    }

                    AbstractButton {
                        id: source
                        objectName: "practiceSource-" + card.questionId
                        visible: card.evidence !== ""
                        implicitWidth: sourceRow.implicitWidth + 20
                        implicitHeight: Math.max(36, sourceRow.implicitHeight + 12)
                        text: "Source"
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        Accessible.onPressAction: source.clicked()
                        onClicked: if (tab.model) tab.model.toggleSource(card.questionId)
                        background: Rectangle {
                            radius: height / 2
                            color: TovrinColor.softChip
                        }
                        contentItem: Item {}
                        Row {
                            id: sourceRow
                            anchors.centerIn: parent
                            spacing: 6
                            TovrinIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "text.quote"
                                width: 12
                                height: 12
                                color: TovrinColor.secondaryText
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: source.text
                                textFormat: Text.PlainText
                                font: TovrinFont.font(12, Font.Medium)
                                color: TovrinColor.secondaryText
                            }
                            TovrinIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "chevron.down"
                                width: 9
                                height: 9
                                rotation: card.sourceOpen ? 180 : 0
                                color: TovrinColor.secondaryText
                            }
                        }
                    }

                    Item {
                        objectName: "practiceEvidence-" + card.questionId
                        visible: card.evidence !== "" && card.sourceOpen
                        width: parent.width
                        height: evidenceText.implicitHeight
                        Rectangle {
                            width: 3
                            height: parent.height
                            radius: 1.5
                            color: TovrinColor.separator
                        }
                        TextEdit {
                            id: evidenceText
                            x: 12
                            width: parent.width - 12
                            readOnly: true
                            selectByMouse: true
                            text: card.evidence
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.Wrap
                            font.family: TovrinFont.font(12).family
                            font.pixelSize: 12
                            font.italic: true
                            color: TovrinColor.secondaryText
                        }
                    }
                }
            }
        }
    }

    LectureStudyConfirmDialog {
        objectName: "practiceRegenerateConfirm"
        visible: tab.confirmRegenerate
        title: "Write a new set of questions?"
        message: "Your graded answers to the current questions will no longer show."
        confirmTitle: "Write new questions"
        confirmEnabled: !(tab.model !== null && tab.model.loading)
        onConfirmed: if (tab.model) tab.model.startLoad(tab.sessionId, true)
        onDismissed: tab.confirmRegenerate = false
    }
}
