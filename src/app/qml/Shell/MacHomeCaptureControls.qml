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
    onLiveChanged: if (live) root.makeRecordingCard()
    Component.onCompleted: if (live) root.makeRecordingCard()
    function makeRecordingCard() {
        if (recordingCard.item === null)
            recordingCard.setSource("qrc:/Tovrin/App/MacHomeRecordingCard.qml", { controller: root.recorder, live: root.live })
    }
    function dropRecordingCard() {
        if (!root.live)
            recordingCard.source = ""
    }

    implicitWidth: Math.max(cards.implicitWidth, recordingCard.implicitWidth)
    implicitHeight: live ? recordingCard.implicitHeight : cards.implicitHeight

    Connections {
        target: root.model
        function onSaved() { root.saved() }
    }

    // The live card is made by address when a recording starts (its file and the recorder's
    // controls it uses are compiled then, not with the home screen) and goes once it has faded
    // out.
    Loader {
        id: recordingCard
        width: root.width
        onLoaded: item.fadedOut.connect(() => Qt.callLater(root.dropRecordingCard)) // qmllint disable type
        Binding {
            target: recordingCard.item
            when: recordingCard.item !== null
            property: "live"
            value: root.live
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
        // Why the last start failed: made by address while there is a problem to show.
        Loader {
            id: startProblem
            readonly property bool shows: root.recorder !== null && root.recorder.hasStartProblem
            Layout.fillWidth: true
            Layout.topMargin: 6
            active: startProblem.shows
            visible: startProblem.shows
            Component.onCompleted: setSource("qrc:/Tovrin/Recorder/StartProblemCard.qml", {
                objectName: "startProblemCard",
                openSettings: function () { return root.recorder ? root.recorder.openPrivacySettings() : false }
            })
            onLoaded: item.useMicrophoneOnly.connect(() => root.model.retryWithMicrophoneOnly()) // qmllint disable type
            Binding {
                target: startProblem.item
                when: startProblem.item !== null
                property: "problem"
                value: root.recorder ? root.recorder.startProblemKind : ""
            }
            Binding {
                target: startProblem.item
                when: startProblem.item !== null
                property: "message"
                value: root.recorder ? root.recorder.startProblemMessage : ""
            }
        }
        // The recorder's notice, made the first time there is one, and then kept.
        OnDemandLoader {
            id: notice
            readonly property bool shows: root.recorder !== null && !root.recorder.hasStartProblem && root.recorder.notice !== ""
            Layout.fillWidth: true
            Layout.topMargin: 6
            visible: notice.shows
            active: false
            wanted: notice.shows
            sourceComponent: Text {
                objectName: "recorderNotice"
                text: root.recorder ? root.recorder.notice : "" // qmllint disable unqualified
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
}
