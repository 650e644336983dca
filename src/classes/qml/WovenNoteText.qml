
import QtQuick
import Tovrin.Classes

// A topic's text woven with its slides: runs of note text, and between them cards of the slide
// pieces (figures, quotations, formulas) that come from one page of one material.
Column {
    id: root
    required property LectureNotesModel notes
    // [{kind: "text", key, markdown} | {kind: "card", key, label, document, page, hint, pieces}]
    required property var parts

    spacing: 14

    Repeater {
        model: root.parts
        delegate: Loader {
            id: part
            required property var modelData
            width: parent.width
            sourceComponent: modelData.kind === LectureNotesModel.CardPart ? cardPart : textPart

            Component {
                id: textPart
                StudyText {
                    width: part.width // qmllint disable unqualified
                    text: part.modelData.markdown // qmllint disable unqualified
                }
            }
            Component {
                id: cardPart
                SlideCardView {
                    width: part.width // qmllint disable unqualified
                    notes: root.notes // qmllint disable unqualified
                    card: part.modelData // qmllint disable unqualified
                }
            }
        }
    }
}
