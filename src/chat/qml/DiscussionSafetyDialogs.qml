import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Chat

// The report and block dialogs of a thread and the alert that tells how they went. The thread
// holds the open action and runs the requests; this only shows and answers.
Item {
    id: root
    // Which dialog the thread has open (at most one).
    property bool reportOpen: false
    property bool blockOpen: false
    property string authorName
    // The report reasons in order, each {id, title}.
    property var reasons: []
    // The outcome alert's title; "" hides it.
    property string notice
    signal reasonChosen(string reason)
    signal blockConfirmed()
    // The dialog closed by any means; the thread clears its action.
    signal actionDismissed()
    signal noticeDismissed()

    DiscussionConfirmDialog {
        id: reportDialog
        objectName: "discussionReportDialog"
        title: "Report this message"
        message: "It is hidden for you and sent to Tovrin for review within 24 hours."
        choices: root.reasons
        visible: root.reportOpen
        onChosen: reason => root.reasonChosen(reason)
        onDismissed: root.actionDismissed()
    }
    DiscussionConfirmDialog {
        id: blockDialog
        objectName: "discussionBlockDialog"
        title: "Block " + root.authorName + "?"
        message: "You won't see their messages in any discussion. Unblock them in Account."
        choices: [{ id: "block", title: "Block", destructive: true }]
        visible: root.blockOpen
        onChosen: root.blockConfirmed()
        onDismissed: root.actionDismissed()
    }
    Dialog {
        id: alert
        objectName: "discussionNoticeAlert"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 300
        padding: 18
        visible: root.notice !== ""
        onClosed: root.noticeDismissed()
        background: MacSheetBackground {}
        contentItem: ColumnLayout {
            spacing: 14
            Accessible.role: Accessible.AlertMessage
            Accessible.name: root.notice
            Text {
                Layout.fillWidth: true
                text: root.notice
                textFormat: Text.PlainText
                font: TovrinFont.font(15, Font.DemiBold)
                color: TovrinColor.text
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            MacButtonStyle {
                objectName: "discussionNoticeOk"
                Layout.fillWidth: true
                kind: "secondary"
                text: "OK"
                font: TovrinFont.font(13.5, Font.DemiBold)
                onClicked: alert.close()
            }
        }
    }
}
