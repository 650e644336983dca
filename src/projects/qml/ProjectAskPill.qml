import QtQuick
import Tovrin.Design

// The capsule that names an ask's state; the tone ("needs", "waiting", "answered", "draft")
// picks its colours.
Rectangle {
    id: pill
    property string label
    property string tone: "waiting"

    // The tones keep their pale capsules with deep words in either appearance.
    readonly property color textColor: TovrinColor.askTone(tone, false)
    readonly property color fillColor: TovrinColor.askTone(tone, true)

    implicitWidth: labelText.implicitWidth + 18
    implicitHeight: 22
    radius: height / 2
    color: fillColor

    Accessible.role: Accessible.StaticText
    Accessible.name: pill.label

    Text {
        id: labelText
        anchors.centerIn: parent
        text: pill.label
        textFormat: Text.PlainText
        font: TovrinFont.font(11.5, Font.DemiBold)
        color: pill.textColor
    }
}
