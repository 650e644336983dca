import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Projects

// The new project or class sheet. The presenting screen keeps the draft, the status line and the
// busy flag, and does the creating when `create` is emitted; the sheet only edits the draft.
MacSheet {
    id: sheet
    objectName: "createProjectSheet"

    property string name
    property string goal
    property string projectType: "research"
    property string message
    property bool isCreating: false
    signal cancel()
    signal create()

    readonly property bool canCreate: rules.canCreate

    CreateProjectSheetModel {
        id: rules
        name: sheet.name
        isCreating: sheet.isCreating
    }

    function createIfAllowed() {
        if (sheet.canCreate)
            sheet.create()
    }

    // One chip of the kind switch: selected when the draft's kind is its tag.
    component KindChip: AbstractButton {
        id: chip
        required property string title
        required property string tag
        property string current
        readonly property bool selected: chip.current === chip.tag
        signal choose()
        objectName: "kindChip_" + chip.tag
        text: chip.title
        leftPadding: 14
        rightPadding: 14
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: Math.max(24, implicitContentHeight)
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.RadioButton
        Accessible.name: chip.text
        Accessible.checkable: true
        Accessible.checked: chip.selected
        Accessible.selected: chip.selected
        onClicked: chip.choose()

        contentItem: Text {
            text: chip.text
            textFormat: Text.PlainText
            font: TovrinFont.font(12.5, chip.selected ? Font.DemiBold : Font.Medium)
            color: chip.selected ? TovrinColor.text : TovrinColor.secondaryText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Item {
            // A faint shadow half a pixel below the selected chip.
            Rectangle {
                anchors.fill: parent
                anchors.topMargin: 0.5
                anchors.bottomMargin: -0.5
                radius: 7
                color: TovrinColor.text
                opacity: chip.selected ? 0.06 : 0
            }
            Rectangle {
                anchors.fill: parent
                radius: 7
                color: chip.selected ? TovrinColor.background : "transparent"
            }
        }
    }

    title: "New folder"
    closeTitle: "Cancel"
    implicitWidth: 480
    Accessible.role: Accessible.Dialog
    Accessible.name: sheet.title
    onClose: sheet.cancel()

    Item {
        anchors.fill: parent
        implicitHeight: form.implicitHeight + 36

        ColumnLayout {
            id: form
            anchors.fill: parent
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            anchors.topMargin: 18
            anchors.bottomMargin: 18
            spacing: 10
            enabled: !sheet.isCreating

            Rectangle {
                id: kinds
                Layout.bottomMargin: 4
                implicitWidth: chipRow.implicitWidth + 4
                implicitHeight: chipRow.implicitHeight + 4
                radius: 9
                color: TovrinColor.softChip

                Row {
                    id: chipRow
                    x: 2
                    y: 2
                    spacing: 2
                    KindChip {
                        title: "Project"
                        tag: "research"
                        current: sheet.projectType
                        onChoose: sheet.projectType = tag
                    }
                    KindChip {
                        title: "Class"
                        tag: "class_series"
                        current: sheet.projectType
                        onChoose: sheet.projectType = tag
                    }
                }
            }

            MacTextField {
                id: nameField
                objectName: "createNameField"
                Layout.fillWidth: true
                prompt: sheet.projectType === "class_series" ? "Class name" : "Project name"
                text: sheet.name
                onTextChanged: if (sheet.name !== text) sheet.name = text
                Keys.onReturnPressed: sheet.createIfAllowed()
                Keys.onEnterPressed: sheet.createIfAllowed()
                Accessible.role: Accessible.EditableText
                Accessible.name: nameField.prompt
            }

            MacTextField {
                id: goalField
                objectName: "createGoalField"
                Layout.fillWidth: true
                prompt: "Goal or context (optional)"
                text: sheet.goal
                onTextChanged: if (sheet.goal !== text) sheet.goal = text
                Keys.onReturnPressed: sheet.createIfAllowed()
                Keys.onEnterPressed: sheet.createIfAllowed()
                Accessible.role: Accessible.EditableText
                Accessible.name: goalField.prompt
            }

            Text {
                id: status
                objectName: "createStatus"
                visible: sheet.message.length > 0 && !sheet.isCreating
                Layout.fillWidth: true
                text: sheet.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: MacType.detail
                color: TovrinColor.secondaryText
                Accessible.role: Accessible.StaticText
                Accessible.name: sheet.message
            }
        }
    }

    footer: [
        Item {
            Layout.fillWidth: true
        },
        TovrinSpinner {
            objectName: "createProgress"
            visible: sheet.isCreating
            running: sheet.isCreating
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
        },
        MacButtonStyle {
            objectName: "createButton"
            kind: "primary"
            text: sheet.isCreating ? "Creating" : "Create"
            enabled: sheet.canCreate
            onClicked: sheet.createIfAllowed()
        }
    ]

    // Typing goes to the name at once whenever the sheet shows.
    function focusName() {
        nameField.editor.forceActiveFocus()
    }
    Component.onCompleted: sheet.focusName()
}
