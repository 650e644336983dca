import QtQuick
import Tovrin.Recorder

// The capture controls' live card, made by address when a recording starts: it fades in as it
// is made and out once the recording ends, then says so, and the controls drop it.
MacRecordingCard {
    id: card
    // Whether a recording runs.
    property bool live: false
    signal fadedOut()

    objectName: "recordingCard"
    // Starts hidden, so it fades in like it fades out.
    property bool shown: false
    visible: opacity > 0
    opacity: shown ? 1 : 0
    scale: shown ? 1 : 0.97
    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    Component.onCompleted: shown = Qt.binding(() => card.live)
    onOpacityChanged: if (opacity === 0 && !card.live) card.fadedOut()
}
