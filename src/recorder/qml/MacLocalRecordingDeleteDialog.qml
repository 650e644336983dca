import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design
import Tovrin.Recorder

// The confirmation before a local recording is deleted, shown while its row asks for it.
Dialog {
    id: confirm
    required property MacLocalRecordingRow row
    objectName: "deleteDialog"
    modal: true
    width: 360
    visible: confirm.row.confirmingDelete
    title: RecorderViewRules.deleteTitle(confirm.row.saved)
    onClosed: confirm.row.confirmingDelete = false
    contentItem: Text {
        text: RecorderViewRules.deleteMessage(confirm.row.saved)
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: TovrinFont.font(13)
        // The style draws the dialog light in either appearance.
        color: TovrinColor.dark ? TovrinColor.inkOnLight : TovrinColor.text
    }
    footer: DialogButtonBox {
        Button {
            text: "Cancel"
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable type
        }
        Button {
            objectName: "destructiveButton"
            text: RecorderViewRules.deleteButton(confirm.row.saved)
            // The style draws the dialog light in either appearance.
            palette.buttonText: TovrinColor.destructiveOnLight
            DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole // qmllint disable type
            onClicked: {
                confirm.row.appModel.deleteRecording(confirm.row.recording.id)
                confirm.close()
            }
        }
    }
}
