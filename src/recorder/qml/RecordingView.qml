import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Recorder

// The full-window recording screen: time, live waveform, pause and stop, one status line; the
// save's retry or sign-in at the bottom; a confirmation before leaving a recording not saved.
// Its opener closes it on the model's dismiss().
Item {
    id: view
    required property RecordingViewModel model
    readonly property real s: Math.min(1, Math.max(0.88, width / 430))
    readonly property AudioLevelMonitor audio: model.audio
    readonly property RecordingSaveRoad road: model.saveRoad

    implicitWidth: 430
    implicitHeight: 900
    Accessible.role: Accessible.Pane
    Accessible.name: model.title

    Component.onCompleted: model.appeared()
    Component.onDestruction: model.disappeared()

    TovrinPageBackground { anchors.fill: parent }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + bottomBar.height + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            width: scroller.width
            spacing: 0

            RecordingTopBar {
                Layout.fillWidth: true
                Layout.leftMargin: 34 * view.s
                Layout.rightMargin: 34 * view.s
                Layout.topMargin: 12 * view.s
                onBack: view.model.requestLeave()
            }
            Text {
                objectName: "recordingTitle"
                Layout.fillWidth: true
                Layout.topMargin: 38 * view.s
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                text: view.model.title
                textFormat: Text.PlainText
                font: TovrinFont.font(43.5 * view.s)
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 43.5 * view.s * 0.8
                color: TovrinColor.text
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            RecordingTimer {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 17 * view.s
                elapsed: view.audio.elapsed
            }
            LiveWaveformView {
                objectName: "recordingWaveform"
                Layout.fillWidth: true
                Layout.preferredHeight: 105 * view.s
                Layout.leftMargin: 22 * view.s
                Layout.rightMargin: 22 * view.s
                Layout.topMargin: 24 * view.s
                levels: view.audio.levels
            }
            RecordingControlPanel {
                Layout.fillWidth: true
                Layout.topMargin: 26 * view.s
                isPaused: view.audio.isPaused || view.audio.isInterrupted
                onStop: view.road.startSave()
                onPause: view.model.togglePause()
            }
            InterferencePausedBanner {
                objectName: "interferenceBanner"
                visible: view.audio.isInterrupted && !view.road.isFinishing
                Layout.fillWidth: true
                Layout.leftMargin: 22 * view.s
                Layout.rightMargin: 22 * view.s
                Layout.topMargin: 21 * view.s
                detail: view.audio.message
                onResume: view.audio.togglePause()
            }
            SavingStatus {
                objectName: "savingStatus"
                visible: !(view.audio.isInterrupted && !view.road.isFinishing)
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: column.width - 48
                Layout.topMargin: 21 * view.s
                text: view.road.statusText
                isBusy: view.road.isFinishing
            }
        }
    }

    PendingRecordingActions {
        id: bottomBar
        objectName: "pendingRecordingActions"
        visible: view.model.showsPendingActions
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        purposeTitle: view.model.purposeTitle
        needsSignIn: view.model.needsSignIn
        onRetry: view.road.startSave()
        onSignIn: view.model.showSignIn = true
    }

    // The prompt last asked: the dialog keeps its texts and buttons while it closes, so a choice
    // never tears down the button that was pressed.
    property string shownPrompt: ""
    property string shownTitle: ""
    property string shownMessage: ""
    Connections {
        target: view.model
        function onStateChanged() {
            if (view.model.leavePrompt === "")
                return
            view.shownPrompt = view.model.leavePrompt
            view.shownTitle = view.model.leavePromptTitle
            view.shownMessage = view.model.leavePromptMessage
        }
    }

    RecordingConfirmDialog {
        id: leaveDialog
        objectName: "recordingLeaveDialog"
        visible: view.model.leavePrompt !== ""
        title: view.shownTitle
        message: view.shownMessage
        choices: view.shownPrompt === "recording"
                 ? [{ id: "save", title: "Stop and Save", role: "default" },
                    { id: "keep", title: "Keep for Later", role: "default" },
                    { id: "delete", title: "Delete Recording", role: "destructive" },
                    { id: "stay", title: "Continue Recording", role: "cancel" }]
                 : view.shownPrompt === "unsaved"
                 ? [{ id: "save", title: "Try Saving Again", role: "default" },
                    { id: "keep", title: "Keep for Later", role: "default" },
                    { id: "delete", title: "Delete Recording", role: "destructive" },
                    { id: "stay", title: "Stay", role: "cancel" }]
                 : [{ id: "keep", title: "Leave", role: "default" },
                    { id: "stay", title: "Stay", role: "cancel" }]
        onDismissed: view.model.dismissLeavePrompt()
        onChosen: choiceId => {
            if (choiceId === "save")
                view.road.startSave()
            else if (choiceId === "keep")
                view.model.keepForLater()
            else if (choiceId === "delete")
                view.model.deleteRecording()
        }
    }

    // The account page over the screen while a save waits for a sign-in; it closes by itself
    // once the account is back, and the save goes again.
    Popup {
        id: signInSheet
        objectName: "recordingSignInSheet"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(520, view.width - 40)
        height: Math.min(760, view.height - 40)
        modal: true
        padding: 0
        visible: view.model.showSignIn
        closePolicy: Popup.CloseOnEscape
        onClosed: view.model.showSignIn = false
        contentItem: Loader {
            active: signInSheet.visible
            Component.onCompleted: setSource("qrc:/Tovrin/Account/AccountView.qml", { account: view.model.account })
        }
    }
}
