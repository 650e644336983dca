import QtQuick
import Tovrin.Meetings

// The floating notice: a small frameless window above the others that never takes focus, so the
// call application stays active while a button of the notice is clicked.
Window {
    id: window
    required property MeetingMonitor monitor

    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
    color: "transparent"
    title: "Tovrin"
    width: 440
    height: view.implicitHeight

    MeetingNoticeView {
        id: view
        anchors.fill: parent
        monitor: window.monitor
    }
}
