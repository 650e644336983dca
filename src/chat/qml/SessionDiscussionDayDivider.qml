import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// A line, the day's label and a line, between messages of different days.
Item {
    id: root
    property string label

    implicitHeight: 20 + row.implicitHeight + 4
    implicitWidth: row.implicitWidth
    Accessible.role: Accessible.StaticText
    Accessible.name: label

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 20
        spacing: 12
        Rectangle {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            implicitHeight: 0.5
            color: TovrinColor.separator
        }
        Text {
            text: root.label
            textFormat: Text.PlainText
            font: TovrinFont.font(12, Font.Medium)
            color: TovrinColor.secondaryText
            wrapMode: Text.NoWrap
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            implicitHeight: 0.5
            color: TovrinColor.separator
        }
    }
}
