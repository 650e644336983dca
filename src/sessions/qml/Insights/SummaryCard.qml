import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design

// The key takeaways, numbered, folded to three until the user asks for all.
ColumnLayout {
    id: card
    objectName: "summaryCard"
    property var bullets: []
    property bool showAll: false
    readonly property var shown: card.showAll || card.bullets.length <= 3 ? card.bullets
                                                                                   : card.bullets.slice(0, 3)
    spacing: 18

    InsightCardHeader {
        title: "Key takeaways"
        count: card.bullets.length > 0 ? String(card.bullets.length) : ""
    }
    Text {
        visible: card.bullets.length === 0
        Layout.fillWidth: true
        text: "No summary saved yet."
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: TovrinFont.font(15, Font.Normal)
        color: TovrinColor.secondaryText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Column {
        visible: takeawayRows.count > 0
        spacing: 18
        Layout.fillWidth: true
        Repeater {
            id: takeawayRows
            model: card.shown
            delegate: NumberedItem {
                id: takeawayRow
                required property string modelData
                required property int index
                number: index + 1
                width: parent.width
                InsightText {
                    objectName: "takeaway"
                    Layout.fillWidth: true
                    text: takeawayRow.modelData
                    size: 17
                }
            }
        }
    }
    AbstractButton {
        id: expand
        objectName: "session-summary-expand"
        visible: card.bullets.length >= 4
        implicitHeight: 44
        implicitWidth: expand.contentItem.implicitWidth
        text: card.showAll ? "Show fewer" : "Show all " + card.bullets.length + " takeaways"
        Accessible.role: Accessible.Button
        Accessible.name: expand.text
        Accessible.onPressAction: card.showAll = !card.showAll
        onClicked: card.showAll = !card.showAll
        contentItem: Row {
            spacing: 6
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: expand.text
                textFormat: Text.PlainText
                font: TovrinFont.font(15, Font.Medium)
                color: TovrinColor.text
            }
            TovrinIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 13
                height: 13
                name: "chevron.down"
                color: TovrinColor.text
                rotation: card.showAll ? 180 : 0
            }
        }
    }
}
