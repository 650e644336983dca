import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Recorder

// The live card of a running recording: state dot and clock, level waveform, pause and stop,
// and one status line.
ColumnLayout {
    id: card
    property RecorderController controller

    readonly property bool finishing: controller && controller.phase === RecorderController.Finishing
    readonly property bool paused: controller && controller.isPaused
    readonly property string statusText: controller
        ? RecorderViewRules.statusText(controller.phase, controller.notice, controller.isPaused,
                                       controller.modeId, controller.capturesSystemAudio)
        : ""

    spacing: 12
    Accessible.role: Accessible.Grouping
    Accessible.name: RecorderViewRules.cardAccessibilityLabel(controller ? controller.modeId : "")

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: panel.implicitHeight + 24
        radius: 22
        color: TovrinColor.card
        border.color: TovrinColor.border
        border.width: 0.85

        RowLayout {
            id: panel
            anchors.fill: parent
            anchors.leftMargin: 18
            anchors.rightMargin: 12
            anchors.topMargin: 12
            anchors.bottomMargin: 12
            spacing: 12

            Row {
                Layout.minimumWidth: 66
                Layout.alignment: Qt.AlignVCenter | Qt.AlignLeft
                spacing: 8
                Rectangle {
                    objectName: "stateDot"
                    width: 9
                    height: 9
                    radius: 4.5
                    anchors.verticalCenter: parent.verticalCenter
                    color: (card.paused || card.finishing) ? TovrinColor.secondaryText : TovrinColor.limeDark
                }
                Text {
                    objectName: "clock"
                    text: Format.clock(card.controller ? card.controller.elapsedSeconds : 0)
                    textFormat: Text.PlainText
                    font: TovrinFont.font(15, Font.DemiBold)
                    color: TovrinColor.text
                }
            }

            CompactWaveform {
                Layout.fillWidth: true
                Layout.preferredHeight: 34
                levels: card.controller ? card.controller.levelHistory : []
                opacity: (card.paused || card.finishing) ? 0.45 : 1
            }

            TovrinSpinner {
                visible: card.finishing
                running: card.finishing
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
            }

            PressableStyle {
                objectName: "pauseButton"
                visible: !card.finishing
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                ToolTip.visible: hovered
                ToolTip.text: card.paused ? "Resume" : "Pause"
                Accessible.name: card.paused ? "Resume recording" : "Pause recording"
                onClicked: card.controller.togglePause()
                background: Rectangle {
                    radius: 20
                    color: TovrinColor.background
                    border.color: TovrinColor.border
                    border.width: 0.85
                }
                contentItem: Item {
                    // Pause: two bars; resume: a triangle.
                    Row {
                        anchors.centerIn: parent
                        spacing: 4
                        visible: !card.paused
                        Rectangle { width: 4; height: 13; radius: 1; color: TovrinColor.text }
                        Rectangle { width: 4; height: 13; radius: 1; color: TovrinColor.text }
                    }
                    Text {
                        anchors.centerIn: parent
                        visible: card.paused
                        text: "\u25B6"
                        textFormat: Text.PlainText
                        font: TovrinFont.font(15, Font.DemiBold)
                        color: TovrinColor.text
                    }
                }
            }

            PressableStyle {
                objectName: "stopButton"
                visible: !card.finishing
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                ToolTip.visible: hovered
                ToolTip.text: "Stop and save"
                Accessible.name: "Stop and save recording"
                onClicked: card.controller.requestStop()
                background: Rectangle {
                    radius: 22
                    color: TovrinColor.primaryAction
                }
                contentItem: Item {
                    Rectangle {
                        anchors.centerIn: parent
                        width: 13
                        height: 13
                        radius: 2
                        color: TovrinColor.onPrimaryAction
                    }
                }
            }
        }
    }

    Text {
        objectName: "statusLine"
        Layout.fillWidth: true
        text: card.statusText
        textFormat: Text.PlainText
        font: TovrinFont.font(13)
        color: TovrinColor.secondaryText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }
}
