import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Projects

// The sheets' components reach the model by id.
// qmllint disable unqualified

// What a screen of one project row presents over itself: the information and members sheets,
// each over the whole window dimmed, the delete confirmation and the "Project" alert. The
// project screen and the class screen both show it over their own view model's row.
Item {
    id: root
    required property ProjectDetailViewModel model
    // The screen the sheets dim; they show while it is visible.
    required property Item host
    // The delete confirmation's texts (a class has its own).
    property string deleteTitle: root.model.deleteTitle
    property string deleteMessage: root.model.deleteMessage
    property string deleteButton: root.model.deleteButton

    // The sheets, each over the whole window dimmed (they sit in the layer).
    MacSheetLayer {
        id: sheetLayer
        host: root.host
        shown: root.model.showProjectInfo || root.model.showProjectMembers
    }
    Loader {
        objectName: "projectInfoSheet"
        parent: sheetLayer
        active: root.model.showProjectInfo
        anchors.centerIn: parent
        sourceComponent: ProjectInfoSheet {
            width: 420
            height: root.model.info.sheetHeight // qmllint disable unqualified
            model: root.model.info // qmllint disable unqualified
            onClose: root.model.showProjectInfo = false // qmllint disable unqualified
            onDeleteRequested: root.model.deleteFromInfo() // qmllint disable unqualified
        }
    }
    Loader {
        objectName: "projectMembersSheet"
        parent: sheetLayer
        active: root.model.showProjectMembers
        anchors.centerIn: parent
        sourceComponent: MacSheet {
            id: membersSheet
            width: 540
            height: 500
            title: "Members"
            closeTitle: "Done"
            Accessible.role: Accessible.Dialog
            Accessible.name: "Members"
            onClose: root.model.showProjectMembers = false // qmllint disable unqualified
            ScrollView {
                anchors.fill: parent
                ScrollBar.vertical.policy: ScrollBar.AsNeeded
                contentWidth: availableWidth
                ProjectMembersContent {
                    x: 24
                    y: 16
                    width: parent.width - 48
                    // Owned by the sheet, so it goes when the sheet closes.
                    model: root.model.members(membersSheet) // qmllint disable unqualified
                }
            }
        }
    }
    ProjectConfirmDialog {
        objectName: "deleteProjectConfirm"
        visible: root.model.showDeleteProjectConfirm
        title: root.deleteTitle
        message: root.deleteMessage
        confirmTitle: root.deleteButton
        onConfirmed: root.model.confirmDelete()
        onDismissed: root.model.showDeleteProjectConfirm = false
    }
    Dialog {
        objectName: "projectAlert"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 340
        padding: 20
        visible: root.model.projectActionMessage !== ""
        closePolicy: Popup.CloseOnEscape
        onClosed: root.model.dismissAlert()
        background: MacSheetBackground {}
        contentItem: ColumnLayout {
            spacing: 14
            Accessible.role: Accessible.AlertMessage
            Accessible.name: "Project"
            Text {
                text: "Project"
                textFormat: Text.PlainText
                font: TovrinFont.font(15, Font.DemiBold)
                color: TovrinColor.text
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                objectName: "projectAlertMessage"
                Layout.fillWidth: true
                text: root.model.projectActionMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: TovrinFont.font(13)
                color: TovrinColor.secondaryText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            MacButtonStyle {
                objectName: "projectAlertOK"
                Layout.alignment: Qt.AlignRight
                kind: "secondary"
                text: "OK"
                onClicked: root.model.dismissAlert()
            }
        }
    }
}
