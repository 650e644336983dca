import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Tovrin.App

// The needs-attention list over the window, while its model asks for it. The home screen makes
// it by address the first time it is asked for, and keeps it.
Popup {
    id: popup
    required property HomeNeedsAttention model
    // The screen it is centred over, which bounds its size.
    required property Item host

    objectName: "needsAttentionPopup"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    padding: 0
    width: Math.min(520, popup.host.width - 40)
    height: Math.min(600, popup.host.height - 40)
    visible: popup.model.showNeedsAttention
    closePolicy: Popup.CloseOnEscape
    onClosed: {
        sheet.source = ""
        popup.model.showNeedsAttention = false
    }
    // The sheet draws its own face.
    background: Item {}
    // Loaded by address when shown, with the sheets it opens.
    onAboutToShow: sheet.setSource("NeedsAttentionListSheet.qml", { model: popup.model })
    Loader {
        id: sheet
        anchors.fill: parent
    }
}
