import QtQuick
import QtQuick.Controls
import Tovrin.App
import Tovrin.Design
import Tovrin.Recorder

// The home screen's capture dialogs over one HomeCapture: the purpose sheet, the file picker
// for audio and video files, and the sign-in-required alert. Invisible itself; the host places
// it once and opens what the capture asks for.
Item {
    id: root
    required property HomeCapture capture
    width: 0
    height: 0
    Accessible.ignored: true

    Connections {
        target: root.capture
        function onCaptureActionChanged() {
            if (root.capture.captureAction !== "")
                purposePopup.open()
            else
                purposePopup.close()
        }
        function onShowFileImporterChanged() {
            if (root.capture.showFileImporter)
                root.capture.chooseImportFile()
        }
    }
    // Made when the capture first asks for a dialog: what it asked for before is open at once.
    Component.onCompleted: {
        if (root.capture.captureAction !== "")
            purposePopup.open()
        if (root.capture.showFileImporter)
            root.capture.chooseImportFile()
    }

    Popup {
        id: purposePopup
        objectName: "capturePurposePopup"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 0
        width: Math.min(480, (parent ? parent.width : 480) - 40)
        height: Math.min(implicitHeight, (parent ? parent.height : 420) - 40)
        // Escape and a click outside close it without an answer.
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: MacSheetBackground {}
        contentItem: CapturePurposeSheet {
            objectName: "capturePurposeSheet"
            radius: 16
            action: root.capture.captureAction !== "" ? root.capture.captureAction : "record"
            onChoose: (purpose) => root.capture.choosePurpose(purpose)
            onCancel: root.capture.cancelPurpose()
        }
        onClosed: root.capture.purposeSheetDismissed()
    }

    Dialog {
        id: signInAlert
        objectName: "signInRequiredAlert"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 340
        padding: 18
        title: "Sign in first"
        background: MacSheetBackground {}
        header: Text {
            text: signInAlert.title
            textFormat: Text.PlainText
            font: TovrinFont.font(15, Font.DemiBold)
            color: TovrinColor.text
            leftPadding: 18
            topPadding: 18
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        visible: root.capture.showSignInRequired
        onClosed: root.capture.dismissSignInRequired()
        contentItem: Text {
            objectName: "signInRequiredMessage"
            text: root.capture.signInRequiredMessage
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: TovrinFont.font(13)
            color: TovrinColor.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        footer: MacDialogButtons {
            MacButtonStyle {
                objectName: "signInRequiredCancel"
                kind: "secondary"
                text: "Cancel"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable type
            }
            MacButtonStyle {
                objectName: "signInRequiredSignIn"
                text: "Sign in"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole // qmllint disable type
                onClicked: root.capture.signInFromAlert()
            }
        }
    }
}
