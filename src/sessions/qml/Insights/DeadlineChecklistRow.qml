import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// One deadline of the checklist: a check box, the title, when it is due and a calendar mark. The
// card hands in finished texts; without `canToggle` the box is dimmed and does nothing.
Item {
    id: row
    required property string title
    property string dueLabel
    property bool isCompleted: false
    property bool canToggle: false
    signal toggle()

    implicitHeight: content.implicitHeight + 28
    implicitWidth: 320

    Accessible.role: row.canToggle ? Accessible.Button : Accessible.StaticText
    Accessible.name: row.isCompleted ? "Completed deadline" : "Deadline"
    Accessible.description: !row.canToggle ? "" : row.isCompleted ? "Marks it not done" : "Marks it done"
    Accessible.onPressAction: if (row.canToggle && row.enabled) row.toggle()

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 14
        anchors.bottomMargin: 14
        spacing: 13

        // The box; a click up to 12 px around it still hits it.
        Item {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 20
            implicitHeight: 24
            Rectangle {
                objectName: "deadlineCheckBox"
                y: 4
                width: 20
                height: 20
                radius: 4
                opacity: row.canToggle ? 1 : 0.45
                color: row.isCompleted ? Qt.alpha(TovrinColor.paleLime, 0.74) : "transparent"
                border.width: 1.2
                border.color: row.isCompleted ? Qt.alpha(TovrinColor.limeDark, 0.72)
                                              : Qt.alpha(TovrinColor.secondaryText, 0.68)
                TovrinIcon {
                    visible: row.isCompleted
                    anchors.centerIn: parent
                    width: 12
                    height: 12
                    name: "checkmark"
                    color: TovrinColor.limeDark
                }
            }
            MouseArea {
                objectName: "deadlineToggleArea"
                enabled: row.canToggle && row.enabled
                anchors.fill: parent
                anchors.margins: -12
                anchors.topMargin: -8
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: row.toggle()
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 4
            Text {
                objectName: "deadlineTitle"
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: TovrinFont.font(14.2, Font.Normal)
                lineHeightMode: Text.FixedHeight
                lineHeight: 19
                color: row.isCompleted ? TovrinColor.secondaryText : TovrinColor.text
                // Struck through in the secondary colour when done.
                Rectangle {
                    visible: row.isCompleted
                    width: Math.min(parent.width, parent.contentWidth)
                    height: 1
                    y: Math.round(parent.font.pixelSize > 0 ? 10 : 10)
                    color: TovrinColor.secondaryText
                }
            }
            Text {
                objectName: "deadlineDue"
                visible: row.dueLabel.length > 0
                Layout.fillWidth: true
                text: row.dueLabel
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: TovrinFont.font(12.4, Font.DemiBold)
                color: TovrinColor.secondaryText
            }
        }
        Item {
            Layout.alignment: Qt.AlignTop
            Layout.leftMargin: 5 - 13
            implicitWidth: 22
            implicitHeight: 18
            TovrinIcon {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 12
                height: 12
                name: "calendar"
                color: TovrinColor.secondaryText
            }
        }
    }
}
