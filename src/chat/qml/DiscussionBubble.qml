import QtQuick
import Tovrin.Design

// A message bubble. The body comes as a styled text whose every run was escaped, so nothing a
// person typed is ever read as mark-up.
Item {
    id: root
    property bool mine
    property string bodyText
    signal linkActivated(string link)

    // A message being sent is drawn faded: its colours come blended with the page, so the
    // overlapping corner pieces stay one even shape.
    property bool faded: false
    implicitWidth: body.implicitWidth + 28
    implicitHeight: body.implicitHeight + 18

    Rectangle {
        id: fill
        anchors.fill: parent
        radius: 18
        color: root.faded ? (root.mine ? TovrinColor.sendingBubbleOwn : TovrinColor.sendingBubble)
                          : root.mine ? TovrinColor.ownBubble : TovrinColor.card
    }
    // The small corner: bottom-right for own messages, bottom-left for others'.
    Rectangle {
        width: 18
        height: 18
        anchors.bottom: parent.bottom
        anchors.right: root.mine ? parent.right : undefined
        anchors.left: root.mine ? undefined : parent.left
        radius: 6
        color: fill.color
        Rectangle {
            width: 12
            height: 18
            x: root.mine ? 0 : 6
            color: fill.color
        }
        Rectangle {
            width: 18
            height: 12
            color: fill.color
        }
    }
    TextEdit {
        id: body
        x: 14
        y: 9
        width: root.width - 28
        readOnly: true
        selectByMouse: true
        textFormat: TextEdit.RichText
        wrapMode: TextEdit.Wrap
        text: root.bodyText
        font: TovrinFont.font(13.5)
        color: root.faded ? (root.mine ? TovrinColor.sendingTextOwn : TovrinColor.sendingText)
                          : root.mine ? TovrinColor.onPrimaryAction : TovrinColor.text
        selectionColor: TovrinColor.selection
        selectedTextColor: color
        onLinkActivated: link => root.linkActivated(link)
        HoverHandler {
            cursorShape: body.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
        }
    }
}
