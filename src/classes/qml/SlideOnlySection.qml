
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Classes

// The pages of the lecture's materials that the lecture never covered, in a card that opens
// on demand: each with its thumbnail, title, summary, formulas, figures and code.
Rectangle {
    id: root
    required property LectureNotesModel notes
    // {countLine, items: [...]}
    required property var section
    property bool expanded: false

    implicitHeight: column.implicitHeight + 32
    radius: 16
    color: TovrinColor.card

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 0

        AbstractButton {
            objectName: "lectureSlideOnlyHeader"
            Layout.fillWidth: true
            implicitHeight: implicitBackgroundHeight
            padding: 0
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.Button
            Accessible.name: "On the slides only"
            Accessible.description: root.expanded ? "Expanded" : "Collapsed"
            onClicked: root.expanded = !root.expanded
            contentItem: Item {}
            background: RowLayout {
                spacing: 10
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 3
                    Text {
                        text: "On the slides only"
                        textFormat: Text.PlainText
                        font: TovrinFont.font(17, Font.DemiBold)
                        color: TovrinColor.text
                    }
                    Text {
                        text: root.section.countLine !== undefined ? root.section.countLine : ""
                        textFormat: Text.PlainText
                        font: TovrinFont.font(12)
                        color: TovrinColor.secondaryText
                    }
                }
                TovrinIcon {
                    Layout.preferredWidth: 12
                    Layout.preferredHeight: 12
                    name: "chevron.down"
                    color: TovrinColor.text
                    rotation: root.expanded ? 180 : 0
                }
            }
        }

        Column {
            visible: root.expanded
            Layout.fillWidth: true
            Layout.topMargin: 12
            spacing: 18
            Repeater {
                model: root.expanded && root.section.items !== undefined ? root.section.items : []
                delegate: ColumnLayout {
                    id: item
                    required property var modelData
                    width: parent.width
                    spacing: 8
                    SlideThumbnail {
                        objectName: "lectureSlideOnlyThumb"
                        Layout.preferredWidth: 170
                        notes: root.notes // qmllint disable unqualified
                        entry: item.modelData
                    }
                    Text {
                        Layout.fillWidth: true
                        text: item.modelData.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: TovrinFont.font(15, Font.DemiBold)
                        color: TovrinColor.text
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: item.modelData.summary
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: TovrinFont.font(13)
                        color: TovrinColor.text
                    }
                    ChatRichText {
                        Layout.fillWidth: true
                        visible: item.modelData.formulas.length > 0
                        markdown: item.modelData.formulas
                        fontSize: 14
                        mode: "study"
                    }
                    Column {
                        visible: figureRows.count > 0
                        spacing: 8
                        Layout.fillWidth: true
                        Repeater {
                            id: figureRows
                            model: item.modelData.figures
                            delegate: Text {
                                required property string modelData
                                width: parent.width
                                text: modelData
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: TovrinFont.font(12)
                                color: TovrinColor.secondaryText
                            }
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        visible: item.modelData.code.length > 0
                        implicitHeight: code.implicitHeight + 16
                        radius: 8
                        color: TovrinColor.background
                        Text {
                            id: code
                            x: 8
                            y: 8
                            width: parent.width - 16
                            text: item.modelData.code
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.family: "monospace"
                            font.pixelSize: 12
                            color: TovrinColor.text
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: TovrinColor.separator
                    }
                }
            }
        }
    }
}
