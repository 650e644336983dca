
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Classes

// One topic of the study notes: a header (number, title, checking state, slide chips) that
// opens and closes the card; open, the explanation (woven with the slides when they were woven
// in), worked examples, the lecture passage it rests on and what the slides showed in class.
ColumnLayout {
    id: root
    required property LectureNotesModel notes
    // The card as LectureNotesModel gives it.
    required property var card

    readonly property bool expanded: card.expanded
    spacing: 14

    RowLayout {
        Layout.fillWidth: true
        spacing: 10

        AbstractButton {
            id: headerButton
            objectName: "lecture-topic-" + root.card.id
            Layout.fillWidth: true
            Layout.minimumHeight: 48
            implicitHeight: Math.max(48, headerRow.implicitHeight + 24)
            padding: 0
            enabled: !root.notes.isSearching
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.Button
            Accessible.name: root.card.title
            Accessible.description: root.expanded ? "Expanded" : "Collapsed"
            onClicked: root.notes.toggleTopic(root.card.id)
            contentItem: Item {}
            Item {
                anchors.fill: parent
                RowLayout {
                    id: headerRow
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12
                    Rectangle {
                        visible: root.card.number > 0
                        Layout.preferredWidth: 26
                        Layout.preferredHeight: 26
                        Layout.alignment: Qt.AlignVCenter
                        radius: 8
                        color: TovrinColor.softChip
                        Text {
                            anchors.centerIn: parent
                            text: String(root.card.number)
                            textFormat: Text.PlainText
                            font: TovrinFont.font(12, Font.DemiBold)
                            color: TovrinColor.secondaryText
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: root.card.title
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: TovrinFont.font(17, Font.DemiBold)
                            color: TovrinColor.text
                        }
                        Text {
                            objectName: "lectureTopicStatus"
                            visible: text.length > 0
                            Layout.fillWidth: true
                            text: root.card.status
                            textFormat: Text.PlainText
                            font: TovrinFont.font(12)
                            color: TovrinColor.secondaryText
                        }
                    }
                }
            }
        }

        SlideChips {
            visible: root.card.chips.length > 0
            notes: root.notes
            chips: root.card.chips
        }

        AbstractButton {
            objectName: "lectureTopicChevron"
            implicitWidth: 24
            implicitHeight: 48
            padding: 0
            enabled: !root.notes.isSearching
            Accessible.ignored: true
            onClicked: root.notes.toggleTopic(root.card.id)
            contentItem: Item {}
            background: TovrinIcon {
                anchors.centerIn: parent
                width: 12
                height: 12
                name: "chevron.down"
                color: TovrinColor.secondaryText
                rotation: root.expanded ? 180 : 0
                Behavior on rotation { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
            }
        }
    }

    ColumnLayout {
        objectName: "lectureTopicBody"
        visible: root.expanded
        Layout.fillWidth: true
        Layout.bottomMargin: 12
        spacing: 14

        Loader {
            Layout.fillWidth: true
            active: root.expanded
            sourceComponent: root.card.woven.length > 0 ? woven : plain
            Component {
                id: woven
                WovenNoteText {
                    notes: root.notes // qmllint disable unqualified
                    parts: root.card.woven // qmllint disable unqualified
                }
            }
            Component {
                id: plain
                StudyText {
                    text: root.card.explanation // qmllint disable unqualified
                }
            }
        }

        Column {
            visible: exampleRows.count > 0
            spacing: 14
            Layout.fillWidth: true
            Repeater {
                id: exampleRows
                model: root.expanded ? root.card.examples : []
                delegate: Rectangle {
                    id: example
                    required property string modelData
                    objectName: "lectureTopicExample"
                    width: parent.width
                    implicitHeight: exampleColumn.implicitHeight + 28
                    radius: 14
                    color: TovrinColor.card
                    ColumnLayout {
                        id: exampleColumn
                        x: 14
                        y: 14
                        width: parent.width - 28
                        spacing: 6
                        Row {
                            spacing: 5
                            TovrinIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 12
                                height: 12
                                name: "lightbulb"
                                color: TovrinColor.secondaryText
                            }
                            Text {
                                text: "Example"
                                textFormat: Text.PlainText
                                font: TovrinFont.font(12, Font.DemiBold)
                                color: TovrinColor.secondaryText
                            }
                        }
                        StudyText {
                            Layout.fillWidth: true
                            text: example.modelData
                            fontSize: 15
                        }
                    }
                }
            }
        }

        LectureSourceBlock {
            visible: root.expanded && root.card.evidence.length > 0
            Layout.fillWidth: true
            notes: root.notes
            blockId: root.card.id
            source: root.card.evidence
            open: root.card.sourceOpen
        }

        InClassSlidesBlock {
            Layout.fillWidth: true
            notes: root.notes
            block: root.expanded ? root.card.inClass : ({})
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: TovrinColor.separator
    }
}
