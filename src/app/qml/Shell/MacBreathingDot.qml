import QtQuick

// The new-session marker: a small lavender dot with a soft glow whose brighter layer breathes.
// Each glow is drawn as rings of falling strength around the dot; the bright group fades in and
// out over 1.6 seconds while the dot is in a window. It takes no clicks.
Item {
    id: dot
    property bool breathes: true
    readonly property color dotColor: Qt.rgba(184 / 255, 178 / 255, 217 / 255, 1)
    readonly property bool inWindow: Window.window !== null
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
        Glow { color: dot.dotColor; strength: 1.0; blur: 5 }
        Glow { color: dot.dotColor; strength: 0.8; blur: 9 }
    }

    SequentialAnimation {
        id: breathe
        loops: Animation.Infinite
        NumberAnimation { target: bright; property: "opacity"; from: 0; to: 1; duration: 1600; easing.type: Easing.InOutQuad }
        NumberAnimation { target: bright; property: "opacity"; from: 1; to: 0; duration: 1600; easing.type: Easing.InOutQuad }
    }

    function updateBreathing() {
        breathe.stop()
        if (dot.inWindow && dot.breathes) {
            bright.opacity = 0
            breathe.start()
        } else {
            bright.opacity = dot.breathes ? 0 : 1
        }
    }
    onBreathesChanged: updateBreathing()
    onInWindowChanged: updateBreathing()
    Component.onCompleted: updateBreathing()
}
