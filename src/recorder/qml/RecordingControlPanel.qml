import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design

// Stop at the side, the big pause button a little right of the centre.
RowLayout {
    id: panel
    property bool isPaused: false
    signal stop()
    signal pause()

    spacing: 0
    implicitHeight: 186

    Item { Layout.preferredWidth: 28 }
    SideRecordingButton {
        objectName: "recordingStop"
        text: "Stop"
        systemName: "stop.fill"
        Layout.alignment: Qt.AlignVCenter
        onClicked: panel.stop()
    }
    Item { Layout.fillWidth: true }
    AbstractButton {
        id: pauseButton
        objectName: "recordingPause"
        Layout.preferredWidth: 186
        Layout.preferredHeight: 186
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.Button
        Accessible.name: panel.isPaused ? "Resume recording" : "Pause recording"
        Accessible.onPressAction: panel.pause()
        onClicked: panel.pause()
        contentItem: Item {
            Rectangle {
                anchors.centerIn: parent
                width: 186
                height: 186
                radius: 93
                color: Qt.alpha(TovrinColor.lime, 0.09)
            }
            Rectangle {
                anchors.centerIn: parent
                width: 152
                height: 152
                radius: 76
                color: Qt.alpha(TovrinColor.lime, 0.18)
            }
            Rectangle {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: 10
                width: 112
                height: 112
                radius: 56
                color: Qt.alpha(TovrinColor.limeDark, 0.16)
            }
            Rectangle {
                anchors.centerIn: parent
                width: 112
                height: 112
                radius: 56
                border.width: 0.8
                border.color: TovrinColor.sheen
                opacity: pauseButton.down ? 0.85 : 1
                gradient: Gradient {
                    orientation: Gradient.Vertical
                    GradientStop { position: 0; color: TovrinColor.limeVivid }
                    GradientStop { position: 1; color: TovrinColor.limeVividEnd }
                }
            }
            TovrinIcon {
                objectName: "recordingPauseIcon"
                anchors.centerIn: parent
                width: 39
                height: 39
                name: panel.isPaused ? "play.fill" : "pause.fill"
                color: TovrinColor.text
            }
        }
    }
    Item { Layout.fillWidth: true }
    Item {
        Layout.preferredWidth: 58
        Layout.preferredHeight: 58
        Accessible.ignored: true
    }
    Item { Layout.preferredWidth: 28 }
}
