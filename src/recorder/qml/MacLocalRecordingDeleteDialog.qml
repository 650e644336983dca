import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design
import Tovrin.Recorder

// The confirmation before a local recording is deleted, shown while its row asks for it.
MacDialog {
    id: confirm
    required property MacLocalRecordingRow row
    objectName: "deleteDialog"
    width: 360
    visible: confirm.row.confirmingDelete
    title: RecorderViewRules.deleteTitle(confirm.row.saved)
    onClosed: confirm.row.confirmingDelete = false
    contentItem: Text {
        text: RecorderViewRules.deleteMessage(confirm.row.saved)
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: TovrinFont.font(13)
        color: TovrinColor.text
    }
    footer: MacDialogButtons {
        MacButtonStyle {
            kind: "secondary"
            text: "Cancel"
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable type
        }
        MacButtonStyle {
            objectName: "destructiveButton"
            kind: "destructive"
            text: RecorderViewRules.deleteButton(confirm.row.saved)
            DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole // qmllint disable type
            onClicked: {
                confirm.row.appModel.deleteRecording(confirm.row.recording.id)
                confirm.close()
            }
        }
    }
}
