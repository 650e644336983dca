import QtQuick
import QtQuick.Layouts
import Tovrin.Transcript

// Where a screen shows a session's transcript: the card, with the host's card model (which
// carries the playback, the return state, the quoted text and the jump).
ColumnLayout {
    id: root
    required property TranscriptCardModel model

    spacing: 18

    TranscriptCard {
        model: root.model
        Layout.fillWidth: true
        Layout.fillHeight: true
    }
}
