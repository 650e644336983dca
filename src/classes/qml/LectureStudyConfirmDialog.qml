import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrin.Design

// The confirmation of the study tabs: its title always shown, an optional message, the action
// (disabled while `confirmEnabled` is false) and Cancel. Choosing the action emits `confirmed`;
// every way of closing it emits `dismissed` afterwards.
Dialog {
    id: dialog
    property string message
    property string confirmTitle
    property bool confirmEnabled: true
    signal confirmed()
    signal dismissed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: 340
    padding: 18
    topPadding: 6
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: dismissed()

    background: MacSheetBackground {}
    header: Text {
        text: dialog.title
        textFormat: Text.PlainText
        font: TovrinFont.font(15, Font.DemiBold)
        color: TovrinColor.text
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        padding: 18
        bottomPadding: 4
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 8
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title
        Text {
            Layout.fillWidth: true
            Layout.bottomMargin: 6
            visible: dialog.message !== ""
            text: dialog.message
            textFormat: Text.PlainText
            font: TovrinFont.font(13)
            color: TovrinColor.secondaryText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        MacButtonStyle {
            objectName: "studyConfirmAction"
            Layout.fillWidth: true
            kind: "primary"
            text: dialog.confirmTitle
            enabled: dialog.confirmEnabled
            onClicked: {
                dialog.confirmed()
                dialog.close()
            }
        }
        MacButtonStyle {
            objectName: "studyConfirmCancel"
            Layout.fillWidth: true
            kind: "secondary"
            text: "Cancel"
            onClicked: dialog.close()
        }
    }
}
