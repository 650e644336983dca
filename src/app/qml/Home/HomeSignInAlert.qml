import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.App
import Tovrin.Design

// The home screen's "Sign in first" alert, shown while its model asks for it.
Dialog {
    id: alert
    required property HomeViewModel model
    objectName: "signInRequiredAlert"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: 380
    padding: 20
    visible: alert.model.showSignInRequired
    closePolicy: Popup.CloseOnEscape
    onClosed: alert.model.dismissSignInRequired()
    background: MacSheetBackground {}
    contentItem: ColumnLayout {
        spacing: 14
        Accessible.role: Accessible.AlertMessage
        Accessible.name: "Sign in first"
        Text {
            text: "Sign in first"
            textFormat: Text.PlainText
            font: TovrinFont.font(15, Font.DemiBold)
            color: TovrinColor.text
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            objectName: "signInRequiredMessage"
            text: alert.model.signInRequiredMessage
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: TovrinFont.font(13, Font.Normal)
            color: TovrinColor.secondaryText
            Layout.fillWidth: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        RowLayout {
            spacing: 10
            Layout.alignment: Qt.AlignRight
            MacButtonStyle {
                objectName: "signInRequiredCancel"
                kind: "secondary"
                compact: true
                text: "Cancel"
                Accessible.name: text
                onClicked: alert.model.dismissSignInRequired()
            }
            MacButtonStyle {
                objectName: "signInRequiredSignIn"
                compact: true
                text: "Sign in"
                Accessible.name: text
                onClicked: alert.model.signInFromAlert()
            }
        }
    }
}
