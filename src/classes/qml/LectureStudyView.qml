
import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design
import Tovrin.Classes

// The study page of one lecture: the status line, the generation card (job progress, no notes
// found, or prepare/update) and the selected tab's content. Its rules and inputs are in the
// model; the host answers the model's request signals.
Flickable {
    id: root
    required property LectureStudyViewModel model
    // The desktop asks for less motion (the host reads it).
    property bool reduceMotion: false

    contentWidth: width
    contentHeight: page.implicitHeight + 48
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Column {
        id: page
        x: 24
        y: 24
        width: root.width - 48
        spacing: 20

        Text {
            objectName: "lectureStatusLine"
            visible: root.model.message.length > 0
            width: page.width
            text: root.model.message
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: TovrinFont.font(15)
            color: TovrinColor.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        // Progress of the notes job.
        LectureNotesProgressCard {
            visible: root.model.showsGenerationCard && root.model.cardKind === LectureStudyViewModel.Progress
            width: page.width
            completed: root.model.notesCompleted
            total: root.model.notesTotal
            heartbeatAt: root.model.notesHeartbeatAt
            resumeAt: root.model.notesResumeAt
            transcriptFacts: root.model.transcriptFacts
            reduceMotion: root.reduceMotion
        }

        // The backend found no teaching content.
        Rectangle {
            objectName: "lecture-no-notes"
            visible: root.model.showsGenerationCard && root.model.cardKind === LectureStudyViewModel.NoNotes
            width: page.width
            height: noNotes.implicitHeight + 36
            radius: 20
            color: TovrinColor.card
            Column {
                id: noNotes
                x: 18
                y: 18
                width: parent.width - 36
                spacing: 14
                Row {
                    spacing: 8
                    TovrinIcon {
                        width: 17
                        height: 17
                        anchors.verticalCenter: parent.verticalCenter
                        name: "text.book.closed"
                        color: TovrinColor.text
                    }
                    Text {
                        text: "No lecture notes found"
                        textFormat: Text.PlainText
                        font: TovrinFont.font(17, Font.DemiBold)
                        color: TovrinColor.text
                    }
                }
                Text {
                    width: parent.width
                    text: root.model.noNotesText
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: TovrinFont.font(15)
                    color: TovrinColor.secondaryText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        // Prepare or update the study material.
        Rectangle {
            objectName: "lecture-prepareCard"
            visible: root.model.showsGenerationCard && root.model.cardKind === LectureStudyViewModel.Prepare
            width: page.width
            height: prepare.implicitHeight + 36
            radius: 20
            color: TovrinColor.card
            Column {
                id: prepare
                x: 18
                y: 18
                width: parent.width - 36
                spacing: 14
                Row {
                    width: parent.width
                    spacing: 8
                    TovrinIcon {
                        id: prepareIcon
                        width: 17
                        height: 17
                        anchors.verticalCenter: parent.verticalCenter
                        name: "sparkles"
                        color: TovrinColor.text
                    }
                    // Wraps in a narrow column rather than running out of the card.
                    Text {
                        objectName: "lecture-prepareTitle"
                        width: parent.width - prepareIcon.width - parent.spacing
                        text: root.model.prepareTitle
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: TovrinFont.font(17, Font.DemiBold)
                        color: TovrinColor.text
                    }
                }
                Text {
                    width: parent.width
                    text: root.model.prepareText
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: TovrinFont.font(15)
                    color: TovrinColor.secondaryText
                }
                Text {
                    visible: root.model.lastError.length > 0
                    width: parent.width
                    text: root.model.lastError
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: TovrinFont.font(15)
                    color: TovrinColor.secondaryText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    visible: root.model.actionLine === LectureStudyViewModel.NeedsTranscript
                    width: parent.width
                    text: "A saved transcript is needed before study material can be generated."
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: TovrinFont.font(15)
                    color: TovrinColor.secondaryText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                PressableStyle {
                    id: generateButton
                    objectName: "lecture-generate"
                    visible: root.model.actionLine === LectureStudyViewModel.Generate
                    enabled: root.model.generateEnabled
                    text: root.model.generateTitle
                    leftPadding: 18
                    rightPadding: 18
                    topPadding: 11
                    bottomPadding: 11
                    Accessible.name: text
                    onClicked: root.model.generate()
                    contentItem: Row {
                        spacing: 8
                        TovrinSpinner {
                            visible: root.model.isGenerating
                            running: visible
                            width: 16
                            height: 16
                            anchors.verticalCenter: parent.verticalCenter
                            palette.dark: TovrinColor.onPrimaryAction
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: generateButton.text
                            textFormat: Text.PlainText
                            font: TovrinFont.font(15, Font.DemiBold)
                            color: TovrinColor.onPrimaryAction
                        }
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: TovrinColor.primaryAction
                        opacity: generateButton.enabled ? 1 : 0.5
                    }
                }
                Text {
                    visible: root.model.actionLine === LectureStudyViewModel.ReadOnly
                    width: parent.width
                    text: root.model.readOnlyMessage
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: TovrinFont.font(12)
                    color: TovrinColor.secondaryText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        // The study notes (or the notes written so far), with the lecture materials bar.
        LectureNotesTab {
            visible: root.model.contentKind === LectureStudyViewModel.Notes || root.model.contentKind === LectureStudyViewModel.PartialNotes
            width: page.width
            notes: root.model.notes
            materialsBar: root.model.contentKind === LectureStudyViewModel.Notes ? materialsBarComponent : null
        }

        // The class tasks.
        Column {
            objectName: "lecture-actions"
            visible: root.model.contentKind === LectureStudyViewModel.Actions
            width: page.width
            spacing: 20

            LectureMetaRow {
                visible: root.model.actionsCountLine.length > 0
                width: page.width
                text: root.model.actionsCountLine
            }
            Text {
                visible: !root.model.canEdit
                width: page.width
                text: root.model.readOnlyMessage
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: TovrinFont.font(12)
                color: TovrinColor.secondaryText
            }
            LectureEmptyText {
                visible: root.model.actionsCountLine.length === 0
                width: page.width
                text: "No class tasks were found in this lecture."
            }
            Repeater {
                model: root.model.contentKind === LectureStudyViewModel.Actions ? root.model.actions : null
                delegate: LectureStudyPanel {
                    id: task
                    required property string actionId
                    required property string title
                    required property string instructions
                    required property string kind
                    required property string dueLine
                    required property string conflictLine
                    required property string evidence
                    required property bool done
                    required property bool saving
                    required property bool toggleEnabled
                    required property string accessibleName
                    width: page.width // qmllint disable unqualified

                    Row {
                        width: parent.width
                        spacing: 12
                        PressableStyle {
                            objectName: "lecture-action-" + task.actionId
                            width: 28
                            height: 28
                            enabled: task.toggleEnabled
                            Accessible.role: Accessible.Button
                            Accessible.name: task.accessibleName
                            onClicked: root.model.toggle(task.actionId) // qmllint disable unqualified
                            contentItem: Item {
                                TovrinSpinner {
                                    anchors.fill: parent
                                    visible: task.saving
                                    running: visible
                                }
                                TovrinIcon {
                                    anchors.centerIn: parent
                                    width: 20
                                    height: 20
                                    visible: !task.saving
                                    name: task.done ? "checkmark.circle.fill" : "circle"
                                    color: task.done ? TovrinColor.limeDark : TovrinColor.secondaryText
                                }
                            }
                        }
                        Column {
                            width: parent.width - 40
                            spacing: 6
                            Text {
                                width: parent.width
                                text: task.title
                                textFormat: Text.PlainText
                                wrapMode: Text.WordWrap
                                font: Qt.font({ family: TovrinFont.font(17).family, pixelSize: 17,
                                                weight: Font.DemiBold, strikeout: task.done })
                                color: task.done ? TovrinColor.secondaryText : TovrinColor.text
                            }
                            StudyText {
                                visible: task.instructions.length > 0
                                width: parent.width
                                text: task.instructions
                                fontSize: 15
                                color: TovrinColor.secondaryText
                            }
                            Row {
                                spacing: 8
                                Rectangle {
                                    visible: task.kind.length > 0
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: kindText.implicitWidth + 16
                                    height: kindText.implicitHeight + 6
                                    radius: height / 2
                                    color: TovrinColor.softChip
                                    Text {
                                        id: kindText
                                        anchors.centerIn: parent
                                        text: task.kind
                                        textFormat: Text.PlainText
                                        font: TovrinFont.font(12, Font.Medium)
                                        color: TovrinColor.text
                                    }
                                }
                                TovrinIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 12
                                    height: 12
                                    name: "calendar"
                                    color: TovrinColor.secondaryText
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: task.dueLine
                                    textFormat: Text.PlainText
                                    font: TovrinFont.font(12)
                                    color: TovrinColor.secondaryText
                                }
                            }
                            Text {
                                visible: task.conflictLine.length > 0
                                width: parent.width
                                text: task.conflictLine
                                textFormat: Text.PlainText
                                wrapMode: Text.WordWrap
                                font: TovrinFont.font(12)
                                color: TovrinColor.secondaryText
                            }
                        }
                    }
                    LectureStudySourceBlock {
                        visible: task.evidence.length > 0
                        width: parent.width
                        open: root.model.openSources.indexOf(task.actionId) >= 0 // qmllint disable type unqualified
                        source: task.evidence
                        onToggled: root.model.toggleSource(task.actionId) // qmllint disable unqualified
                        onOpenInTranscript: text => root.model.source(text)
                    }
                }
            }
        }

        // The exam hints, the topics the professor stressed and the passages to read.
        Column {
            objectName: "lecture-exam-hints"
            visible: root.model.contentKind === LectureStudyViewModel.ExamHints
            width: page.width
            spacing: 20

            LectureMetaRow {
                visible: root.model.hintsCountLine.length > 0
                width: page.width
                text: root.model.hintsCountLine
            }
            LectureEmptyText {
                visible: root.model.showsHintsEmpty
                width: page.width
                text: "No exam hints in this lecture"
            }
            Repeater {
                model: root.model.contentKind === LectureStudyViewModel.ExamHints ? root.model.examHints : null
                delegate: LectureStudyPanel {
                    id: hint
                    required property string hintId
                    required property string title
                    required property string body
                    required property string question
                    required property string preparation
                    required property string quote
                    required property string evidence
                    required property string section
                    required property bool showsSource
                    objectName: "lecture-exam-hint"
                    width: page.width // qmllint disable unqualified

                    Rectangle {
                        width: chipText.implicitWidth + 20
                        height: chipText.implicitHeight + 10
                        radius: height / 2
                        color: TovrinColor.paleLime
                        Text {
                            id: chipText
                            anchors.centerIn: parent
                            text: "Exam hint"
                            textFormat: Text.PlainText
                            font: TovrinFont.font(12, Font.DemiBold)
                            color: TovrinColor.text
                        }
                    }
                    Text {
                        visible: hint.title.length > 0
                        width: parent.width
                        text: hint.title
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: TovrinFont.font(20, Font.DemiBold)
                        color: TovrinColor.text
                    }
                    LectureLabeled {
                        visible: hint.body.length > 0
                        width: parent.width
                        caption: "What the professor said"
                        StudyText {
                            width: parent.width
                            text: hint.body
                        }
                    }
                    Rectangle {
                        visible: hint.question.length > 0
                        width: parent.width
                        height: practiceBox.implicitHeight + 28
                        radius: 14
                        color: Qt.alpha(TovrinColor.paleLime, 0.55)
                        Column {
                            id: practiceBox
                            x: 14
                            y: 14
                            width: parent.width - 28
                            spacing: 8
                            Text {
                                text: "Probable question"
                                textFormat: Text.PlainText
                                font: TovrinFont.font(12, Font.DemiBold)
                                color: TovrinColor.secondaryText
                            }
                            StudyText {
                                width: parent.width
                                text: hint.question
                                fontWeight: Font.Medium
                            }
                            Item {
                                width: 1
                                height: 2
                            }
                            TutorCapsule {
                                objectName: "lecture-practice-hint"
                                title: "Practice with Tovrin"
                                iconName: "sparkles"
                                onClicked: root.model.practiceHint(hint.hintId) // qmllint disable unqualified
                            }
                        }
                    }
                    LectureLabeled {
                        visible: hint.preparation.length > 0
                        width: parent.width
                        caption: "What to prepare"
                        StudyText {
                            width: parent.width
                            text: hint.preparation
                        }
                    }
                    LectureStudySourceBlock {
                        visible: hint.showsSource
                        width: parent.width
                        open: root.model.openSources.indexOf(hint.hintId) >= 0 // qmllint disable type unqualified
                        source: hint.evidence
                        quote: hint.quote
                        label: hint.section
                        onToggled: root.model.toggleSource(hint.hintId) // qmllint disable unqualified
                        onOpenInTranscript: text => root.model.source(text)
                    }
                }
            }

            Text {
                visible: root.model.hasStressedTopics
                topPadding: 6
                text: "Professor stressed"
                textFormat: Text.PlainText
                font: TovrinFont.font(20, Font.DemiBold)
                color: TovrinColor.text
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Repeater {
                model: root.model.contentKind === LectureStudyViewModel.ExamHints ? root.model.stressedTopics : null
                delegate: LectureStudyPanel {
                    id: topic
                    required property string topicId
                    required property string title
                    required property string point
                    required property string quote
                    required property string section
                    objectName: "lecture-stressed-topic"
                    width: page.width // qmllint disable unqualified

                    Rectangle {
                        width: stressedChip.implicitWidth + 16
                        height: stressedChip.implicitHeight + 6
                        radius: height / 2
                        color: TovrinColor.softChip
                        Text {
                            id: stressedChip
                            anchors.centerIn: parent
                            text: "Professor stressed"
                            textFormat: Text.PlainText
                            font: TovrinFont.font(12, Font.DemiBold)
                            color: TovrinColor.text
                        }
                    }
                    Text {
                        visible: topic.title.length > 0
                        width: parent.width
                        text: topic.title
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: TovrinFont.font(20, Font.DemiBold)
                        color: TovrinColor.text
                    }
                    StudyText {
                        visible: topic.point.length > 0
                        width: parent.width
                        text: topic.point
                    }
                    LectureQuoteBlock {
                        visible: topic.quote.length > 0
                        width: parent.width
                        passage: topic.quote
                        label: topic.section
                    }
                    TutorCapsule {
                        objectName: "lecture-learn-topic"
                        title: "Learn with Tovrin"
                        iconName: "graduationcap"
                        onClicked: root.model.learnStressedTopic(topic.topicId) // qmllint disable unqualified
                    }
                }
            }

            LectureStudyPanel {
                objectName: "lecture-hints-review"
                visible: root.model.reviewText.length > 0
                width: page.width
                Row {
                    spacing: 8
                    TovrinIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 17
                        height: 17
                        name: "exclamationmark.bubble"
                        color: TovrinColor.text
                    }
                    Text {
                        text: root.model.reviewTitle
                        textFormat: Text.PlainText
                        font: TovrinFont.font(17, Font.DemiBold)
                        color: TovrinColor.text
                    }
                }
                Text {
                    width: parent.width
                    text: root.model.reviewText
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: TovrinFont.font(15)
                    color: TovrinColor.secondaryText
                }
                Repeater {
                    model: root.model.contentKind === LectureStudyViewModel.ExamHints ? root.model.reviewHints : null
                    delegate: LectureQuoteBlock {
                        required property string quote
                        required property string section
                        width: parent ? parent.width : 0
                        passage: quote
                        label: section
                    }
                }
            }
        }

        // Practice and flashcards: their own views over the lecture's models.
        Loader {
            objectName: "lecture-practice"
            active: root.model.contentKind === LectureStudyViewModel.Practice
            visible: active
            width: page.width
            sourceComponent: LecturePracticeView {
                width: page.width // qmllint disable unqualified
                sessionId: root.model.sessionId // qmllint disable unqualified
                model: root.model.practice // qmllint disable unqualified
                notesVersion: root.model.notesVersion // qmllint disable unqualified
                onAsk: text => root.model.ask(text)
            }
        }
        Loader {
            objectName: "lecture-flashcards"
            active: root.model.contentKind === LectureStudyViewModel.Flashcards
            visible: active
            width: page.width
            sourceComponent: LectureFlashcardsView {
                width: page.width // qmllint disable unqualified
                sessionId: root.model.sessionId // qmllint disable unqualified
                model: root.model.flashcards // qmllint disable unqualified
                notesVersion: root.model.notesVersion // qmllint disable unqualified
            }
        }
    }

    Component {
        id: materialsBarComponent
        MacLectureMaterialsBar {
            resources: root.model.resources // qmllint disable unqualified
            canManage: root.model.canManageMaterials // qmllint disable unqualified
            loadKey: root.model.materialsLoadKey // qmllint disable unqualified
            onOpenRequested: root.model.showMaterials() // qmllint disable unqualified
        }
    }

    // The capsule of the tutor buttons.
    component TutorCapsule: PressableStyle {
        id: capsule
        property string title
        property string iconName
        leftPadding: 12
        rightPadding: 12
        topPadding: 7
        bottomPadding: 7
        Accessible.role: Accessible.Button
        Accessible.name: title
        contentItem: Row {
            spacing: 6
            TovrinIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 13
                height: 13
                name: capsule.iconName
                color: TovrinColor.text
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: capsule.title
                textFormat: Text.PlainText
                font: TovrinFont.font(13, Font.DemiBold)
                color: TovrinColor.text
            }
        }
        background: Rectangle {
            radius: height / 2
            color: TovrinColor.background
        }
    }
}
