pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Services
import Tovrin.Classes

// The exam sheet of a class: what the professor said about the exam across its lectures, with
// a cram start for the whole sheet.
ColumnLayout {
    id: root
    objectName: "class-exam-hints-page"
    required property ClassSeriesWorkspaceModel model
    spacing: 18
    Accessible.role: Accessible.Pane
    Accessible.name: "Exam sheet"

    ColumnLayout {
        spacing: 4
        Text {
            text: "Exam sheet"
            textFormat: Text.PlainText
            font: TovrinFont.font(22, Font.DemiBold)
            color: TovrinColor.text
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            objectName: "examSheetCounts"
            visible: root.model.examHintTotal > 0
            text: root.model.examHeaderLine
            textFormat: Text.PlainText
            font: TovrinFont.font(15)
            color: TovrinColor.secondaryText
        }
    }

    // Cram mode for the whole sheet.
    Rectangle {
        objectName: "examCramCard"
        visible: root.model.examHintTotal > 0 || root.model.rows.stressedCount > 0
        Layout.fillWidth: true
        implicitHeight: cramRow.implicitHeight + 28
        radius: 16
        color: TovrinColor.card
        Accessible.role: Accessible.Grouping
        Accessible.name: "Cram mode"
        RowLayout {
            id: cramRow
            anchors.fill: parent
            anchors.margins: 14
            spacing: 14
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    text: "Cram mode"
                    textFormat: Text.PlainText
                    font: TovrinFont.font(17, Font.DemiBold)
                    color: TovrinColor.text
                }
                Text {
                    Layout.fillWidth: true
                    text: root.model.examCramLine
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: TovrinFont.font(15)
                    color: TovrinColor.secondaryText
                }
            }
            LearnWithTovrinButton {
                objectName: "examCramStart"
                title: "Start"
                help: "Learn only this sheet with Tovrin, one item at a time"
                onActivated: root.model.learn("")
            }
        }
    }

    // Empty states.
    ColumnLayout {
        objectName: "examEmpty"
        visible: root.model.lectureCount === 0 || (root.model.examHintTotal === 0 && root.model.rows.stressedCount === 0)
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 30
        spacing: 8
        TovrinIcon {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            name: root.model.lectureCount === 0 ? "books.vertical" : "list.clipboard"
            color: TovrinColor.secondaryText
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: root.model.lectureCount === 0 ? "No lectures yet" : "No exam hints yet"
            textFormat: Text.PlainText
            font: TovrinFont.font(17, Font.DemiBold)
            color: TovrinColor.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            visible: root.model.lectureCount > 0 && root.model.examMissingNotes !== ""
            text: root.model.examMissingNotes
            textFormat: Text.PlainText
            font: TovrinFont.font(13.5)
            color: TovrinColor.secondaryText
        }
    }

    // One card per exam hint.
    Column {
        visible: examRows.count > 0 && root.model.lectureCount > 0
        spacing: 18
        Layout.fillWidth: true
        Repeater {
            id: examRows
            model: root.model.rows.examCards
            delegate: Rectangle {
                id: card
                required property int kind
                required property int count
                required property string lectureId
                required property string title
                required property string body
                required property string quote
                required property string searchText
                required property string sourceLine
                required property string question
                required property string preparation
                required property string start
                readonly property bool header: kind === ClassSeriesWorkspaceModel.Section || kind === ClassSeriesWorkspaceModel.StressedHeader
                visible: root.model.lectureCount > 0
                width: parent.width
                // A heading keeps 6 above it, inside its transparent box.
                implicitHeight: header ? headerRow.implicitHeight + 6 : cardColumn.implicitHeight + 32
                radius: 20
                color: header ? "transparent" : TovrinColor.card
                // A section's or the stressed topics' heading with its count.
                Row {
                    id: headerRow
                    y: 6
                    visible: card.header
                    spacing: 8
                    Accessible.role: Accessible.Heading
                    Accessible.name: card.title
                    Text {
                        text: card.title
                        textFormat: Text.PlainText
                        font: TovrinFont.font(20, Font.DemiBold)
                        color: TovrinColor.text
                    }
                    Text {
                        anchors.baseline: parent.children[0].baseline
                        text: card.count
                        font: TovrinFont.font(15)
                        color: TovrinColor.secondaryText
                    }
                }
                ColumnLayout {
                    id: cardColumn
                    visible: !card.header
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 12
                    RowLayout {
                        spacing: 8
                        Rectangle {
                            implicitWidth: chip.implicitWidth + 16
                            implicitHeight: chip.implicitHeight + 6
                            radius: height / 2
                            color: card.kind === ClassSeriesWorkspaceModel.Hint ? TovrinColor.paleLime : TovrinColor.softChip
                            Text {
                                id: chip
                                anchors.centerIn: parent
                                text: card.kind === ClassSeriesWorkspaceModel.Hint ? "Exam hint" : "Professor stressed"
                                font: TovrinFont.font(12, Font.DemiBold)
                                color: TovrinColor.text
                            }
                        }
                        Text {
                            visible: card.kind === ClassSeriesWorkspaceModel.Stressed && card.count >= 2
                            text: card.count + " lectures"
                            font: TovrinFont.font(13)
                            color: TovrinColor.secondaryText
                        }
                    }
                    Text {
                        visible: card.title !== ""
                        Layout.fillWidth: true
                        text: card.title
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: TovrinFont.font(20, Font.DemiBold)
                        color: TovrinColor.text
                    }
                    StudyText {
                        visible: card.body !== ""
                        Layout.fillWidth: true
                        text: card.body
                        fontSize: 17
                    }
                    ClassPracticeButton {
                        visible: card.kind === ClassSeriesWorkspaceModel.Stressed
                        onClicked: root.model.learn(card.start)
                    }
                    RowLayout {
                        visible: card.kind === ClassSeriesWorkspaceModel.Hint
                        Layout.fillWidth: true
                        spacing: 9
                        Rectangle {
                            Layout.fillHeight: true
                            implicitWidth: 3
                            radius: 1.5
                            color: TovrinColor.separator
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                id: quoteText
                                visible: card.quote !== ""
                                Layout.fillWidth: true
                                text: "\u201C" + card.quote + "\u201D"
                                textFormat: Text.PlainText
                                wrapMode: Text.WordWrap
                                font.family: TovrinFont.font(15).family
                                font.pixelSize: 15
                                font.italic: true
                                lineHeightMode: Text.FixedHeight
                                lineHeight: Math.ceil(quoteMetrics.lineSpacing + 3)
                                color: TovrinColor.secondaryText
                                FontMetrics {
                                    id: quoteMetrics
                                    font: quoteText.font
                                }
                            }
                            AbstractButton {
                                objectName: "examSourceButton"
                                Layout.fillWidth: true
                                implicitHeight: 44
                                Accessible.role: Accessible.Button
                                Accessible.name: card.sourceLine
                                Accessible.description: "Opens the transcript where this was said"
                                onClicked: root.model.focus.openMoment(card.lectureId, card.searchText)
                                background: Item {}
                                contentItem: Row {
                                    spacing: 6
                                    TovrinIcon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 11
                                        height: 11
                                        name: "arrow.up.right"
                                        color: TovrinColor.secondaryText
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: card.sourceLine
                                        font: TovrinFont.font(13, Font.Medium)
                                        color: TovrinColor.secondaryText
                                    }
                                }
                            }
                        }
                    }
                    Rectangle {
                        visible: card.question !== ""
                        Layout.fillWidth: true
                        implicitHeight: questionColumn.implicitHeight + 24
                        radius: 14
                        color: TovrinColor.examQuestionFill
                        ColumnLayout {
                            id: questionColumn
                            x: 12
                            y: 12
                            width: parent.width - 24
                            spacing: 8
                            Text {
                                text: "Probable question"
                                font: TovrinFont.font(12, Font.DemiBold)
                                color: TovrinColor.secondaryText
                            }
                            StudyText {
                                Layout.fillWidth: true
                                text: card.question
                                fontSize: 17
                                fontWeight: Font.Medium
                            }
                            ClassPracticeButton {
                                onClicked: root.model.learn(card.start)
                            }
                        }
                    }
                    ColumnLayout {
                        visible: card.preparation !== ""
                        Layout.fillWidth: true
                        spacing: 6
                        Text {
                            text: "Prepare"
                            font: TovrinFont.font(12, Font.DemiBold)
                            color: TovrinColor.secondaryText
                        }
                        StudyText {
                            Layout.fillWidth: true
                            text: card.preparation
                            fontSize: 17
                        }
                    }
                }
            }
        }
    }
}
