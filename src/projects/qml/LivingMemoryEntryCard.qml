import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// One entry of a project's living memory: its kind badge, status, flags and date, the title
// (struck through once superseded), the reason, what replaced it and its source. Display only.
Rectangle {
    id: root
    objectName: "livingMemoryEntryCard"
    // The entry's card values (LivingMemoryEntry::cardValues).
    required property var entry

    radius: 14
    color: root.entry.current ? TovrinColor.cardRaised : TovrinColor.pastEntryCard
    implicitHeight: column.implicitHeight + 28
    implicitWidth: 420

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 14
        spacing: 6

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            LivingMemoryKindBadge {
                label: root.entry.badge
                tint: root.entry.hasTint ? root.entry.tint : TovrinColor.secondaryText
            }
            Text {
                visible: root.entry.status !== ""
                text: root.entry.status
                textFormat: Text.PlainText
                font: TovrinFont.font(11)
                color: TovrinColor.warmText
            }
            Text {
                visible: root.entry.pinned
                text: "Pinned"
                font: TovrinFont.font(11)
                color: TovrinColor.secondaryText
            }
            Text {
                visible: root.entry.edited
                text: "edited"
                font: TovrinFont.font(11)
                color: TovrinColor.secondaryText
            }
            Item { Layout.fillWidth: true }
            Text {
                visible: root.entry.date !== ""
                text: root.entry.date
                textFormat: Text.PlainText
                font: TovrinFont.font(11)
                color: TovrinColor.secondaryText
            }
        }
        Text {
            objectName: "memoryTitle"
            text: root.entry.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: TovrinFont.font(15, Font.DemiBold).family
            font.pixelSize: 15
            font.weight: Font.DemiBold
            font.strikeout: root.entry.struck
            color: TovrinColor.text
            Layout.fillWidth: true
        }
        Text {
            visible: root.entry.reason !== ""
            text: root.entry.reason
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font: TovrinFont.font(12)
            color: TovrinColor.secondaryText
            Layout.fillWidth: true
        }
        Text {
            visible: root.entry.replacement !== ""
            text: root.entry.replacement
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: TovrinFont.font(12)
            color: TovrinColor.secondaryText
            Layout.fillWidth: true
        }
        Text {
            visible: root.entry.source !== ""
            text: root.entry.source
            textFormat: Text.PlainText
            font: TovrinFont.font(11)
            color: TovrinColor.secondaryText
        }
    }
}
