import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design

// One project or class of the list: its icon, title and detail line, the whole row pressable,
// with a divider under the title's column unless it is the last row.
AbstractButton {
    id: row
    objectName: "projectListRow"
    required property string title
    required property string detail
    required property string symbol
    property bool showsDivider: true

    topPadding: 16
    bottomPadding: 16
    leftPadding: 0
    rightPadding: 0
    implicitHeight: Math.max(76, contentItem.implicitHeight + topPadding + bottomPadding)
    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    opacity: row.down ? 0.72 : 1

    Accessible.role: Accessible.Button
    Accessible.name: row.title
    Accessible.description: row.detail
    Accessible.onPressAction: row.clicked()

    background: Item {
        Rectangle {
            objectName: "projectRowDivider"
            visible: row.showsDivider
            anchors.left: parent.left
            anchors.leftMargin: 54
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: TovrinColor.separator
            opacity: 0.55
        }
    }
    contentItem: RowLayout {
        spacing: 14
        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            Layout.alignment: Qt.AlignVCenter
            radius: 12
            color: TovrinColor.cardRaised
            TovrinIcon {
                objectName: "projectRowIcon"
                anchors.centerIn: parent
                width: 19
                height: 19
                name: row.symbol
                color: TovrinColor.text
            }
        }
        ColumnLayout {
            spacing: 5
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            Text {
                text: row.title
                textFormat: Text.PlainText
                font: TovrinFont.font(17, Font.Medium)
                color: TovrinColor.text
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                objectName: "projectRowDetail"
                text: row.detail
                textFormat: Text.PlainText
                font: TovrinFont.font(12, Font.Normal)
                color: TovrinColor.secondaryText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        TovrinIcon {
            name: "chevron.right"
            color: TovrinColor.secondaryText
            Layout.preferredWidth: 11
            Layout.preferredHeight: 11
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
