import QtQuick
import Tovrin.Classes
import Tovrin.Projects

// The confirmation before a lecture leaves the class.
ProjectConfirmDialog {
    id: dialog
    required property ClassSeriesWorkspaceModel model

    objectName: "removeLectureConfirm"
    visible: dialog.model.sheets.showRemove
    title: "Remove this lecture from the class?"
    message: "The original recording, transcript, and saved study material remain in Personal Sessions."
    confirmTitle: "Remove from class"
    onConfirmed: dialog.model.confirmRemove()
    onDismissed: dialog.model.sheets.showRemove = false
}
