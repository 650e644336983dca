import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Account
import Tovrin.Design

// The name page: one field prefilled with the stored name and Save; closes once the store
// holds the saved name.
Rectangle {
    id: page
    required property AccountNameEditViewModel model
    signal back()

    color: TovrinColor.background
    Accessible.name: "Name"

    Component.onCompleted: {
        page.model.appear()
        field.forceActiveFocus()
    }

    Connections {
        target: page.model
        function onCloseRequested() { page.back() }
    }

    ColumnLayout {
        width: Math.min(page.width - 40, 560)
        x: (page.width - width) / 2
        spacing: 22

        AccountTopBar {
            title: "Name"
            Layout.fillWidth: true
            Layout.topMargin: 4
            onBack: page.back()
        }

        Rectangle {
            radius: 16
            color: TovrinColor.card
            implicitHeight: 56
            Layout.fillWidth: true

            TextInput {
                id: field
                objectName: "nameField"
                anchors.fill: parent
                anchors.leftMargin: 18
                anchors.rightMargin: 18
                verticalAlignment: TextInput.AlignVCenter
                text: page.model.name
                font: TovrinFont.font(17)
                color: TovrinColor.text
                selectByMouse: true
                activeFocusOnTab: true
                clip: true
                Accessible.role: Accessible.EditableText
                Accessible.name: "Your name"
                onTextEdited: page.model.name = text
                onAccepted: page.model.save()

                Text {
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    visible: field.text === ""
                    text: "Your name"
                    textFormat: Text.PlainText
                    font: field.font
                    color: TovrinColor.secondaryText
                }
                TextLengthGuard { target: field; limit: lineLimit }
            }
        }

        AccountPressStyle {
            id: saveButton
            objectName: "nameSave"
            text: page.model.isSaving ? "Saving" : "Save"
            enabled: page.model.canSave
            opacity: !page.model.canSave && !page.model.isSaving ? 0.4 : (down ? 0.85 : 1)
            implicitHeight: 52
            Layout.fillWidth: true
            Accessible.role: Accessible.Button
            Accessible.name: text
            onClicked: page.model.save()

            background: Rectangle {
                radius: height / 2
                color: TovrinColor.primaryAction
            }
            contentItem: Item {
                RowLayout {
                    anchors.centerIn: parent
                    spacing: 8
                    AccountSpinner {
                        visible: page.model.isSaving
                        color: TovrinColor.onPrimaryAction
                        Layout.preferredWidth: 16
                        Layout.preferredHeight: 16
                    }
                    Text {
                        text: saveButton.text
                        textFormat: Text.PlainText
                        font: TovrinFont.font(16, Font.DemiBold)
                        color: TovrinColor.onPrimaryAction
                    }
                }
            }
        }
    }
}
