import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// One field or the other, guarded through a property.
Item {
    id: root
    property bool multiline: false
    readonly property Item editor: multiline ? area : single
    TextLengthGuard { target: root.editor; limit: textLimit }
    TextField { id: single }
    TextArea { id: area }
}
