import QtQuick
import Tovrin.Design

// The lecture passage an item rests on: a "Source" toggle that shows the passage (or its quote)
// and "Open in transcript", which hands the source text itself to the page's host.
Column {
    id: block
    // Whether the block is open; the page keeps it.
    required property bool open
    required property string source
    // Shown in place of the source text when not empty.
    property string quote
    // The part of the lecture the passage comes from; "" for none.
    property string label
    signal toggled()
    signal openInTranscript(string source)

    spacing: 10

    PressableStyle {
        id: toggle
        objectName: "lecture-source-toggle"
        implicitHeight: 44
        implicitWidth: chip.width
        Accessible.role: Accessible.Button
        Accessible.name: block.open ? "Hide lecture source" : "Show lecture source"
        onClicked: block.toggled()
        contentItem: Item {}
        Item {
            anchors.fill: parent
            Rectangle {
                id: chip
                anchors.verticalCenter: parent.verticalCenter
                width: chipRow.implicitWidth + 20
                height: chipRow.implicitHeight + 12
                radius: height / 2
                color: TovrinColor.softChip
                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 6
                    TovrinIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12
                        height: 12
                        name: "text.quote"
                        color: TovrinColor.secondaryText
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: block.label.length > 0 ? "Source · " + block.label : "Source"
                        textFormat: Text.PlainText
                        font: TovrinFont.font(12, Font.Medium)
                        color: TovrinColor.secondaryText
                    }
                    TovrinIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 9
                        height: 9
                        name: "chevron.down"
                        color: TovrinColor.secondaryText
                        rotation: block.open ? 180 : 0
                        Behavior on rotation {
                            NumberAnimation {
                                duration: 200
                                easing.type: Easing.InOutQuad
                            }
                        }
                    }
                }
            }
        }
    }

    LectureQuoteBlock {
        visible: block.open
        width: block.width
        passage: block.quote.length > 0 ? block.quote : block.source
    }

    PressableStyle {
        objectName: "lecture-source-open"
        visible: block.open
        implicitHeight: 44
        implicitWidth: openRow.implicitWidth
        Accessible.role: Accessible.Button
        Accessible.name: "Open in transcript"
        onClicked: block.openInTranscript(block.source)
        contentItem: Item {}
        Item {
            anchors.fill: parent
            Row {
                id: openRow
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Open in transcript"
                    textFormat: Text.PlainText
                    font: TovrinFont.font(13, Font.Medium)
                    color: TovrinColor.text
                }
                TovrinIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 11
                    height: 11
                    name: "arrow.up.right"
                    color: TovrinColor.text
                }
            }
        }
    }
}
