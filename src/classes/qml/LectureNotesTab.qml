
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Classes

// The study notes tab of a lecture: the controls (topics and reading time, the materials bar,
// the topic search), the topic cards, the pages the lecture left out and the questions asked in
// class. With `notes.partial` set it shows the notes written so far instead: their count and
// their topic cards. The page that hosts it gives the notes model and its materials bar.
ColumnLayout {
    id: root
    objectName: notes.partial ? "lecture-notes-so-far" : "lectureNotesTab"
    required property LectureNotesModel notes
    // The lecture materials bar, built by the host.
    property Component materialsBar: null

    readonly property color ink: SlideNoteColor.ink
    spacing: 20

    // Controls.
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 14
        visible: !root.notes.partial || root.notes.metaLine.length > 0

        RowLayout {
            objectName: "lectureNotesMeta"
            visible: root.notes.metaLine.length > 0
            Layout.fillWidth: true
            spacing: 10
            Text {
                Layout.fillWidth: true
                Layout.rightMargin: 8
                text: root.notes.metaLine
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                font: TovrinFont.font(13)
                color: TovrinColor.secondaryText
            }
            AbstractButton {
                objectName: "lecture-expand-all"
                visible: root.notes.showsExpandAll
                implicitWidth: 36
                implicitHeight: 36
                padding: 0
                focusPolicy: Qt.TabFocus
                Accessible.role: Accessible.Button
                Accessible.name: root.notes.allExpanded ? "Collapse all topics" : "Expand all topics"
                onClicked: root.notes.toggleAllTopics()
                contentItem: Item {}
                background: Rectangle {
                    radius: 18
                    color: TovrinColor.softChip
                    TovrinIcon {
                        anchors.centerIn: parent
                        width: 14
                        height: 14
                        name: root.notes.allExpanded ? "arrow.down.right.and.arrow.up.left"
                                                     : "arrow.up.left.and.arrow.down.right"
                        color: TovrinColor.secondaryText
                    }
                }
            }
        }

        Loader {
            objectName: "lectureNotesMaterialsBar"
            Layout.fillWidth: true
            active: !root.notes.partial && root.materialsBar !== null
            visible: active
            sourceComponent: root.materialsBar
        }

        // The topic search.
        Rectangle {
            visible: !root.notes.partial
            Layout.fillWidth: true
            implicitHeight: 44
            radius: 22
            color: TovrinColor.card
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 10
                TovrinIcon {
                    Layout.preferredWidth: 15
                    Layout.preferredHeight: 15
                    name: "magnifyingglass"
                    color: TovrinColor.secondaryText
                    Accessible.ignored: true
                }
                TextField {
                    id: search
                    objectName: "lecture-topic-search"
                    Layout.fillWidth: true
                    placeholderText: "Find a topic"
                    placeholderTextColor: TovrinColor.secondaryText
                    text: root.notes.topicSearch
                    onTextEdited: root.notes.topicSearch = text
                    inputMethodHints: Qt.ImhNoPredictiveText
                    font: TovrinFont.font(15)
                    color: TovrinColor.text
                    background: Item {}
                    leftPadding: 0
                    rightPadding: 0
                    Accessible.name: "Find a topic"
                    TextLengthGuard { target: search; limit: searchLimit }
                }
                AbstractButton {
                    objectName: "lectureClearTopicSearch"
                    visible: root.notes.topicSearch.length > 0
                    implicitWidth: 28
                    implicitHeight: 28
                    padding: 0
                    Accessible.role: Accessible.Button
                    Accessible.name: "Clear topic search"
                    onClicked: root.notes.clearSearch()
                    contentItem: Item {}
                    background: TovrinIcon {
                        anchors.centerIn: parent
                        width: 16
                        height: 16
                        name: "xmark.circle.fill"
                        color: TovrinColor.secondaryText
                    }
                }
            }
        }

        Text {
            objectName: "lectureNotesMatches"
            visible: root.notes.isSearching
            text: root.notes.matchLine
            textFormat: Text.PlainText
            font: TovrinFont.font(12)
            color: TovrinColor.secondaryText
        }
    }

    Text {
        objectName: "lectureNotesEmpty"
        visible: root.notes.emptyText.length > 0
        Layout.fillWidth: true
        Layout.topMargin: 12
        Layout.bottomMargin: 12
        text: root.notes.emptyText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: TovrinFont.font(15)
        color: TovrinColor.secondaryText
    }

    // The topics.
    Column {
        objectName: "lectureNotesTopics"
        Layout.fillWidth: true
        spacing: 0
        visible: topicRows.count > 0

        Repeater {
            id: topicRows
            model: root.notes.rows
            delegate: Loader {
                id: row
                required property int kind
                required property string rowKey
                required property string title
                required property bool firstGroup
                required property int count
                required property var card
                width: parent.width
                sourceComponent: kind === LectureNotesModel.Topic ? topicRow
                               : kind === LectureNotesModel.Logistics ? logisticsRow
                               : kind === LectureNotesModel.GroupTitle ? groupRow : afterClassRow

                Component {
                    id: topicRow
                    LectureTopicCard {
                        width: row.width // qmllint disable unqualified
                        notes: root.notes // qmllint disable unqualified
                        card: row.card // qmllint disable unqualified
                    }
                }
                Component {
                    id: logisticsRow
                    Item {
                        width: row.width // qmllint disable unqualified
                        implicitHeight: box.implicitHeight + 12
                        Rectangle {
                            id: box
                            width: parent.width
                            implicitHeight: logisticsCard.implicitHeight + 4
                            radius: 14
                            color: TovrinColor.card
                            LectureTopicCard {
                                id: logisticsCard
                                x: 16
                                y: 4
                                width: parent.width - 32
                                notes: root.notes // qmllint disable unqualified
                                card: row.card // qmllint disable unqualified
                            }
                        }
                    }
                }
                Component {
                    id: groupRow
                    Text {
                        width: row.width // qmllint disable unqualified
                        topPadding: row.firstGroup ? 4 : 24 // qmllint disable unqualified
                        bottomPadding: 2
                        text: row.title // qmllint disable unqualified
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: TovrinFont.font(15, Font.DemiBold)
                        color: root.ink // qmllint disable unqualified
                        Accessible.role: Accessible.Heading
                        Accessible.name: row.title // qmllint disable unqualified
                    }
                }
                Component {
                    id: afterClassRow
                    Item {
                        width: row.width // qmllint disable unqualified
                        implicitHeight: afterClass.implicitHeight + 20
                        AbstractButton {
                            id: afterClass
                            objectName: "lectureAfterClass"
                            y: 20
                            width: parent.width
                            implicitHeight: implicitBackgroundHeight + 28
                            padding: 0
                            Accessible.role: Accessible.Button
                            Accessible.name: row.title // qmllint disable unqualified
                            Accessible.description: root.notes.afterClassOpen ? "Expanded" : "Collapsed" // qmllint disable unqualified
                            onClicked: root.notes.toggleAfterClass() // qmllint disable unqualified
                            contentItem: Item {}
                            background: RowLayout {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width
                                Text {
                                    text: row.title // qmllint disable unqualified
                                    textFormat: Text.PlainText
                                    font: TovrinFont.font(17, Font.DemiBold)
                                    color: TovrinColor.secondaryText
                                }
                                Text {
                                    text: String(row.count) // qmllint disable unqualified
                                    textFormat: Text.PlainText
                                    font: TovrinFont.font(15)
                                    color: TovrinColor.secondaryText
                                }
                                Item { Layout.fillWidth: true }
                                TovrinIcon {
                                    Layout.preferredWidth: 12
                                    Layout.preferredHeight: 12
                                    name: "chevron.down"
                                    color: TovrinColor.secondaryText
                                    rotation: root.notes.afterClassOpen ? 180 : 0 // qmllint disable unqualified
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    SlideOnlySection {
        objectName: "lectureSlideOnly"
        visible: root.notes.showsSlideOnly
        Layout.fillWidth: true
        notes: root.notes
        section: root.notes.slideOnly
    }

    Text {
        objectName: "lectureQuestionsHeader"
        visible: root.notes.showsQuestions
        Layout.fillWidth: true
        text: "Questions from class"
        textFormat: Text.PlainText
        font: TovrinFont.font(20, Font.DemiBold)
        color: TovrinColor.text
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Column {
        visible: questionRows.count > 0
        spacing: 20
        Layout.fillWidth: true
        Repeater {
            id: questionRows
            model: root.notes.showsQuestions ? root.notes.questions : null
            delegate: Rectangle {
                id: questionCard
                required property string questionId
                required property string question
                required property string answer
                required property string evidence
                required property bool sourceOpen
                objectName: "lectureQuestion"
                width: parent.width
                implicitHeight: questionColumn.implicitHeight + 36
                radius: 20
                color: TovrinColor.card
                ColumnLayout {
                    id: questionColumn
                    x: 18
                    y: 18
                    width: parent.width - 36
                    spacing: 14
                    StudyText {
                        Layout.fillWidth: true
                        text: questionCard.question
                        fontWeight: Font.DemiBold
                    }
                    StudyText {
                        Layout.fillWidth: true
                        text: questionCard.answer.length > 0 ? questionCard.answer : "No answer was captured in the lecture."
                        color: questionCard.answer.length > 0 ? TovrinColor.text : TovrinColor.secondaryText
                    }
                    LectureSourceBlock {
                        visible: questionCard.evidence.length > 0
                        Layout.fillWidth: true
                        notes: root.notes // qmllint disable unqualified
                        blockId: questionCard.questionId
                        source: questionCard.evidence
                        open: questionCard.sourceOpen
                    }
                }
            }
        }
    }
}
