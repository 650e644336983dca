pragma ComponentBehavior: Bound

import QtQuick
import Tovrin.Design
import Tovrin.Classes
import Tovrin.Uploads

// Shown in place of a lecture's notes while the backend writes them: the steps, how many parts
// are ready, a pause before a retry and the server's last sign of life. Redrawn from its inputs
// only; the host frames it.
Column {
    id: root
    property int completed: 0
    property int total: 0
    property date heartbeatAt: new Date(NaN)
    property date resumeAt: new Date(NaN)
    property string transcriptFacts
    property bool reduceMotion: false

    // Paused is judged when the inputs change, not as time passes.
    readonly property bool paused: LectureNotesProgressRules.paused(resumeAt, new Date())
    readonly property real barFraction: LectureNotesProgressRules.barFraction(completed, total)
    readonly property string partsText: LectureNotesProgressRules.partsText(completed, total)
    readonly property bool hasHeartbeat: !isNaN(heartbeatAt.getTime())

    spacing: 20
    objectName: "lecture-notes-progress"
    Accessible.role: Accessible.Grouping
    Accessible.name: paused ? "Waiting to try again" : "Writing study notes"

    Row {
        spacing: 12
        TovrinWorkingMark {
            width: 23
            height: 23 * implicitHeight / implicitWidth
            anchors.verticalCenter: parent.verticalCenter
            paused: root.paused
            bloomKey: root.completed
            reduceMotion: root.reduceMotion
        }
        Text {
            objectName: "lectureNotesPaused"
            visible: root.paused
            anchors.verticalCenter: parent.verticalCenter
            text: "Waiting to try again"
            textFormat: Text.PlainText
            font: TovrinFont.font(17, Font.Medium)
            color: TovrinColor.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        WorkingWordsLine {
            visible: !root.paused
            anchors.verticalCenter: parent.verticalCenter
            words: ProcessingTexts.words(2, true)
            reduceMotion: root.reduceMotion
        }
    }

    CaptureProgressBar {
        width: root.width
        fraction: root.barFraction
        stalled: root.paused
    }

    Column {
        width: root.width
        Repeater {
            model: [
                { title: "Audio uploaded", state: LectureNotesProgressRules.Done, detail: "" },
                { title: root.transcriptFacts.length > 0 ? "Transcribed · " + root.transcriptFacts : "Transcribed",
                  state: LectureNotesProgressRules.Done, detail: "" },
                { title: "Writing study notes", state: LectureNotesProgressRules.Active, detail: root.partsText },
                { title: "Saving to Sessions", state: LectureNotesProgressRules.Waiting, detail: "" }
            ]
            delegate: Item {
                id: step
                required property var modelData
                width: root.width
                height: Math.max(34, title.implicitHeight)
                Accessible.role: Accessible.StaticText
                Accessible.name: LectureNotesProgressRules.stepLabel(modelData.title, modelData.state, modelData.detail)

                Item {
                    id: mark
                    width: 16
                    height: 16
                    anchors.verticalCenter: parent.verticalCenter
                    TovrinIcon {
                        anchors.centerIn: parent
                        width: 11
                        height: 11
                        visible: step.modelData.state === LectureNotesProgressRules.Done
                        name: "checkmark"
                        color: TovrinColor.text
                    }
                    PulsingDot {
                        anchors.centerIn: parent
                        visible: step.modelData.state === LectureNotesProgressRules.Active
                        paused: root.paused
                        reduceMotion: root.reduceMotion
                    }
                    Rectangle {
                        anchors.centerIn: parent
                        visible: step.modelData.state === LectureNotesProgressRules.Waiting
                        width: 8
                        height: 8
                        radius: 4
                        color: "transparent"
                        border.width: 1
                        border.color: TovrinColor.secondaryText
                        opacity: 0.35
                    }
                }
                Text {
                    id: title
                    anchors.left: mark.right
                    anchors.leftMargin: 12
                    anchors.right: detailText.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: step.modelData.title
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: TovrinFont.font(15, step.modelData.state === LectureNotesProgressRules.Active ? Font.Medium : Font.Normal)
                    color: step.modelData.state === LectureNotesProgressRules.Waiting ? TovrinColor.secondaryText : TovrinColor.text
                    opacity: step.modelData.state === LectureNotesProgressRules.Waiting ? 0.7 : 1.0
                }
                Text {
                    id: detailText
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: step.modelData.detail
                    textFormat: Text.PlainText
                    font: TovrinFont.font(13)
                    color: TovrinColor.secondaryText
                }
            }
        }
    }

    // The server's last sign of life, or the countdown to the retry.
    ProcessingLiveLine {
        visible: root.hasHeartbeat || root.paused
        width: root.width
        hasLive: true
        heartbeatAt: root.heartbeatAt
        resumeAt: root.resumeAt
        resumeReason: "retry"
        attempt: 0
    }
    Text {
        objectName: "lectureNotesBackground"
        visible: !root.hasHeartbeat && !root.paused
        width: root.width
        text: "Runs in the background"
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: TovrinFont.font(13)
        color: TovrinColor.secondaryText
        opacity: 0.8
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
