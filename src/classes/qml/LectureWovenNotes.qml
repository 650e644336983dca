pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tovrin.Classes

// A topic's text woven with its slides: runs of note text, and between them cards of the slide
// pieces (figures, quotations, formulas) that come from one page of one material.
ColumnLayout {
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
            Layout.fillWidth: true
            sourceComponent: modelData.kind === "card" ? cardPart : textPart

            Component {
                id: textPart
                StudyText {
                    width: part.width
                    text: part.modelData.markdown
                }
            }
            Component {
                id: cardPart
                LectureSlideCard {
                    width: part.width
                    notes: root.notes
                    card: part.modelData
                }
            }
        }
    }
}
