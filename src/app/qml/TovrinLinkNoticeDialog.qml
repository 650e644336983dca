import QtQuick
import QtQuick.Controls
import Tovrin.App
import Tovrin.Design

// Tells why a link could not be opened; OK clears the notice.
Dialog {
    id: alert
    required property TovrinLinkInbox links
    objectName: "linkNotice"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: 380
    visible: alert.links.notice !== ""
    onClosed: alert.links.notice = ""
    contentItem: Text {
        objectName: "linkNoticeText"
        text: alert.links.notice
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: TovrinFont.font(13, Font.DemiBold)
        // The style draws the dialog light in either appearance.
        color: TovrinColor.dark ? TovrinColor.inkOnLight : TovrinColor.text
    }
    footer: DialogButtonBox {
        Button {
            objectName: "linkNoticeOK"
            text: "OK"
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable type
        }
    }
}
