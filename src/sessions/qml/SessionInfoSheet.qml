pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// What a session is at a glance: title, when, how long, what is stored, whether its insights
// are ready. Reads only; the rows come from the opening row's own record.
MacSheet {
    id: sheet
    property string sessionTitle
    // [{icon, title, value}]
    property var rows: []

    title: ""
    implicitWidth: 480
    implicitHeight: 340 + 64
    Accessible.role: Accessible.Dialog
    Accessible.name: sheet.sessionTitle

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 22
        spacing: 18

        RowLayout {
            spacing: 14
            Layout.fillWidth: true
            Rectangle {
                implicitWidth: 48
                implicitHeight: 48
                radius: 16
                color: TovrinColor.paleLavender
                border.color: TovrinColor.sheen
                border.width: 0.85
                TovrinIcon {
                    anchors.centerIn: parent
                    name: "doc.text"
                    width: 22
                    height: 22
                    color: TovrinColor.text
                    opacity: 0.82
                }
            }
            Text {
                objectName: "infoTitle"
                text: sheet.sessionTitle
                textFormat: Text.PlainText
                font: TovrinFont.font(20, Font.Bold)
                color: TovrinColor.text
                maximumLineCount: 1
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
                Layout.fillWidth: true
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: cardColumn.implicitHeight + 16
            radius: 24
            color: TovrinColor.cardRaised
            border.color: TovrinColor.border
            Column {
                id: cardColumn
                y: 8
                width: parent.width
                Repeater {
                    model: sheet.rows
                    delegate: Column {
                        id: rowItem
                        required property var modelData
                        required property int index
                        width: cardColumn.width
                        SessionInfoDivider {
                            visible: rowItem.index > 0
                            width: parent.width
                        }
                        SessionInfoRow {
                            width: parent.width
                            icon: rowItem.modelData.icon
                            title: rowItem.modelData.title
                            value: rowItem.modelData.value
                        }
                    }
                }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
