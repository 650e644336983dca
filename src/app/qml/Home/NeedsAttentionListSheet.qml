import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Sessions
import Tovrin.App

// The open task deadlines in dated sections: add a task, open what a task comes from, delete a
// personal task after a confirmation. The host shows it while model.showNeedsAttention holds;
// the close button and Escape clear that flag. The add sheet, the confirmation and the failure
// alert open over it.
MacSheet {
    id: sheet
    required property HomeNeedsAttention model

    implicitWidth: 520
    implicitHeight: 600
    title: "Needs attention"
    closeTitle: "Close"
    // Escape belongs to the dialog over the list while one shows.
    closesOnEscape: !sheet.overlayShown
    onClose: sheet.model.showNeedsAttention = false
    Accessible.role: Accessible.Dialog
    Accessible.name: "Needs attention"

    readonly property bool overlayShown: sheet.model.showAddNeedsAttention || sheet.model.pendingDeleteTitle !== ""
                                         || sheet.model.deleteFailure !== ""

    actions: AbstractButton {
        id: addButton
        objectName: "needsAttentionAdd"
        implicitWidth: 32
        implicitHeight: 32
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.Button
        Accessible.name: "Add needs attention task"
        Accessible.onPressAction: addButton.clicked()
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: "Add task"
        onClicked: sheet.model.beginAdd()
        FocusRing { target: addButton; radius: 16 }
        background: Rectangle {
            radius: width / 2
            color: TovrinColor.attentionAddFill
            border.width: 0.85
            border.color: TovrinColor.attentionAddOutline
        }
        contentItem: Item {
            TovrinIcon {
                anchors.centerIn: parent
                width: 14
                height: 14
                name: "plus"
                color: TovrinColor.text
            }
        }
    }

    ListView {
        id: list
        objectName: "needsAttentionList"
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: sheet.model.rows

        footer: Item {
            width: ListView.view.width
            implicitHeight: list.count === 0 ? emptyCard.implicitHeight + 16 + 28 : 28 // qmllint disable unqualified
            Rectangle {
                id: emptyCard
                objectName: "needsAttentionEmpty"
                visible: list.count === 0 // qmllint disable unqualified
                y: 16
                width: parent.width
                implicitHeight: emptyText.implicitHeight + 36
                radius: 22
                color: TovrinColor.cardRaised
                border.width: 0.5
                border.color: TovrinColor.border
                Text {
                    id: emptyText
                    anchors.fill: parent
                    anchors.margins: 18
                    text: "No open task deadlines found."
                    textFormat: Text.PlainText
                    font: TovrinFont.font(15.5)
                    color: TovrinColor.secondaryText
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        section.property: "section"
        section.delegate: Item {
            id: sectionHeader
            required property string section
            width: ListView.view.width
            // 16 above every section, the header's included.
            implicitHeight: sectionTitle.implicitHeight + 9 + 16
            Text {
                id: sectionTitle
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 9
                leftPadding: 4
                rightPadding: 4
                text: sectionHeader.section
                textFormat: Text.PlainText
                font: TovrinFont.font(14.5, Font.DemiBold)
                color: TovrinColor.secondaryText
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }

        delegate: Item {
            id: rowItem
            required property string key
            required property string title
            required property string dueText
            required property string icon
            required property int tint
            required property string taskId
            required property bool canDelete
            required property bool first
            required property bool last
            readonly property bool deleting: sheet.model.deletingId !== "" && sheet.model.deletingId === rowItem.taskId // qmllint disable unqualified

            objectName: "needsAttentionRow"
            width: ListView.view.width
            implicitHeight: 51 + (first ? 10 : 0) + (last ? 10 : 0)
            clip: true

            // One card per section: each row draws its slice, the rounded ends only at the
            // section's first and last rows.
            Rectangle {
                y: rowItem.first ? 0 : -30
                width: parent.width
                height: rowItem.height + (rowItem.first ? 0 : 30) + (rowItem.last ? 0 : 30)
                radius: 24
                color: TovrinColor.cardRaised
                border.width: 0.5
                border.color: TovrinColor.border
            }

            RowLayout {
                x: 12
                y: rowItem.first ? 10 : 0
                width: parent.width - 24
                height: 51
                spacing: 6

                NeedsAttentionCompactRow {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    title: rowItem.title
                    dueText: rowItem.dueText
                    symbol: rowItem.icon
                    tint: rowItem.tint
                    onClicked: sheet.model.select(rowItem.key) // qmllint disable unqualified
                }

                AbstractButton {
                    id: deleteButton
                    objectName: "needsAttentionDelete"
                    visible: rowItem.canDelete
                    enabled: sheet.model.deletingId === "" // qmllint disable unqualified
                    implicitWidth: 32
                    implicitHeight: 32
                    Accessible.role: Accessible.Button
                    Accessible.name: "Delete " + rowItem.title
                    Accessible.onPressAction: if (enabled) deleteButton.clicked()
                    onClicked: sheet.model.requestDelete(rowItem.key) // qmllint disable unqualified
                    contentItem: Item {
                        TovrinIcon {
                            anchors.centerIn: parent
                            visible: !rowItem.deleting
                            width: 14
                            height: 14
                            name: "trash"
                            color: TovrinColor.secondaryText
                            opacity: deleteButton.enabled ? 1 : 0.4
                        }
                        // A small spinner of fading dots while this row's deletion runs.
                        Item {
                            objectName: "needsAttentionDeleting"
                            anchors.centerIn: parent
                            visible: rowItem.deleting
                            width: 16
                            height: 16
                            Accessible.ignored: true
                            Repeater {
                                model: 8
                                Rectangle {
                                    required property int index
                                    width: 3
                                    height: 3
                                    radius: 1.5
                                    color: TovrinColor.secondaryText
                                    opacity: 0.25 + 0.75 * index / 7
                                    x: 6.5 + 6.5 * Math.cos(index * Math.PI / 4)
                                    y: 6.5 + 6.5 * Math.sin(index * Math.PI / 4)
                                }
                            }
                            RotationAnimator on rotation {
                                running: rowItem.deleting
                                from: 0
                                to: 360
                                duration: 900
                                loops: Animation.Infinite
                            }
                        }
                    }
                }
            }

            Rectangle {
                visible: !rowItem.last
                x: 62
                y: (rowItem.first ? 10 : 0) + 50
                width: parent.width - 62
                height: 0.5
                color: TovrinColor.separator
                opacity: 0.55
            }
        }
    }

    // A centred dialog over the sheet, shown while `wanted` holds.
    component OverDialog: Popup {
        id: over
        property bool wanted
        property string heading
        property string message
        parent: sheet // qmllint disable unqualified
        anchors.centerIn: parent
        width: 300
        modal: true
        focus: true
        padding: 22
        signal dismissed()
        closePolicy: Popup.CloseOnEscape
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: if (wanted) dismissed()
        background: MacSheetBackground {}
        default property alias buttons: buttonRow.data
        contentItem: ColumnLayout { // qmllint disable deferred-property-id
            spacing: 10
            Accessible.role: Accessible.Dialog
            Accessible.name: over.heading
            Text {
                text: over.heading
                textFormat: Text.PlainText
                font: TovrinFont.font(16, Font.DemiBold)
                color: TovrinColor.text
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                text: over.message
                textFormat: Text.PlainText
                font: TovrinFont.font(13)
                color: TovrinColor.secondaryText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            RowLayout {
                id: buttonRow
                Layout.topMargin: 6
                Layout.fillWidth: true
                spacing: 10
            }
        }
    }

    OverDialog {
        objectName: "needsAttentionConfirm"
        wanted: sheet.model.pendingDeleteTitle !== ""
        heading: "Delete deadline?"
        message: "Delete “" + sheet.model.pendingDeleteTitle + "”? This can't be undone."
        MacButtonStyle {
            objectName: "needsAttentionConfirmCancel"
            kind: "secondary"
            text: "Cancel"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            onClicked: sheet.model.cancelDelete()
        }
        MacButtonStyle {
            objectName: "needsAttentionConfirmDelete"
            kind: "destructive"
            text: "Delete"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            onClicked: sheet.model.confirmDelete()
        }
        onDismissed: sheet.model.cancelDelete()
    }

    OverDialog {
        objectName: "needsAttentionFailure"
        wanted: sheet.model.deleteFailure !== ""
        heading: "Deadline"
        message: sheet.model.deleteFailure
        MacButtonStyle {
            objectName: "needsAttentionFailureOk"
            kind: "secondary"
            text: "OK"
            Layout.fillWidth: true
            onClicked: sheet.model.dismissDeleteFailure()
        }
        onDismissed: sheet.model.dismissDeleteFailure()
    }

    // The add sheet over the list; it cannot be closed while a save runs.
    Popup {
        id: addPopup
        objectName: "needsAttentionAddSheet"
        readonly property bool wanted: sheet.model.showAddNeedsAttention
        parent: sheet
        anchors.centerIn: parent
        width: Math.min(440, sheet.width)
        modal: true
        focus: true
        padding: 0
        closePolicy: sheet.model.isSavingNeedsAttention ? Popup.NoAutoClose : Popup.CloseOnEscape
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: sheet.model.addSheetClosed()
        background: MacSheetBackground {}
        contentItem: DeadlineAddSheet {
            radius: 18
            text: sheet.model.draftNeedsAttentionTask
            dueDate: sheet.model.draftNeedsAttentionDueDate
            includesTime: sheet.model.draftNeedsAttentionIncludesTime
            title: "Add needs attention"
            placeholder: "Task title"
            addLabel: sheet.model.addLabel
            onTextEdited: text => sheet.model.draftNeedsAttentionTask = text
            onDueDateEdited: dueDate => sheet.model.draftNeedsAttentionDueDate = dueDate
            onIncludesTimeEdited: includesTime => sheet.model.draftNeedsAttentionIncludesTime = includesTime
            onAdd: sheet.model.add()
            onCancel: sheet.model.showAddNeedsAttention = false
        }
    }
}
