import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Tovrin.Design
import Tovrin.Projects

// The create sheet over the window while a create flow's sheet is open; the draft lives in the
// flow, so closing and reopening shows what it holds.
Popup {
    id: popup
    required property ProjectCreateFlow creator

    parent: Overlay.overlay
    visible: popup.creator.showCreate
    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    width: 480
    height: sheet.implicitHeight
    padding: 0
    background: MacSheetBackground {}

    onOpened: sheet.focusName()

    CreateProjectSheet {
        id: sheet
        anchors.fill: parent
        name: popup.creator.draftName
        goal: popup.creator.draftGoal
        projectType: popup.creator.draftType
        message: popup.creator.createMessage
        isCreating: popup.creator.isCreating
        onNameChanged: popup.creator.draftName = sheet.name
        onGoalChanged: popup.creator.draftGoal = sheet.goal
        onProjectTypeChanged: popup.creator.draftType = sheet.projectType
        onCancel: popup.creator.cancelCreate()
        onCreate: popup.creator.confirmCreate()
    }
}
