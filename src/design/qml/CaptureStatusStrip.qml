import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// One line about the capture just started: a spinner while it is handed over, a check mark
// once the line is final.
Rectangle {
    id: strip
    property string text
    property bool isBusy: false

    implicitHeight: Math.max(18, label.implicitHeight) + 24
    radius: 18
    color: TovrinColor.cardRaised
    border.width: 1
    border.color: TovrinColor.border

    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Row {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 10
        Item {
            width: 18
            height: 18
            anchors.verticalCenter: parent.verticalCenter
            // Made only while busy: a ring of dots for a strip that mostly shows its check mark.
            Loader {
                active: strip.isBusy
                anchors.centerIn: parent
                sourceComponent: TovrinSpinner {
                    objectName: "captureStatusSpinner"
                    width: 22
                    height: 22
                    padding: 0
                    running: true
                    palette.dark: TovrinColor.limeDark
                }
            }
            TovrinIcon {
                objectName: "captureStatusCheck"
                anchors.fill: parent
                visible: !strip.isBusy
                name: "checkmark.circle"
                color: TovrinColor.limeDark
            }
        }
        Text {
            id: label
            objectName: "captureStatusText"
            width: parent.width - 28
            anchors.verticalCenter: parent.verticalCenter
            text: strip.text
            textFormat: Text.PlainText
            font: TovrinFont.font(14.2, Font.Medium)
            color: TovrinColor.secondaryText
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
