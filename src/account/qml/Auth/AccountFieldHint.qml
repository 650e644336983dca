import QtQuick
import Tovrin.Account
import Tovrin.Design

// A line under a field: plain, or red when it reports an error.
Text {
    id: hint
    property bool isError: false
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font: TovrinFont.font(13, Font.Normal)
    color: hint.isError ? AccountColor.accountDangerColor : TovrinColor.secondaryText
    leftPadding: 18
    rightPadding: 18
    horizontalAlignment: Text.AlignLeft
    Accessible.role: Accessible.StaticText
    Accessible.name: hint.text
}
