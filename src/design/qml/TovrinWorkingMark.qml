import QtQuick
import Tovrin.Design

// The brand mark while something is working: a wave runs down the bars every 2.8 seconds, in
// steps of the shared step clock (under ten a second), while it is visible in a shown window. Paused, it rests at 0.45
// opacity; a new bloomKey makes it bloom once.
Item {
    id: root
    property bool paused: false
    property int bloomKey: 0
    property bool reduceMotion: false
    property color color: TovrinColor.text
    readonly property bool still: paused || reduceMotion
    property bool bloom: false
    property real phase: 0

    implicitWidth: 47.4
    implicitHeight: 53
    Accessible.ignored: true

    TovrinStepClock {
        running: !root.still && root.visible && Window.window !== null
                 && Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized
        onStepped: if (running) root.phase = TovrinMarks.phaseNow()
    }

    TovrinMarkBars {
        anchors.fill: parent
        color: root.color
        poses: root.still ? [] : TovrinMarks.working(root.phase)
        scale: root.bloom ? 1.14 : 1.0
        opacity: root.paused ? 0.45 : 1.0
        Behavior on opacity { NumberAnimation { duration: 400; easing.type: Easing.OutQuad } }
        Behavior on scale { SpringAnimation { spring: 4; damping: 0.35; epsilon: 0.002 } }
    }

    Timer {
        id: settle
        interval: 280
        onTriggered: root.bloom = false
    }

    onBloomKeyChanged: {
        if (reduceMotion)
            return
        bloom = true
        settle.restart()
    }
}
