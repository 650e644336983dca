import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// The app's tooltip: a small label on the raised card colour with a hairline edge, as wide as
// its text up to `maxWidth` (longer texts wrap). Its owner places it (MacHoverTip puts it
// beside or under an item).
ToolTip {
    id: tip
    property real maxWidth: 280

    delay: 600
    margins: 6
    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5
    font: TovrinFont.font(12, Font.Normal)
    width: Math.min(tip.maxWidth, Math.ceil(tip.implicitContentWidth) + tip.leftPadding + tip.rightPadding)

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: tip.font
        color: TovrinColor.text
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        radius: 6
        color: TovrinColor.cardRaised
        border.width: 1
        border.color: TovrinColor.edge
    }
}
