import QtQuick
import Tovrin.Design
import Tovrin.Navigation

// The new-session marker: a small lavender dot with a soft glow whose brighter layer breathes.
// Each glow is drawn as rings of falling strength around the dot; the bright group fades in and
// out over 1.6 seconds, in steps of the shared step clock, while the dot is on show (visible, in
// a shown window and page). Hidden, it holds still and draws nothing. It takes no clicks.
Item {
    id: dot
    property bool breathes: true
    readonly property color dotColor: TovrinColor.lavenderDot
    readonly property bool onShow: visible && Window.window !== null && PageLifecycle.isShown // qmllint disable unqualified
    readonly property real brightness: bright.opacity

    width: 16
    height: 16

    // One ring of a glow, centred on the dot.
    component Ring: Rectangle {
        property color glowColor
        property real strength
        property real reach
        x: 8 - reach
        y: 8 - reach
        width: 2 * reach
        height: 2 * reach
        radius: reach
        color: glowColor
        opacity: strength * 0.18
    }

    component Glow: Item {
        id: glow
        property color color
        property real strength
        property real blur
        anchors.fill: parent
        Ring { glowColor: glow.color; strength: glow.strength; reach: 4 + glow.blur * 1 / 6 }
        Ring { glowColor: glow.color; strength: glow.strength; reach: 4 + glow.blur * 2 / 6 }
        Ring { glowColor: glow.color; strength: glow.strength; reach: 4 + glow.blur * 3 / 6 }
        Ring { glowColor: glow.color; strength: glow.strength; reach: 4 + glow.blur * 4 / 6 }
        Ring { glowColor: glow.color; strength: glow.strength; reach: 4 + glow.blur * 5 / 6 }
        Ring { glowColor: glow.color; strength: glow.strength; reach: 4 + glow.blur * 6 / 6 }
        Rectangle {
            x: 4
            y: 4
            width: 8
            height: 8
            radius: 4
            color: glow.color
        }
    }

    Item {
        objectName: "baseGroup"
        anchors.fill: parent
        Glow { color: dot.dotColor; strength: 0.7; blur: 3 }
        Glow { color: dot.dotColor; strength: 0.4; blur: 6 }
    }
    Item {
        id: bright
        objectName: "brightGroup"
        anchors.fill: parent
        // Each showing breathes in from dim.
        opacity: !dot.breathes ? 1 : (breath.running ? dot.breathAt(breath.now - breath.startedAt) : 0)
        Glow { color: dot.dotColor; strength: 1.0; blur: 5 }
        Glow { color: dot.dotColor; strength: 0.8; blur: 9 }
    }

    // Where the breath is at a time: up over 1.6 s and down again, eased in and out.
    function breathAt(ms) {
        const t = (ms % 3200) / 1600
        const x = t <= 1 ? t : 2 - t
        return x < 0.5 ? 2 * x * x : 1 - 2 * (1 - x) * (1 - x)
    }
    TovrinStepClock {
        id: breath
        running: dot.breathes && dot.onShow
    }
}
