import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// One line of a settings section: a title, an optional explanation under it and, on the
// trailing side, whatever the pane puts inside (a value, a switch, a button). The pane picks
// the colours; a failure shown in the detail passes TovrinColor.systemRed.
Item {
    id: row
    property string title: ""
    property string detail: ""
    property color titleColor: TovrinColor.text
    property color detailColor: TovrinColor.secondaryText
    default property alias trailing: trailingBox.data

    Layout.fillWidth: true
    implicitHeight: Math.max(52, layout.implicitHeight + 22)
    implicitWidth: layout.implicitWidth

    RowLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 20

        ColumnLayout {
            spacing: 3
            Layout.fillWidth: true
            // Takes what the trailing side leaves; its wrapped texts never widen it.
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignVCenter

            Text {
                objectName: "rowTitle"
                text: row.title
                textFormat: Text.PlainText
                font: MacType.body
                color: row.titleColor
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: row.title
            }
            Text {
                objectName: "rowDetail"
                visible: row.detail !== ""
                text: row.detail
                textFormat: Text.PlainText
                font: TovrinFont.font(12.5)
                color: row.detailColor
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: row.detail
            }
        }
        RowLayout {
            id: trailingBox
            spacing: 8
            Layout.alignment: Qt.AlignVCenter | Qt.AlignRight
            // A nested layout would take a share of the spare width and leave its views short of
            // the trailing edge.
            Layout.fillWidth: false
            // The title keeps at least a third of the row.
            Layout.maximumWidth: Math.max(0, row.width * 2 / 3 - layout.spacing)
        }
    }
}
