import QtQuick
import Tovrin.Design

// The five-bar brand mark; each bar can be shifted, narrowed and faded by its pose
// ({dx, scaleX, opacity}); bars without a pose are at rest.
Item {
    id: root
    property var poses: []
    property color color: TovrinColor.text

    implicitWidth: 47.4
    implicitHeight: 53
    Accessible.ignored: true

    Item {
        id: mark
        readonly property real markWidth: Math.min(root.width, root.height * TovrinMarks.aspect)
        width: markWidth
        height: markWidth / TovrinMarks.aspect
        anchors.centerIn: parent

        Repeater {
            model: TovrinMarks.bands
            delegate: Item {
                id: bar
                required property var modelData
                required property int index
                readonly property var pose: (root.poses && root.poses.length > index) ? root.poses[index] // qmllint disable unqualified
                                                                                       : ({ dx: 0, scaleX: 1, opacity: 1 })
                x: 0
                y: modelData.top * mark.height
                width: mark.width // qmllint disable unqualified
                height: (modelData.bottom - modelData.top) * mark.height
                clip: true
                opacity: pose.opacity
                transform: [
                    Scale {
                        origin.x: bar.modelData.anchorX * mark.width
                        origin.y: (bar.modelData.anchorY - bar.modelData.top) * mark.height
                        xScale: bar.pose.scaleX
                        yScale: 1
                    },
                    Translate { x: bar.pose.dx * mark.width }
                ]
                TovrinIcon {
                    name: "TovrinMark"
                    color: root.color // qmllint disable unqualified
                    x: 0
                    y: -bar.modelData.top * mark.height
                    width: mark.width // qmllint disable unqualified
                    height: mark.height // qmllint disable unqualified
                }
            }
        }
    }
}
