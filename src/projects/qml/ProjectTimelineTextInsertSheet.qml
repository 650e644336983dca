import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Projects

// The text of a note or decision to insert; the host owns the text, the saving and closing.
Rectangle {
    id: sheet

    // A ProjectFilesContentModel.TextInsertKind.
    required property int kind
    property string text
    property bool isSaving: false
    signal edited(string text)
    signal cancel()
    signal save()

    readonly property bool canSave: !isSaving && text.trim().length > 0

    color: TovrinColor.background
    implicitWidth: 440
    implicitHeight: 360
    Accessible.role: Accessible.Dialog
    Accessible.name: heading.text

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 22
        spacing: 16
        RowLayout {
            Layout.fillWidth: true
            Text {
                id: heading
                objectName: "textInsertHeading"
                text: sheet.kind === ProjectFilesContentModel.Decision ? "Add decision" : "Add note"
                textFormat: Text.PlainText
                font: TovrinFont.font(20, Font.DemiBold)
                color: TovrinColor.text
                Layout.fillWidth: true
            }
            Button {
                id: cancelButton
                objectName: "textInsertCancel"
                text: "Cancel"
                enabled: !sheet.isSaving
                font: TovrinFont.font(14, Font.Medium)
                flat: true
                contentItem: Text {
                    text: cancelButton.text
                    textFormat: Text.PlainText
                    font: cancelButton.font
                    color: TovrinColor.secondaryText
                    opacity: cancelButton.enabled ? 1 : 0.5
                }
                onClicked: sheet.cancel()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 150
            radius: 16
            color: TovrinColor.cardRaised
            border.width: 0.85
            border.color: TovrinColor.timelineTextFieldBorder
            ScrollView {
                anchors.fill: parent
                anchors.margins: 10
                TextArea {
                    id: editor
                    objectName: "textInsertEditor"
                    text: editorGuard.fitted(sheet.text)
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    font: TovrinFont.font(15.5)
                    color: TovrinColor.text
                    background: null
                    Accessible.name: heading.text
                    onTextChanged: if (editorGuard.isEdit(text, sheet.text)) sheet.edited(text)
                    TextLengthGuard { id: editorGuard; target: editor; limit: textLimit }
                }
            }
        }
        AbstractButton {
            id: saveButton
            objectName: "textInsertSave"
            Layout.fillWidth: true
            implicitHeight: 46
            enabled: sheet.canSave
            opacity: sheet.canSave ? 1 : 0.55
            text: sheet.isSaving ? "Saving..." : "Save"
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: sheet.save()
            background: Rectangle {
                radius: height / 2
                color: TovrinColor.paleLime
                border.width: 0.85
                border.color: TovrinColor.limeButtonEdge
            }
            contentItem: Text {
                text: saveButton.text
                textFormat: Text.PlainText
                font: TovrinFont.font(15, Font.DemiBold)
                color: TovrinColor.text
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: sheet.save()
        }
    }
}
