import QtQuick
import Tovrin.Design

// Study material text in a study tab: wrapped to the width it is given, leading-aligned.
Text {
    property real size: 15
    property int weight: Font.Normal

    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font: TovrinFont.font(size, weight)
    color: TovrinColor.text
    horizontalAlignment: Text.AlignLeft
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
