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
                        Item {
                            visible: rowItem.index > 0
                            width: parent.width
                            height: 1
                            Rectangle {
                                x: 59
                                width: parent.width - 59
                                height: 1
                                color: TovrinColor.separator
                                opacity: 0.55
                            }
                        }
                        Item {
                            objectName: "infoRow-" + rowItem.modelData.title
                            width: parent.width
                            height: 48
                            Accessible.role: Accessible.StaticText
                            Accessible.name: rowItem.modelData.title + ": " + rowItem.modelData.value
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 16
                                anchors.rightMargin: 16
                                spacing: 13
                                Item {
                                    implicitWidth: 30
                                    implicitHeight: 30
                                    TovrinIcon {
                                        anchors.centerIn: parent
                                        name: rowItem.modelData.icon
                                        width: 17
                                        height: 17
                                        color: TovrinColor.secondaryText
                                    }
                                }
                                Text {
                                    text: rowItem.modelData.title
                                    textFormat: Text.PlainText
                                    font: TovrinFont.font(15.5, Font.Medium)
                                    color: TovrinColor.text
                                }
                                Item { Layout.fillWidth: true; Layout.minimumWidth: 10 }
                                Text {
                                    text: rowItem.modelData.value
                                    textFormat: Text.PlainText
                                    font: TovrinFont.font(15, Font.Normal)
                                    color: TovrinColor.secondaryText
                                    maximumLineCount: 1
                                    fontSizeMode: Text.HorizontalFit
                                    minimumPointSize: 15 * 0.74
                                    elide: Text.ElideRight
                                    horizontalAlignment: Text.AlignRight
                                    Layout.maximumWidth: 240
                                }
                            }
                        }
                    }
                }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
