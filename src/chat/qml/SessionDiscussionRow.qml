import QtQuick
import QtQuick.Layouts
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
    ColumnLayout {
        id: mineLayout
        visible: root.mine
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: root.grouped ? 3 : 14
        width: Math.min(implicitWidth, Math.max(0, root.width - 48))
        spacing: 4

        DiscussionBubble {
            objectName: "discussionBubbleMine"
            Layout.alignment: Qt.AlignRight
            Layout.maximumWidth: mineLayout.width
            mine: true
            bodyText: root.bodyText
            opacity: root.pending ? 0.6 : 1
            onLinkActivated: link => root.linkActivated(link)
        }
        Text {
            objectName: "discussionRowStatus"
            Layout.alignment: Qt.AlignRight
            visible: text !== ""
            text: root.pending ? "Sending…" : (root.grouped ? "" : root.time)
            textFormat: Text.PlainText
            font: TovrinFont.font(11.5)
            color: TovrinColor.secondaryText
        }
    }

    // Other people's messages.
    RowLayout {
        id: theirsLayout
        visible: !root.mine
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.topMargin: root.grouped ? 3 : 14
        width: Math.min(implicitWidth, Math.max(0, root.width - 40))
        spacing: 10

        SessionDiscussionAvatar {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: root.grouped ? 0 : 20
            initials: root.initials
            seed: root.authorUserId
            opacity: root.grouped ? 0 : 1
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 4
            RowLayout {
                visible: !root.grouped
                spacing: 8
                Text {
                    objectName: "discussionRowAuthor"
                    Layout.alignment: Qt.AlignBaseline
                    text: root.authorName
                    textFormat: Text.PlainText
                    font: TovrinFont.font(13, Font.DemiBold)
                    color: TovrinColor.text
                    elide: Text.ElideRight
                }
                Text {
                    Layout.alignment: Qt.AlignBaseline
                    visible: text !== ""
                    text: root.time
                    textFormat: Text.PlainText
                    font: TovrinFont.font(11.5)
                    color: TovrinColor.secondaryText
                }
            }
            DiscussionBubble {
                objectName: "discussionBubbleTheirs"
                Layout.maximumWidth: theirsLayout.width - 42
                mine: false
                bodyText: root.bodyText
                onLinkActivated: link => root.linkActivated(link)
            }
        }
    }
}
