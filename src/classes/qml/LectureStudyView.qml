pragma ComponentBehavior: Bound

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
            visible: root.model.showsGenerationCard && root.model.cardKind === "progress"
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
            visible: root.model.showsGenerationCard && root.model.cardKind === "noNotes"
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
            visible: root.model.showsGenerationCard && root.model.cardKind === "prepare"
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
                    spacing: 8
                    TovrinIcon {
                        width: 17
                        height: 17
                        anchors.verticalCenter: parent.verticalCenter
                        name: "sparkles"
                        color: TovrinColor.text
                    }
                    Text {
                        text: root.model.prepareTitle
                        textFormat: Text.PlainText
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
                    visible: root.model.actionLine === "needsTranscript"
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
                    visible: root.model.actionLine === "generate"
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
                        BusyIndicator {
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
                    visible: root.model.actionLine === "readOnly"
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

        // The notes tab's materials bar: opens the side panel on the lecture's materials.
        MacLectureMaterialsBar {
            visible: root.model.showsMaterialsBar
            width: page.width
            subtitle: root.model.materialsSubtitle
            buttonTitle: root.model.materialsButtonTitle
            onOpenRequested: root.model.showMaterials()
        }

        // The study notes: one card per section.
        Repeater {
            model: root.model.contentKind === "notes" || root.model.contentKind === "partialNotes"
                   ? root.model.sections : null
            delegate: Rectangle {
                id: section
                required property string title
                required property string explanation
                required property string evidence
                required property bool checking
                width: page.width
                height: sectionColumn.implicitHeight + 36
                radius: 20
                color: TovrinColor.card
                Column {
                    id: sectionColumn
                    x: 18
                    y: 18
                    width: parent.width - 36
                    spacing: 10
                    Text {
                        width: parent.width
                        text: section.title
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: TovrinFont.font(17, Font.DemiBold)
                        color: TovrinColor.text
                    }
                    Text {
                        visible: section.checking
                        text: "Checking against the transcript"
                        textFormat: Text.PlainText
                        font: TovrinFont.font(12)
                        color: TovrinColor.secondaryText
                    }
                    Text {
                        width: parent.width
                        text: section.explanation
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: TovrinFont.font(15)
                        color: TovrinColor.text
                    }
                    CapsuleButton {
                        visible: section.evidence.length > 0
                        title: "Show in transcript"
                        onClicked: root.model.source(section.evidence)
                    }
                }
            }
        }

        // The tasks from the lecture.
        Repeater {
            model: root.model.contentKind === "actions" ? root.model.actions : null
            delegate: Rectangle {
                id: task
                required property string actionId
                required property string title
                required property string detail
                required property bool done
                required property bool saving
                required property bool toggleEnabled
                width: page.width
                height: Math.max(56, taskColumn.implicitHeight + 28)
                radius: 16
                color: TovrinColor.card

                PressableStyle {
                    id: check
                    x: 16
                    y: 16
                    width: 22
                    height: 22
                    enabled: task.toggleEnabled
                    Accessible.role: Accessible.CheckBox
                    Accessible.checkable: true
                    Accessible.checked: task.done
                    Accessible.name: (task.done ? "Mark as not done: " : "Mark as done: ") + task.title
                    onClicked: root.model.toggle(task.actionId)
                    contentItem: Item {
                        BusyIndicator {
                            anchors.fill: parent
                            visible: task.saving
                            running: visible
                        }
                        TovrinIcon {
                            anchors.centerIn: parent
                            width: 12
                            height: 12
                            visible: task.done && !task.saving
                            name: "checkmark"
                            color: TovrinColor.onPrimaryAction
                        }
                    }
                    background: Rectangle {
                        radius: 11
                        visible: !task.saving
                        color: task.done ? TovrinColor.primaryAction : "transparent"
                        border.width: task.done ? 0 : 1.5
                        border.color: TovrinColor.secondaryText
                        opacity: check.enabled || task.done ? 1 : 0.5
                    }
                }
                Column {
                    id: taskColumn
                    anchors.left: check.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    y: 14
                    spacing: 4
                    Text {
                        width: parent.width
                        text: task.title
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: TovrinFont.font(15, Font.Medium)
                        color: task.done ? TovrinColor.secondaryText : TovrinColor.text
                    }
                    Text {
                        visible: task.detail.length > 0
                        width: parent.width
                        text: task.detail
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: TovrinFont.font(13)
                        color: TovrinColor.secondaryText
                    }
                }
            }
        }
    }
}
