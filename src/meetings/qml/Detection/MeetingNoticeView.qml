import QtQuick
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Meetings

// The floating notice's content: the mark, what was noticed, and the buttons for it.
Item {
    id: root
    required property MeetingMonitor monitor
    readonly property var notice: monitor.notice
    readonly property int kind: monitor.noticeKind

    implicitWidth: 440
    implicitHeight: row.implicitHeight + 28

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: TovrinColor.noticeFill
        border.width: 1
        border.color: TovrinColor.noticeEdge
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 14
        anchors.bottomMargin: 14
        spacing: 12

        TovrinMarkBars {
            Layout.preferredWidth: 15
            Layout.preferredHeight: 15
            Layout.alignment: Qt.AlignVCenter
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            Text {
                objectName: "noticeTitle"
                Layout.fillWidth: true
                text: root.notice.title ?? "Meeting detected"
                textFormat: Text.PlainText
                font: TovrinFont.font(13, Font.DemiBold)
                color: TovrinColor.text
                elide: Text.ElideRight
            }
            Text {
                objectName: "noticeDetail"
                Layout.fillWidth: true
                visible: text.length > 0
                text: root.notice.detail ?? ""
                textFormat: Text.PlainText
                font: TovrinFont.font(12)
                color: TovrinColor.secondaryText
                maximumLineCount: 1
                elide: Text.ElideMiddle
            }
        }

        Item {
            Layout.preferredWidth: 8
        }

        CapsuleButton {
            visible: root.kind === MeetingMonitor.Ask
            objectName: "noticeNotNow"
            title: qsTr("Not now")
            onClicked: root.monitor.dismissNotice()
        }
        CapsuleButton {
            visible: root.kind === MeetingMonitor.Ask
            objectName: "noticeRecord"
            title: qsTr("Record")
            isPrimary: true
            onClicked: root.monitor.recordNotice()
        }
        CapsuleButton {
            visible: root.kind === MeetingMonitor.StartingIn
            objectName: "noticeCancel"
            title: qsTr("Cancel")
            onClicked: root.monitor.dismissNotice()
        }
        CapsuleButton {
            visible: root.kind === MeetingMonitor.EndingIn
            objectName: "noticeKeepRecording"
            title: qsTr("Keep recording")
            onClicked: root.monitor.dismissNotice()
        }
    }
}
