import QtQuick
import Tovrin.Design

// The evidence column at the end of a week's row: the first passage's day in a week of several
// meetings, a closing quote otherwise, or nothing when no passage names a meeting.
Item {
    id: root
    // {kind: "none" | "date" | "quote", date}
    required property var source
    property bool multiMeeting: false
    property color faint: TovrinColor.secondaryText

    implicitWidth: Math.max(root.multiMeeting ? 44 : 12, dateText.visible ? dateText.implicitWidth : 0)
    implicitHeight: root.source.kind === "none" ? 1 : Math.max(dateText.implicitHeight, 12)
    opacity: 0.8
    Accessible.ignored: true

    Text {
        id: dateText
        visible: root.source.kind === "date"
        anchors.right: parent.right
        text: root.source.date
        textFormat: Text.PlainText
        font: TovrinFont.font(12)
        color: root.faint
    }
    TovrinIcon {
        visible: root.source.kind === "quote"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 3
        width: 10
        height: 10
        name: "quote.closing"
        color: root.faint
    }
}
