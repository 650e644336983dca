import QtQuick
import Tovrin.Design

// What a list of the study page says when it has nothing to show.
Text {
    topPadding: 12
    bottomPadding: 12
    textFormat: Text.PlainText
    wrapMode: Text.WordWrap
    font: TovrinFont.font(15)
    color: TovrinColor.secondaryText
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
