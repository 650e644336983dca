import QtQuick
import QtQuick.Layouts
import Tovrin.App
import Tovrin.Design
import Tovrin.Recorder

// The home screen's capture controls: "Record meeting", "Record lecture" and "Upload audio"
// while nothing records, with why the last start failed; the live card while a recording runs.
Item {
    id: root
    property MacHomeCaptureControlsModel model: MacHomeCaptureControlsModel {}
    // Shown below the cards, when given.
    property Component trailing: null
    signal upload()
    // A local recording reached the saved state.
    signal saved()

    readonly property RecorderController recorder: model.recorder
    readonly property bool live: model.showsRecordingCard
    onLiveChanged: if (live) recordingCard.active = true
    Component.onCompleted: if (live) recordingCard.active = true
    function dropRecordingCard() {
        if (!root.live)
            recordingCard.active = false
    }

    implicitWidth: Math.max(cards.implicitWidth, recordingCard.implicitWidth)
    implicitHeight: live ? recordingCard.implicitHeight : cards.implicitHeight

    Connections {
        target: root.model
        function onSaved() { root.saved() }
    }

    // The live card is made when a recording starts and goes once it has faded out.
    Loader {
        id: recordingCard
        width: root.width
        active: false
        sourceComponent: MacRecordingCard {
            objectName: "recordingCard"
            // Starts hidden, so it fades in like it fades out.
            property bool shown: false
            controller: root.recorder // qmllint disable unqualified
            visible: opacity > 0
            opacity: shown ? 1 : 0
            scale: shown ? 1 : 0.97
            Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
            Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
            Component.onCompleted: shown = Qt.binding(() => root.live) // qmllint disable unqualified
            onOpacityChanged: if (opacity === 0 && !root.live) Qt.callLater(root.dropRecordingCard) // qmllint disable unqualified
        }
    }

    ColumnLayout {
        id: cards
        objectName: "captureCards"
        width: root.width
        spacing: 10
        enabled: root.model.cardsEnabled
        visible: opacity > 0
        opacity: root.live ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }

        HomeActionCard {
            objectName: "recordMeetingCard"
            Layout.fillWidth: true
            title: "Record meeting"
            subtitle: "Your microphone and the other people in the call"
            systemName: "display"
            isPrimary: true
            onClicked: root.model.recordMeeting()
        }
        HomeActionCard {
            objectName: "recordLectureCard"
            Layout.fillWidth: true
            title: "Record lecture"
            subtitle: "Turns into study notes"
            systemName: "book"
            onClicked: root.model.recordLecture()
        }
        HomeActionCard {
            objectName: "uploadAudioCard"
            Layout.fillWidth: true
            title: "Upload audio"
            subtitle: "Choose an existing audio file"
            systemName: "plus"
            onClicked: root.upload()
        }
        Loader {
            Layout.fillWidth: true
            active: root.trailing !== null
            visible: active
            sourceComponent: root.trailing
        }
        StartProblemCard {
            objectName: "startProblemCard"
            Layout.fillWidth: true
            Layout.topMargin: 6
            visible: root.recorder !== null && root.recorder.hasStartProblem
            problem: root.recorder ? root.recorder.startProblemKind : ""
            message: root.recorder ? root.recorder.startProblemMessage : ""
            openSettings: function () { return root.recorder ? root.recorder.openPrivacySettings() : false }
            onUseMicrophoneOnly: root.model.retryWithMicrophoneOnly()
        }
        Text {
            objectName: "recorderNotice"
            Layout.fillWidth: true
            Layout.topMargin: 6
            visible: root.recorder !== null && !root.recorder.hasStartProblem && root.recorder.notice !== ""
            text: root.recorder ? root.recorder.notice : ""
            textFormat: Text.PlainText
            font: TovrinFont.font(13)
            color: TovrinColor.secondaryText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
