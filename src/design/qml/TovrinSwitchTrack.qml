import QtQuick
import Tovrin.Design

// The track and knob of every on/off switch, as a switch's indicator. On, the track is filled
// with the tint; off, it keeps an outline in the secondary text colour, so an off switch still
// reads as a control against a pale page or card (in both palettes).
Rectangle {
    id: track
    property bool on: false
    property color tint: TovrinColor.primaryAction
    property bool enabledLook: true
    property int duration: 120
    property string knobName: "switchKnob"

    implicitWidth: 32
    implicitHeight: 19
    radius: height / 2
    color: track.on ? track.tint : TovrinColor.softChip
    border.width: track.on ? 0 : 1.5
    border.color: TovrinColor.secondaryText
    opacity: track.enabledLook ? 1 : 0.5
    Behavior on color { ColorAnimation { duration: track.duration; easing.type: Easing.InOutQuad } }

    Rectangle {
        objectName: track.knobName
        readonly property real inset: 2
        x: track.on ? track.width - width - inset : inset
        y: inset
        width: track.height - 2 * inset
        height: width
        radius: width / 2
        color: TovrinColor.pictureCard
        border.width: track.on ? 0 : 1
        border.color: TovrinColor.secondaryText
        Behavior on x { NumberAnimation { duration: track.duration; easing.type: Easing.InOutQuad } }
    }
}
