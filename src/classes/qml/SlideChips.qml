
import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design
import Tovrin.Classes

// The slides of a topic as small green chips; a chip opens its first page.
Row {
    id: root
    required property LectureNotesModel notes
    // [{key, label, document, page, accessibleLabel}]
    required property var chips

    spacing: 6

    Repeater {
        model: root.chips
        delegate: AbstractButton {
            id: chip
            required property var modelData
            objectName: "lectureSlideChip"
            padding: 0
            leftPadding: 9
            rightPadding: 9
            topPadding: 4
            bottomPadding: 4
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.Button
            Accessible.name: modelData.accessibleLabel
            onClicked: root.notes.openSlide(modelData.document, modelData.page) // qmllint disable unqualified
            contentItem: Text {
                text: chip.modelData.label
                textFormat: Text.PlainText
                maximumLineCount: 1
                font: TovrinFont.font(13, Font.DemiBold)
                color: SlideNoteColor.ink
            }
            background: Rectangle {
                radius: 7
                color: SlideNoteColor.mark
            }
        }
    }
}
