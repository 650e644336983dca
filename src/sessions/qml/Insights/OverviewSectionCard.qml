import QtQuick
import QtQuick.Layouts

// One titled list of the sectioned overview; a line with a short topic shows it in bold above.
ColumnLayout {
    id: card
    required property string title
    // {topic, change}
    property list<var> lines: []
    objectName: "overviewSection_" + card.title
    spacing: 18

    InsightCardHeader {
        title: card.title
        count: String(card.lines.length)
    }
    Column {
        visible: lineRows.count > 0
        spacing: 18
        Layout.fillWidth: true
        Repeater {
            id: lineRows
            model: card.lines
            delegate: ColumnLayout {
                id: lineItem
                required property var modelData
                width: parent.width
                spacing: 6
                InsightText {
                    visible: lineItem.modelData.topic.length > 0
                    Layout.fillWidth: true
                    text: lineItem.modelData.topic
                    weight: Font.DemiBold
                }
                InsightText {
                    Layout.fillWidth: true
                    text: lineItem.modelData.change
                }
            }
        }
    }
}
