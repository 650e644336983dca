import QtQuick
import Tovrin.Design

// The dot of the running step: pulses between 0.35 and full opacity (0.9 s each way, in steps
// of the shared step clock), dim while paused, still and full with reduced motion.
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
    TovrinStepClock {
        id: pulse
        running: root.started && root.visible && !root.paused && !root.reduceMotion
                 && Window.window !== null && Window.visibility !== Window.Hidden
                 && Window.visibility !== Window.Minimized
        // Up from 0.35 over 0.9 s and down again, eased in and out.
        onStepped: {
            const t = ((now - startedAt) % 1800) / 900
            const x = t <= 1 ? t : 2 - t
            root.level = 0.35 + 0.65 * (x < 0.5 ? 2 * x * x : 1 - 2 * (1 - x) * (1 - x))
        }
    }
}
