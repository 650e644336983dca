
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Classes

// One card of slide pieces from a single page: the page's label, then each figure, quotation
// or formula. A click anywhere opens the page in the side panel's reader.
AbstractButton {
    id: control
    objectName: "lectureSlideCard"
    required property LectureNotesModel notes
    // {label, document, page, hint, pieces: [{kind, document, page, label, markdown, quote,
    // caption, hasBox, box, accessibleLabel}]}
    required property var card

    readonly property color ink: SlideNoteColor.ink
    readonly property color line: SlideNoteColor.line

    implicitHeight: column.implicitHeight + 16
    padding: 0
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: card.label
    Accessible.description: card.hint
    onClicked: notes.openSlide(card.document, card.page)

    background: Rectangle {
        radius: 12
        color: TovrinColor.surface
        border.width: 1
        border.color: TovrinColor.border
    }
    contentItem: Item {}

    ColumnLayout {
        id: column
        x: 12
        y: 8
        width: control.width - 24
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 5
            TovrinIcon {
                Layout.preferredWidth: 11
                Layout.preferredHeight: 11
                name: "rectangle.on.rectangle"
                color: control.ink
            }
            Text {
                Layout.fillWidth: true
                Layout.rightMargin: 8
                text: control.card.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: TovrinFont.font(12)
                color: control.ink
            }
            Text {
                text: "\u2197"
                textFormat: Text.PlainText
                font: TovrinFont.font(12)
                color: TovrinColor.secondaryText
                Accessible.ignored: true
            }
        }

        Column {
            visible: pieceRows.count > 0
            spacing: 6
            Layout.fillWidth: true
            Repeater {
                id: pieceRows
                model: control.card.pieces
                delegate: Loader {
                    id: pieceLoader
                    required property var modelData
                    width: parent.width
                    sourceComponent: modelData.kind === LectureNotesModel.FigurePiece ? figure
                                   : modelData.kind === LectureNotesModel.QuotePiece ? quote : rich

                    Component {
                        id: figure
                        SlideFigureView {
                            width: pieceLoader.width // qmllint disable unqualified
                            notes: control.notes // qmllint disable unqualified
                            piece: pieceLoader.modelData // qmllint disable unqualified
                        }
                    }
                    Component {
                        id: quote
                        Item {
                            width: pieceLoader.width // qmllint disable unqualified
                            implicitHeight: quoteText.implicitHeight + 2
                            Rectangle {
                                y: 2
                                width: 2
                                height: quoteText.implicitHeight
                                color: control.line // qmllint disable unqualified
                            }
                            Text {
                                id: quoteText
                                objectName: "lectureSlideQuote"
                                x: 10
                                y: 2
                                width: parent.width - 10
                                text: pieceLoader.modelData.quote // qmllint disable unqualified
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.family: TovrinFont.font(15).family
                                font.pixelSize: 15
                                font.italic: true
                                color: TovrinColor.secondaryText
                            }
                        }
                    }
                    Component {
                        id: rich
                        ChatRichText {
                            width: pieceLoader.width // qmllint disable unqualified
                            markdown: pieceLoader.modelData.markdown // qmllint disable unqualified
                            fontSize: 16
                            mode: "study"
                        }
                    }
                }
            }
        }
    }
}
