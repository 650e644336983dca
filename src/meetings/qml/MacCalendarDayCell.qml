import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// One date of the month grid: its number in a circle that shows selection and hover, and a
// dot when the day has meetings (clear otherwise, so every row is as tall).
AbstractButton {
    id: cell
    required property string dayKey
    required property string number
    required property bool isInMonth
    required property bool isToday
    required property bool isSelected
    required property int count
    required property string tooltip
    required property string accessibleName

    readonly property color foreground: isSelected ? TovrinColor.onPrimaryAction
                                        : isToday ? TovrinColor.systemRed
                                        : !isInMonth ? TovrinColor.tertiaryText
                                        : TovrinColor.text

    implicitHeight: 34
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    background: null
    Accessible.role: Accessible.Button
    Accessible.name: cell.accessibleName
    Accessible.selected: cell.isSelected
    Accessible.onPressAction: cell.clicked()
    ToolTip.visible: cell.hovered && cell.tooltip !== ""
    ToolTip.delay: 600
    ToolTip.text: cell.tooltip

    contentItem: Item {
        Column {
            anchors.centerIn: parent
            spacing: 2
            Rectangle {
                objectName: "dayCircle"
                width: 26
                height: 26
                radius: 13
                color: cell.isSelected ? TovrinColor.primaryAction : cell.hovered ? TovrinColor.softChip : "transparent"
                Text {
                    anchors.centerIn: parent
                    text: cell.number
                    textFormat: Text.PlainText
                    color: cell.foreground
                    font: TovrinFont.font(12.5, cell.isToday || cell.isSelected ? Font.DemiBold : Font.Normal)
                }
            }
            Rectangle {
                objectName: "meetingDot"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 4
                height: 4
                radius: 2
                color: cell.count > 0 ? TovrinColor.secondaryText : "transparent"
            }
        }
    }
}
