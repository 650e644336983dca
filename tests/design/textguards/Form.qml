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
}
