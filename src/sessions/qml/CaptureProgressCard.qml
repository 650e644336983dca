pragma ComponentBehavior: Bound

import QtQuick
import Tovrin.Design
import Tovrin.Uploads
import Tovrin.Sessions

// What a session shows while its recording is sent, transcribed and written up: the working
// mark and status, the bar, the four steps and the live line; or the failure with its way out.
// The rules live in the model; following the backend job runs while this card is on screen.
Column {
    id: root
    required property CaptureProgressCardModel model
    property bool reduceMotion: false
    readonly property bool failed: root.model.failure !== ""
    readonly property bool dimmed: root.model.stalled || root.model.paused

    objectName: "captureProgressCard"
    spacing: 20
    Accessible.role: Accessible.Grouping
    Accessible.name: root.failed ? root.model.failureTitle : "Processing this session"

    Component.onCompleted: root.model.appeared()
    Component.onDestruction: root.model.disappeared()

    // ---- The failure --------------------------------------------------------------------------
    Column {
        objectName: "captureFailure"
        visible: root.failed
        width: root.width
        spacing: 14
        Row {
            spacing: 10
            TovrinIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "exclamationmark.circle"
                width: 15
                height: 15
                color: TovrinColor.secondaryText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.model.failureTitle
                textFormat: Text.PlainText
                font: TovrinFont.font(17, Font.Medium)
                color: TovrinColor.text
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
        Text {
            objectName: "captureFailureMessage"
            width: parent.width
            text: root.model.failure
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: TovrinFont.font(15)
            color: TovrinColor.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            visible: root.model.wayOut === CaptureProgressCardModel.Remove
            width: parent.width
            text: root.model.wayOutHint
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: TovrinFont.font(13)
            color: TovrinColor.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        MacButtonStyle {
            objectName: "captureRemove"
            visible: root.model.wayOut === CaptureProgressCardModel.Remove
            kind: "secondary"
            text: "Remove from Sessions"
            font: TovrinFont.font(15, Font.Medium)
            implicitHeight: 44
            Accessible.role: Accessible.Button
            Accessible.name: text
            onClicked: root.model.removeFromSessions()
        }
        MacButtonStyle {
            objectName: "captureRetry"
            visible: root.model.wayOut === CaptureProgressCardModel.Retry
            enabled: !root.model.retrying
            kind: "secondary"
            text: root.model.retrying ? "Trying again…" : "Try again"
            font: TovrinFont.font(15, Font.Medium)
            implicitHeight: 44
            Accessible.role: Accessible.Button
            Accessible.name: text
            onClicked: root.model.retry()
        }
        Text {
            objectName: "captureRetryError"
            visible: root.model.wayOut === CaptureProgressCardModel.Retry && root.model.retryError !== ""
            width: parent.width
            text: root.model.retryError
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: TovrinFont.font(13)
            color: TovrinColor.systemRed
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // ---- The working layout -------------------------------------------------------------------
    Row {
        visible: !root.failed
        width: root.width
        spacing: 12
        TovrinWorkingMark {
            width: 23
            height: 23 * implicitHeight / implicitWidth
            anchors.verticalCenter: parent.verticalCenter
            paused: root.dimmed
            bloomKey: root.model.currentStep
            reduceMotion: root.reduceMotion
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 35
            spacing: 3
            // The status line.
            Row {
                objectName: "captureStatus"
                visible: root.model.statusKind !== CaptureProgressCardModel.Words
                spacing: 10
                TovrinIcon {
                    visible: root.model.statusKind === CaptureProgressCardModel.Stalled
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.model.statusIcon
                    width: 15
                    height: 15
                    color: TovrinColor.secondaryText
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.model.statusText
                    textFormat: Text.PlainText
                    font: TovrinFont.font(17, Font.Medium)
                    color: TovrinColor.text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            WorkingWordsLine {
                objectName: "captureWords"
                visible: root.model.statusKind === CaptureProgressCardModel.Words
                words: root.model.words
                detail: root.model.wordsDetail
                reduceMotion: root.reduceMotion
            }
            // The fact line: parts transcribed, or minutes of audio with the transcription clock.
            Text {
                id: fact
                objectName: "captureFact"
                property date now: new Date()
                visible: text !== ""
                width: parent.width
                text: root.failed ? "" : root.model.factText(fact.now)
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: TovrinFont.font(13)
                color: TovrinColor.secondaryText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Timer {
                    interval: 1000
                    repeat: true
                    running: root.model.factTicks && root.visible && !root.failed
                    onTriggered: fact.now = new Date()
                }
            }
        }
    }

    CaptureProgressBar {
        visible: !root.failed
        width: root.width
        fraction: root.model.fraction
        stalled: root.dimmed
    }

    Column {
        objectName: "captureSteps"
        visible: !root.failed
        width: root.width
        spacing: 0
        Repeater {
            model: root.model.steps
            delegate: Item {
                id: row
                required property var modelData
                width: root.width
                height: Math.max(34, title.implicitHeight)
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.accessibleName

                Item {
                    id: marker
                    width: 16
                    height: 16
                    anchors.verticalCenter: parent.verticalCenter
                    TovrinIcon {
                        anchors.centerIn: parent
                        visible: row.modelData.state === CaptureProgressCardModel.Done
                        name: "checkmark"
                        width: 11
                        height: 11
                        color: TovrinColor.text
                    }
                    PulsingDot {
                        anchors.centerIn: parent
                        visible: row.modelData.state === CaptureProgressCardModel.Active
                        paused: root.model.stalled
                        reduceMotion: root.reduceMotion
                    }
                    Rectangle {
                        anchors.centerIn: parent
                        visible: row.modelData.state === CaptureProgressCardModel.Waiting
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
                    anchors.left: marker.right
                    anchors.leftMargin: 12
                    anchors.right: detail.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.title
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: TovrinFont.font(15, row.modelData.state === CaptureProgressCardModel.Active ? Font.Medium : Font.Normal)
                    color: row.modelData.state === CaptureProgressCardModel.Waiting ? TovrinColor.secondaryText : TovrinColor.text
                    opacity: row.modelData.state === CaptureProgressCardModel.Waiting ? 0.7 : 1.0
                }
                Text {
                    id: detail
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.detail
                    textFormat: Text.PlainText
                    font: TovrinFont.font(13)
                    color: TovrinColor.secondaryText
                }
            }
        }
    }

    Text {
        objectName: "captureStalledExplanation"
        visible: !root.failed && root.model.stalled
        width: root.width
        text: root.model.stalledExplanation
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: TovrinFont.font(13)
        color: TovrinColor.secondaryText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    ProcessingLiveLine {
        visible: !root.failed && root.model.showsLiveLine
        width: root.width
        hasLive: root.model.hasLive
        heartbeatAt: root.model.liveHeartbeatAt
        resumeAt: root.model.liveResumeAt
        resumeReason: root.model.liveResumeReason
        attempt: root.model.liveAttempt
    }
    Text {
        objectName: "captureBackground"
        visible: !root.failed && !root.model.showsLiveLine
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
