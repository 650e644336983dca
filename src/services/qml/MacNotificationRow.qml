import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Services

// One notification: unread dot, title, body and age; highlighted under the pointer.
AbstractButton {
    id: row
    objectName: "notificationRow"
    // {id, title, body, link, unread, createdAt}
    property var item: ({})
    property string timeText: ""
    readonly property bool hovering: hovered

    hoverEnabled: true
    padding: 8

    background: Rectangle {
        radius: 8
        color: row.hovering ? TovrinColor.softChip : "transparent"
    }

    contentItem: RowLayout {
        spacing: 10

        Rectangle {
            objectName: "rowUnreadDot"
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 6
            implicitWidth: 7
            implicitHeight: 7
            radius: 3.5
            color: row.item.unread ? TovrinColor.accent : "transparent"
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 2

            Text {
                objectName: "rowTitle"
                Layout.fillWidth: true
                text: row.item.title || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: TovrinFont.font(13, row.item.unread ? Font.DemiBold : Font.Normal)
                color: TovrinColor.text
            }
            Text {
                objectName: "rowBody"
                visible: (row.item.body || "") !== ""
                Layout.fillWidth: true
                text: row.item.body || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: TovrinFont.font(12, Font.Normal)
                color: TovrinColor.secondaryText
            }
            Text {
                objectName: "rowTime"
                visible: row.timeText !== ""
                text: row.timeText
                textFormat: Text.PlainText
                font: TovrinFont.font(11, Font.Normal)
                color: TovrinColor.secondaryText
            }
        }
    }

    Accessible.name: (row.item.title || "") + ((row.item.body || "") !== "" ? ", " + row.item.body : "")
}
