import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Tovrin.Design

// A small confirmation over the settings panel: a title, a message, "Cancel" and one action.
// Escape and "Cancel" only close it.
Popup {
    id: dialog
    property string title: ""
    property string message: ""
    property string actionTitle: ""
    property bool destructive: true
    signal confirmed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape
    // Escape reaches it however it was opened.
    focus: true
    width: 360
    padding: 22

    background: MacSheetBackground {
        // Closed, the dialog gives the keyboard back to the button that opened it (the popup
        // takes the focus as it is made, so what counts as inside is the popups' layer).
        FocusReturn {
            shown: dialog.visible
            within: T.Overlay.overlay
        }
    }

    contentItem: ColumnLayout {
        spacing: 8
        Accessible.role: Accessible.AlertMessage
        Accessible.name: dialog.title
        Text {
            text: dialog.title
            textFormat: Text.PlainText
            font: TovrinFont.font(15, Font.DemiBold)
            color: TovrinColor.text
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            text: dialog.message
            textFormat: Text.PlainText
            font: TovrinFont.font(12.5)
            color: TovrinColor.secondaryText
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        RowLayout {
            spacing: 10
            Layout.topMargin: 12
            Item { Layout.fillWidth: true }
            MacButtonStyle {
                objectName: "confirmCancel"
                kind: "secondary"
                text: "Cancel"
                onClicked: dialog.close()
            }
            MacButtonStyle {
                objectName: "confirmAction"
                kind: dialog.destructive ? "destructive" : "primary"
                text: dialog.actionTitle
                onClicked: {
                    dialog.close()
                    dialog.confirmed()
                }
            }
        }
    }
}
