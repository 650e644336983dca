import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// One line of a change: the label in a narrow column ("After the meeting" reads "After"),
// then the value.
RowLayout {
    id: root
    required property string label
    required property string value
    property color faint: TovrinColor.secondaryText

    spacing: 10
    Layout.fillWidth: true
    Text {
        text: root.label === "After the meeting" ? "After" : root.label
        font: TovrinFont.font(12)
        color: root.faint
        Layout.preferredWidth: 44
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 1
    }
    Text {
        text: root.value
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: TovrinFont.font(13.5)
        color: TovrinColor.text
        Layout.fillWidth: true
    }
}
