import QtQuick
import Tovrin.Design

// The dot of the running step: pulses between 0.35 and full opacity, dim while paused, still
// and full with reduced motion.
Item {
    id: root
    property bool paused: false
    property bool reduceMotion: false
    // The pulse starts only when the dot comes on screen unpaused.
    property bool started: false
    property real level: 0.35

    implicitWidth: 8
    implicitHeight: 8
    Accessible.ignored: true

    function comeOnScreen() {
        root.started = !root.paused && !root.reduceMotion
    }
    Component.onCompleted: comeOnScreen()
    onVisibleChanged: if (visible) comeOnScreen()

    Rectangle {
        anchors.centerIn: parent
        width: 8
        height: 8
        radius: 4
        color: TovrinColor.text
        opacity: root.paused ? 0.35 : (root.reduceMotion ? 1.0 : root.level)
    }
    SequentialAnimation {
        running: root.started && root.visible && !root.paused && !root.reduceMotion
        loops: Animation.Infinite
        NumberAnimation { target: root; property: "level"; from: 0.35; to: 1.0; duration: 900; easing.type: Easing.InOutQuad }
        NumberAnimation { target: root; property: "level"; from: 1.0; to: 0.35; duration: 900; easing.type: Easing.InOutQuad }
    }
}
