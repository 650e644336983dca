import QtQuick
import QtQuick.Controls
import Tovrin.App
import Tovrin.Design

// Invisible: opens the pending link through open(), and tells why when it cannot.
Item {
    id: root
    width: 0
    height: 0
    Accessible.ignored: true

    // session: a SessionRowData or null; project: a ProjectRowData or null.
    signal open(var session, var project, string tab)

    TovrinLinkOpener {
        id: opener
        onOpen: (session, project, tab) => root.open(session, project, tab)
    }

    Dialog {
        id: alert
        objectName: "linkNotice"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 380
        visible: TovrinLinkInbox.notice !== ""
        onClosed: TovrinLinkInbox.notice = ""
        contentItem: Text {
            objectName: "linkNoticeText"
            text: TovrinLinkInbox.notice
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
