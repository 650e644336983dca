import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design

// Shown while another application holds the audio: what happened and a Resume pill.
Item {
    id: banner
    property string detail
    signal resume()

    implicitHeight: row.implicitHeight + 28
    implicitWidth: 360
    Accessible.role: Accessible.Grouping
    Accessible.name: "Audio paused because of interference"

    Rectangle {
        x: 0
        y: 8
        width: parent.width
        height: parent.height
        radius: 22
        color: TovrinColor.softShadow
    }
    Rectangle {
        anchors.fill: parent
        radius: 22
        color: TovrinColor.card
        border.width: 0.5
        border.color: Qt.alpha(TovrinColor.separator, 0.45)
    }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 14
        spacing: 12
        Rectangle {
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            radius: 16
            color: TovrinColor.pausedBannerDisc
            TovrinIcon {
                anchors.centerIn: parent
                width: 15
                height: 15
                name: "waveform.badge.exclamationmark"
                color: TovrinColor.warning
            }
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Text {
                text: "Audio paused because of interference"
                textFormat: Text.PlainText
                font: TovrinFont.font(15, Font.DemiBold)
                color: TovrinColor.text
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Text {
                objectName: "interferenceDetail"
                text: banner.detail
                textFormat: Text.PlainText
                font: TovrinFont.font(13)
                color: TovrinColor.secondaryText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        Item { Layout.preferredWidth: 8 }
        AbstractButton {
            id: resumeButton
            objectName: "interferenceResume"
            implicitHeight: 38
            implicitWidth: resumeButton.contentItem.implicitWidth + 32
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.Button
            Accessible.name: "Resume recording"
            Accessible.onPressAction: banner.resume()
            onClicked: banner.resume()
            background: Rectangle {
                radius: 19
                color: TovrinColor.text
                opacity: resumeButton.down ? 0.8 : 1
            }
            contentItem: Text {
                text: "Resume"
                textFormat: Text.PlainText
                font: TovrinFont.font(15, Font.DemiBold)
                color: TovrinColor.background
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
