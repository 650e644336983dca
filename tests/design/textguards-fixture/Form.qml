// Input of the length-guard check's own test (check-text-guards.sh), never loaded: the check
// must name the fields expected.txt lists, by line, and none of the others.
import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

Column {
    // "TextArea { }" in a string or a comment is no field.
    property string sample: "TextArea { }"
    GuardedField {}
    ReadOnlyNote {}
    TextEdit { readOnly: true }
    TextArea {
        id: notes
        TextLengthGuard { target: notes; limit: textLimit }
    }
    TextArea {
        id: plain
        readOnly: busy
    }
    ReadOnlyNote { readOnly: false }
    TextInput { property var shape: { readOnly: true } }
    // A bound text reaches a TextArea or TextEdit through its guard; a literal or a single line
    // needs nothing more.
    TextEdit {
        id: draft
        text: sample
        TextLengthGuard { target: draft; limit: textLimit }
    }
    TextArea {
        id: fittedDraft
        text: fittedGuard.fitted(sample)
        TextLengthGuard { id: fittedGuard; target: fittedDraft; limit: textLimit }
    }
    TextArea {
        id: literal
        text: "Two { words }"
        TextLengthGuard { target: literal; limit: textLimit }
    }
    TextField {
        id: line
        text: sample
        TextLengthGuard { target: line; limit: lineLimit }
    }
}
