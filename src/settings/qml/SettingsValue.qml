import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// A read-only value on the trailing side of a SettingsRow: one line, shortened in the middle
// when it does not fit, selectable so it can be copied.
TextEdit {
    id: field
    property string value: ""

    text: metrics.elidedText
    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.PlainText
    font: MacType.body
    color: TovrinColor.secondaryText
    selectedTextColor: TovrinColor.onPrimaryAction
    selectionColor: TovrinColor.primaryAction
    wrapMode: TextEdit.NoWrap
    horizontalAlignment: TextEdit.AlignRight
    implicitWidth: metrics.advanceWidth + 2
    Layout.fillWidth: true
    Layout.maximumWidth: implicitWidth
    Accessible.role: Accessible.StaticText
    Accessible.name: field.value

    TextMetrics {
        id: metrics
        font: field.font
        text: field.value
        elide: Text.ElideMiddle
        elideWidth: Math.max(0, field.width - 2)
    }
}
