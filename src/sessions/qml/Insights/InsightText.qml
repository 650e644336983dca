import QtQuick
import Tovrin.Design

// A text of a session's notes: plain, wrapping, and selectable so it can be copied.
TextEdit {
    id: label
    property real size: 15
    property int weight: Font.Normal
    property real lineSpacing: 0
    property bool secondary: false

    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    font: TovrinFont.font(label.size, label.weight)
    color: label.secondary ? TovrinColor.secondaryText : TovrinColor.text
    selectionColor: TovrinColor.paleLime
    selectedTextColor: TovrinColor.text
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text
}
