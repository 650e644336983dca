import QtQuick
import Tovrin.App
import Tovrin.Design

// "Recent": today's session and project, each a row that reopens it.
Column {
    id: card
    // TodayRecentItem values: the session first, then the project.
    property var items: []
    signal openSession()
    signal openProject()

    spacing: 8

    Text {
        text: "Recent"
        textFormat: Text.PlainText
        font: TovrinFont.tovrinStyle(TovrinFont.Subheadline, Font.DemiBold)
        color: TovrinColor.secondaryText
        bottomPadding: 4
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Repeater {
        model: card.items
        delegate: Column {
            id: entry
            required property var modelData
            required property int index
            width: card.width // qmllint disable unqualified
            spacing: 8
            TodayRow {
                objectName: "todayRow-" + entry.modelData.kind
                width: parent.width
                kind: entry.modelData.kind
                title: entry.modelData.title
                visitedText: entry.modelData.visitedText
                onClicked: entry.modelData.kind === "project" ? card.openProject() : card.openSession()
            }
            Rectangle {
                visible: entry.index < card.items.length - 1 // qmllint disable unqualified
                x: 50
                width: parent.width - 50
                height: 1
                color: TovrinColor.separator
            }
        }
    }
}
