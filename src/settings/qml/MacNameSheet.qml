import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Account
import Tovrin.Design

// Changes the account's display name. It opens filled with the current name and closes once
// the store holds the saved one; a refused save leaves it open with the typed text.
Popup {
    id: sheet
    objectName: "nameSheet"
    required property AccountNameEditViewModel model
    signal closeRequested()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    width: 480
    height: 200
    padding: 0
    background: MacSheetBackground {}

    onOpened: {
        sheet.model.appear()
        field.editor.forceActiveFocus()
    }

    Connections {
        target: sheet.model
        function onCloseRequested() { sheet.closeRequested() }
    }

    // A child of the popup's own content item, filling it.
    MacSheet {
        anchors.fill: parent
        title: "Name"
        Accessible.role: Accessible.Dialog
        Accessible.name: "Name"
        closeTitle: "Cancel"
        onClose: sheet.closeRequested()

        Item {
            anchors.fill: parent
            implicitHeight: field.implicitHeight + 48
            MacTextField {
                id: field
                objectName: "nameField"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 24
                prompt: "Your name"
                text: sheet.model.name
                onTextChanged: if (sheet.model.name !== text) sheet.model.name = text
                Accessible.role: Accessible.EditableText
                Accessible.name: "Your name"
            }
            Connections {
                target: field.editor as TextField
                function onAccepted() { sheet.model.save() }
            }
        }

        footer: [
            Item { Layout.fillWidth: true },
            AccountSpinner {
                visible: sheet.model.isSaving
                color: TovrinColor.secondaryText
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
            },
            MacButtonStyle {
                objectName: "nameSave"
                kind: "primary"
                text: sheet.model.isSaving ? "Saving" : "Save"
                enabled: sheet.model.canSave
                onClicked: sheet.model.save()
            }
        ]
    }
}
