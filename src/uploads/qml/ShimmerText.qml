import QtQuick
import Tovrin.Design
import Tovrin.Uploads

// A word with a bright band sweeping over its letters every 1.6 seconds (in steps of the shared
// step clock, while visible in a shown window). With reduced motion, without the masking effect
// on this system, or under the software renderer (which draws no shader effects, so the band
// would never show over the dimmed letters) it is drawn still at full opacity.
Item {
    id: root
    property string text
    property font font: TovrinFont.font(17, Font.Medium)
    property bool reduceMotion: false
    property real phase: -1.0
    readonly property bool sweeps: !reduceMotion && ProcessingTexts.shimmerAvailable
                                   && GraphicsInfo.api !== GraphicsInfo.Software

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    Text {
        id: label
        text: root.text
        textFormat: Text.PlainText
        font: root.font
        color: TovrinColor.text
        opacity: root.sweeps ? 0.45 : 1.0
    }
    Loader {
        anchors.fill: label
        active: root.sweeps
        source: "qrc:/Tovrin/Uploads/resources/ShimmerBand.qml"
        onLoaded: {
            item.text = Qt.binding(() => root.text)
            item.font = Qt.binding(() => root.font)
            item.phase = Qt.binding(() => root.phase)
        }
    }
    TovrinStepClock {
        running: root.sweeps && root.visible && Window.window !== null
                 && Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized
        onStepped: root.phase = -1.0 + 2.2 * (((now - startedAt) % 1600) / 1600)
    }
}
