import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Transcript

// "Speaker names": one field per generic speaker with a quote of what they said first. Save
// sends every name at once; a failure stays on the sheet in red.
Rectangle {
    id: sheet
    required property TranscriptSpeakerNamesSheetModel model

    objectName: "speakerNamesSheet"
    // Drawn on the popup's sheet face.
    color: "transparent"
    Accessible.role: Accessible.Dialog
    Accessible.name: "Speaker names"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Title and the two actions.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 16
            Layout.bottomMargin: 12
            spacing: 12
            MacButtonStyle {
                objectName: "speakerNamesCancel"
                kind: "secondary"
                compact: true
                text: "Cancel"
                enabled: !sheet.model.isSaving
                onClicked: sheet.model.cancel()
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "Speaker names"
                textFormat: Text.PlainText
                font: TovrinFont.font(17, Font.DemiBold)
                color: TovrinColor.text
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            MacButtonStyle {
                objectName: "speakerNamesSave"
                kind: "primary"
                compact: true
                text: sheet.model.isSaving ? "Saving…" : "Save"
                enabled: !sheet.model.isSaving
                onClicked: sheet.model.startSave()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: TovrinColor.separator
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: items.implicitHeight + 40
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: items
                x: 20
                y: 20
                width: scroller.width - 40
                spacing: 20

                Column {
                    visible: itemRows.count > 0
                    spacing: 20
                    Layout.fillWidth: true
                    Repeater {
                        id: itemRows
                        model: sheet.model.items
                        delegate: ColumnLayout {
                            id: item
                            required property var modelData
                            width: parent.width
                            spacing: 6
                            Text {
                                text: item.modelData.title
                                textFormat: Text.PlainText
                                font: TovrinFont.font(13, Font.DemiBold)
                                color: TovrinColor.text
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                            Text {
                                visible: item.modelData.sample !== ""
                                Layout.fillWidth: true
                                text: "“" + item.modelData.sample + "”"
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                font: TovrinFont.font(12.5, Font.Normal)
                                color: TovrinColor.secondaryText
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                            TextField {
                                id: field
                                objectName: "speakerName-" + item.modelData.label
                                Layout.fillWidth: true
                                implicitHeight: 46
                                leftPadding: 14
                                rightPadding: 14
                                placeholderText: "Name"
                                placeholderTextColor: TovrinColor.secondaryText
                                text: item.modelData.name
                                font: TovrinFont.font(15.5, Font.Normal)
                                color: TovrinColor.text
                                inputMethodHints: Qt.ImhNoPredictiveText
                                Accessible.role: Accessible.EditableText
                                Accessible.name: "Name for " + item.modelData.title
                                background: Rectangle {
                                    radius: 14
                                    color: TovrinColor.cardRaised
                                    border.width: 0.8
                                    border.color: TovrinColor.speakerFieldBorder
                                }
                                onTextEdited: {
                                    const kept = sheet.model.setName(item.modelData.label, field.text)
                                    if (kept !== field.text)
                                        field.text = kept
                                }
                                TextLengthGuard { target: field; limit: lineLimit }
                            }
                        }
                    }
                }

                Text {
                    objectName: "speakerNamesMessage"
                    visible: sheet.model.message !== ""
                    Layout.fillWidth: true
                    text: sheet.model.message
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: TovrinFont.font(12.5, Font.Medium)
                    color: TovrinColor.systemRed
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }
}
