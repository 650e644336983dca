pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design

// The quotes of one meeting behind a weekly item: the meeting's day, each passage with its
// time and speaker, and "Open meeting", which closes the sheet and opens the meeting.
MacSheet {
    id: root
    objectName: "weeklyEvidenceSheet"
    property string date
    // {details, quote} of the passages that have a quote.
    property var passages: []
    signal openMeeting()

    closeTitle: "Done"
    implicitWidth: 560
    implicitHeight: 480
    Accessible.role: Accessible.Dialog
    Accessible.name: root.title

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        ColumnLayout {
            width: parent.width
            spacing: 14
            Item { implicitHeight: 10 }
            Text {
                objectName: "evidenceDate"
                visible: root.date !== ""
                text: root.date
                textFormat: Text.PlainText
                font: TovrinFont.font(12)
                color: TovrinColor.secondaryText
                Layout.leftMargin: 24
            }
            Text {
                objectName: "evidenceNoPassage"
                visible: root.passages.length === 0
                text: "No passage: this meeting had nothing substantive to record."
                font: TovrinFont.font(13.5)
                color: TovrinColor.secondaryText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
            }
            Column {
                visible: passageRows.count > 0
                spacing: 14
                Layout.fillWidth: true
                Repeater {
                    id: passageRows
                    model: root.passages
                    delegate: ColumnLayout {
                        id: passage
                        required property var modelData
                        objectName: "evidencePassage"
                        spacing: 4
                        x: 24
                        width: parent.width - 48
                        Text {
                            visible: passage.modelData.details !== ""
                            text: passage.modelData.details
                            textFormat: Text.PlainText
                            font: TovrinFont.font(12)
                            color: TovrinColor.secondaryText
                        }
                        Item {
                            implicitHeight: quote.implicitHeight
                            Layout.fillWidth: true
                            Rectangle {
                                width: 2
                                height: parent.height
                                color: TovrinColor.border
                            }
                            TextEdit {
                                id: quote
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.leftMargin: 10
                                text: "\u201C" + passage.modelData.quote + "\u201D"
                                textFormat: TextEdit.PlainText
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.Wrap
                                font: TovrinFont.font(13.5)
                                color: TovrinColor.text
                            }
                        }
                    }
                }
            }
            Item { implicitHeight: 10 }
        }
    }

    footer: [
        Item { Layout.fillWidth: true },
        MacButtonStyle {
            objectName: "evidenceOpenMeeting"
            kind: "primary"
            text: "Open meeting"
            onClicked: root.openMeeting()
        }
    ]
}
