import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// One transcript row: the speaker and the time over the text; the row a jump landed on sits
// on a card.
Item {
    id: root
    required property string rowId
    required property string name
    required property bool showsName
    required property bool showsTime
    required property string timeText
    required property string timeLabel
    required property string text
    required property bool isFound
    required property var marks

    objectName: "transcriptRow-" + root.rowId
    implicitHeight: column.implicitHeight + 24

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: root.isFound ? TovrinColor.card : "transparent"
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 12
        anchors.leftMargin: root.isFound ? 10 : 2
        anchors.rightMargin: root.isFound ? 10 : 2
        spacing: 6

        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            visible: root.showsName || root.showsTime
            Text {
                visible: root.showsName
                text: root.name
                textFormat: Text.PlainText
                font: TovrinFont.font(15, Font.DemiBold)
                color: TovrinColor.secondaryText
                Layout.alignment: Qt.AlignBaseline
                Accessible.role: Accessible.StaticText
                Accessible.name: root.name
            }
            Text {
                visible: root.showsTime
                text: root.timeText
                textFormat: Text.PlainText
                font: TovrinFont.font(14, Font.Normal)
                color: TovrinColor.secondaryText
                opacity: 0.85
                topPadding: 8
                bottomPadding: 8
                Layout.alignment: Qt.AlignBaseline
                Accessible.role: Accessible.StaticText
                Accessible.name: root.timeLabel
            }
            Item { Layout.fillWidth: true }
        }
        TranscriptTextView {
            objectName: "transcriptText"
            Layout.fillWidth: true
            text: root.text
            marks: root.marks
        }
    }
}
