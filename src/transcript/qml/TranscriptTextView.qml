import QtQuick
import Tovrin.Design
import Tovrin.Transcript

// The text of one row: plain, read-only and selectable, with its search matches and the word
// being spoken painted behind it.
TextEdit {
    id: root
    property var marks: []

    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    font: TovrinFont.font(17, Font.Normal)
    color: TovrinColor.text
    selectionColor: TovrinColor.softChip
    selectedTextColor: TovrinColor.text
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    TranscriptTextMarks {
        document: root.textDocument
        marks: root.marks
        matchColor: TovrinColor.paleYellow
        wordColor: TovrinColor.softChip
        lineSpacing: 5
    }
}
