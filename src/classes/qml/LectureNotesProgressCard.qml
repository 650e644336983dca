pragma ComponentBehavior: Bound

import QtQuick
import Tovrin.Design

// Shown in place of a lecture's notes while the backend writes them: the steps, how many parts
// are ready, a pause before a retry and the server's last sign of life. Redrawn from its inputs
// only; the host frames it.
Column {
    id: root
    property int completed: 0
    property int total: 0
    property date heartbeatAt
    property date resumeAt
    property string transcriptFacts

    // Paused is judged when the inputs change, not as time passes.
    readonly property bool paused: !isNaN(resumeAt.getTime()) && resumeAt.getTime() > Date.now()
    readonly property real barFraction: total < 1 ? 0.6 : 0.6 + 0.34 * Math.min(completed, total) / total
    readonly property string partsText: total >= 1 ? Math.min(completed, total) + " of " + total : ""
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
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.paused ? "Waiting to try again" : "Writing study notes"
            textFormat: Text.PlainText
            font: TovrinFont.font(17, Font.Medium)
            color: TovrinColor.text
        }
    }

    Rectangle {
        width: root.width
        height: 6
        radius: 3
        color: TovrinColor.softChip
        Rectangle {
            height: parent.height
            radius: 3
            width: parent.width * root.barFraction
            color: root.paused ? TovrinColor.secondaryText : TovrinColor.limeDark
            Behavior on width { NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }
        }
    }

    Column {
        width: root.width
        Repeater {
            model: [
                { title: "Audio uploaded", state: "done", detail: "" },
                { title: root.transcriptFacts.length > 0 ? "Transcribed · " + root.transcriptFacts : "Transcribed",
                  state: "done", detail: "" },
                { title: "Writing study notes", state: "active", detail: root.partsText },
                { title: "Saving to Sessions", state: "waiting", detail: "" }
            ]
            delegate: Item {
                id: step
                required property var modelData
                width: root.width
                height: 34
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.title + ": "
                                 + (modelData.state === "done" ? "done"
                                    : modelData.state === "waiting" ? "waiting"
                                    : modelData.detail.length > 0 ? modelData.detail + " parts" : "in progress")

                Item {
                    id: mark
                    width: 16
                    height: 16
                    anchors.verticalCenter: parent.verticalCenter
                    TovrinIcon {
                        anchors.centerIn: parent
                        width: 11
                        height: 11
                        visible: step.modelData.state === "done"
                        name: "checkmark"
                        color: TovrinColor.text
                    }
                    Rectangle {
                        anchors.centerIn: parent
                        visible: step.modelData.state === "active"
                        width: 8
                        height: 8
                        radius: 4
                        color: TovrinColor.limeDark
                        opacity: root.paused ? 0.35 : 1
                    }
                    Rectangle {
                        anchors.centerIn: parent
                        visible: step.modelData.state === "waiting"
                        width: 8
                        height: 8
                        radius: 4
                        color: "transparent"
                        border.width: 1
                        border.color: Qt.alpha(TovrinColor.secondaryText, 0.35)
                    }
                }
                Text {
                    anchors.left: mark.right
                    anchors.leftMargin: 12
                    anchors.right: detailText.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: step.modelData.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: TovrinFont.font(15, step.modelData.state === "active" ? Font.Medium : Font.Normal)
                    color: step.modelData.state === "waiting" ? Qt.alpha(TovrinColor.secondaryText, 0.7) : TovrinColor.text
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

    Text {
        width: root.width
        textFormat: Text.PlainText
        font: TovrinFont.font(13)
        color: root.hasHeartbeat || root.paused ? TovrinColor.secondaryText : Qt.alpha(TovrinColor.secondaryText, 0.8)
        text: {
            const now = footerTick.now
            if (root.paused) {
                const left = Math.max(0, Math.ceil((root.resumeAt.getTime() - now) / 1000))
                return "Trying again in " + left + " s"
            }
            if (root.hasHeartbeat) {
                const age = Math.max(0, Math.floor((now - root.heartbeatAt.getTime()) / 1000))
                return "Working · last update " + age + " s ago"
            }
            return "Runs in the background"
        }
        Timer {
            id: footerTick
            property real now: Date.now()
            interval: 1000
            repeat: true
            running: root.visible && (root.paused || root.hasHeartbeat)
            onTriggered: now = Date.now()
        }
    }
}
