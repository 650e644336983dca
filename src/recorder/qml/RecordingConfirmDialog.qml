import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Tovrin.Design

// A confirmation with its title always shown, a message and a column of choices; the cancel
// choice last. Every way of closing it (a choice, the cancel choice, Escape, a click outside)
// emits `dismissed`.
Dialog {
    id: dialog
    // Each choice: {id, title, role: "default", "destructive" or "cancel"}.
    property var choices: []
    property string message
    signal chosen(string choiceId)
    signal dismissed()

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: 360
    padding: 18
    topPadding: 6
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: dismissed()

    background: MacSheetBackground {}
    header: Text {
        objectName: "recordingConfirmTitle"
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
        Text {
            objectName: "recordingConfirmMessage"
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
                    objectName: "recordingChoice-" + modelData.id
                    width: parent.width
                    text: modelData.title
                    font: TovrinFont.font(13.5, modelData.role === "cancel" ? Font.DemiBold : Font.Medium)
                    implicitHeight: 34
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    background: Rectangle {
                        radius: 8
                        color: TovrinColor.softChip
                        opacity: choice.down ? 0.7 : 1
                    }
                    contentItem: Text {
                        text: choice.text
                        textFormat: Text.PlainText
                        font: choice.font
                        color: choice.modelData.role === "destructive" ? TovrinColor.systemRed : TovrinColor.text
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: {
                        const id = choice.modelData.id
                        const cancels = choice.modelData.role === "cancel"
                        if (!cancels)
                            dialog.chosen(id)
                        dialog.close()
                    }
                }
            }
        }
    }
}
