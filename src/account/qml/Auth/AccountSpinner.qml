import QtQuick
import QtQuick.Shapes
import Tovrin.Design

// A small circular progress indicator in one colour.
Item {
    id: root
    property color color: TovrinColor.text
    implicitWidth: 18
    implicitHeight: 18

    Shape {
        id: ring
        anchors.fill: parent
        ShapePath {
            strokeColor: root.color
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: root.width / 2
                centerY: root.height / 2
                radiusX: root.width / 2 - 1.5
                radiusY: root.height / 2 - 1.5
                startAngle: 0
                sweepAngle: 270
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: root.visible
        }
    }
}
