import QtQuick
import QtQuick.Controls
import Tovrin.Design
import Tovrin.Classes

// "Class members": the project members content of the class, in a sheet.
Popup {
    id: sheet
    required property ClassSeriesWorkspaceModel model
    property Component membersContent: null

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 540
    height: 500
    modal: true
    padding: 0
    visible: sheet.model.sheets.showMembers
    closePolicy: Popup.CloseOnEscape
    onClosed: sheet.model.sheets.showMembers = false
    background: Item {}

    contentItem: MacSheet {
        objectName: "classMembersSheet"
        Accessible.role: Accessible.Dialog
        Accessible.name: "Class members"
        title: "Class members"
        closeTitle: "Done"
        onClose: sheet.model.sheets.showMembers = false
        ScrollView {
            anchors.fill: parent
            contentWidth: availableWidth
            Loader {
                x: 24
                y: 16
                width: parent.width - 48
                active: sheet.visible
                sourceComponent: sheet.membersContent
            }
        }
    }
}
