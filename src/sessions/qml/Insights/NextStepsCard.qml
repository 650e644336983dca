import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// Action items, numbered, with their detail and a named owner.
ColumnLayout {
    id: card
    objectName: "nextStepsCard"
    required property string title
    // {title, detail, owner}
    property list<var> actions: []
    spacing: 18

    InsightCardHeader {
        title: card.title
        count: String(card.actions.length)
    }
    Text {
        visible: card.actions.length === 0
        Layout.fillWidth: true
        text: "No action items saved yet."
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: TovrinFont.font(15, Font.Normal)
        color: TovrinColor.secondaryText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Column {
        visible: actionRows.count > 0
        spacing: 18
        Layout.fillWidth: true
        Repeater {
            id: actionRows
            model: card.actions
            delegate: NumberedItem {
                id: actionRow
                required property var modelData
                required property int index
                number: index + 1
                width: parent.width
                InsightText {
                    objectName: "actionTitle"
                    Layout.fillWidth: true
                    text: actionRow.modelData.title
                    weight: Font.DemiBold
                }
                InsightText {
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: actionRow.modelData.detail
                    secondary: true
                }
                RowLayout {
                    visible: actionRow.modelData.owner.length > 0
                    spacing: 5
                    TovrinIcon {
                        Layout.preferredWidth: 12
                        Layout.preferredHeight: 12
                        name: "person"
                        color: TovrinColor.secondaryText
                    }
                    InsightText {
                        objectName: "actionOwner"
                        text: actionRow.modelData.owner
                        size: 12
                        secondary: true
                    }
                }
            }
        }
    }
}
