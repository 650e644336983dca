import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Tovrin.Design

// An alert in the design system's sheet face: its title above, the caller's content and a
// MacDialogButtons footer. The style's own dialog keeps the light palette it was made in when
// the appearance changes (Qt 6.4), so every part here draws with the palette itself.
Dialog {
    id: dialog
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    padding: 18
    topPadding: 6

    background: MacSheetBackground {}
    header: Text {
        visible: dialog.title !== ""
        text: dialog.title
        textFormat: Text.PlainText
        font: TovrinFont.font(15, Font.DemiBold)
        color: TovrinColor.text
        wrapMode: Text.Wrap
        padding: 18
        bottomPadding: 4
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    T.Overlay.modal: Rectangle { color: TovrinColor.scrim }
}
