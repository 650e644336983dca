import QtQuick
import QtQuick.Controls
import Tovrin.App
import Tovrin.Design

// Tells why a link could not be opened; OK clears the notice.
MacDialog {
    id: alert
    required property TovrinLinkInbox links
    objectName: "linkNotice"
    width: 380
    visible: alert.links.notice !== ""
    onClosed: alert.links.notice = ""
    contentItem: Text {
        objectName: "linkNoticeText"
        text: alert.links.notice
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: TovrinFont.font(13, Font.DemiBold)
        color: TovrinColor.text
    }
    footer: MacDialogButtons {
        MacButtonStyle {
            objectName: "linkNoticeOK"
            text: "OK"
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable type
        }
    }
}
