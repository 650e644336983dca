import QtQuick
import Tovrin.Account
import Tovrin.Design

// A line under a field: plain, or red when it reports an error. It fades in and out as it is
// shown and hidden (at once with reduced motion).
Text {
    id: hint
    property bool isError: false
    property bool shown: true
    opacity: hint.shown ? 1 : 0
    Behavior on opacity {
        enabled: !TovrinMotion.reduceMotion
        NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
    }
    visible: hint.shown || hint.opacity > 0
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
