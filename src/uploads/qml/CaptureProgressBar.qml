import QtQuick
import Tovrin.Design
import Tovrin.Uploads

// The thin bar of a progress card: a track and a fill that is never narrower than 6 pixels.
Item {
    id: root
    property real fraction: 0
    property bool stalled: false
    readonly property real clamped: isNaN(fraction) ? 0 : Math.max(0, Math.min(1, fraction))
    // Follows the fraction with an animation; a change of width alone is not animated.
    property real shown: clamped
    Behavior on shown { NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }

    implicitHeight: 3
    Accessible.role: Accessible.ProgressBar
    Accessible.name: "Progress"
    Accessible.description: ProcessingTexts.percentValue(root.fraction)

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: TovrinColor.secondaryText
        opacity: 0.18
    }
    Rectangle {
        objectName: "progressFill"
        height: parent.height
        radius: height / 2
        width: Math.max(6, root.width * root.shown)
        color: TovrinColor.text
        opacity: root.stalled ? 0.35 : 1.0
    }
}
