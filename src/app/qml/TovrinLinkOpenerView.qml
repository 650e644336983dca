import QtQuick
import QtQuick.Controls
import Tovrin.App
import Tovrin.Design

// Invisible: opens the pending link through the navigator, and tells why when it cannot.
Item {
    id: root
    width: 0
    height: 0
    Accessible.ignored: true

    // Where the link opens; the application's navigator when none is given.
    property alias navigator: opener.navigator
    readonly property TovrinLinkInbox links: AppServices.linkInbox

    TovrinLinkOpener {
        id: opener
    }

    Dialog {
        id: alert
        objectName: "linkNotice"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 380
        visible: root.links.notice !== ""
        onClosed: root.links.notice = ""
        contentItem: Text {
            objectName: "linkNoticeText"
            text: root.links.notice
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: TovrinFont.font(13, Font.DemiBold)
            color: TovrinColor.text
        }
        footer: DialogButtonBox {
            Button {
                objectName: "linkNoticeOK"
                text: "OK"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable type
            }
        }
    }
}
