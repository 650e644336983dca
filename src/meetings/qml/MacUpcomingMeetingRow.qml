import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design

// One meeting of the agenda: its times, the calendar's tint, title, calendar and place, and
// the live badge. Not a button; the pointer only shows a soft fill and the tooltip.
Item {
    id: row
    required property string title
    required property string startTime
    required property string endTime
    required property string detail
    // The palette member of the calendar's mark.
    required property int tint
    required property string badge
    required property bool badgeIsNow

    readonly property color shownTint: TovrinColor.colorOf(tint, TovrinColor.dark)

    implicitHeight: content.implicitHeight + 20
    Accessible.role: Accessible.StaticText
    Accessible.name: row.title + ", " + row.startTime + ", " + row.detail + (row.badge !== "" ? ", " + row.badge : "")

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.delay: 600
    ToolTip.text: row.detail

    // The fill overhangs the agenda column by 10 on each side; the text lines up with it.
    Rectangle {
        x: -10
        width: parent.width + 20
        height: parent.height
        radius: 8
        color: hover.hovered ? TovrinColor.meetingRowHover : "transparent"
    }

    RowLayout {
        id: content
        x: 0
        y: 10
        width: parent.width
        spacing: 12

        Column {
            Layout.preferredWidth: 68
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            Text {
                objectName: "rowStartTime"
                width: 68
                text: row.startTime
                textFormat: Text.PlainText
                font: MacType.bodyMedium
                color: TovrinColor.text
            }
            Text {
                width: 68
                visible: row.endTime !== ""
                text: row.endTime
                textFormat: Text.PlainText
                font: MacType.detail
                color: TovrinColor.secondaryText
            }
        }
        Rectangle {
            Layout.preferredWidth: 3
            Layout.fillHeight: true
            Layout.topMargin: 2
            Layout.bottomMargin: 2
            radius: 1.5
            color: row.shownTint
        }
        Column {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 3
            Text {
                objectName: "rowTitle"
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                font: TovrinFont.font(14, Font.DemiBold)
                color: TovrinColor.text
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "rowDetail"
                width: parent.width
                text: row.detail
                textFormat: Text.PlainText
                font: MacType.detail
                color: TovrinColor.secondaryText
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
        }
        Rectangle {
            objectName: "rowBadge"
            visible: row.badge !== ""
            Layout.leftMargin: 8
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: badgeText.implicitWidth + 16
            implicitHeight: badgeText.implicitHeight + 6
            radius: height / 2
            color: row.badgeIsNow ? row.shownTint : TovrinColor.softChip
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: row.badge
                textFormat: Text.PlainText
                font: TovrinFont.font(11.5, Font.DemiBold)
                color: row.badgeIsNow ? TovrinColor.onAccent : TovrinColor.text
            }
        }
    }
}
