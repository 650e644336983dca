import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// "Add to timeline": what to add at a position (meeting, file, note or decision).
Rectangle {
    id: sheet

    // One-based position shown in the heading.
    required property int position
    property bool isBusy: false
    signal addMeeting()
    signal uploadFile()
    signal addNote()
    signal addDecision()
    signal cancel()

    color: TovrinColor.background
    implicitWidth: 440
    implicitHeight: 430
    Accessible.role: Accessible.Dialog
    Accessible.name: "Add to timeline"

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 22
        spacing: 18

        RowLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            ColumnLayout {
                spacing: 5
                Layout.fillWidth: true
                Text {
                    text: "Add to timeline"
                    textFormat: Text.PlainText
                    font: TovrinFont.font(22, Font.DemiBold)
                    color: TovrinColor.text
                }
                Text {
                    objectName: "addMenuPosition"
                    text: "Position " + sheet.position
                    textFormat: Text.PlainText
                    font: TovrinFont.font(14.5)
                    color: TovrinColor.secondaryText
                }
            }
        }
        ColumnLayout {
            spacing: 10
            Layout.fillWidth: true
            ProjectTimelineAddActionRow {
                objectName: "addMenuMeeting"
                Layout.fillWidth: true
                iconName: "rectangle.stack.badge.plus"
                title: "Add meeting"
                subtitle: "Connect saved sessions to this project"
                isBusy: sheet.isBusy
                onClicked: sheet.addMeeting()
            }
            ProjectTimelineAddActionRow {
                objectName: "addMenuFile"
                Layout.fillWidth: true
                iconName: "square.and.arrow.up"
                title: "Upload file"
                subtitle: "Upload a document or audio reference"
                isBusy: sheet.isBusy
                onClicked: sheet.uploadFile()
            }
            ProjectTimelineAddActionRow {
                objectName: "addMenuNote"
                Layout.fillWidth: true
                iconName: "note.text"
                title: "Add note"
                subtitle: "Save context at this position"
                isBusy: sheet.isBusy
                onClicked: sheet.addNote()
            }
            ProjectTimelineAddActionRow {
                objectName: "addMenuDecision"
                Layout.fillWidth: true
                iconName: "checkmark.seal"
                title: "Add decision"
                subtitle: "Record a project decision"
                isBusy: sheet.isBusy
                onClicked: sheet.addDecision()
            }
        }
        Item { Layout.fillHeight: true }
    }
    CircleIconButton {
        objectName: "addMenuClose"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 22
        systemName: "xmark"
        size: 34
        iconSize: 13
        foreground: TovrinColor.secondaryText
        accessibilityName: "Close"
        onClicked: sheet.cancel()
    }
    Shortcut {
        sequences: [StandardKey.Cancel] // qmllint disable unqualified
        enabled: sheet.visible
        onActivated: sheet.cancel()
    }
}
