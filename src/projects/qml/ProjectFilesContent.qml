pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Tovrin.Design
import Tovrin.Chat
import Tovrin.Projects

// A project's timeline in one mode: the Sessions tab (meetings, no add button), the Files tab
// (files under "Upload file"), the compact "Add meeting" button above the Overview (no list),
// or every entry with insert points (`all`, used by no screen). It hosts every sheet and
// dialog of adding and removing; the rules and flows live in `model`, which the host makes with
// the account, the stores, the project row and the mode.
Item {
    id: root

    required property ProjectFilesContentModel model
    property bool showsAddButton: true
    property bool showsList: true
    property bool compactButton: false
    // A meeting of the timeline to show in the project screen, found in the session list: the
    // screen shows it at once.
    signal openMeeting(string sessionId, string title)

    readonly property bool allMode: model.filter === ProjectFilesContentModel.All
    readonly property real buttonArea: showsAddButton ? addButton.implicitHeight + (compactButton ? 0 : 20) : 0

    implicitWidth: showsList ? 560 : addButton.implicitWidth
    implicitHeight: buttonArea + (showsList ? Math.max(list.contentHeight, emptyLine.visible ? emptyLine.implicitHeight + 20 : 0) : 0)
                    + (statusLine.visible ? statusLine.implicitHeight + 12 : 0)

    Component.onCompleted: root.model.start()

    Connections {
        target: root.model
        function onOpenMeeting(sessionId: string, title: string) { root.openMeeting(sessionId, title) }
    }

    MacButtonStyle {
        id: addButton
        objectName: "timelineAddButton"
        y: root.compactButton ? 0 : 10
        visible: root.showsAddButton
        kind: "secondary"
        compact: root.compactButton
        text: root.model.addButtonTitle
        enabled: !root.model.isBusy
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: root.model.pressAddButton()
        onClicked: root.model.pressAddButton()
        contentItem: Row { // qmllint disable deferred-property-id
            spacing: 7
            TovrinIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: addButton.compact ? 11 : 13
                height: width
                name: "plus"
                color: TovrinColor.text
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: addButton.text
                textFormat: Text.PlainText
                font: addButton.font
                color: TovrinColor.text
            }
        }
    }

    Text {
        id: emptyLine
        objectName: "timelineEmptyLine"
        visible: root.showsList && list.count === 0
        y: root.buttonArea + 10
        width: parent.width
        text: root.model.emptyText
        textFormat: Text.PlainText
        font: MacType.body
        color: TovrinColor.secondaryText
        lineHeightMode: Text.FixedHeight
        lineHeight: Math.round(13.5 * 1.25) + 3
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    ListView {
        id: list
        objectName: "timelineList"
        visible: root.showsList
        anchors.fill: parent
        anchors.topMargin: root.buttonArea
        anchors.bottomMargin: statusLine.visible ? statusLine.height + 12 : 0
        clip: true
        model: root.showsList ? root.model.rows : null
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: Item {
            id: entry
            required property int index
            required property int offset
            required property string badge
            required property string title
            required property string subtitle
            required property string detail
            required property string displayDetail
            required property bool isMeeting
            required property bool canRemove
            required property string imagePath
            width: ListView.view.width
            implicitHeight: column.implicitHeight

            // The rail behind the entries, from 20 below the first one's top to 20 above the
            // last one's bottom.
            Rectangle {
                objectName: "timelineRail"
                x: 12.5
                width: 1
                y: entry.index === 0 ? 20 : 0
                height: entry.height - y - (entry.index === list.count - 1 ? 20 : 0)
                color: TovrinColor.fileTimelineLine
            }
            Column {
                id: column
                width: parent.width
                ProjectMemoryRow {
                    objectName: "timelineRow"
                    width: parent.width
                    badge: entry.badge
                    title: entry.title
                    subtitle: entry.subtitle
                    detail: entry.detail
                    displayDetail: entry.displayDetail
                    isMeeting: entry.isMeeting
                    imagePath: entry.imagePath
                    canRemove: entry.canRemove
                    isBusy: root.model.isBusy
                    account: root.model.account
                    onOpen: root.model.openEntry(entry.offset)
                    onRemove: root.model.askRemove(entry.offset)
                }
                ProjectTimelineInsertPoint {
                    visible: root.allMode
                    height: visible ? implicitHeight : 0
                    index: entry.offset + 1
                    isDisabled: root.model.isBusy
                    onActivated: root.model.openInsertOptions(entry.offset + 1)
                }
            }
        }

    }

    Text {
        id: statusLine
        objectName: "timelineStatus"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: !root.compactButton && root.model.timelineMessage !== ""
        text: root.model.timelineMessage
        textFormat: Text.PlainText
        font: TovrinFont.font(13.5)
        color: TovrinColor.secondaryText
        lineHeightMode: Text.FixedHeight
        lineHeight: Math.round(13.5 * 1.25) + 3
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // ---- Sheets and dialogs ------------------------------------------------------------------


    DiscussionConfirmDialog {
        id: removeDialog
        objectName: "timelineRemoveDialog"
        title: "Remove from project?"
        message: root.model.pendingRemoveMessage
        choices: [{ id: "remove", title: "Remove", destructive: true }]
        // Opened and closed from the model's flag (a closed popup would break a binding).
        readonly property bool wanted: root.model.hasPendingRemove
        onWantedChanged: wanted ? open() : close()
        onChosen: root.model.confirmRemove()
        // "Remove" closes the dialog before it reports the choice: forget the entry a turn later.
        onDismissed: forgetPending.start()
    }
    Timer {
        id: forgetPending
        interval: 0
        onTriggered: root.model.cancelRemove()
    }

    DiscussionConfirmDialog {
        id: fileChoice
        objectName: "timelineFileChoice"
        title: "Add to project files"
        choices: [{ id: "photos", title: "Photo library", destructive: false },
                  { id: "files", title: "Files", destructive: false }]
        // Opened and closed from the model's flag (a closed popup would break a binding).
        readonly property bool wanted: root.model.showFileChoice
        onWantedChanged: wanted ? open() : close()
        onChosen: (choiceId) => {
            if (choiceId === "photos")
                root.model.choosePhotoLibrary()
            else
                root.model.chooseFilesPanel()
        }
        onDismissed: root.model.showFileChoice = false
    }

    Popup {
        id: pickerPopup
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 520
        height: Math.min(540, parent ? parent.height - 40 : 540)
        modal: true
        padding: 0
        // Opened and closed from the model's flag (a closed popup would break a binding).
        readonly property bool wanted: root.model.showMeetingPicker
        onWantedChanged: wanted ? open() : close()
        closePolicy: Popup.CloseOnEscape
        onClosed: root.model.showMeetingPicker = false
        background: MacSheetBackground {}
        contentItem: ProjectMeetingPickerSheet {
            objectName: "timelineMeetingPicker"
            model: root.model
        }
    }

    Popup {
        id: addMenuPopup
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 440
        height: 430
        modal: true
        padding: 0
        // Opened and closed from the model's flag (a closed popup would break a binding).
        readonly property bool wanted: root.model.showInsertOptions
        onWantedChanged: wanted ? open() : close()
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: root.model.showInsertOptions = false
        background: MacSheetBackground {}
        contentItem: ProjectTimelineAddMenuSheet {
            objectName: "timelineAddMenu"
            position: root.model.selectedInsertIndex + 1
            isBusy: root.model.isBusy
            onAddMeeting: root.model.chooseAddMeeting()
            onUploadFile: root.model.chooseUploadFile()
            onAddNote: root.model.chooseAddNote()
            onAddDecision: root.model.chooseAddDecision()
            onCancel: root.model.showInsertOptions = false
        }
    }

    Popup {
        id: textPopup
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 440
        height: 360
        modal: true
        padding: 0
        // Opened and closed from the model's flag (a closed popup would break a binding).
        readonly property bool wanted: root.model.showTextEditor
        onWantedChanged: wanted ? open() : close()
        closePolicy: Popup.CloseOnEscape
        onClosed: root.model.showTextEditor = false
        background: MacSheetBackground {}
        contentItem: ProjectTimelineTextInsertSheet {
            objectName: "timelineTextSheet"
            kind: root.model.textInsertKind
            text: root.model.textDraft
            isSaving: root.model.isSavingTimeline
            onEdited: (text) => root.model.textDraft = text
            onCancel: root.model.showTextEditor = false
            onSave: root.model.saveText()
        }
    }
}
