import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// A titled list of decisions or open questions, each with its symbol, and its count.
ColumnLayout {
    id: card
    required property string title
    required property string symbol
    property var rows: []
    objectName: "decisionGroup_" + card.title
    spacing: 16

    // One decision or question with the card's symbol before it.
    component DecisionGroupRow: RowLayout {
        id: row
        required property var modelData
        spacing: 12
        TovrinIcon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 3
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            name: row.modelData.symbol
            color: TovrinColor.secondaryText
            Accessible.ignored: true
        }
        InsightText {
            objectName: "decisionRow"
            Layout.fillWidth: true
            text: row.modelData.text
            size: 17
        }
    }

    InsightCardHeader {
        title: card.title
        count: String(card.rows.length)
    }
    Text {
        visible: card.rows.length === 0
        Layout.fillWidth: true
        text: card.title === "Decisions" ? "No decisions saved yet." : "No open questions saved yet."
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: TovrinFont.font(15, Font.Normal)
        color: TovrinColor.secondaryText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Column {
        visible: decisionRows.count > 0
        spacing: 16
        Layout.fillWidth: true
        Repeater {
            id: decisionRows
            model: card.rows.map(text => ({ text: text, symbol: card.symbol }))
            delegate: DecisionGroupRow {
                width: parent.width
            }
        }
    }
}
