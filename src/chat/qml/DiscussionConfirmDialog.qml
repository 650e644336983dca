import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrin.Design

// A confirmation in the thread: a title, an optional message and a column of choices, Cancel
// last. Every way of closing it (a choice, Cancel, Escape, a click outside) emits `dismissed`.
Dialog {
    id: dialog
    // Each choice: {id, title, destructive}.
    property var choices: []
    property string message
    signal chosen(string choiceId)
    signal dismissed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: 340
    padding: 18
    topPadding: 6
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: dismissed()

    background: MacSheetBackground {}
    header: Text {
        text: dialog.title
        textFormat: Text.PlainText
        font: TovrinFont.font(15, Font.DemiBold)
        color: TovrinColor.text
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        padding: 18
        bottomPadding: 4
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 8
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title
        Text {
            objectName: "discussionDialogMessage"
            Layout.fillWidth: true
            Layout.bottomMargin: 6
            visible: dialog.message !== ""
            text: dialog.message
            textFormat: Text.PlainText
            font: TovrinFont.font(13)
            color: TovrinColor.secondaryText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Column {
            visible: choiceRows.count > 0
            spacing: 8
            Layout.fillWidth: true
            Repeater {
                id: choiceRows
                model: dialog.choices
                delegate: Button {
                    id: choice
                    required property var modelData
                    objectName: "discussionChoice-" + modelData.id
                    width: parent.width
                    text: modelData.title
                    font: TovrinFont.font(13.5, Font.Medium)
                    implicitHeight: 34
                    background: Rectangle {
                        radius: 8
                        color: TovrinColor.softChip
                        opacity: choice.down ? 0.7 : 1
                    }
                    contentItem: Text {
                        text: choice.text
                        textFormat: Text.PlainText
                        font: choice.font
                        color: choice.modelData.destructive ? TovrinColor.systemRed : TovrinColor.text
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: {
                        const id = modelData.id
                        dialog.close()
                        dialog.chosen(id)
                    }
                }
            }
        }
        Button {
            id: cancelButton
            objectName: "discussionChoiceCancel"
            Layout.fillWidth: true
            text: "Cancel"
            palette.buttonText: TovrinColor.text
            font: TovrinFont.font(13.5, Font.DemiBold)
            implicitHeight: 34
            background: Rectangle {
                radius: 8
                color: TovrinColor.card
                border.width: 0.5
                border.color: TovrinColor.border
                opacity: cancelButton.down ? 0.7 : 1
            }
            onClicked: dialog.close()
        }
    }
}
