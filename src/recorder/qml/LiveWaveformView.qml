pragma ComponentBehavior: Bound
import QtQuick
import Tovrin.Design

// One capsule per level, left to right, grown from the middle line; the newest level is the
// rightmost bar. Levels are drawn as given: no smoothing, no clamping above.
Item {
    id: wave
    property var levels: []

    readonly property int count: levels ? levels.length : 0
    readonly property real gap: 3.6
    readonly property real barWidth: count > 0 ? Math.max(2.1, (width - gap * Math.max(count - 1, 1)) / count) : 0
    readonly property real rowWidth: count * barWidth + Math.max(count - 1, 0) * gap

    implicitWidth: 320
    implicitHeight: 105
    Accessible.role: Accessible.Graphic
    Accessible.name: "Live audio waveform"

    Item {
        // Centred even when the bars overflow a narrow view.
        x: (wave.width - wave.rowWidth) / 2
        width: wave.rowWidth
        height: wave.height
        Repeater {
            model: wave.count
            delegate: Item {
                id: bar
                required property int index
                readonly property real level: Number(wave.levels[bar.index])
                x: bar.index * (wave.barWidth + wave.gap)
                width: wave.barWidth
                height: Math.max(wave.height * bar.level, 5)
                y: (wave.height - height) / 2
                Rectangle {
                    x: 0
                    y: 1
                    width: parent.width
                    height: parent.height
                    radius: width / 2
                    color: Qt.alpha(TovrinColor.limeDark, 0.075)
                }
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    gradient: Gradient {
                        GradientStop { position: 0; color: TovrinColor.limeVivid }
                        GradientStop { position: 1; color: TovrinColor.limeVividEnd }
                    }
                }
            }
        }
    }
}
