
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Classes

// What the slides showed of one topic in class: a collapsed card whose header names the slides
// and sums up what they hold; open, the topic as presented with its formulas, its figures, up
// to three page thumbnails and chips for the rest, where slide and lecture differ, and a note
// when the merge is out of date.
Item {
    id: root
    required property LectureNotesModel notes
    // The block as the notes model gives it; empty: nothing is drawn.
    required property var block
    property bool open: false

    readonly property bool present: block !== undefined && block !== null && block.heading !== undefined
    visible: present
    implicitHeight: present ? column.implicitHeight + 28 : 0

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: TovrinColor.slidesBlockFill
        Rectangle {
            x: 0
            y: 10
            width: 3
            height: parent.height - 20
            radius: 2
            color: TovrinColor.limeDark
        }
    }

    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: root.width - 28
        spacing: 12

        AbstractButton {
            id: header
            objectName: "lectureInClassHeader"
            Layout.fillWidth: true
            padding: 0
            Accessible.role: Accessible.Button
            Accessible.name: root.present ? root.block.heading : ""
            Accessible.description: root.open ? "Expanded" : "Collapsed"
            onClicked: root.open = !root.open
            contentItem: RowLayout {
                spacing: 10
                ColumnLayout {
                    spacing: 3
                    Layout.fillWidth: true
                    Text {
                        text: root.present ? root.block.heading : ""
                        textFormat: Text.PlainText
                        font.family: TovrinFont.font(11).family
                        font.pixelSize: 11
                        font.bold: true
                        font.letterSpacing: 1
                        color: TovrinColor.limeDark
                    }
                    Text {
                        objectName: "lectureInClassSummary"
                        Layout.fillWidth: true
                        text: root.present ? root.block.summary : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: TovrinFont.font(13)
                        color: TovrinColor.secondaryText
                    }
                }
                TovrinIcon {
                    Layout.preferredWidth: 12
                    Layout.preferredHeight: 12
                    name: "chevron.down"
                    color: TovrinColor.secondaryText
                    rotation: root.open ? 180 : 0
                    Behavior on rotation { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
                }
            }
            background: Item {}
        }

        ChatRichText {
            visible: root.open && root.present && root.block.narrative.length > 0
            Layout.fillWidth: true
            markdown: root.open && root.present ? root.block.narrative : ""
            fontSize: 15
            mode: "study"
        }

        Column {
            visible: figureRows.count > 0
            spacing: 12
            Layout.fillWidth: true
            Repeater {
                id: figureRows
                model: root.open && root.present ? root.block.figures : []
                delegate: ColumnLayout {
                    id: figure
                    required property var modelData
                    width: parent.width
                    spacing: 6
                    SlideThumbnail {
                        objectName: "lectureInClassFigure"
                        Layout.fillWidth: true
                        notes: root.notes // qmllint disable unqualified
                        entry: figure.modelData
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: figure.modelData.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: TovrinFont.font(15)
                        color: TovrinColor.text
                    }
                }
            }
        }

        SidewaysRow {
            visible: root.open && root.present && root.block.thumbs.length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: strip.implicitHeight
            contentWidth: strip.implicitWidth
            Row {
                id: strip
                spacing: 10
                Repeater {
                    model: root.open && root.present ? root.block.thumbs : []
                    delegate: SlideThumbnail {
                        required property var modelData
                        objectName: "lectureInClassThumb"
                        width: 150
                        notes: root.notes // qmllint disable unqualified
                        entry: modelData
                    }
                }
            }
        }

        Flow {
            visible: root.open && root.present && root.block.more.length > 0
            Layout.fillWidth: true
            spacing: 6
            Text {
                height: 22
                verticalAlignment: Text.AlignVCenter
                text: "Also shown:"
                textFormat: Text.PlainText
                font: TovrinFont.font(12)
                color: TovrinColor.secondaryText
            }
            Repeater {
                model: root.open && root.present ? root.block.more : []
                delegate: MacMaterialButtonStyle {
                    required property var modelData
                    objectName: "lectureInClassMore"
                    implicitHeight: 22
                    text: modelData.title
                    font: TovrinFont.font(12, Font.Medium)
                    onClicked: root.notes.openSlide(modelData.document, modelData.page) // qmllint disable unqualified
                }
            }
        }

        Rectangle {
            visible: root.open && root.present && root.block.conflicts.length > 0
            Layout.fillWidth: true
            implicitHeight: conflicts.implicitHeight + 20
            radius: 8
            color: TovrinColor.paleYellow
            ColumnLayout {
                id: conflicts
                x: 10
                y: 10
                width: parent.width - 20
                spacing: 4
                Text {
                    text: "The slide and the professor differ"
                    textFormat: Text.PlainText
                    font: TovrinFont.font(12, Font.DemiBold)
                    color: TovrinColor.text
                }
                Column {
                    visible: conflictRows.count > 0
                    spacing: 4
                    Layout.fillWidth: true
                    Repeater {
                        id: conflictRows
                        model: root.open && root.present ? root.block.conflicts : []
                        delegate: Text {
                            required property string modelData
                            width: parent.width
                            text: modelData
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: TovrinFont.font(12)
                            color: TovrinColor.text
                        }
                    }
                }
            }
        }

        Text {
            objectName: "lectureInClassStale"
            visible: root.open && root.present && root.block.stale
            Layout.fillWidth: true
            text: "Notes or materials changed since the slides were merged. Update from Lecture materials above."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: TovrinFont.font(11)
            color: TovrinColor.secondaryText
        }
    }
}
