import QtQuick
import Tovrin.Design
import Tovrin.Chat

// One message: the user's own on the right in a dark bubble, other people's on the left with
// an avatar, the author and the time. A grouped row continues the one before it.
Item {
    id: root
    property string messageId
    property bool mine
    property bool pending
    property string authorName
    property string initials
    property string authorUserId
    property string createdAt
    // The body's runs as an escaped styled text (DiscussionRowRules.bodyText).
    property string bodyText
    property string bodyPlain
    property bool grouped
    readonly property string time: DiscussionRowRules.timeText(createdAt)

    signal linkActivated(string link)

    implicitHeight: (grouped ? 3 : 14) + (mine ? mineLayout.implicitHeight : theirsLayout.implicitHeight)
    Accessible.role: Accessible.ListItem
    Accessible.name: (mine ? "" : authorName + ", ") + bodyPlain + (pending ? ", Sending…" : (time !== "" ? ", " + time : ""))

    // Own messages.
    Column {
        id: mineLayout
        visible: root.mine
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: root.grouped ? 3 : 14
        width: Math.max(0, root.width - 48)
        spacing: 4

        DiscussionBubble {
            objectName: "discussionBubbleMine"
            anchors.right: parent.right
            width: Math.min(implicitWidth, mineLayout.width)
            mine: true
            bodyText: root.bodyText
            faded: root.pending
            onLinkActivated: link => root.linkActivated(link)
        }
        Text {
            objectName: "discussionRowStatus"
            anchors.right: parent.right
            visible: text !== ""
            text: root.pending ? "Sending…" : (root.grouped ? "" : root.time)
            textFormat: Text.PlainText
            font: TovrinFont.font(11.5)
            color: TovrinColor.secondaryText
        }
    }

    // Other people's messages.
    Row {
        id: theirsLayout
        visible: !root.mine
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.topMargin: root.grouped ? 3 : 14
        spacing: 10
        readonly property real bubbleRoom: Math.max(0, root.width - 40 - 42)

        SessionDiscussionAvatar {
            y: root.grouped ? 0 : 20
            initials: root.initials
            seed: root.authorUserId
            opacity: root.grouped ? 0 : 1
        }
        Column {
            spacing: 4
            Row {
                visible: !root.grouped
                spacing: 8
                Text {
                    id: author
                    objectName: "discussionRowAuthor"
                    width: Math.min(implicitWidth, theirsLayout.bubbleRoom - timeText.width - 8)
                    text: root.authorName
                    textFormat: Text.PlainText
                    font: TovrinFont.font(13, Font.DemiBold)
                    color: TovrinColor.text
                    elide: Text.ElideRight
                }
                Text {
                    id: timeText
                    anchors.baseline: author.baseline
                    visible: text !== ""
                    text: root.time
                    textFormat: Text.PlainText
                    font: TovrinFont.font(11.5)
                    color: TovrinColor.secondaryText
                }
            }
            DiscussionBubble {
                objectName: "discussionBubbleTheirs"
                width: Math.min(implicitWidth, theirsLayout.bubbleRoom)
                mine: false
                bodyText: root.bodyText
                onLinkActivated: link => root.linkActivated(link)
            }
        }
    }
}
