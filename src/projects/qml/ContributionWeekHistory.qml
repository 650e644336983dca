pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Projects

// Who completed what in one week: the heading, the week picker, the summary and a block per
// member with a strip of the week's days and the items.
ColumnLayout {
    id: history
    objectName: "contributionHistory"
    required property NativeProjectContributionViewModel contributions
    spacing: 10

    Text {
        objectName: "historyHeading"
        text: history.contributions.historyHeading
        textFormat: Text.PlainText
        font: MacType.section
        color: TovrinColor.text
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    AbstractButton {
        id: picker
        objectName: "historyWeekPicker"
        text: history.contributions.shownWeekLabel
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: "Contribution week"
        Accessible.description: picker.text
        onClicked: weekMenu.open()
        contentItem: Row {
            spacing: 6
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: picker.text
                textFormat: Text.PlainText
                font: MacType.body
                color: TovrinColor.text
            }
            TovrinIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.down"
                color: TovrinColor.secondaryText
                width: 10
                height: 10
            }
        }
        MacMenu {
            id: weekMenu
            y: picker.height
            Repeater {
                model: history.contributions.weekChoices
                delegate: MacMenuItem {
                    id: weekItem
                    required property var modelData
                    text: weekItem.modelData.label
                    Accessible.name: weekItem.modelData.label
                    onTriggered: history.contributions.chooseWeek(weekItem.modelData.key)
                }
            }
        }
    }
    Text {
        objectName: "historySummary"
        text: history.contributions.historySummary
        textFormat: Text.PlainText
        font: MacType.detail
        color: TovrinColor.secondaryText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        objectName: "historyEmpty"
        visible: history.contributions.historyBlockCount === 0
        text: "Nothing completed this week"
        textFormat: Text.PlainText
        font: MacType.body
        color: TovrinColor.secondaryText
        topPadding: 6
        bottomPadding: 6
    }
    Column {
        // Each block keeps a gap of 4 above it over the spacing.
        visible: blockRows.count > 0
        spacing: 14
        topPadding: 4
        Layout.fillWidth: true
        Repeater {
            id: blockRows
            model: history.contributions.historyBlocks
            delegate: ColumnLayout {
                id: block
                required property string memberId
                required property string name
                required property var days
                required property var items
                spacing: 8
                width: parent.width
                Text {
                    text: block.name
                    textFormat: Text.PlainText
                    font: TovrinFont.font(13.5, Font.DemiBold)
                    color: TovrinColor.text
                }
                Rectangle {
                    visible: block.days.length > 0
                    color: TovrinColor.softChip
                    radius: 8
                    Layout.fillWidth: true
                    implicitHeight: strip.implicitHeight + 16
                    Row {
                        id: strip
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 0
                        Repeater {
                            model: block.days
                            delegate: Item {
                                id: day
                                required property var modelData
                                width: strip.width / Math.max(1, block.days.length)
                                implicitHeight: dayColumn.implicitHeight
                                Accessible.role: Accessible.StaticText
                                Accessible.name: day.modelData.accessibleName
                                Column {
                                    id: dayColumn
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    spacing: 7
                                    Text {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        text: day.modelData.initial
                                        textFormat: Text.PlainText
                                        font: TovrinFont.font(11, Font.Normal)
                                        color: TovrinColor.secondaryText
                                    }
                                    TovrinIcon {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        name: day.modelData.marked ? "checkmark.circle.fill" : "circle"
                                        color: day.modelData.marked ? TovrinColor.text : TovrinColor.border
                                        width: 14
                                        height: 14
                                    }
                                }
                            }
                        }
                    }
                }
                Column {
                    visible: itemRows.count > 0
                    spacing: 8
                    Layout.fillWidth: true
                    Repeater {
                        id: itemRows
                        model: block.items
                        delegate: Column {
                            id: entry
                            required property var modelData
                            spacing: 1
                            width: parent.width
                            Text {
                                text: entry.modelData.title
                                textFormat: Text.PlainText
                                font: MacType.body
                                color: TovrinColor.text
                            }
                            Text {
                                text: entry.modelData.dayLabel
                                textFormat: Text.PlainText
                                font: MacType.detail
                                color: TovrinColor.secondaryText
                            }
                        }
                    }
                }
            }
        }
    }
}
