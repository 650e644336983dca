import QtQuick
import Tovrin.Design
import Tovrin.Recorder

// The running time of a recording beside a lime dot.
Row {
    id: timer
    property real elapsed: 0

    spacing: 18
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 13
        height: 13
        radius: 6.5
        color: TovrinColor.lime
    }
    Text {
        objectName: "recordingTimerText"
        anchors.verticalCenter: parent.verticalCenter
        text: RecordingFormat.formattedTime(timer.elapsed)
        textFormat: Text.PlainText
        font: TovrinFont.font(36, Font.DemiBold)
        color: TovrinColor.text
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
