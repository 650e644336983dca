import QtQuick
import Tovrin.Design

// The capsule that names an ask's state; the tone ("needs", "waiting", "answered", "draft")
// picks its colours.
Rectangle {
    id: pill
    property string label
    property string tone: "waiting"

    readonly property color textColor: tone === "needs" ? Qt.rgba(0.54, 0.29, 0.02, 1)
                                     : tone === "answered" ? Qt.rgba(0.11, 0.42, 0.20, 1)
                                     : tone === "draft" ? Qt.rgba(0.33, 0.33, 0.35, 1)
                                     : Qt.rgba(0.23, 0.29, 0.39, 1)
    readonly property color fillColor: tone === "needs" ? Qt.rgba(0.98, 0.93, 0.87, 1)
                                     : tone === "answered" ? Qt.rgba(0.89, 0.95, 0.91, 1)
                                     : tone === "draft" ? Qt.rgba(0.93, 0.93, 0.94, 1)
                                     : Qt.rgba(0.91, 0.93, 0.96, 1)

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
