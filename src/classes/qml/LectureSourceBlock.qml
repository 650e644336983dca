import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Classes

// The lecture passage a note rests on: a "Source" toggle, and while open the passage beside a
// bar with a button that shows it in the transcript.
ColumnLayout {
    id: root
    required property LectureNotesModel notes
    required property string blockId
    required property string source
    property bool open: false

    spacing: 8

    AbstractButton {
        objectName: "lectureSourceToggle"
        implicitHeight: 44
        implicitWidth: toggleRow.implicitWidth + 20
        padding: 0
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.Button
        Accessible.name: root.open ? "Hide lecture source" : "Show lecture source"
        onClicked: root.notes.toggleSource(root.blockId)
        contentItem: Item {}
        Item {
            anchors.fill: parent
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: toggleRow.implicitHeight + 12
                radius: height / 2
                color: TovrinColor.softChip
                Row {
                    id: toggleRow
                    anchors.centerIn: parent
                    spacing: 6
                    TovrinIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12
                        height: 12
                        name: "text.quote"
                        color: TovrinColor.secondaryText
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Source"
                        textFormat: Text.PlainText
                        font: TovrinFont.font(12, Font.Medium)
                        color: TovrinColor.secondaryText
                    }
                    TovrinIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 9
                        height: 9
                        name: "chevron.down"
                        color: TovrinColor.secondaryText
                        rotation: root.open ? 180 : 0
                    }
                }
            }
        }
    }

    Item {
        visible: root.open
        Layout.fillWidth: true
        implicitHeight: passage.implicitHeight
        Rectangle {
            width: 3
            height: parent.height
            radius: 1.5
            color: TovrinColor.separator
        }
        Text {
            id: passage
            x: 12
            width: parent.width - 12
            text: root.source
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.ceil(metrics.lineSpacing + 3)
            font.family: TovrinFont.font(15).family
            font.pixelSize: 15
            font.italic: true
            color: TovrinColor.secondaryText
            FontMetrics {
                id: metrics
                font: passage.font
            }
        }
    }

    AbstractButton {
        objectName: "lectureOpenInTranscript"
        visible: root.open
        implicitHeight: 44
        implicitWidth: implicitBackgroundWidth
        padding: 0
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.Button
        Accessible.name: "Open in transcript"
        onClicked: root.notes.showSource(root.source)
        contentItem: Item {}
        background: Row {
            spacing: 6
            anchors.verticalCenter: parent.verticalCenter
            TovrinIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 13
                height: 13
                name: "arrow.up.right"
                color: TovrinColor.text
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Open in transcript"
                textFormat: Text.PlainText
                font: TovrinFont.font(13, Font.Medium)
                color: TovrinColor.text
            }
        }
    }
}
