pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Navigation
import Tovrin.Projects

// The Overview tab of a project: "Weekly progress" with an accessory at the end of its header
// (the project screen passes the compact "Add meeting" button), then the weeks, "No meetings
// yet", a loading row or the unavailable card. A quote opens the evidence sheet, whose "Open
// meeting" asks the project screen to open that meeting.
//
//   ProjectWeeklyWorkspaceViewModel { id: weekly; account: ...; notices: NotificationCenter; project: ... }
//   ProjectWeeklyWorkspace { model: weekly; headerAccessory: addMeetingButton; onOpenMeeting: ... }
Item {
    id: root
    objectName: "projectWeeklyWorkspace"
    required property ProjectWeeklyWorkspaceViewModel model
    // Drawn at the trailing end of the header; none when absent.
    property Component headerAccessory
    // A meeting of the project to open; seconds < 0: at its start.
    signal openMeeting(string sessionId, real seconds)

    readonly property color faint: TovrinColor.tertiaryText

    implicitHeight: column.implicitHeight

    // The polling runs while the tab is on show: it stops when a meeting is pushed over the
    // screen and starts again on the way back.
    PageLifecycle.onShown: root.model.appear()
    PageLifecycle.onDisappeared: root.model.disappear()
    Component.onDestruction: root.model.disappear()

    Connections {
        target: root.model
        function onOpenMeeting(sessionId: string, seconds: real) { root.openMeeting(sessionId, seconds) }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: flick.width
            spacing: 0

            RowLayout {
                objectName: "weeklyHeader"
                spacing: 8
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                Text {
                    text: "Weekly progress"
                    font: TovrinFont.font(14, Font.DemiBold)
                    color: TovrinColor.text
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                Loader {
                    objectName: "weeklyHeaderAccessory"
                    active: root.headerAccessory !== null
                    sourceComponent: root.headerAccessory
                }
            }

            // The weeks, in the server's order.
            Column {
                objectName: "weeklyWeeks"
                visible: root.model.content === "weeks"
                spacing: 24
                Layout.fillWidth: true
                Repeater {
                    model: root.model.weeks
                    delegate: WeeklyProgressSectionView {
                        id: weekView
                        required property string key
                        retrying: root.model.retrying
                        faint: root.faint
                        width: parent.width
                        onToggled: open => root.model.setWeekOpen(weekView.key, open)
                        onShowAllRequested: root.model.showAllProgress(weekView.key)
                        onEvidenceRequested: (section, index) => root.model.openEvidence(weekView.key, section, index)
                        onRetryRequested: root.model.startRetry()
                    }
                }
            }

            Text {
                objectName: "weeklyNoMeetings"
                visible: root.model.content === "empty"
                text: "No meetings yet"
                font: TovrinFont.font(13.5)
                color: TovrinColor.secondaryText
                Layout.topMargin: 16
                Layout.bottomMargin: 16
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            RowLayout {
                objectName: "weeklyLoading"
                visible: root.model.content === "loading"
                spacing: 10
                Layout.topMargin: 16
                Layout.bottomMargin: 16
                TovrinSpinner {
                    running: parent.visible
                    palette.dark: TovrinColor.secondaryText
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                }
                Text {
                    text: "Loading weekly progress…"
                    font: TovrinFont.font(13.5)
                    color: TovrinColor.secondaryText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            ProjectWeeklyUnavailableCard {
                visible: root.model.content === "unavailable"
                message: root.model.message
                busy: root.model.busy
                Layout.fillWidth: true
                onRetry: root.model.startReload()
            }
        }
    }

    Popup {
        id: evidencePopup
        parent: Overlay.overlay
        visible: root.model.hasEvidence
        modal: true
        anchors.centerIn: parent
        width: 560
        height: 480
        padding: 0
        closePolicy: Popup.CloseOnEscape
        background: MacSheetBackground {}
        // Any way of closing lets the evidence go.
        onClosed: root.model.closeEvidence()

        WeeklyEvidenceSheet {
            anchors.fill: parent
            title: root.model.evidenceTitle
            date: root.model.evidenceDate
            passages: root.model.evidencePassages
            onClose: root.model.closeEvidence()
            onOpenMeeting: root.model.openEvidenceMeeting()
        }
    }
}
