import QtQuick
import Tovrin.Classes
import Tovrin.Transcript

// The chosen lecture's transcript on a class page: the session screen's transcript content over
// the lecture's card, built afresh for each lecture, with the button back to the row being played.
Item {
    id: root
    required property ClassLectureTranscriptModel model

    objectName: "classLectureTranscriptPane"

    // One view per card: the view of a replaced card goes before that card does.
    Loader {
        id: content
        property TranscriptCardModel card: null
        anchors.fill: parent
        active: false
        // This pane is built from a component handed over by the class page's host, so its own
        // component reaches the loader by id (no bound components here).
        sourceComponent: SessionTranscriptContent {
            model: content.card // qmllint disable unqualified
        }
    }
    function rebuild() {
        content.active = false
        if (root.model.card)
            content.card = root.model.card
        content.active = root.model.card !== null
    }
    Component.onCompleted: rebuild()
    Connections {
        target: root.model
        function onCardChanged() { root.rebuild() }
    }

    // Brings the row being played back into view once the list was scrolled away.
    TranscriptReturnOverlayButton {
        objectName: "transcriptReturnButton"
        readonly property bool wanted: root.model.card?.followOverlayVisible ?? false
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 30
        z: 3
        direction: root.model.card?.followOverlayDirection ?? 1
        visible: wanted
        opacity: wanted ? 1 : 0
        scale: wanted ? 1 : 0.98
        Behavior on opacity { NumberAnimation { duration: 160 } }
        Behavior on scale { NumberAnimation { duration: 160 } }
        onClicked: root.model.card?.requestReturn()
    }
}
