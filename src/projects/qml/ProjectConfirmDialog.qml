import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrin.Design

// A confirmation with its title always shown, an optional message, the destructive choice and
// Cancel. Choosing emits `confirmed`; every way of closing it emits `dismissed` afterwards.
Dialog {
    id: dialog
    property string message
    property string confirmTitle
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
            objectName: "confirmMessage"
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
            objectName: "confirmDestructive"
            Layout.fillWidth: true
            kind: "destructive"
            text: dialog.confirmTitle
            onClicked: {
                dialog.confirmed()
                dialog.close()
            }
        }
        MacButtonStyle {
            objectName: "confirmCancel"
            Layout.fillWidth: true
            kind: "secondary"
            text: "Cancel"
            onClicked: dialog.close()
        }
    }
}
