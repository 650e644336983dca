import QtQuick
import Tovrin.Design

// The brand mark with its entrance: the bars slide out from the centre line, widen and fade
// in one after another. With `animated` false (or reduced motion) it is complete at once.
TovrinMarkBars {
    id: root
    property bool animated: true
    property bool reduceMotion: false
    // How far each bar is on its way to its place (0 unplaced, 1 placed).
    property var placed: [animated ? 0 : 1, animated ? 0 : 1, animated ? 0 : 1, animated ? 0 : 1, animated ? 0 : 1]
    property real p0: placed[0]
    property real p1: placed[1]
    property real p2: placed[2]
    property real p3: placed[3]
    property real p4: placed[4]

    function poseFor(i, p) {
        const from = TovrinMarks.logo(i, false)
        return { dx: from.dx * (1 - p), scaleX: from.scaleX + (1 - from.scaleX) * p, opacity: p } // qmllint disable type
    }
    poses: [poseFor(0, p0), poseFor(1, p1), poseFor(2, p2), poseFor(3, p3), poseFor(4, p4)]

    ParallelAnimation {
        id: entrance
        SequentialAnimation {
            PauseAnimation { duration: 100 }
            NumberAnimation {
                target: root; property: "p0"; to: 1; duration: 800
                easing.type: Easing.BezierSpline; easing.bezierCurve: [0.2, 0.8, 0.2, 1.0, 1, 1]
            }
        }
        SequentialAnimation {
            PauseAnimation { duration: 170 }
            NumberAnimation {
                target: root; property: "p1"; to: 1; duration: 800
                easing.type: Easing.BezierSpline; easing.bezierCurve: [0.2, 0.8, 0.2, 1.0, 1, 1]
            }
        }
        SequentialAnimation {
            PauseAnimation { duration: 240 }
            NumberAnimation {
                target: root; property: "p2"; to: 1; duration: 800
                easing.type: Easing.BezierSpline; easing.bezierCurve: [0.2, 0.8, 0.2, 1.0, 1, 1]
            }
        }
        SequentialAnimation {
            PauseAnimation { duration: 310 }
            NumberAnimation {
                target: root; property: "p3"; to: 1; duration: 800
                easing.type: Easing.BezierSpline; easing.bezierCurve: [0.2, 0.8, 0.2, 1.0, 1, 1]
            }
        }
        SequentialAnimation {
            PauseAnimation { duration: 380 }
            NumberAnimation {
                target: root; property: "p4"; to: 1; duration: 800
                easing.type: Easing.BezierSpline; easing.bezierCurve: [0.2, 0.8, 0.2, 1.0, 1, 1]
            }
        }
    }

    Component.onCompleted: {
        if (p0 === 1 && p1 === 1 && p2 === 1 && p3 === 1 && p4 === 1)
            return
        if (reduceMotion) {
            p0 = 1; p1 = 1; p2 = 1; p3 = 1; p4 = 1
            return
        }
        entrance.start()
    }
}
