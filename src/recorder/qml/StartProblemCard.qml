import QtQuick
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Recorder

// Why the last start failed, with the way out.
CardBackground {
    id: card
    // "failed", "microphoneDenied" or "screenRecordingNeeded"
    property string problem
    property string message
    // Opens the sound settings; returns false when no program could be started.
    property var openSettings: function () { return false }
    signal useMicrophoneOnly()

    property bool settingsMissing: false
    readonly property var buttons: RecorderViewRules.problemButtons(problem)

    cornerRadius: 20
    fill: TovrinColor.card
    border: TovrinColor.border
    implicitWidth: column.implicitWidth + 32
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Rectangle {
                Layout.alignment: Qt.AlignTop
                width: 32
                height: 32
                radius: 16
                color: TovrinColor.startProblemDisc
                Text {
                    anchors.centerIn: parent
                    text: "!"
                    textFormat: Text.PlainText
                    font: TovrinFont.font(16, Font.Medium)
                    color: TovrinColor.text
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    objectName: "problemTitle"
                    Layout.fillWidth: true
                    text: RecorderViewRules.problemTitle(card.problem)
                    textFormat: Text.PlainText
                    font: TovrinFont.font(16, Font.DemiBold)
                    color: TovrinColor.text
                }
                Text {
                    objectName: "problemExplanation"
                    Layout.fillWidth: true
                    text: RecorderViewRules.problemExplanation(card.problem, card.message)
                    textFormat: Text.PlainText
                    font: TovrinFont.font(13)
                    color: TovrinColor.secondaryText
                    wrapMode: Text.WordWrap
                }
                Text {
                    Layout.fillWidth: true
                    visible: card.settingsMissing
                    text: RecorderViewRules.soundSettingsHint()
                    textFormat: Text.PlainText
                    font: TovrinFont.font(13)
                    color: TovrinColor.secondaryText
                    wrapMode: Text.WordWrap
                }
            }
        }

        Row {
            objectName: "problemButtons"
            spacing: 8
            visible: card.buttons.length > 0
            Repeater {
                model: card.buttons
                CapsuleButton {
                    required property string modelData
                    required property int index
                    title: modelData
                    isPrimary: index === 0
                    onClicked: {
                        if (index === 0)
                            card.settingsMissing = !card.openSettings() // qmllint disable unqualified
                        else
                            card.useMicrophoneOnly()
                    }
                }
            }
        }
    }
}
